#!/usr/bin/env python3
"""Writes samples/sample.stl: a trefoil-knot tube standing on a round base, as binary STL.

The viewer opens this file when it is started without one. Run from anywhere:
    python3 samples/make-sample.py
"""
import math
import os
import struct

RING_SEGMENTS = 120   # along the knot
TUBE_SEGMENTS = 12    # around the tube
TUBE_RADIUS = 4.0
BASE_RADIUS = 26.0
BASE_HEIGHT = 3.0


def knot(t):
    """A trefoil knot, scaled to about 50 mm across, lifted above the base."""
    x = math.sin(t) + 2 * math.sin(2 * t)
    y = math.cos(t) - 2 * math.cos(2 * t)
    z = -math.sin(3 * t)
    return (7.0 * x, 7.0 * y, 7.0 * z + 13.0)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(v):
    n = math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2) or 1.0
    return (v[0] / n, v[1] / n, v[2] / n)


def tube_triangles():
    rings = []
    for i in range(RING_SEGMENTS):
        t = 2 * math.pi * i / RING_SEGMENTS
        p = knot(t)
        tangent = normalize(sub(knot(t + 1e-3), knot(t - 1e-3)))
        side = normalize(cross(tangent, (0.0, 0.0, 1.0)))
        up = cross(side, tangent)
        ring = []
        for j in range(TUBE_SEGMENTS):
            a = 2 * math.pi * j / TUBE_SEGMENTS
            c, s = math.cos(a) * TUBE_RADIUS, math.sin(a) * TUBE_RADIUS
            ring.append(tuple(p[k] + c * side[k] + s * up[k] for k in range(3)))
        rings.append(ring)
    for i in range(RING_SEGMENTS):
        r0, r1 = rings[i], rings[(i + 1) % RING_SEGMENTS]
        for j in range(TUBE_SEGMENTS):
            j1 = (j + 1) % TUBE_SEGMENTS
            yield (r0[j], r1[j], r1[j1])
            yield (r0[j], r1[j1], r0[j1])


def base_triangles(segments=96):
    rim = [(BASE_RADIUS * math.cos(2 * math.pi * k / segments),
            BASE_RADIUS * math.sin(2 * math.pi * k / segments)) for k in range(segments)]
    for k in range(segments):
        (x0, y0), (x1, y1) = rim[k], rim[(k + 1) % segments]
        yield ((0, 0, BASE_HEIGHT), (x0, y0, BASE_HEIGHT), (x1, y1, BASE_HEIGHT))
        yield ((0, 0, 0), (x1, y1, 0), (x0, y0, 0))
        yield ((x0, y0, 0), (x1, y1, 0), (x1, y1, BASE_HEIGHT))
        yield ((x0, y0, 0), (x1, y1, BASE_HEIGHT), (x0, y0, BASE_HEIGHT))


def main():
    triangles = list(tube_triangles()) + list(base_triangles())
    header = b"Vistaform sample: trefoil knot on a base".ljust(80, b" ")
    out = bytearray(header + struct.pack("<I", len(triangles)))
    for a, b, c in triangles:
        n = normalize(cross(sub(b, a), sub(c, a)))
        out += struct.pack("<12fH", *n, *a, *b, *c, 0)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.stl")
    with open(path, "wb") as f:
        f.write(out)
    print(f"{path}: {len(triangles)} triangles")


if __name__ == "__main__":
    main()
