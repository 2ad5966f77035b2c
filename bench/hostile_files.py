#!/usr/bin/env python3
"""Times and measures the release tools on huge and hostile 3MF files, written here (streamed,
never held inflated) into a scratch folder:

  real-1gb.3mf         a model part of about 1 GB of real mesh XML (it must still open)
  spaces-3gib.3mf      a model part that inflates to 3 GiB of spaces (a deflate bomb)
  whitespace-1.9gb.3mf a 1.9 GB part of whitespace around a cube, its size declared truly
  lying-1.9gb.3mf      the same, its size declared as 4096 bytes
  instances-216k.3mf   build items and components that multiply to 216 000 cubes
  prefixes-100k.3mf    a model element declaring 100 000 namespace prefixes over 100 000 objects
  parts-2500.3mf       2 500 model parts, each a cube reached through a production path
  plates-1000.3mf      1 000 slicer plates over a concave printable area of 4 000 corners

Each file goes through `vf-inspect` (open) and `vf-render` (thumbnail) under /usr/bin/time -v;
the table shows the exit status, wall seconds, peak memory and the last line the tool wrote.

    bench/hostile_files.py [BUILD-DIR] [SCRATCH-DIR] [NAME-PATTERN]
      (defaults: build/release, a temporary folder, every file)
"""

import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

CORE = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
CONTENT_TYPES = (
    b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
    b'package/2006/content-types"><Default Extension="rels" ContentType="application/'
    b'vnd.openxmlformats-package.relationships+xml"/><Default Extension="model" ContentType='
    b'"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>')
RELS = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
        b'openxmlformats.org/package/2006/relationships"><Relationship Target="/3D/3dmodel.model"'
        b' Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>'
        b'</Relationships>')
MODEL_START = ('<?xml version="1.0" encoding="UTF-8"?>\n<model unit="millimeter" xmlns="%s">'
               % CORE).encode()
CUBE = (b'<object id="1" type="model"><mesh><vertices>' + b"".join(
    b'<vertex x="%d" y="%d" z="%d"/>' % (i & 1, i >> 1 & 1, i >> 2 & 1) for i in range(8)) +
        b"</vertices><triangles>" + b"".join(
    b'<triangle v1="%d" v2="%d" v3="%d"/>' % t for t in (
        (0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3), (3, 6, 7),
        (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5))) + b"</triangles></mesh></object>")


class ZipWriter:
    """Members deflated as their pieces arrive; 32-bit sizes (every member stays below 4 GiB)."""

    def __init__(self, path):
        self.out = open(path, "wb")
        self.central = b""
        self.count = 0

    def member(self, name, pieces, level=6, declared_size=None):
        name = name.encode()
        offset = self.out.tell()
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, 0, 0, 0, len(name), 0)
        self.out.write(header + name)
        deflater = zlib.compressobj(level, zlib.DEFLATED, -15)
        crc, size, compressed = 0, 0, 0
        for piece in pieces:
            crc = zlib.crc32(piece, crc)
            size += len(piece)
            data = deflater.compress(piece)
            compressed += len(data)
            self.out.write(data)
        data = deflater.flush()
        compressed += len(data)
        self.out.write(data)
        declared = size if declared_size is None else declared_size
        end = self.out.tell()
        self.out.seek(offset + 14)
        self.out.write(struct.pack("<III", crc, compressed, declared))
        self.out.seek(end)
        self.central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc,
                                    compressed, declared, len(name), 0, 0, 0, 0, 0, offset) + name
        self.count += 1

    def close(self):
        offset = self.out.tell()
        self.out.write(self.central)
        self.out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, self.count, self.count,
                                   len(self.central), offset, 0))
        self.out.close()


def package(path, model_pieces, level=6, declared_size=None):
    archive = ZipWriter(path)
    archive.member("[Content_Types].xml", [CONTENT_TYPES])
    archive.member("_rels/.rels", [RELS])
    archive.member("3D/3dmodel.model", model_pieces, level, declared_size)
    archive.close()


def repeated(byte, count, block=1 << 20):
    piece = byte * block
    while count >= block:
        yield piece
        count -= block
    if count:
        yield byte * count


def real_mesh(target_bytes):
    """A terrain-like grid mesh with six-decimal coordinates, as slicers write them."""
    columns = 2000
    rng = random.Random(20)
    rows = target_bytes // (columns * 155)  # a vertex line and two triangle lines per vertex
    yield MODEL_START + b'<resources><object id="1" type="model"><mesh><vertices>\n'
    heights = [rng.uniform(0, 5) for _ in range(columns)]
    for r in range(rows):
        heights = [h + rng.uniform(-0.05, 0.05) for h in heights]
        yield b"".join(b'<vertex x="%.6f" y="%.6f" z="%.6f"/>\n' % (c * 0.1, r * 0.1, h)
                       for c, h in enumerate(heights))
    yield b"</vertices><triangles>\n"
    for r in range(rows - 1):
        lines = []
        for c in range(columns - 1):
            a = r * columns + c
            lines.append(b'<triangle v1="%d" v2="%d" v3="%d"/>\n<triangle v1="%d" v2="%d" v3="%d"'
                         b'/>\n' % (a, a + 1, a + columns, a + 1, a + columns + 1, a + columns))
        yield b"".join(lines)
    yield b'</triangles></mesh></object></resources><build><item objectid="1"/></build></model>\n'


def whitespace_cube(count):
    yield MODEL_START
    yield from repeated(b"\n", count)
    yield b"<resources>" + CUBE + b'</resources><build><item objectid="1"/></build></model>'


