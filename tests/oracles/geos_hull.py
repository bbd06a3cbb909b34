#!/usr/bin/env python3
"""Reference answers for the polygon tests.

hull FILE:   each line "name x1 y1 x2 y2 ..."; prints "name TYPE x1 y1 ..."
             with the vertices of GEOS's convex hull (closing point dropped).
orient FILE: each line "name ax ay bx by cx cy"; prints "name SIGN", the exact
             sign of (b-a) x (c-a) computed with rational numbers.
"""
import sys
from fractions import Fraction


def hull(path):
    from osgeo import ogr
    ogr.UseExceptions()
    for line in open(path):
        parts = line.split()
        if not parts:
            continue
        name, nums = parts[0], [float(v) for v in parts[1:]]
        pts = list(zip(nums[0::2], nums[1::2]))
        if pts:
            wkt = "MULTIPOINT(" + ",".join("(%r %r)" % p for p in pts) + ")"
        else:
            wkt = "MULTIPOINT EMPTY"
        h = ogr.CreateGeometryFromWkt(wkt).ConvexHull()
        typ = h.GetGeometryName()
        if h.IsEmpty():
            verts = []
        elif typ == "POLYGON":
            verts = h.GetGeometryRef(0).GetPoints()[:-1]
        elif typ == "LINESTRING":
            verts = h.GetPoints()
        elif typ == "POINT":
            verts = [(h.GetX(), h.GetY())]
        else:
            verts = []
        out = [name, typ]
        for v in verts:
            out += [repr(v[0]), repr(v[1])]
        print(" ".join(out))


def orient(path):
    for line in open(path):
        parts = line.split()
        if not parts:
            continue
        ax, ay, bx, by, cx, cy = (Fraction(float(v)) for v in parts[1:7])
        det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        print(parts[0], (det > 0) - (det < 0))


if __name__ == "__main__":
    {"hull": hull, "orient": orient}[sys.argv[1]](sys.argv[2])
