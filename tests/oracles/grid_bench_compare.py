"""Compares a gridder's double grid with a gdal_grid GeoTIFF of the same grid.

usage: grid_bench_compare.py OURS TIES TIF NR
OURS: NR x NR float64 (line index major), 1e30 where undefined.
TIES: NR x NR uint8, 1 at nodes not to compare.
TIF:  gdal_grid output, north-up, pixel centres on the nodes.
Prints the largest |ours - gdal| / max(1, |gdal|) over nodes defined on both
sides, and the number of nodes defined on one side only.
"""
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def main():
    ourspath, tiespath, tif, nr = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    ours = np.fromfile(ourspath, dtype="<f8").reshape(nr, nr)
    ties = np.fromfile(tiespath, dtype=np.uint8).reshape(nr, nr).astype(bool)
    ds = gdal.Open(tif)
    arr = ds.GetRasterBand(1).ReadAsArray().astype(np.float64)
    ds = None
    ref = arr[::-1, :].T            # (row, col) north-up -> (line, trace)
    oudf = ~np.isfinite(ours) | (np.abs(ours) >= 1e30 * (1 - 1e-5))
    rudf = ~np.isfinite(ref) | (np.abs(ref) >= 1e30 * (1 - 1e-5))
    keep = ~ties
    both = keep & ~oudf & ~rudf
    diff = np.abs(ours[both] - ref[both]) / np.maximum(1.0, np.abs(ref[both]))
    maxdiff = float(diff.max()) if diff.size else 0.0
    oneside = int(np.count_nonzero(keep & (oudf != rudf)))
    print("%.3e %d" % (maxdiff, oneside))


if __name__ == "__main__":
    main()
