#!/usr/bin/python3
"""Sample files for the thumbnailer tests, and a probe of the pictures they give.

    thumbnail_samples.py write DIR     writes one good sample per format and the damaged files
    thumbnail_samples.py probe PNG     exits 0 when the PNG shows a model on its background

Shared by thumbnailer_run_test.sh and gnome_thumbnail_factory_test.py; plain Python only.
"""
import math
import os
import struct
import sys
import zipfile
import zlib

# name -> whether the thumbnailer must succeed on it
GOOD = ["cube.3mf", "cube.STL", "pyramid.obj", "frame.dxf", "dome.asc", "cube.ply"]
BAD = ["damaged.stl", "damaged.3mf", "zero.stl", "fifo.stl", "folder.stl", "broken.ply"]


def box_triangles(lo, hi):
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    c = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    tris = []
    for a, b, cc, d in quads:
        tris += [(c[a], c[b], c[cc]), (c[a], c[cc], c[d])]
    return c, quads, tris


def binary_stl(tris, declared=None):
    out = bytearray(b"sample".ljust(80, b" "))
    out += struct.pack("<I", len(tris) if declared is None else declared)
    for t in tris:
        out += struct.pack("<3f", 0, 0, 0)
        for v in t:
            out += struct.pack("<3f", *v)
        out += b"\0\0"
    return bytes(out)


def three_mf(path):
    corners, _, tris = box_triangles((0, 0, 0), (20, 20, 20))
    index = {v: i for i, v in enumerate(corners)}
    vertices = "".join('<vertex x="%g" y="%g" z="%g"/>' % v for v in corners)
    triangles = "".join('<triangle v1="%d" v2="%d" v3="%d"/>' % tuple(index[v] for v in t)
                        for t in tris)
    model = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">'
             '<resources><object id="1" type="model"><mesh><vertices>%s</vertices>'
             '<triangles>%s</triangles></mesh></object></resources>'
             '<build><item objectid="1"/></build></model>' % (vertices, triangles))
    types = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>'
             '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Target="/3D/3dmodel.model" Id="rel0" '
            'Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("3D/3dmodel.model", model)


def write(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    three_mf(p("cube.3mf"))
    corners, quads, tris = box_triangles((0, 0, 0), (20, 10, 5))
    with open(p("cube.STL"), "wb") as f:
        f.write(binary_stl(tris))
    with open(p("pyramid.obj"), "w") as f:
        f.write("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nv 0 0 2\n"
                "f 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\nf 1 4 3 2\n")
    with open(p("frame.dxf"), "w") as f:
        groups = ["0", "SECTION", "2", "ENTITIES"]
        square = [(0, 0), (100, 0), (100, 60), (0, 60)]
        for i in range(4):
            (ax, ay), (bx, by) = square[i], square[(i + 1) % 4]
            groups += ["0", "LINE", "8", "0", "10", str(ax), "20", str(ay), "30", "0",
                       "11", str(bx), "21", str(by), "31", "0"]
        groups += ["0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0",
                   "11", "100", "21", "60", "31", "0"]
        groups += ["0", "ENDSEC", "0", "EOF"]
        f.write("\n".join(groups) + "\n")
    with open(p("dome.asc"), "w") as f:
        for i in range(60):
            for j in range(60):
                x, y = i - 30, j - 30
                f.write("%g %g %g\n" % (x, y, max(0.0, 30 - math.hypot(x, y)) * 0.5))
    with open(p("cube.ply"), "w") as f:
        f.write("ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
                "property float z\nelement face 6\nproperty list uchar int vertex_indices\n"
                "end_header\n")
        for v in corners:
            f.write("%g %g %g\n" % v)
        for q in quads:
            f.write("4 %d %d %d %d\n" % q)
    # Damaged and hostile inputs: each must fail cleanly, at once.
    with open(p("damaged.stl"), "wb") as f:  # declares 1000 facets, holds not one whole
        f.write(binary_stl(tris, declared=1000)[:84 + 30])
    with open(p("damaged.3mf"), "wb") as f:
        f.write(b"PK\x03\x04" + b"\x00" * 200)
    with open(p("broken.ply"), "wb") as f:  # the PLY signature, then no valid header
        f.write(b"ply\nformat nonsense 9\nend_header\n")
    for name, make in (("zero.stl", lambda n: os.symlink("/dev/zero", n)),
                       ("fifo.stl", os.mkfifo), ("folder.stl", os.mkdir)):
        if not os.path.lexists(p(name)):
            make(p(name))


def read_png(path):
    """The PNG as (width, height, rows of RGBA tuples); 8-bit RGB or RGBA, not interlaced."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form"
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], None
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        prior = previous or bytearray(stride)
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prior[i], prior[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3
                     else ()) for x in range(width)])
    return width, height, rows


def shows_model(width, height, pixel):
    """True when the picture holds a model: opaque, its corner the background, and a good part
    of its middle clearly different from that background."""
    corner = pixel(0, 0)
    if corner[3] != 255:
        return False
    differing = total = 0
    for y in range(height // 4, height * 3 // 4, max(1, height // 64)):
        for x in range(width // 4, width * 3 // 4, max(1, width // 64)):
            p = pixel(x, y)
            total += 1
            if sum(abs(p[i] - corner[i]) for i in range(3)) > 30:
                differing += 1
    return differing >= total // 20


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "probe":
        width, height, rows = read_png(sys.argv[2])
        if shows_model(width, height, lambda x, y: rows[y][x]):
            print("%s: %dx%d, shows a model" % (sys.argv[2], width, height))
            return 0
        print("%s: %dx%d, shows no model" % (sys.argv[2], width, height))
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
