#!/usr/bin/env python3
"""Writes the generated seed files of every fuzz target into fuzz/corpus/<target>/.

Each target has one generator below (registered with @seeds("name")) that yields valid files
of every construct its reader handles, and a few near-misses. Generated files are named
"gen-*"; the other files of a corpus (hand-made seeds, minimised findings) are left alone.
The output is deterministic, so a run over an unchanged script changes nothing in git.

    fuzz/make_corpora.py              rewrite every target's generated seeds
    fuzz/make_corpora.py NAME...      only these targets
    fuzz/make_corpora.py --check      fail when the committed seeds are not what we'd write

To seed a new target, add a generator; package readers get their members written through
`zip_bytes` (fixed dates, so archives are byte-for-byte the same on every run) and their
archive descriptions for package_members_fuzz through `members_description`.
"""

import base64
import warnings
import json
import math
import struct
import sys
import zipfile
import zlib
from io import BytesIO
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
PREFIX = "gen-"
GENERATORS = {}


def seeds(name):
    def register(function):
        GENERATORS[name] = function
        return function

    return register


def b(text):
    return text.encode("utf-8") if isinstance(text, str) else text


# --- archives -------------------------------------------------------------------------------


warnings.filterwarnings("ignore", "Duplicate name")  # duplicates are seeds too


def zip_bytes(members, zip64=False, comment=b""):
    """A ZIP archive of (name, content[, deflate]) tuples, in order, with fixed headers."""
    out = BytesIO()
    with zipfile.ZipFile(out, "w", allowZip64=True) as archive:
        for member in members:
            name, content = member[0], b(member[1])
            deflate = member[2] if len(member) > 2 else True
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            with archive.open(info, "w", force_zip64=zip64) as stream:
                stream.write(content)
        archive.comment = comment
    return out.getvalue()


def members_description(members):
    """The archive description package_members_fuzz reads: "==> d NAME\\n" then the content,
    per member ('s' stores, anything else deflates)."""
    out = b""
    for member in members:
        name, content = member[0], b(member[1])
        deflate = member[2] if len(member) > 2 else True
        out += b"==> " + (b"d " if deflate else b"s ") + b(name) + b"\n" + content + b"\n"
    return out


