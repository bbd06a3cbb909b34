#!/usr/bin/env python3
"""Nearest-neighbour reference with scipy's cKDTree.

Input file (whitespace separated):
    points n   followed by n lines "x y"
    k K
    r2 R2      squared radius
    queries m  followed by m lines "x y"
Output file: for each query two lines,
    "knn i1 ... iK"   the K nearest in ascending distance
    "ball j1 ... "    indices with squared distance below R2, ascending
Meant for coordinates without exact ties.
"""
import sys
import numpy as np
from scipy.spatial import cKDTree


def main(inp, out):
    tok = open(inp).read().split()
    assert tok[0] == "points"
    n = int(tok[1])
    pts = np.array(tok[2:2 + 2 * n], float).reshape(n, 2)
    pos = 2 + 2 * n
    assert tok[pos] == "k"
    k = int(tok[pos + 1])
    assert tok[pos + 2] == "r2"
    r2 = float(tok[pos + 3])
    assert tok[pos + 4] == "queries"
    m = int(tok[pos + 5])
    qs = np.array(tok[pos + 6:pos + 6 + 2 * m], float).reshape(m, 2)

    tree = cKDTree(pts, leafsize=10)
    _, knn = tree.query(qs, k=k)
    knn = np.asarray(knn).reshape(m, k)
    balls = tree.query_ball_point(qs, np.sqrt(r2))
    with open(out, "w") as f:
        for qi in range(m):
            f.write("knn " + " ".join(str(int(i)) for i in knn[qi]) + "\n")
            ball = np.array(sorted(balls[qi]), dtype=int)
            if len(ball):
                d2 = ((pts[ball] - qs[qi]) ** 2).sum(axis=1)
                ball = ball[np.lexsort((ball, d2))]
            f.write("ball " + " ".join(str(int(i)) for i in ball) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