def instances():
    out = MODEL_START + b"<resources>" + CUBE
    out += b'<object id="2" type="model"><components>' + b"".join(
        b'<component objectid="1" transform="1 0 0 0 1 0 0 0 1 %d 0 0"/>' % (2 * i)
        for i in range(60)) + b"</components></object>"
    out += b'<object id="3" type="model"><components>' + b"".join(
        b'<component objectid="2" transform="1 0 0 0 1 0 0 0 1 0 %d 0"/>' % (2 * i)
        for i in range(60)) + b"</components></object></resources><build>"
    out += b"".join(b'<item objectid="3" transform="1 0 0 0 1 0 0 0 1 0 0 %d"/>' % (2 * i)
                    for i in range(60))
    return [out + b"</build></model>"]


def prefixes(count):
    yield MODEL_START[:-1] + b"".join(b' xmlns:p%d="urn:p%d"' % (i, i) for i in range(count)) + b">"
    yield b"<resources>" + CUBE + b"".join(
        b'<object id="%d" type="model"><components><component objectid="1"/></components>'
        b'</object>' % (i + 2) for i in range(count)) + b"</resources><build>"
    yield b"".join(b'<item objectid="%d"/>' % (i + 2) for i in range(1000)) + b"</build></model>"


def parts(path, count):
    production = b"http://schemas.microsoft.com/3dmanufacturing/production/2015/06"
    archive = ZipWriter(path)
    archive.member("[Content_Types].xml", [CONTENT_TYPES])
    archive.member("_rels/.rels", [RELS])
    root = MODEL_START[:-1] + b' xmlns:p="%s" requiredextensions="p"><resources>' % production
    root += b"".join(b'<object id="%d" type="model"><components><component objectid="1" p:path='
                     b'"/3D/Objects/o%d.model"/></components></object>' % (i + 2, i)
                     for i in range(count))
    root += b"</resources><build>" + b"".join(b'<item objectid="%d"/>' % (i + 2)
                                             for i in range(count)) + b"</build></model>"
    archive.member("3D/3dmodel.model", [root])
    for i in range(count):
        archive.member("3D/Objects/o%d.model" % i,
                       [MODEL_START + b"<resources>" + CUBE + b"</resources><build/></model>"])
    archive.close()


def plates(path, count, corners):
    archive = ZipWriter(path)
    archive.member("[Content_Types].xml", [CONTENT_TYPES])
    archive.member("_rels/.rels", [RELS])
    archive.member("3D/3dmodel.model", [MODEL_START + b"<resources>" + CUBE +
                                        b'</resources><build><item objectid="1"/></build></model>'])
    archive.member("Metadata/model_settings.config", [b'<?xml version="1.0"?><config>' + b"".join(
        b'<plate><metadata key="plater_id" value="%d"/><model_instance><metadata key="object_id"'
        b' value="1"/></model_instance></plate>' % (i + 1) for i in range(count)) + b"</config>"])
    # A comb: concave at every tooth.
    area = ["0x0", "%dx0" % corners] + ["%dx%d" % (i, 10 + 10 * (i % 2))
                                        for i in range(corners, -1, -1)]
    archive.member("Metadata/project_settings.config", [
        b'{"filament_colour": ["#FF0000"], "printable_area": [%s]}' %
        b",".join(b'"%s"' % a.encode() for a in area)])
    archive.close()


FILES = {
    "real-1gb.3mf": lambda p: package(p, real_mesh(1_000_000_000), level=6),
    "spaces-3gib.3mf": lambda p: package(p, [MODEL_START, *repeated(b" ", 3 << 30)], level=9),
    "whitespace-1.9gb.3mf": lambda p: package(p, whitespace_cube(1_900_000_000), level=9),
    "lying-1.9gb.3mf": lambda p: package(p, whitespace_cube(1_900_000_000), level=9,
                                         declared_size=4096),
    "instances-216k.3mf": lambda p: package(p, instances()),
    "prefixes-100k.3mf": lambda p: package(p, prefixes(100_000)),
    "parts-2500.3mf": lambda p: parts(p, 2500),
    "plates-1000.3mf": lambda p: plates(p, 1000, 4000),
}


def measure(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True,
                            errors="replace")
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", result.stderr)
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    said = [line for line in (result.stdout + result.stderr).splitlines()
            if line.strip() and not line.startswith(("\t", "Command exited", "Command terminated"))]
    return result.returncode, seconds, peak / 1024, said[-1] if said else ""


def main(arguments):
    build = Path(arguments[0] if arguments else "build/release")
    scratch = Path(arguments[1]) if len(arguments) > 1 else Path(tempfile.mkdtemp())
    pattern = arguments[2] if len(arguments) > 2 else ""
    scratch.mkdir(parents=True, exist_ok=True)
    print("%-22s %-10s %5s %8s %8s  %s" % ("file", "tool", "exit", "seconds", "peak MB", "said"))
    for name, write in FILES.items():
        if pattern not in name:
            continue
        path = scratch / name
        if not path.exists():
            write(path)
        size = os.path.getsize(path) / 1e6
        for tool, command in (("vf-inspect", [str(build / "tools/vf-inspect"), str(path)]),
                              ("vf-render", [str(build / "tools/vf-render"), str(path),
                                             str(scratch / (name + ".png"))])):
            code, seconds, peak, said = measure(command)
            print("%-22s %-10s %5d %8.2f %8.0f  %s" % (name if tool == "vf-inspect" else
                                                       "  (%.1f MB)" % size, tool, code, seconds,
                                                       peak, said[:90]))


if __name__ == "__main__":
    main(sys.argv[1:])