# --- pictures -------------------------------------------------------------------------------


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, colour_type, depth, rows, palette=None, trns=None, interlace=False,
        extra=b""):
    """A PNG whose scanlines (unfiltered, as bytes per row) come from rows(x_range, y)."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = channels * depth

    def pack(xs, y):
        samples = rows(xs, y)
        if depth >= 8:
            fmt = ">%d%s" % (len(samples), "B" if depth == 8 else "H")
            return struct.pack(fmt, *samples)
        out, acc, used = bytearray(), 0, 0
        for s in samples:
            acc, used = (acc << depth) | s, used + depth
            if used == 8:
                out.append(acc)
                acc, used = 0, 0
        if used:
            out.append(acc << (8 - used))
        return bytes(out)

    raw = bytearray()
    passes = ([(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
               (1, 0, 2, 2), (0, 1, 1, 2)] if interlace else [(0, 0, 1, 1)])
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        previous = None
        for n, y in enumerate(range(y0, height, dy)):
            line = pack(xs, y)
            # Every filter type in turn, so each of the decoder's unfilters runs.
            kind = (y + x0) % 5
            raw.append(kind)
            raw += png_filter(kind, line, previous or bytes(len(line)), max(1, bits // 8))
            previous = line
    chunks = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                            1 if interlace else 0))
    chunks += extra
    if palette:
        chunks += png_chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        chunks += png_chunk(b"tRNS", trns)
    chunks += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    return b"\x89PNG\r\n\x1a\n" + chunks + png_chunk(b"IEND", b"")


def png_filter(kind, line, previous, bpp):
    out = bytearray(len(line))
    for i, value in enumerate(line):
        left = line[i - bpp] if i >= bpp else 0
        up = previous[i]
        corner = previous[i - bpp] if i >= bpp else 0
        if kind == 0:
            predicted = 0
        elif kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) >> 1
        else:
            estimate = left + up - corner
            da, db, dc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
            predicted = left if da <= db and da <= dc else up if db <= dc else corner
        out[i] = (value - predicted) & 0xFF
    return bytes(out)


def rgb_png(width=4, height=3):
    return png(width, height, 2, 8,
               lambda xs, y: [v for x in xs for v in (x * 60 % 256, y * 80 % 256, 128)])


def gif(width, height, frames, global_palette=True, comment=None, loop=False):
    """A GIF of frames (indices per pixel, palette, transparent index, interlaced?)."""

    def lzw(indices, min_size):
        # Every code is a literal, with a clear code often enough that the width stays fixed.
        clear, end = 1 << min_size, (1 << min_size) + 1
        width_bits = min_size + 1
        codes = []
        for n, value in enumerate(indices):
            if n % max(1, (1 << min_size) - 3) == 0:
                codes.append(clear)
            codes.append(value)
        codes.append(end)
        out, acc, used = bytearray(), 0, 0
        for code in codes:
            acc |= code << used
            used += width_bits
            while used >= 8:
                out.append(acc & 0xFF)
                acc >>= 8
                used -= 8
        if used:
            out.append(acc)
        blocks = bytearray([min_size])
        for i in range(0, len(out), 255):
            block = out[i:i + 255]
            blocks += bytes([len(block)]) + block
        return bytes(blocks) + b"\x00"

    def table(palette):
        return bytes(c for rgb in palette for c in rgb)

    palette0 = frames[0][1]
    size_bits = max(1, math.ceil(math.log2(len(palette0)))) - 1
    flags = (0x80 | size_bits) if global_palette else 0
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, flags, 0, 0)
    if global_palette:
        out += table(palette0)
    if loop:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    if comment:
        out += b"\x21\xfe" + bytes([len(comment)]) + comment + b"\x00"
    for indices, palette, transparent, interlaced, box in frames:
        left, top, w, h = box
        gce_flags = (1 if transparent is not None else 0) | (2 << 2)
        out += b"\x21\xf9\x04" + struct.pack("<BHB", gce_flags, 10, transparent or 0) + b"\x00"
        local = not global_palette or palette is not palette0
        bits = max(1, math.ceil(math.log2(len(palette)))) - 1
        descriptor_flags = (0x80 | bits if local else 0) | (0x40 if interlaced else 0)
        out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, descriptor_flags)
        if local:
            out += table(palette)
        out += lzw(indices, max(2, bits + 1))
    return out + b"\x3b"


def picture_seed(name):
    """A committed hand-made picture of the image corpus (JPEG and WebP are not written here)."""
    return (CORPUS / "image_decode_fuzz" / name).read_bytes()


# --- meshes ---------------------------------------------------------------------------------

CUBE_VERTICES = [((i & 1) * 10.0, (i >> 1 & 1) * 10.0, (i >> 2 & 1) * 10.0) for i in range(8)]
CUBE_TRIANGLES = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3),
                  (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]


def sphere(rings=8, segments=12, radius=5.0):
    vertices = [(0.0, 0.0, radius)]
    for r in range(1, rings):
        theta = math.pi * r / rings
        for s in range(segments):
            phi = 2 * math.pi * s / segments
            vertices.append((round(radius * math.sin(theta) * math.cos(phi), 4),
                             round(radius * math.sin(theta) * math.sin(phi), 4),
                             round(radius * math.cos(theta), 4)))
    vertices.append((0.0, 0.0, -radius))
    triangles, last = [], len(vertices) - 1
    for s in range(segments):
        triangles.append((0, 1 + s, 1 + (s + 1) % segments))
    for r in range(rings - 2):
        for s in range(segments):
            a, c = 1 + r * segments + s, 1 + r * segments + (s + 1) % segments
            triangles += [(a, a + segments, c), (c, a + segments, c + segments)]
    base = 1 + (rings - 2) * segments
    for s in range(segments):
        triangles.append((base + s, last, base + (s + 1) % segments))
    return vertices, triangles


def normal(a, b_, c):
    u = [b_[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return [x / length for x in n]


def binary_stl(vertices, triangles, header=b"binary", attribute=lambda i: 0):
    out = header.ljust(80, b"\0")[:80] + struct.pack("<I", len(triangles))
    for i, (p, q, r) in enumerate(triangles):
        corners = [vertices[p], vertices[q], vertices[r]]
        out += struct.pack("<3f", *normal(*corners))
        for corner in corners:
            out += struct.pack("<3f", *corner)
        out += struct.pack("<H", attribute(i))
    return out


def ascii_stl(vertices, triangles, name="part", newline="\n", number="%g", upper=False):
    lines = ["solid " + name]
    for p, q, r in triangles:
        corners = [vertices[p], vertices[q], vertices[r]]
        lines.append("  facet normal " + " ".join(number % x for x in normal(*corners)))
        lines.append("    outer loop")
        for corner in corners:
            lines.append("      vertex " + " ".join(number % x for x in corner))
        lines.append("    endloop")
        lines.append("  endfacet")
    lines.append("endsolid " + name)
    text = newline.join(lines) + newline
    return text.upper() if upper else text


def obj_text(vertices, faces, extra_vertex="", header=""):
    out = header
    for v in vertices:
        out += "v %g %g %g%s\n" % (v[0], v[1], v[2], extra_vertex)
    for f in faces:
        out += "f " + " ".join(str(i + 1) for i in f) + "\n"
    return out


# --- generators: meshes and drawings --------------------------------------------------------


@seeds("stl_reader_fuzz")
def stl_seeds():
    sv, st = sphere()
    yield "cube.stl", binary_stl(CUBE_VERTICES, CUBE_TRIANGLES)
    yield "sphere.stl", binary_stl(sv, st)
    yield "colour_header.stl", binary_stl(
        CUBE_VERTICES, CUBE_TRIANGLES, header=b"COLOR=\xff\x80\x00\xff MATERIAL=\x10\x20\x30\xff",
        attribute=lambda i: 0x8000 | (i * 2731 & 0x7FFF))
    yield "solid_binary.stl", binary_stl(CUBE_VERTICES, CUBE_TRIANGLES, header=b"solid cube")
    yield "ascii_cube.stl", ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES)
    yield "ascii_crlf.stl", ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES[:4], newline="\r\n")
    yield "ascii_exponents.stl", ascii_stl(sv[:20], st[:12], name="", number="%.6e")
    yield "ascii_upper.stl", ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES[:3], upper=True)
    yield "ascii_solids.stl", (ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES[:2], "a") +
                               ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES[2:5], "b"))
    yield "ascii_tabs.stl", ascii_stl(CUBE_VERTICES, CUBE_TRIANGLES[:2]).replace(" ", "\t")
    yield "empty_binary.stl", binary_stl([], [])


def obj_seeds():
    sv, st = sphere(6, 8)
    yield "sphere.obj", obj_text(sv, st, header="# sphere\no sphere\n")
    yield "colours.obj", obj_text(CUBE_VERTICES, CUBE_TRIANGLES, extra_vertex=" 0.5 0.25 1")
    cube = "mtllib cube.mtl\n" + "".join("v %g %g %g\n" % v for v in CUBE_VERTICES)
    cube += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nvn 0 0 -1\nvn 1 0 0\n"
    cube += ("g top\nusemtl red\nf 5/1/1 6/2/1 8/3/1 7/4/1\ng bottom\nusemtl blue\n"
             "f 1//2 3//2 4//2 2//2\no side\nf 1/1 2/2 6/3 5/4\ns 1\nf -8/-4/-1 -7/-3/-1 -3/-2/-1\n"
             "s off\nl 1 2 3\np 4\n")
    yield "attributes.obj", cube
    yield "negative.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf -4 -3 -2\nf -3 -1 -2\n"
    star = "".join("v %g %g 0\n" % ((5 if i % 2 == 0 else 2) * math.cos(i * math.pi / 5),
                                    (5 if i % 2 == 0 else 2) * math.sin(i * math.pi / 5))
                   for i in range(10))
    yield "concave_ngon.obj", star + "f " + " ".join(str(i) for i in range(1, 11)) + "\n"
    yield "continuation.obj", "v 0 0 0\nv 1 0 0\nv 0 1 \\\n0\r\nf 1 2 \\\n3\r\n"
    yield "groups.obj", ("o a\ng g1 g2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no b\nv 0 0 1\n"
                         "v 1 0 1\nv 0 1 1\nusemtl m\nf 4 5 6\ng\nf 1 5 6\n")
    yield "exponents.obj", "v 1e2 -2.5E-1 +3\nv .5 5. 0\nv 0x1p3 nan inf\nf 1 2 3\n"


GENERATORS["obj_reader_fuzz"] = obj_seeds


@seeds("viewer_mesh_scene_fuzz")
def mesh_scene_seeds():
    # The first byte picks the reader (even: STL, odd: OBJ) and the crease angle.
    stl = dict(stl_seeds())
    obj = dict(obj_seeds())
    for n, name in enumerate(["cube.stl", "ascii_cube.stl", "colour_header.stl", "sphere.stl"]):
        yield "stl%d_%s" % (n, name), bytes([2 * (n % 2)]) + b(stl[name])
    for n, name in enumerate(["attributes.obj", "colours.obj", "concave_ngon.obj", "groups.obj"]):
        yield "obj%d_%s" % (n, name), bytes([2 * (n % 2) + 1]) + b(obj[name])


def ply_header(fmt, vertex_props, vertices, faces=0, face_prop="property list uchar int "
               "vertex_indices", extra=""):
    header = "ply\nformat %s 1.0\ncomment made by make_corpora\nobj_info seeds\n" % fmt
    header += "element vertex %d\n" % vertices
    header += "".join("property %s %s\n" % (t, n) for t, n in vertex_props)
    if faces:
        header += "element face %d\n%s\n" % (faces, face_prop)
    return header + extra + "end_header\n"


@seeds("ply_fuzz")
def ply_seeds():
    xyz = [("float", "x"), ("float", "y"), ("float", "z")]
    body = "".join("%g %g %g\n" % v for v in CUBE_VERTICES)
    body += "".join("3 %d %d %d\n" % t for t in CUBE_TRIANGLES)
    yield "ascii_cube.ply", ply_header("ascii", xyz, 8, 12) + body
    props = xyz + [("float", "nx"), ("float", "ny"), ("float", "nz"), ("uchar", "red"),
                   ("uchar", "green"), ("uchar", "blue"), ("uchar", "alpha")]
    rows = "".join("%g %g %g 0 0 1 %d %d %d 255\n" % (v + (i * 30, 255 - i * 30, 128))
                   for i, v in enumerate(CUBE_VERTICES))
    quads = "4 0 1 3 2\n4 4 6 7 5\n4 0 4 5 1\n4 2 3 7 6\n4 0 2 6 4\n4 1 5 7 3\n"
    yield "ascii_normals_colours_quads.ply", ply_header("ascii", props, 8, 6) + rows + quads
    diffuse = xyz + [("uchar", "diffuse_red"), ("uchar", "diffuse_green"),
                     ("uchar", "diffuse_blue")]
    yield "ascii_diffuse_points.ply", ply_header("ascii", diffuse, 4) + (
        "0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n0 0 1 9 9 9\n")
    float_colour = xyz + [("float", "r"), ("float", "g"), ("float", "b")]
    yield "ascii_float_colours.ply", ply_header("ascii", float_colour, 3, 1,
                                                "property list uint8 int32 vertex_index") + (
        "0 0 0 1 0 0\n1 0 0 0 0.5 0\n0 1 0 0 0 1\n3 0 1 2\n")
    yield "ascii_edges.ply", ply_header("ascii", xyz, 3, 1, extra="element edge 1\nproperty int "
                                        "vertex1\nproperty int vertex2\n") + (
        "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0 1\n")
    for fmt, endian in (("binary_little_endian", "<"), ("binary_big_endian", ">")):
        sv, st = sphere(5, 8)
        out = ply_header(fmt, xyz, len(sv), len(st)).encode()
        out += b"".join(struct.pack(endian + "3f", *v) for v in sv)
        out += b"".join(struct.pack(endian + "B3i", 3, *t) for t in st)
        yield "%s_sphere.ply" % fmt, out
    types = [("char", "b"), ("uchar", "B"), ("short", "h"), ("ushort", "H"), ("int", "i"),
             ("uint", "I"), ("float", "f"), ("double", "d"), ("int8", "b"), ("uint8", "B"),
             ("int16", "h"), ("uint16", "H"), ("int32", "i"), ("uint32", "I"),
             ("float32", "f"), ("float64", "d")]
    props = [("double", "x"), ("double", "y"), ("double", "z")] + [
        (t, "extra_%s" % t) for t, _ in types]
    fmt = "<3d" + "".join(code for _, code in types)
    out = ply_header("binary_little_endian", props, 3, 1,
                     "property list ushort uint vertex_indices").encode()
    for i in range(3):
        out += struct.pack(fmt, i, i * 2, 0, *([1] * len(types)))
    out += struct.pack("<H3I", 3, 0, 1, 2)
    yield "binary_every_type.ply", out
    yield "crlf_bom.ply", "\ufeff" + (ply_header("ascii", xyz, 3, 1) + "0 0 0\n1 0 0\n0 1 0\n"
                                       "3 0 1 2\n").replace("\n", "\r\n")


@seeds("asc_fuzz")
def asc_seeds():
    sv, _ = sphere(6, 10)
    yield "xyz.asc", "".join("%g %g %g\n" % v for v in sv)
    yield "xyz_commas.asc", "# x,y,z\n" + "".join("%g,%g,%g\n" % v for v in sv[:20])
    yield "xyz_tabs_crlf.asc", "".join("%g\t%g\t%g\r\n" % v for v in sv[:20])
    yield "intensity.asc", "".join("%g %g %g %d\n" % (v + (i * 7 % 256,))
                                   for i, v in enumerate(sv[:30]))
    yield "rgb_bytes.asc", "// rgb\n" + "".join("%g %g %g %d %d %d\n" % (v + (i * 9 % 256, 200,
                                                                          i * 3 % 256))
                                                 for i, v in enumerate(sv[:30]))
    yield "rgb_unit.asc", "".join("%g %g %g 0.%d 0.5 1\n" % (v + (i % 10,))
                                  for i, v in enumerate(sv[:20]))
    yield "normals.asc", "".join("%g %g %g %.3f %.3f %.3f\n" % (v + tuple(x / 5 for x in v))
                                 for v in sv[:20])
    yield "nine_normal_first.asc", "".join("%g %g %g 0.0 0.0 1.0 255 128 0\n" % v for v in sv[:12])
    yield "nine_colour_first.asc", "".join("%g %g %g 255 128 0 0.0 0.0 1.0\n" % v for v in sv[:12])
    yield "bom_comments_mixed.asc", ("\ufeff# header\n// another\n1 2 3\nnot a point\n4 5\n"
                                     "1e3 -2.5e-2 +7\n7 8 9 10 11 12 13\n")


@seeds("dxf_parse_fuzz")
def dxf_seeds():
    def groups(*pairs):
        return "".join("%d\n%s\n" % (code, value) for code, value in pairs)

    def drawing(entities, header="", tables="", newline="\n"):
        text = ""
        if header:
            text += groups((0, "SECTION"), (2, "HEADER")) + header + groups((0, "ENDSEC"))
        if tables:
            text += groups((0, "SECTION"), (2, "TABLES")) + tables + groups((0, "ENDSEC"))
        text += groups((0, "SECTION"), (2, "ENTITIES")) + entities + groups((0, "ENDSEC"),
                                                                            (0, "EOF"))
        return text.replace("\n", newline)

    ltypes = groups((0, "TABLE"), (2, "LTYPE"), (70, 3),
                    (0, "LTYPE"), (2, "CONTINUOUS"), (3, "Solid line"), (72, 65), (73, 0),
                    (40, 0.0),
                    (0, "LTYPE"), (2, "DASHED"), (3, "__ __ __"), (72, 65), (73, 2), (40, 0.75),
                    (49, 0.5), (74, 0), (49, -0.25), (74, 0),
                    (0, "LTYPE"), (2, "dashdot"), (72, 65), (73, 4), (40, 1.4), (49, 1.0),
                    (49, -0.2), (49, 0.0), (49, -0.2),
                    (0, "ENDTAB"))
    line = groups((0, "LINE"), (8, "0"), (6, "DASHED"), (62, 1), (10, 0), (20, 0), (30, 0),
                  (11, 10), (21, 5), (31, 0))
    circle = groups((0, "CIRCLE"), (8, "Holes"), (6, "BYLAYER"), (10, 5), (20, 5), (40, 2.5))
    arc = groups((0, "ARC"), (10, 0), (20, 0), (40, 3), (50, 350), (51, 10))
    arc_half = groups((0, "ARC"), (6, "DASHDOT"), (10, 1), (20, 1), (40, 1), (50, 0), (51, 180))
    lw = groups((0, "LWPOLYLINE"), (90, 4), (70, 1), (38, 2.0), (10, 0), (20, 0), (42, 0.5),
                (10, 10), (20, 0), (10, 10), (20, 10), (42, -1), (10, 0), (20, 10))
    lw_open = groups((0, "LWPOLYLINE"), (6, "ByBlock"), (90, 3), (70, 0), (10, 0), (20, 0),
                     (10, 5), (20, 5), (10, 10), (20, 0))
    poly = groups((0, "POLYLINE"), (66, 1), (70, 1), (10, 0), (20, 0), (30, 0),
                  (0, "VERTEX"), (10, 0), (20, 0), (42, 0.3),
                  (0, "VERTEX"), (10, 4), (20, 0),
                  (0, "VERTEX"), (10, 4), (20, 4), (0, "SEQEND"))
    poly_implicit = groups((0, "POLYLINE"), (66, 1), (0, "VERTEX"), (10, 0), (20, 0),
                           (0, "VERTEX"), (10, 1), (20, 0), (0, "VERTEX"), (10, 1), (20, 1),
                           (0, "VERTEX"), (10, 0), (20, 0.01), (0, "SEQEND"))
    spline = groups((0, "SPLINE"), (70, 8), (71, 3), (72, 8), (73, 4), (40, 0), (40, 0),
                    (40, 0), (40, 0), (40, 1), (40, 1), (40, 1), (40, 1), (10, 0), (20, 0),
                    (30, 0), (10, 1), (20, 2), (30, 0), (10, 3), (20, 2), (30, 0), (10, 4),
                    (20, 0), (30, 0))
    rational = groups((0, "SPLINE"), (70, 12), (71, 2), (40, 0), (40, 0), (40, 0), (40, 1),
                      (40, 1), (40, 1), (41, 1), (41, 0.7071), (41, 1), (10, 1), (20, 0),
                      (10, 1), (20, 1), (10, 0), (20, 1))
    fit = groups((0, "SPLINE"), (70, 1), (71, 3), (74, 4), (11, 0), (21, 0), (11, 2), (21, 3),
                 (11, 5), (21, 1), (11, 7), (21, 4))
    text = groups((0, "TEXT"), (10, 1), (20, 2), (40, 3.5), (50, 30), (1, "Hello DXF"))
    mtext = groups((0, "MTEXT"), (10, 0), (20, -5), (40, 2), (3, "First part of a long "),
                   (3, "text\\Psecond"), (1, " line\\\\Pthird"))
    point = groups((0, "POINT"), (10, 3), (20, 3), (30, 1))
    unknown = groups((0, "INSERT"), (2, "BLOCK1"), (10, 0), (20, 0), (0, "HATCH"), (10, 0))
    every = line + circle + arc + arc_half + lw + lw_open + poly + poly_implicit + spline
    every += rational + fit + text + mtext + point + unknown
    for units in (1, 2, 4, 5, 6):
        header = groups((9, "$ACADVER"), (1, "AC1015"), (9, "$INSUNITS"), (70, units))
        yield "units_%d.dxf" % units, drawing(line + circle, header)
    yield "every_entity.dxf", drawing(every, tables=ltypes)
    yield "every_entity_crlf.dxf", drawing(every, tables=ltypes, newline="\r\n")
    yield "padded_codes.dxf", drawing("  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n"
                                      "1.0\n", tables=ltypes)
    grid = "".join(groups((0, "LINE"), (6, "DASHED"), (10, i), (20, 0), (11, i), (21, 20))
                   for i in range(40))
    yield "dashed_grid.dxf", drawing(grid, tables=ltypes)
    yield "lower_case.dxf", drawing(every.replace("LINE\n", "line\n").replace("CIRCLE", "Circle"))


@seeds("glyphs_fuzz")
def glyph_seeds():
    # Byte 0: even for text (alignment from mode / 2 % 3), odd for a path; byte 1: depth.
    texts = ["Vistaform", "Ünïcödé façade", "日本語のテキスト", "العربية", "emoji 🙂🚀",
             "e\u0301 combining", "line one\nline two\tand tab", "\u200b\u00ad", "WWWWWWW"]
    for n, text in enumerate(texts):
        yield "text%d" % n, bytes([2 * (n % 3), 16 * (n % 4)]) + b(text)
    # Path commands: byte % 5 picks move, line, quad, cubic or close; coordinates are int8 / 4.
    square = bytes([0, 0, 0, 1, 40, 0, 1, 40, 40, 1, 0, 40, 4])
    hole = bytes([0, 10, 10, 1, 10, 30, 1, 30, 30, 1, 30, 10, 4])
    curves = bytes([0, 0, 0, 2, 20, 60, 40, 0, 3, 60, 20, 60, 236, 40, 216, 4])
    crossing = bytes([0, 0, 0, 1, 40, 40, 1, 40, 0, 1, 0, 40, 4])
    for n, path in enumerate([square, square + hole, curves, crossing, square * 3]):
        yield "path%d" % n, bytes([1 + 2 * (n % 2), 8 * n]) + path


@seeds("svg_path_data_fuzz")
def svg_seeds():
    yield "absolute.txt", "M10 10 L20 10 H30 V20 C30 30 20 30 20 25 S10 20 10 10 Q5 5 10 0 T20 0 Z"
    yield "relative.txt", "m10 10 l10 0 h10 v10 c0 10 -10 10 -10 5 s-10 -5 -10 -15 q-5 -5 0 -10 t10 0 z"
    yield "arcs.txt", "M0 0 A10 10 0 0 1 20 0 a5 10 45 1 0 10 10 A0 0 0 0 0 5 5 A10 10 0 1 1 0 0"
    yield "packed.txt", "M.5.5l-1-2.5e1,3E-1zM0,0 1,1 2,2m1 1 2 2a1 1 0 001 1 1 1 0 1110 10"
    yield "repeats.txt", "M0 0 L1 1 2 2 3 3 H4 5 6 V7 8 C1 1 2 2 3 3 4 4 5 5 6 6 Q1 1 2 2 3 3 4 4"
    yield "subpaths.txt", "M0 0 L10 0 L10 10 Z m20 0 l10 0 l0 10 z M50 50 Z L60 60"
    yield "whitespace.txt", " \t\nM 1 , 2\r\nL\t3\n4\x0c z "
    yield "glyph.txt", ("M262 0H150L98 151H-68L-119 0H-231L-39 -536H71ZM69 244L10 424Q8 432 5 442"
                        "Q3 452 0 462Q-3 451 -5 441Q-7 431 -10 423L-69 244Z")
    yield "bad.txt", "M10 L20 Q K5 5 M1e999 0 L nan 0 A1 1 0 2 2 3 3 M0 0"


# --- generators: pictures and archives ------------------------------------------------------


@seeds("image_decode_fuzz")
def image_seeds():
    def grey(depth):
        return lambda xs, y: [(x + y) % (1 << depth) for x in xs]

    for depth in (1, 2, 4, 8, 16):
        yield "grey%d.png" % depth, png(7, 5, 0, depth, grey(depth))
    yield "grey_trns.png", png(5, 5, 0, 8, grey(8), trns=struct.pack(">H", 3))
    yield "grey_alpha8.png", png(4, 4, 4, 8, lambda xs, y: [v for x in xs for v in (x * 60,
                                                                                    y * 60)])
    yield "grey_alpha16.png", png(3, 3, 4, 16, lambda xs, y: [v for x in xs for v in (x * 9000,
                                                                                      65535)])
    yield "rgb8.png", rgb_png(9, 6)
    yield "rgb16.png", png(3, 2, 2, 16, lambda xs, y: [v for x in xs for v in (x * 20000, y,
                                                                               65535)])
    yield "rgb_trns_gamma.png", png(4, 4, 2, 8, lambda xs, y: [v for x in xs for v in (x, y, 0)],
                                    trns=struct.pack(">HHH", 1, 1, 0),
                                    extra=png_chunk(b"gAMA", struct.pack(">I", 45455)) +
                                    png_chunk(b"sRGB", b"\x00"))
    yield "rgba8.png", png(6, 6, 6, 8, lambda xs, y: [v for x in xs for v in (x * 40, y * 40, 90,
                                                                              (x * y * 20) % 256)])
    yield "rgba16.png", png(2, 2, 6, 16, lambda xs, y: [v for x in xs for v in (1, 2, 3, 40000)])
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    for depth in (1, 2, 4, 8):
        yield "palette%d.png" % depth, png(9, 4, 3, depth, lambda xs, y: [(x + y) % 2 for x in xs],
                                           palette=palette[:2] if depth == 1 else palette,
                                           trns=b"\x00\x80")
    yield "interlaced_rgba.png", png(11, 9, 6, 8, lambda xs, y: [v for x in xs for v in (
        x * 20, y * 20, 200, 255)], interlace=True)
    yield "interlaced_grey2.png", png(10, 10, 0, 2, grey(2), interlace=True)
    yield "tiny_interlaced.png", png(1, 1, 2, 8, lambda xs, y: [1, 2, 3] * len(xs),
                                     interlace=True)
    indices = [(x + y) % 4 for y in range(6) for x in range(8)]
    yield "global_palette.gif", gif(8, 6, [(indices, palette, None, False, (0, 0, 8, 6))])
    yield "transparent_local.gif", gif(8, 6, [(indices, palette, 2, False, (0, 0, 8, 6))],
                                       global_palette=False, comment=b"seed")
    yield "interlaced.gif", gif(8, 6, [(indices, palette, None, True, (0, 0, 8, 6))])
    small = [i % 4 for i in range(12)]
    yield "offset_frames.gif", gif(8, 6, [(small, palette, 0, False, (2, 1, 4, 3)),
                                          (small, [(9, 9, 9)] * 4, None, False, (0, 0, 4, 3))],
                                   loop=True)


@seeds("zip_archive_fuzz")
def zip_seeds():
    text = "Vistaform seeds " * 40
    yield "deflated.zip", zip_bytes([("a.txt", text), ("dir/b.bin", bytes(range(256)) * 4)])
    yield "stored.zip", zip_bytes([("a.txt", text, False), ("empty", "", False)])
    yield "directories.zip", zip_bytes([("dir/", "", False), ("dir/sub/", "", False),
                                        ("dir/sub/f.txt", "x")])
    yield "zip64.zip", zip_bytes([("big.txt", text), ("small.txt", "s", False)], zip64=True)
    yield "comment.zip", zip_bytes([("note.txt", "n")], comment=b"archive comment")
    yield "unicode_names.zip", zip_bytes([("Ünïcödé/データ.txt", "u"), ("a b+c%20.txt", "v")])
    yield "duplicates.zip", zip_bytes([("same.txt", "first"), ("same.txt", "second"),
                                       ("Same.TXT", "third")])
    yield "many.zip", zip_bytes([("m%03d" % i, "%d" % i, i % 2 == 0) for i in range(100)])
    # A data descriptor after the member (general-purpose bit 3), as streaming writers make.
    payload = zlib.compressobj(6, zlib.DEFLATED, -15)
    data = payload.compress(b"streamed" * 50) + payload.flush()
    crc = zlib.crc32(b"streamed" * 50)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 8, 8, 0, 0x21, 0, 0, 0, 6, 0) + b"stream"
    descriptor = struct.pack("<IIII", 0x08074B50, crc, len(data), 400)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 8, 8, 0, 0x21, crc,
                          len(data), 400, 6, 0, 0, 0, 0, 0, 0) + b"stream"
    body = local + data + descriptor
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(body), 0)
    yield "data_descriptor.zip", body + central + end


# --- generators: text -----------------------------------------------------------------------


@seeds("platform_text_fuzz")
def platform_text_seeds():
    # Byte 0 holds the number-parsing flags; the rest is the text.
    samples = ["0", "-0", "+1.5", "1e308", "1e309", "4.9e-324", "1e-400", "0x1.8p3", "inf",
               "-Infinity", "nan", "  42  ", "12345678901234567890", "-9223372036854775808",
               "0b101", "ff", "1_000", "３", "1,5", ".5", "5.",
               "https://user:pw@example.com:8080/a/b%20c.3mf?q=1#frag",
               "file:///home/user/Models/cube%20(1).stl", "file://localhost/tmp/x.obj",
               "http://[::1]:80/", "mailto:someone@example.com", "vistaform://open?path=/x",
               "HTTP://EXAMPLE.COM/../a/./b", "data:text/plain;base64,SGk=",
               "\u00a0\u2003 trimmed \u3000", "\xe9t\xe9", "🙂 ünïcödé"]
    for n, sample in enumerate(samples):
        yield "s%02d" % n, bytes([(n * 37) % 32]) + b(sample)


@seeds("viewer_text_fuzz")
def viewer_text_seeds():
    for n, colour in enumerate(["#FF8000", "00ae42", "#00AE42FF", "#fff", "0xC0FFEE",
                                "#12345", " #ABCDEF "]):
        yield "colour%d" % n, colour
    yield "markdown_inline.md", ("Some *emphasis*, **strong**, ***both***, `code`, ~~struck~~, "
                                 "[a link](https://example.com \"title\"), <https://auto.link>, "
                                 "www.example.com, ![image](x.png), \\*escaped\\* &amp; &#169;\n")
    yield "markdown_blocks.md", ("# Heading 1\n## Heading 2\n###### Heading 6\nSetext\n===\n\n"
                                 "> quoted\n> > nested\n\n1. one\n2. two\n   - nested\n   - [x] done"
                                 "\n\n* star\n+ plus\n\n```cpp\nint main() {}\n```\n\n    indented"
                                 "\n\n---\n\n| left | centre | right |\n|:-----|:------:|------:|\n"
                                 "| a | b | c |\n\n<div>html</div>\n\nline  \nbreak\n")
    yield "markdown_notes.md", ("## Print settings\n\n- Layer height: **0.2 mm**\n- Infill: 15 %"
                                "\n\nPrint *flat side down*. See [notes](notes.html).\n")


@seeds("appcast_fuzz")
def appcast_seeds():
    head = ('<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0" '
            'xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/">\n<channel><title>Vistaform</title>\n')

    def item(version, short, os="linux", notes="", link=True, enclosure_version=True):
        out = "<item><title>Vistaform %s</title><pubDate>Mon, 01 Jan 2024 12:00:00 +0000</pubDate>" \
              % short
        if link:
            out += "<link>https://vistaform.example/download/%s</link>" % short
        out += "<sparkle:version>%s</sparkle:version>" % version
        out += "<sparkle:shortVersionString>%s</sparkle:shortVersionString>" % short
        out += notes
        out += '<enclosure url="https://vistaform.example/%s.tar.xz" length="1048576" ' \
               'type="application/octet-stream" sparkle:os="%s"%s/>' % (
                   short, os, ' sparkle:version="%s"' % version if enclosure_version else "")
        return out + "</item>\n"

    html = ("<description><![CDATA[<h2>What's new</h2><ul><li>Faster &amp; safer</li>"
            "<li>XS <b>projects</b></li></ul><p>See <a href=\"x\">notes</a>.</p>"
            "<script>alert(1)</script><style>p{}</style>]]></description>")
    yield "feed_one.xml", head + item("200", "2.0", notes=html) + "</channel></rss>\n"
    yield "feed_many.xml", head + item("300", "3.0-beta1", os="macos") + item(
        "210", "2.1", notes="<sparkle:releaseNotesLink>https://vistaform.example/notes/2.1.html"
        "</sparkle:releaseNotesLink>") + item("1.9.9", "1.9.9", link=False,
                                              enclosure_version=False) + "</channel></rss>\n"
    yield "feed_escaped.xml", head + item("10", "1.0", notes="<description>&lt;p&gt;plain "
                                          "&amp;amp; &#x263A;&lt;/p&gt;</description>") + (
        "</channel></rss>\n")
    yield "feed_no_items.xml", head + "</channel></rss>\n"
    yield "notes.html", ("<html><head><title>t</title><style>x</style></head><body><h1>2.1"
                         "</h1><p>One&nbsp;two &lt;three&gt; &#8212; &eacute;</p><br/><ol><li>a"
                         "</li><li>b</li></ol><pre>  kept  </pre></body></html>")
    yield "versions.txt", "2.0.1\n2.0.1-beta.3"
    yield "versions_numeric.txt", "10.2\n9.10"
    yield "versions_equal.txt", "1.0\n1.0.0"


# --- generators: 3MF ------------------------------------------------------------------------

CORE = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
MATERIAL = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02"
PRODUCTION = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06"
RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
MODEL_REL = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"
THUMB_REL = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"
CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
    'package/2006/content-types"><Default Extension="rels" ContentType="application/'
    'vnd.openxmlformats-package.relationships+xml"/><Default Extension="model" ContentType='
    '"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/><Default Extension="png" '
    'ContentType="image/png"/><Default Extension="jpg" ContentType="image/jpeg"/></Types>')


def relationships(*targets):
    """Package relationships to (target, type) pairs."""
    out = '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">' % RELS_NS
    for n, (target, kind) in enumerate(targets):
        out += '<Relationship Target="%s" Id="rel%d" Type="%s"/>' % (target, n, kind)
    return out + "</Relationships>"


def mesh_xml(vertices, triangles, triangle_extra=lambda i: ""):
    out = "<mesh><vertices>"
    out += "".join('<vertex x="%g" y="%g" z="%g"/>' % v for v in vertices)
    out += "</vertices><triangles>"
    out += "".join('<triangle v1="%d" v2="%d" v3="%d"%s/>' % (t + (triangle_extra(i),))
                   for i, t in enumerate(triangles))
    return out + "</triangles></mesh>"


def model_xml(resources, build, attributes='unit="millimeter"', metadata=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<model %s xml:lang="en-US" xmlns="%s" '
            'xmlns:m="%s" xmlns:p="%s">%s<resources>%s</resources><build>%s</build></model>\n'
            % (attributes, CORE, MATERIAL, PRODUCTION, metadata, resources, build))


def cube_object(object_id, extra=""):
    return '<object id="%d" type="model"%s>%s</object>' % (object_id, extra,
                                                          mesh_xml(CUBE_VERTICES, CUBE_TRIANGLES))


def package(model, *more, rels=None):
    rels = rels or relationships(("/3D/3dmodel.model", MODEL_REL))
    return zip_bytes([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", rels),
                      ("3D/3dmodel.model", model)] + list(more))


def threemf_models():
    """Root model parts of every construct the model reader follows."""
    cube = cube_object(1)
    yield "cube", model_xml(cube, '<item objectid="1"/>')
    for unit in ("micron", "centimeter", "inch", "foot", "meter"):
        yield "unit_" + unit, model_xml(cube, '<item objectid="1"/>', 'unit="%s"' % unit)
    yield "metadata", model_xml(cube, '<item objectid="1" partnumber="A-1"/>', metadata=(
        '<metadata name="Title">Cube &amp; co</metadata><metadata name="Designer">me</metadata>'
        '<metadata name="Application" preserve="1">make_corpora</metadata>'))
    yield "transforms", model_xml(cube, "".join(
        '<item objectid="1" transform="%s"/>' % t for t in (
            "1 0 0 0 1 0 0 0 1 20 0 0", "0 1 0 -1 0 0 0 0 1 0 20 0",
            "2 0 0 0 2 0 0 0 2 0 0 20", "-1 0 0 0 1 0 0 0 1 0 0 0", "1e0 0 0 0 1 0 0 0 1 .5 -.5 0")))
    components = cube + (
        '<object id="2" type="model" name="pair"><components><component objectid="1"/>'
        '<component objectid="1" transform="1 0 0 0 1 0 0 0 1 15 0 0"/></components></object>'
        '<object id="3" type="model"><components><component objectid="2" transform="1 0 0 0 1 '
        '0 0 0 1 0 15 0"/><component objectid="1" transform="0.5 0 0 0 0.5 0 0 0 0.5 0 0 15"/>'
        '</components></object>')
    yield "components", model_xml(components, '<item objectid="3"/><item objectid="2" '
                                  'transform="1 0 0 0 1 0 0 0 1 40 0 0"/>')
    materials = ('<basematerials id="5"><base name="Red" displaycolor="#FF0000"/><base name="Blue"'
                 ' displaycolor="#0000FFCC"/></basematerials><m:colorgroup id="6"><m:color '
                 'color="#00FF00"/><m:color color="#FFFF0080"/><m:color color="#abc"/>'
                 '</m:colorgroup>')
    coloured = '<object id="1" type="model" pid="5" pindex="1">%s</object>' % mesh_xml(
        CUBE_VERTICES, CUBE_TRIANGLES,
        lambda i: [' pid="5" pindex="0"', ' pid="6" p1="0" p2="1" p3="2"', ' pid="6" p1="1"',
                   ""][i % 4])
    yield "materials", model_xml(materials + coloured, '<item objectid="1"/>')
    other = ('<m:compositematerials id="7" matid="5" matindices="0 1"><m:composite values="0.5 '
             '0.5"/></m:compositematerials><m:multiproperties id="8" pids="5 6"><m:multi pindices'
             '="0 1"/></m:multiproperties><m:pbmetallicdisplayproperties id="9"><m:pbmetallic '
             'name="steel" metallicness="1" roughness="0.2"/></m:pbmetallicdisplayproperties>'
             '<m:texture2d id="10" path="/3D/Textures/t.png" contenttype="image/png"/>'
             '<m:texture2dgroup id="11" texid="10"><m:tex2coord u="0" v="1"/></m:texture2dgroup>')
    yield "other_resources", model_xml(materials + other + cube_object(1, ' pid="8" pindex="0"'),
                                       '<item objectid="1"/>')
    types = "".join(cube_object(i, ' type="%s"' % t).replace(' type="model" type=', " type=")
                    for i, t in ((1, "model"), (2, "support"), (3, "solidsupport"), (4, "other")))
    yield "object_types", model_xml(types, "".join('<item objectid="%d"/>' % i for i in range(1, 5)))
    sv, st = sphere(10, 16)
    yield "sphere_spaced", model_xml('<object id="1" type="model">\n %s\n</object>' % mesh_xml(
        sv, st).replace("><", ">\n   <"), '<item objectid="1"/>')
    yield "comments_cdata_pi", model_xml(
        "<!-- a comment --><?pi data?>" + cube + "<![CDATA[ ignored ]]>",
        '<item objectid="1"/><!-- end -->')
    yield "prefixed", ('<?xml version="1.0"?><c:model xmlns:c="%s" unit="millimeter"><c:resources>'
                       '<c:object id="1" type="model"><c:mesh><c:vertices><c:vertex x="0" y="0" '
                       'z="0"/><c:vertex x="1" y="0" z="0"/><c:vertex x="0" y="1" z="0"/>'
                       '</c:vertices><c:triangles><c:triangle v1="0" v2="1" v3="2"/></c:triangles>'
                       '</c:mesh></c:object></c:resources><c:build><c:item objectid="1"/>'
                       '</c:build></c:model>' % CORE)
    yield "bom_utf8", "\ufeff" + model_xml(cube, '<item objectid="1"/>')
    yield "extensions", model_xml(cube, '<item objectid="1" p:UUID="b7d0c9a2-0000-4000-8000-'
                                  '000000000001"/>', 'unit="millimeter" requiredextensions="p" '
                                  'xmlns:slic3rpe="http://schemas.slic3r.org/3mf/2017/06" '
                                  'slic3rpe:Version3mf="1"')


def production_members():
    """A root model that builds objects of two other model parts (the production extension)."""
    root = model_xml(
        '<object id="1" type="model" p:UUID="00000000-0000-4000-8000-000000000001"><components>'
        '<component p:path="/3D/Objects/a.model" objectid="1"/><component p:path="/3D/Objects/'
        'b.model" objectid="3" transform="1 0 0 0 1 0 0 0 1 20 0 0"/></components></object>',
        '<item objectid="1"/>', 'unit="millimeter" requiredextensions="p"')
    part_a = model_xml(cube_object(1), "")
    sv, st = sphere(5, 8)
    part_b = model_xml('<object id="3" type="model">%s</object>' % mesh_xml(sv, st), "")
    rels = relationships(("/3D/Objects/a.model", MODEL_REL), ("/3D/Objects/b.model", MODEL_REL))
    return root, [("3D/Objects/a.model", part_a), ("3D/Objects/b.model", part_b),
                  ("3D/_rels/3dmodel.model.rels", rels)]


SLICE_INFO = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <header><header_item key="X-BBL-Client-'
    'Type" value="slicer"/><header_item key="X-BBL-Client-Version" value="01.09.00.00"/></header>'
    '\n  <plate>\n    <metadata key="index" value="1"/>\n    <metadata key="printer_model_id" '
    'value="BL-P001"/>\n    <metadata key="nozzle_diameters" value="0.4"/>\n    <metadata key='
    '"prediction" value="5025"/>\n    <metadata key="weight" value="15.63"/>\n    <object '
    'identify_id="93" name="Cube" skipped="false"/>\n    <filament id="1" tray_info_idx="GFA00" '
    'type="PLA" color="#FFFFFF" used_m="5.11" used_g="15.24"/>\n    <filament id="3" type="PETG"'
    ' color="#00AE42" used_m="0.12" used_g="0.39"/>\n    <warning msg="bed_temperature_too_high"'
    ' level="1" error_code ="1000C001"/>\n  </plate>\n  <plate>\n    <metadata key="index" '
    'value="2"/>\n    <metadata key="prediction" value="60"/>\n    <filament id="2" used_m="1e1"'
    ' used_g="2.5E0"/>\n  </plate>\n</config>\n')
PROJECT_SETTINGS = json.dumps({
    "printer_model": "Bambu Lab X1 Carbon", "curr_bed_type": "Textured PEI Plate",
    "layer_height": "0.2", "printable_area": ["0x0", "256x0", "256x256", "0x256"],
    "bed_custom_texture": "", "filament_colour": ["#FFFFFF", "#00AE42", "#FF000080"],
    "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C", "Generic"],
    "filament_type": ["PLA", "PETG", "PLA"], "nozzle_diameter": ["0.4"], "version": "01.09.00.00",
}, indent=4)
MODEL_SETTINGS = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <object id="1">\n    <metadata key="name"'
    ' value="Pair"/>\n    <metadata key="extruder" value="1"/>\n    <part id="1" subtype='
    '"normal_part">\n      <metadata key="name" value="Left"/>\n      <metadata key="matrix" '
    'value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>\n      <mesh_stat edges_fixed="0"/>\n    </part>\n'
    '    <part id="2" subtype="modifier_part">\n      <metadata key="extruder" value="3"/>\n    '
    '</part>\n  </object>\n  <object id="3">\n    <metadata key="extruder" value="2"/>\n  '
    '</object>\n  <plate>\n    <metadata key="plater_id" value="1"/>\n    <metadata key='
    '"plater_name" value="First"/>\n    <metadata key="locked" value="false"/>\n    <metadata '
    'key="thumbnail_file" value="Metadata/plate_1.png"/>\n    <model_instance>\n      <metadata '
    'key="object_id" value="1"/>\n      <metadata key="instance_id" value="0"/>\n      <metadata'
    ' key="identify_id" value="93"/>\n    </model_instance>\n  </plate>\n  <plate>\n    '
    '<metadata key="plater_id" value="2"/>\n    <model_instance>\n      <metadata key='
    '"object_id" value="3"/>\n    </model_instance>\n  </plate>\n  <assemble>\n   '
    '<assemble_item object_id="1" instance_id="0" transform="1 0 0 0 1 0 0 0 1 128 128 10" '
    'offset="0 0 0" />\n   <assemble_item object_id="3" instance_id="0" transform="0 -1 0 1 0 0 '
    '0 0 1 -1.5e1 2 0"/>\n  </assemble>\n</config>\n')
PRUSA_CONFIG = (
    "; generated by PrusaSlicer 2.8.0+linux-x64-GTK3 on 2024-06-01 at 12:00:00 UTC\n"
    "; printer_model = MK4S\n; printer_settings_id = Original Prusa MK4S HF0.4 nozzle\n"
    "; layer_height = 0.15\n; filament_colour = #FF8000;#DB5182;;#3EC0FF\n"
    "; filament_settings_id = \"Prusament PLA @PGIS\";\"Prusament PETG @PGIS\";\"\";\"x\"\n"
    "; bed_shape = 0x0,250x0,250x210,0x210\n; extruder_colour = \"\";\"\";\"\";\"\"\n"
    "; wipe_tower = 1\n")
PRUSA_MODEL_CONFIG = (
    '<?xml version="1.0" encoding="utf-8"?>\n<config>\n <object id="1" instances_count="2">\n  '
    '<metadata type="object" key="name" value="Shape-Box"/>\n  <metadata type="object" key='
    '"extruder" value="2"/>\n  <volume firstid="0" lastid="5">\n   <metadata type="volume" key='
    '"name" value="Shape-Box"/>\n   <metadata type="volume" key="extruder" value="3"/>\n   '
    '<metadata type="volume" key="matrix" value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>\n   <mesh '
    'edges_fixed="0" degenerate_facets="0"/>\n  </volume>\n  <volume firstid="6" lastid="11">\n'
    '   <metadata type="volume" key="modifier" value="1"/>\n  </volume>\n </object>\n <object '
    'id="2" instances_count="1">\n  <metadata type="object" key="extruder" value="4"/>\n '
    '</object>\n</config>\n')


@seeds("threemf_model_fuzz")
def threemf_model_seeds():
    # Model part text on its own, and whole packages (input starting "PK").
    for name, xml in threemf_models():
        yield name + ".model", xml
        if name in ("cube", "components", "materials", "unit_inch"):
            yield name + ".3mf", package(xml)
    root, members = production_members()
    yield "production.3mf", package(root, *members)
    yield "production_stored.3mf", zip_bytes(
        [("[Content_Types].xml", CONTENT_TYPES, False), ("_rels/.rels", relationships((
            "3D/3dmodel.model", MODEL_REL)), False), ("3D/3dmodel.model", root, False)] +
        [m + (False,) for m in members])
    yield "bambu_project.3mf", package(
        model_xml(cube_object(1), '<item objectid="1"/>'),
        ("Metadata/model_settings.config", MODEL_SETTINGS),
        ("Metadata/project_settings.config", PROJECT_SETTINGS),
        ("Metadata/slice_info.config", SLICE_INFO), ("Metadata/plate_1.png", rgb_png()))


@seeds("threemf_slice_info_fuzz")
def slice_info_seeds():
    yield "bambu.xml", SLICE_INFO
    yield "single_plate.xml", ('<?xml version="1.0"?><config><plate><metadata key="prediction" '
                               'value="12"/><metadata key="weight" value="0.5"/><filament id="1" '
                               'used_m="0.1" used_g="0.3"/></plate></config>')
    yield "empty_config.xml", "<config/>"


@seeds("threemf_project_settings_fuzz")
def project_settings_seeds():
    yield "bambu.json", PROJECT_SETTINGS
    yield "numbers.json", json.dumps({"layer_height": 0.28, "printable_area": ["-5x-5", "300x-5",
                                      "300x320.5", "-5x320.5", "150x350"],
                                      "filament_colour": ["#fff", "#12345678", "red"]})
    yield "nested.json", ('{"printer_model":"P1S","inherits":{"a":[1,2,{"b":null}]},"layer_height"'
                          ':"1e-1","filament_colour":["#FFFFFF"],"escaped":"\\u00e9\\n\\"q\\""}')


@seeds("threemf_prusa_config_fuzz")
def prusa_config_seeds():
    yield "prusa.ini", PRUSA_CONFIG
    yield "crlf.ini", PRUSA_CONFIG.replace("\n", "\r\n")
    yield "unicode_breaks.ini", "; printer_model = XL\u2028; layer_height = 0.1\u0085" \
                                "; filament_colour = #000000\u2029"


@seeds("threemf_prusa_model_config_fuzz")
def prusa_model_config_seeds():
    yield "prusa_model.xml", PRUSA_MODEL_CONFIG


@seeds("threemf_model_settings_fuzz")
def model_settings_seeds():
    yield "bambu.xml", MODEL_SETTINGS


def metadata_packages():
    yield "bambu.3mf", package(
        model_xml(cube_object(1), '<item objectid="1"/>'),
        ("Metadata/model_settings.config", MODEL_SETTINGS),
        ("Metadata/project_settings.config", PROJECT_SETTINGS),
        ("Metadata/slice_info.config", SLICE_INFO))
    yield "prusa.3mf", package(
        model_xml(cube_object(1) + cube_object(2), '<item objectid="1"/><item objectid="2"/>'),
        ("Metadata/Slic3r_PE.config", PRUSA_CONFIG),
        ("Metadata/Slic3r_PE_model.config", PRUSA_MODEL_CONFIG))


@seeds("threemf_metadata_package_fuzz")
def metadata_package_seeds():
    yield from metadata_packages()


def thumbnail_packages():
    model = model_xml(cube_object(1), '<item objectid="1"/>')
    jpeg = picture_seed("rgb.jpg")
    yield "opc_png.3mf", package(model, ("Metadata/thumbnail.png", rgb_png(8, 8)), rels=(
        relationships(("/3D/3dmodel.model", MODEL_REL), ("/Metadata/thumbnail.png", THUMB_REL))))
    yield "opc_jpeg_relative.3mf", package(model, ("Metadata/thumb.jpg", jpeg), rels=(
        relationships(("3D/3dmodel.model", MODEL_REL), ("Metadata/../Metadata/thumb.jpg",
                                                        THUMB_REL))))
    yield "bambu_plates.3mf", package(
        model, ("Metadata/plate_1.png", rgb_png(6, 6)), ("Metadata/plate_2.png", rgb_png(3, 3)),
        ("Metadata/top_1.png", rgb_png(2, 2)), ("Metadata/pick_1.png", rgb_png(2, 2)))
    yield "model_metadata.3mf", package(
        model_xml(cube_object(1), '<item objectid="1"/>', metadata=(
            '<metadata name="Thumbnail">/Thumbnails/cover.png</metadata><metadata name='
            '"DesignerCover">Metadata/cover.jpg</metadata>')),
        ("Thumbnails/cover.png", rgb_png(5, 4)), ("Metadata/cover.jpg", jpeg))
    yield "part_thumbnail.3mf", package(
        model_xml(cube_object(1, ' thumbnail="/3D/Textures/obj.png"'), '<item objectid="1"/>',
                  attributes='unit="millimeter" thumbnail="/Thumbnails/t.png"'),
        ("Thumbnails/t.png", rgb_png(4, 4)), ("3D/Textures/obj.png", rgb_png(2, 2)))
    yield "no_picture.3mf", package(model)


@seeds("threemf_thumbnail_search_fuzz")
def thumbnail_search_seeds():
    yield from thumbnail_packages()
    yield "relationships.xml", relationships(("/3D/3dmodel.model", MODEL_REL), (
        "../Thumbnails/a%20b.png", THUMB_REL), ("/Metadata/./x/../plate_1.png", THUMB_REL))
    yield "model_metadata.xml", model_xml("", "", metadata=(
        '<metadata name="Thumbnail">thumb.png</metadata><metadata name="Cover">../c.jpg'
        '</metadata><metadata name="DesignerCover">/Metadata/cover.png</metadata>'))


# --- generators: XS packages ----------------------------------------------------------------


def xs_members():
    """An XS project of every display element kind, two canvases, a device, vectors,
    a bitmap and an embedded 3D model."""
    project = {"projectName": "Seeds", "activeDeviceId": "dev1", "version": "1.0",
               "versionInfo": {"appVersion": "2.3"}, "modules": {"canvases": ["c1", "c2", "c3d"]}}
    device = {"extId": "P2S", "extName": "xTool P2S", "processing": {
        "c1": {"activeMode": "LASER_PLANE"}, "c2": {"activeMode": "LASER_CYLINDER"},
        "c3d": {"activeMode": "FREE_PLANE"}}}
    style = {"fontSize": 12, "fontFamily": "Arial", "fontSubfamily": "Bold", "fontSource":
             "system", "letterSpacing": 0.5, "leading": 1.2, "align": "center",
             "isUppercase": True}

    def shape(kind, ident, **more):
        element = {"id": ident, "type": kind, "x": 10, "y": 20, "width": 30, "height": 40,
                   "angle": 15, "scale": {"x": 1, "y": -1}, "skew": {"x": 0, "y": 0},
                   "offsetX": 0, "offsetY": 0, "layerTag": "#ff0000", "layerColor": "#ff0000",
                   "visible": True, "zOrder": 1, "isFill": kind != "LINE"}
        element.update(more)
        return element

    chunk0 = [shape("PATH", "p1", dPath="M0 0 L10 0 Q15 5 10 10 C5 15 0 10 0 0Z", isClosePath=True),
              shape("PATH", "p2", vectorRef={"vectorHash": "h1", "bucketType": "PATH"}),
              shape("RECT", "r1", radius=2), shape("CIRCLE", "c1"),
              shape("STAR", "s1", sides=5, ratio=0.4), shape("REGULAR_POLYGON", "g1", sides=6),
              shape("LINE", "l1", endPoint={"x": 3, "y": 4}),
              shape("TEXT", "t1", text="Laser\nSeeds", style=style,
                    fontData={"fontInfo": {"unitsPerEm": 1000, "lineHeight": 1.2, "ascent": 800,
                                           "descent": -200, "capHeight": 700, "xHeight": 500,
                                           "lineGap": 0},
                              "glyphData": {"L": {"dPath": "M0 0L0 700L100 700L100 100L400 100L"
                                                  "400 0Z", "advanceWidth": 450,
                                                  "advanceHeight": 1000, "leftBearing": 0,
                                                  "topBearing": 0, "bbox": {"x": 0, "y": 0,
                                                                            "width": 400,
                                                                            "height": 700}}}}),
              shape("BITMAP", "b1", resourcePath="resources/b1.png", grayscale=True)]
    chunk1 = [shape("PATH", "p3", vectorRef={"vectorHash": "h2", "bucketType": "PATH"}),
              shape("CIRCLE", "c2", layerTag="#0000ff", visible=False)]
    chunk3d = [{"id": "x1", "type": "TEXT_3D", "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,
                                                          0, 1],
                "x": 0, "y": 0, "z": 0, "sizeX": 10, "sizeY": 5, "sizeZ": 1, "visible": True,
                "text": "3D", "style": style},
               {"id": "m1", "type": "MODEL_3D", "modelDataRef": "resources/m1.json", "x": 5,
                "y": 5, "z": 0, "sizeX": 10, "sizeY": 10, "sizeZ": 10, "visible": True}]
    stl = base64.b64encode(binary_stl(CUBE_VERTICES, CUBE_TRIANGLES)).decode()
    layers = {"#ff0000": {"name": "{#ff0000}", "order": 1, "visible": True},
              "#0000ff": {"name": "Blue", "order": 2, "visible": False}}
    members = [
        ("project.json", json.dumps(project)),
        ("devices/device-dev1.json", json.dumps(device)),
        ("canvases/c1.json", json.dumps({"id": "c1", "title": "{1}Top", "layerData": layers,
                                         "groupData": {"g": {"ids": ["r1", "c1"]}},
                                         "chunkLayout": {"displayCount": 11, "chunkCount": 2,
                                                         "chunkIndexes": [0, 1]}})),
        ("canvases/c2.json", json.dumps({"id": "c2", "title": "Cylinder", "extendInfo": {
            "type": "cylinder", "diameter": 80}, "chunkLayout": {"chunkIndexes": []}})),
        ("canvases/c3d.json", json.dumps({"id": "c3d", "extendInfo": {"type": "3d", "consumable":
                                          {"sizeX": 300, "sizeY": 200, "sizeZ": 10}},
                                          "chunkLayout": {"chunkIndexes": [0]}})),
        ("canvases/c1/displays-0.json", json.dumps({"canvasId": "c1", "chunkIndex": 0,
                                                    "displays": chunk0})),
        ("canvases/c1/displays-1.json", json.dumps({"canvasId": "c1", "chunkIndex": 1,
                                                    "displays": chunk1})),
        ("canvases/c3d/displays-0.json", json.dumps({"canvasId": "c3d", "chunkIndex": 0,
                                                     "displays": chunk3d})),
        ("vectors/PATH/data-0.json", json.dumps({"entries": {"h2": "M0 0 A5 5 0 1 1 10 0"}})),
        ("vectors/PATH/data-1.json", json.dumps({"entries": {"h1": "M0 0 L5 5 H10 V0 z"}})),
        ("resources/b1.png", rgb_png(6, 4)),
        ("resources/m1.json", json.dumps({"modelSerializedData": {
            "data": "data:model/stl;base64," + stl, "filename": "cube.stl"}})),
    ]
    return members


@seeds("xs_package_fuzz")
def xs_seeds():
    members = xs_members()
    yield "every_element.xs", zip_bytes(members)
    yield "every_element_stored.xs", zip_bytes([m + (False,) for m in members])
    # Bytes that are no archive are decoded as every JSON member.
    for name, content in members:
        if name.endswith(".json"):
            yield "member_" + name.replace("/", "_"), content


@seeds("xs_load_fuzz")
def xs_load_seeds():
    """Whole loads of text far larger than any machine: the scene budget draws only the first
    characters of it, flat and in 3D."""
    members = dict(xs_members())
    project = json.loads(members["project.json"])
    huge = {"fontSize": 1e10, "fontFamily": "DejaVu Sans", "fontSubfamily": "Regular",
            "fontSource": "system", "letterSpacing": 0, "leading": 1.2, "align": "left",
            "isUppercase": False}
    for canvas, kind in (("c1", "TEXT"), ("c3d", "TEXT_3D")):
        chunk_name = "canvases/%s/displays-0.json" % canvas
        chunk = json.loads(members[chunk_name])
        for element in chunk["displays"]:
            if element["type"] == kind:
                element.update(text="@" * 2000, style=huge)
        files = dict(members, **{chunk_name: json.dumps(chunk), "project.json": json.dumps(
            dict(project, modules={"canvases": [canvas]}))})
        yield "huge_font_%s.xs" % canvas, zip_bytes(list(files.items()))


# --- generators: XCS projects ---------------------------------------------------------------
# Whole projects for the load target, built from the element records of the hand-made
# xcs_document_fuzz seeds (every key a real project has), changed per case.

XCS_DOCUMENT_SEEDS = HERE / "corpus" / "xcs_document_fuzz"


def xcs_templates():
    """One element record per kind, from the hand-made flat and 3D seeds."""
    templates = {}
    for name in ("flat_all_kinds.xcs", "three_d.xcs"):
        document = json.loads((XCS_DOCUMENT_SEEDS / name).read_text())
        for element in document["canvas"][0]["displays"]:
            templates.setdefault(element["type"], element)
    return templates


def xcs_element(templates, kind, ident, **changes):
    element = json.loads(json.dumps(templates[kind]))
    element["id"] = ident
    element.update(changes)
    return element


def xcs_canvas(ident, title, displays, three_d=None, layers=None, groups=None):
    canvas = {"id": ident, "title": title,
              "layerData": layers if layers is not None else {
                  "#fe0002": {"name": "{Engrave}", "order": 1, "visible": True}},
              "displays": displays, "groupData": groups or {}}
    if three_d is not None:
        canvas["extendInfo"] = three_d
    return canvas


def xcs_project(canvases, ext_id="P2S", modes=None, materials=True):
    pairs = []
    for canvas in {canvas["id"]: canvas for canvas in canvases}.values():
        mode = (modes or {}).get(canvas["id"], "LASER_PLANE")
        pairs += [canvas["id"], {"mode": mode, "data": {mode: {"material": 7}}} if materials
                  else {"mode": mode}]
    return json.dumps({"canvasId": canvases[0]["id"] if canvases else "", "canvas": canvases,
                       "extId": ext_id, "extName": "xTool " + ext_id, "version": "2.0",
                       "device": {"id": "dev", "data": {"dataType": "Map", "value": [pairs]}}},
                      separators=(",", ":"), ensure_ascii=False)


def data_url(media_type, content):
    return "data:%s;base64,%s" % (media_type, base64.b64encode(content).decode())


def consumable(x=10, y=20, z=0, size_x=300, size_y=200, size_z=5):
    return {"type": "3d", "consumable": {"x": x, "y": y, "z": z, "sizeX": size_x,
                                         "sizeY": size_y, "sizeZ": size_z}}


def xcs_flat_seeds(t):
    paths = ["M0 0 L10 0 L10 10 Z M20 0 l5 5 h5 v-5 z",
             "M0 0 C10 0 10 10 0 10 S-10 20 0 20 Q5 25 10 20 T20 20",
             "M10 10 A10 5 30 1 0 30 10 a5 5 0 0 1 10 0 A0 0 0 0 0 50 10",
             "m.5.5l-1-2.5e1,3E-1zM0,0 1,1 2,2",
             "M0 0 L1e30 1e30 L-1e30 0 Z M1e-30 0 L0 0"]
    elements = [xcs_element(t, "PATH", "path-%d" % n, dPath=d, angle=15 * n,
                            skew={"x": 0.1 * n, "y": 0}, scale={"x": 1, "y": -1 if n % 2 else 1})
                for n, d in enumerate(paths)]
    yield "paths.xcs", xcs_project([xcs_canvas("cv1", "{1} Paths", elements)])
    shapes = [xcs_element(t, "RECT", "rect", angle=30, width=40, height=20),
              xcs_element(t, "CIRCLE", "circle", width=30, height=10),
              xcs_element(t, "STAR", "star", count=7),
              xcs_element(t, "REGULAR_POLYGON", "polygon", count=3),
              xcs_element(t, "LINE", "line", endPoint={"x": 50, "y": -5}),
              xcs_element(t, "RECT", "hidden", visible=False),
              xcs_element(t, "CIRCLE", "huge", x=1e300, width=-1e308, height=1e308),
              xcs_element(t, "RECT", "untagged", layerTag="")]
    yield "shapes.xcs", xcs_project([xcs_canvas("cv1", "Shapes", shapes)], ext_id="D1")
    style = dict(t["TEXT"]["style"], isUppercase=True, fontFamily="No Such Font")
    texts = [xcs_element(t, "TEXT", "text-1", text="Zeile eins\nline two"),
             xcs_element(t, "TEXT", "text-2", text="upper ümlaut", style=style, angle=90),
             xcs_element(t, "TEXT", "text-3", text=" \n\t "),
             xcs_element(t, "TEXT", "text-4", text="日本語 🙂", style=dict(style, fontSize=0))]
    yield "texts.xcs", xcs_project([xcs_canvas("cv1", "Texts", texts)])
    # Glyphs this large flatten to the most pieces per curve: the budget draws 20 of them.
    huge = xcs_element(t, "TEXT", "huge", text="@" * 2000, style=dict(style, fontSize=1e10,
                                                                      fontFamily="DejaVu Sans"))
    yield "huge_font.xcs", xcs_project([xcs_canvas("cv1", "Huge", [huge])])
    png_url = data_url("image/png", rgb_png(2, 2))
    bitmaps = [xcs_element(t, "BITMAP", "bitmap-1", base64=png_url, angle=45),
               xcs_element(t, "BITMAP", "bitmap-2", base64="data:image/png;base64,@@==AA"),
               xcs_element(t, "BITMAP", "bitmap-3", base64=base64.b64encode(rgb_png()).decode()),
               xcs_element(t, "BITMAP", "bitmap-4", base64=png_url, width=0),
               xcs_element(t, "BITMAP", "bitmap-5", base64="data:image/png;base64,AAAA")]
    yield "bitmaps.xcs", xcs_project([xcs_canvas("cv1", "Bitmaps", bitmaps)])
    groups = {"g1": {"groupName": "Outer", "groupTag": "g1", "visible": True,
                     "enableTransform": True, "zOrder": 1},
              "g2": {"groupName": "Inner", "groupTag": "g2", "visible": False,
                     "enableTransform": True, "zOrder": 2}}
    grouped = [xcs_element(t, kind, "grouped-%d" % n, groupTag="g%d" % (1 + n % 2))
               for n, kind in enumerate(["PATH", "RECT", "TEXT", "CIRCLE"])]
    layers = {"#fe0002": {"name": "{Engrave}", "order": 1, "visible": True},
              "#00c715": {"name": "Cut", "order": 2, "visible": False}}
    grouped.append(xcs_element(t, "LINE", "cut-line", layerTag="#00c715"))
    yield "groups.xcs", xcs_project([xcs_canvas("cv1", "Groups", grouped, layers=layers,
                                                groups=groups)])
    canvases = [xcs_canvas("cv%d" % n, title, [xcs_element(t, kind, "e%d" % n)])
                for n, (title, kind) in enumerate([("{1} One", "PATH"), ("{2}  \t", "RECT"),
                                                   ("Plain", "TEXT"), ("{3", "CIRCLE")])]
    modes = {"cv0": "LASER_CYLINDER", "cv1": "LASER_CONVEYOR_FEEDER", "cv2": "NO_SUCH_MODE"}
    yield "canvases.xcs", xcs_project(canvases, ext_id="S1", modes=modes)
    yield "unknown_machine.xcs", xcs_project(canvases[:2], ext_id="ZZ9")
    # Canvases sharing an id share its mode; a long one is printed once per canvas, cut.
    shared = [xcs_canvas("same", "t", [], layers={}) for _ in range(60)]
    yield "shared_long_mode.xcs", xcs_project(shared, modes={"same": "M" * 4000},
                                                  materials=False)


def xcs_3d_seeds(t):
    stl = binary_stl(*sphere(4, 6))
    sv, st = sphere(4, 6)
    xyz = [("float", "x"), ("float", "y"), ("float", "z")]
    ply_mesh = ply_header("ascii", xyz, len(sv), len(st)) + "".join(
        "%g %g %g\n" % v for v in sv) + "".join("3 %d %d %d\n" % f for f in st)
    ply_points = ply_header("ascii", xyz, 3) + "0 0 0\n1 0 0\n0 1 0\n"

    def model(ident, content, filename, media="model/stl", **changes):
        data = {"modelSerializedData": {"data": data_url(media, b(content)),
                                        "filename": filename, "mimeType": media}}
        return xcs_element(t, "MODEL_3D", ident, modelData=data, **changes)

    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1]
    models = [model("stl", stl, "ball.stl", matrix=identity),
              model("ply-mesh", ply_mesh, "ball.PLY", media="application/octet-stream"),
              model("ply-points", ply_points, "cloud.bin", isPointCloudModel=True),
              model("short-stl", stl[:90], "short.stl", matrix=[1, 2, 3]),
              xcs_element(t, "MODEL_3D", "bad-base64",
                          modelData={"modelSerializedData": {"data": "data:,#!*",
                                                             "filename": "x.stl"}}),
              xcs_element(t, "MODEL_3D", "no-data", modelData={})]
    texts = [xcs_element(t, "TEXT_3D", "t3d-1", text="Deep", sizeZ=3),
             xcs_element(t, "TEXT_3D", "t3d-2", text="flat", sizeZ=-1,
                         style=dict(t["TEXT_3D"]["style"], isUppercase=True))]
    yield "canvas3d_models.xcs", xcs_project([xcs_canvas("c3d", "Solid", models + texts,
                                                         three_d=consumable())])
    yield "canvas3d_second.xcs", xcs_project([
        xcs_canvas("cv1", "Flat", [xcs_element(t, "RECT", "r")]),
        xcs_canvas("c3d", "Solid", texts, three_d=consumable(-5, -5, 2, 50, 40, 10))])
    yield "canvas3d_no_consumable.xcs", xcs_project([
        xcs_canvas("c3d", "Solid", texts, three_d={"type": "3d"})])
    yield "canvas3d_huge_block.xcs", xcs_project([
        xcs_canvas("c3d", "Solid", models[:1], three_d=consumable(0, 0, 0, 1e30, 1e-30, 1e38))])
    yield "canvas3d_grid_limit.xcs", xcs_project([
        xcs_canvas("c3d", "Solid", texts[:1], three_d=consumable(0, 0, 0, 9995, 9990, 1))])
    yield "flat_with_3d.xcs", xcs_project([xcs_canvas("cv1", "Mixed", models[:1] + texts[:1] + [
        xcs_element(t, "PATH", "p")], three_d={"type": "2d"})])


@seeds("xcs_load_fuzz")
def xcs_load_seeds():
    # The decoder's seeds, then projects that reach each branch of the scene building.
    for path in sorted(XCS_DOCUMENT_SEEDS.iterdir()):
        if not path.name.startswith(PREFIX):
            yield "doc-" + path.name, path.read_bytes()
    templates = xcs_templates()
    yield from xcs_flat_seeds(templates)
    yield from xcs_3d_seeds(templates)


# --- generators: archive descriptions -------------------------------------------------------


@seeds("package_members_fuzz")
def package_members_seeds():
    # 3MF packages, their members deflated or stored as the seeds vary.
    rels = relationships(("/3D/3dmodel.model", MODEL_REL))
    standard = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", rels)]
    for n, (name, xml) in enumerate(threemf_models()):
        if name in ("cube", "components", "materials", "metadata", "other_resources"):
            yield name + ".txt", members_description(standard + [("3D/3dmodel.model", xml,
                                                                  n % 2 == 0)])
    root, members = production_members()
    yield "production.txt", members_description(standard + [("3D/3dmodel.model", root)] +
                                                members)
    for name, archive in list(metadata_packages()) + list(thumbnail_packages())[:3]:
        with zipfile.ZipFile(BytesIO(archive)) as z:
            members = [(i.filename, z.read(i.filename), i.compress_type != 0)
                       for i in z.infolist()]
        yield name.replace(".3mf", ".txt"), members_description(members)
    yield "xs.txt", members_description(xs_members())


# --- dictionaries ---------------------------------------------------------------------------
# Token lists of the text formats, written as fuzz/dictionaries/<target>.dict (the hand-written
# dictionaries of the mesh and model targets stay as they are and are only read here).

XML_TOKENS = ['<?xml version="1.0" encoding="UTF-8"?>', "<![CDATA[", "]]>", "<!--", "-->", "/>",
              "</", "=\"", "&amp;", "&lt;", "&#x", "&#", "\xef\xbb\xbf"]
JSON_TOKENS = ["{", "}", "[", "]", ":", ",", "\"", "\\\"", "\\u00", "true", "false", "null",
               "-0", "1e308", "1E-400", "9007199254740993", "-9223372036854775809", "0.1"]
SLICER_METADATA = ["<config>", "</config>", "<plate>", "</plate>", "<metadata", "<filament",
                   "<object", "<part", "<volume", "<model_instance>", "<assemble>",
                   "<assemble_item", "<header_item", 'key="', 'value="', 'id="', 'type="',
                   'used_m="', 'used_g="', 'color="', 'object_id="', 'transform="', 'firstid="',
                   'lastid="', 'instances_count="', "prediction", "weight", "index", "extruder",
                   "plater_id", "plater_name", "object_id", "instance_id", "name", "matrix"]
PROJECT_SETTINGS_KEYS = ['"printer_model"', '"curr_bed_type"', '"layer_height"',
                         '"printable_area"', '"filament_colour"', '"filament_settings_id"',
                         '"0x0"', '"256x256"', '"#FFFFFF"', '"#00AE42FF"']
PRUSA_CONFIG_KEYS = ["; ", " = ", "\n", "\r\n", "printer_model", "layer_height", "filament_colour",
                     "filament_settings_id", "bed_shape", "0x0,250x0,250x210,0x210", "#FF8000;",
                     "\"Prusament PLA\";", "\xe2\x80\xa8", "\xc2\x85"]
XS_KEYS = ["projectName", "activeDeviceId", "version", "versionInfo", "appVersion", "modules",
           "canvases", "extId", "extName", "processing", "activeMode", "title", "layerData",
           "groupData", "chunkLayout", "displayCount", "chunkCount", "chunkIndexes", "extendInfo",
           "consumable", "canvasId", "chunkIndex", "displays", "id", "type", "x", "y", "width",
           "height", "angle", "scale", "skew", "offsetX", "offsetY", "layerTag", "visible",
           "zOrder", "dPath", "isClosePath", "vectorRef", "vectorHash", "bucketType", "text",
           "style", "fontData", "fontInfo", "glyphData", "resourcePath", "modelDataRef",
           "modelSerializedData", "data", "filename", "endPoint", "matrix", "sizeX", "sizeY",
           "sizeZ", "entries", "PATH", "RECT", "CIRCLE", "LINE", "STAR", "REGULAR_POLYGON",
           "TEXT", "BITMAP", "TEXT_3D", "MODEL_3D", "LASER_PLANE", "LASER_CYLINDER", "FREE_PLANE",
           "data:model/stl;base64,"]
XS_MEMBERS = ["project.json", "devices/device-", "canvases/", "/displays-", "vectors/PATH/data-",
              "resources/", ".json"]
THREEMF_MEMBERS = ["[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model", "3D/Objects/",
                   "3D/_rels/3dmodel.model.rels", "Metadata/slice_info.config",
                   "Metadata/model_settings.config", "Metadata/project_settings.config",
                   "Metadata/Slic3r_PE.config", "Metadata/Slic3r_PE_model.config",
                   "Metadata/plate_1.png", "Metadata/thumbnail.png", "Thumbnails/"]
XCS_KEYS = ["canvasId", "canvas", "id", "title", "layerData", "displays", "groupData",
            "groupTag", "extendInfo", "consumable", "extId", "extName", "device", "data",
            "dataType", "value", "mode", "material", "type", "x", "y", "z", "width", "height",
            "angle", "scale", "skew", "offsetX", "offsetY", "layerTag", "visible", "dPath",
            "text", "style", "fontSize", "fontFamily", "fontSubfamily", "isUppercase",
            "fontData", "fontInfo", "capHeight", "base64", "endPoint", "matrix", "sizeX",
            "sizeY", "sizeZ", "modelData", "modelSerializedData", "filename",
            "isPointCloudModel", "count", "name", "order", "Map", "PATH", "RECT", "CIRCLE",
            "LINE", "STAR", "REGULAR_POLYGON", "TEXT", "BITMAP", "TEXT_3D", "MODEL_3D", "3d",
            "LASER_PLANE", "LASER_CYLINDER", "LASER_CONVEYOR_FEEDER", "P2S", "S1", "P3", "F1",
            "GS009-CLASS-4"]
XCS_VALUES = ["data:image/png;base64,", "data:model/stl;base64,", "iVBORw0KGgo", ".ply", ".stl",
              "{1} ", "M0 0", "L10 10", "A5 5 0 1 1 ", "C", "Z", "1e38", "-1e38", "3.5e38",
              "1e-45", "4294967295", "#fe0002"]
RELATIONSHIP_TOKENS = ["<Relationships", "<Relationship", "Target=\"", "Id=\"", "Type=\"",
                       RELS_NS, MODEL_REL, THUMB_REL, "<Types", "<Default", "Extension=\"",
                       "ContentType=\"", "<metadata name=\"", "Thumbnail", "DesignerCover",
                       "thumbnail=\"", "../", "./", "%20"]


def hand_written(name):
    """The tokens of a committed hand-written dictionary, undecoded."""
    lines = (HERE / "dictionaries" / (name + ".dict")).read_text().splitlines()
    return [line for line in lines if line.startswith('"')]


def quoted(token):
    """A dictionary entry; the token's characters are its bytes (all below 256)."""
    out = ""
    for byte in token.encode("latin-1"):
        char = chr(byte)
        out += ("\\" + char if char in '"\\' else char if 32 <= byte < 127 else "\\x%02x" % byte)
    return '"%s"' % out


DICTIONARIES = {
    "asc_fuzz": ("ASC point clouds: separators, comments and number forms.",
                 [" ", "\t", ",", "\n", "\r\n", "# ", "//", "\xef\xbb\xbf", "0.5", "255", "-1e3",
                  "1e999", "nan", "inf", "+", "."]),
    "svg_path_data_fuzz": ("SVG path data: commands, separators and number forms.",
                           list("MmLlHhVvCcSsQqTtAaZz") + [" ", ",", "-", ".", "e", "E-", "1e9",
                                                          "0 0 1 ", "1 1 0 0 1 ", ".5.5"]),
    "viewer_text_fuzz": ("Scene colours in hexadecimal, and Markdown.",
                         ["#", "0x", "FF", "#FFFFFF", "# ", "## ", "\n\n", "* ", "- ", "1. ",
                          "> ", "```", "    ", "`", "*", "**", "_", "~~", "[", "](", ")", "![",
                          "<", ">", "|", "|---|", ":-:", "\\", "&amp;", "&#", "www.",
                          "https://", "- [x] "]),
    "appcast_fuzz": ("Update feeds (RSS with the sparkle namespace), release notes, versions.",
                     XML_TOKENS + ["<rss", "<channel>", "<item>", "</item>", "<title>",
                                   "<link>", "<description>", "<pubDate>", "<enclosure",
                                   "<sparkle:version>", "<sparkle:shortVersionString>",
                                   "<sparkle:releaseNotesLink>", 'sparkle:os="linux"',
                                   'sparkle:version="', 'url="', 'length="',
                                   'xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/'
                                   'sparkle"', "<h2>", "<li>", "<br/>", "<script>", "&nbsp;",
                                   "-beta", ".", "\n"]),
    "threemf_slice_info_fuzz": ("Bambu Studio slice_info.config.", XML_TOKENS + SLICER_METADATA),
    "threemf_prusa_model_config_fuzz": ("PrusaSlicer Slic3r_PE_model.config.",
                                        XML_TOKENS + SLICER_METADATA),
    "threemf_project_settings_fuzz": ("Bambu Studio project_settings.config (JSON).",
                                      JSON_TOKENS + PROJECT_SETTINGS_KEYS),
    "threemf_prusa_config_fuzz": ("PrusaSlicer Slic3r_PE.config settings lines.",
                                  PRUSA_CONFIG_KEYS),
    "threemf_thumbnail_search_fuzz": ("3MF package relationships, content types and pictures.",
                                      XML_TOKENS + RELATIONSHIP_TOKENS + THREEMF_MEMBERS +
                                      ["PK\x03\x04", "PK\x01\x02", "PK\x05\x06",
                                       "\x89PNG\r\n\x1a\n", "\xff\xd8\xff", "RIFF", "WEBP"]),
    "threemf_metadata_package_fuzz": ("Whole 3MF packages of slicer metadata.",
                                      ["PK\x03\x04", "PK\x01\x02", "PK\x05\x06"] +
                                      THREEMF_MEMBERS + XML_TOKENS + SLICER_METADATA +
                                      JSON_TOKENS + PROJECT_SETTINGS_KEYS + PRUSA_CONFIG_KEYS),
    "xs_package_fuzz": ("XS packages and their JSON members.",
                        ["PK\x03\x04", "PK\x01\x02", "PK\x05\x06"] + XS_MEMBERS + JSON_TOKENS +
                        ['"%s"' % key for key in XS_KEYS]),
    "xcs_load_fuzz": ("XCS projects (JSON): keys, element kinds, machines, modes and values.",
                      JSON_TOKENS + ['"%s"' % key for key in XCS_KEYS] + XCS_VALUES),
    "platform_text_fuzz": ("Numbers, URLs and Unicode text.",
                           ["0x", "0b", "e+", "E-", "inf", "Infinity", "nan", "-", "+", ".",
                            "1e308", "4.9e-324", "9223372036854775807", "file://", "https://",
                            "://", "@", ":", "[::1]", "%20", "%", "?", "#", "/../", "/./",
                            "\xc2\xa0", "\xe3\x80\x80", "\xef\xbb\xbf", "\xff"]),
    "zip_archive_fuzz": ("ZIP records.", ["PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "PK\x07\x08",
                                          "PK\x06\x06", "PK\x06\x07", "\x01\x00", "\xff\xff",
                                          "\xff\xff\xff\xff", "\x08\x00", "\x00\x08"]),
    "image_decode_fuzz": ("PNG, JPEG, GIF and WebP structure.",
                          ["\x89PNG\r\n\x1a\n", "IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA",
                           "iCCP", "sRGB", "acTL", "\xff\xd8", "\xff\xc0", "\xff\xc2", "\xff\xc4",
                           "\xff\xda", "\xff\xdb", "\xff\xdd", "\xff\xe1", "\xff\xee", "\xff\xd9",
                           "GIF89a", "GIF87a", "!\xf9\x04", "!\xff\x0bNETSCAPE2.0", ",", ";",
                           "RIFF", "WEBP", "VP8 ", "VP8L", "VP8X", "ANIM", "ANMF", "ALPH"]),
    "package_members_fuzz": ("Archive descriptions: member markers, member names, and the "
                             "members' XML and JSON.",
                             ["\n==> d ", "\n==> s ", "==> d ", "==> s "] + THREEMF_MEMBERS +
                             XS_MEMBERS + RELATIONSHIP_TOKENS + SLICER_METADATA +
                             ['"%s"' % key for key in XS_KEYS[:40]]),
}


def dictionary(name):
    comment, tokens = DICTIONARIES[name]
    lines = [quoted(token) for token in tokens]
    if name == "package_members_fuzz":
        lines += hand_written("threemf_model_fuzz")
    unique = list(dict.fromkeys(lines))
    return ("# Generated by fuzz/make_corpora.py. %s\n%s\n" % (comment, "\n".join(unique))).encode()


# --- writing --------------------------------------------------------------------------------


def generated(name):
    files = {}
    for file_name, content in GENERATORS[name]():
        assert file_name not in files, (name, file_name)
        files[PREFIX + file_name] = b(content)
    return files


def main(arguments):
    check = "--check" in arguments
    names = [a for a in arguments if a != "--check"] or sorted(GENERATORS)
    stale = []
    for name in names:
        if name not in GENERATORS:
            sys.exit("no seeds for %s (known: %s)" % (name, ", ".join(sorted(GENERATORS))))
        folder = CORPUS / name
        files = generated(name)
        old = {p.name: p.read_bytes() for p in folder.glob(PREFIX + "*")} if folder.exists() else {}
        if old == files:
            continue
        stale.append(name)
        if check:
            continue
        folder.mkdir(parents=True, exist_ok=True)
        for file_name in set(old) - set(files):
            (folder / file_name).unlink()
        for file_name, content in files.items():
            (folder / file_name).write_bytes(content)
        print("%-36s %3d files %8d bytes" % (name, len(files), sum(map(len, files.values()))))
    for name in names:
        if name not in DICTIONARIES:
            continue
        path = HERE / "dictionaries" / (name + ".dict")
        content = dictionary(name)
        if path.exists() and path.read_bytes() == content:
            continue
        stale.append(path.name)
        if not check:
            path.write_bytes(content)
            print("%-36s dictionary" % name)
    if check and stale:
        sys.exit("generated seeds out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main(sys.argv[1:])
