"""gdal_grid on the same points and grid as a gridder test.

usage: grid_gdal.py IN OUT ALGORITHM
IN:  first line "I0 I1 IS C0 C1 CS" (the grid: inlines I0..I1 step IS,
     crosslines C0..C1 step CS), then one "x y z" per point (x inline,
     y crossline).
OUT: one "inline crossline value" per grid node, 1e30 where GDAL gives its
     nodata value.
The points go to a CSV behind an OGR VRT; pixel centres fall on the nodes
and the north-up raster is turned back to (line index, trace index).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def main():
    inpath, outpath, algo = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(inpath) as f:
        head = f.readline().split()
        i0, i1, istep, c0, c1, cstep = (int(v) for v in head)
        pts = [line.split() for line in f if line.strip()]
    nrlines = (i1 - i0) // istep + 1
    nrtrcs = (c1 - c0) // cstep + 1

    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "pts.csv")
        with open(csv, "w") as f:
            f.write("x,y,z\n")
            for x, y, z in pts:
                f.write("%s,%s,%s\n" % (x, y, z))
        vrt = os.path.join(tmp, "pts.vrt")
        with open(vrt, "w") as f:
            f.write('<OGRVRTDataSource><OGRVRTLayer name="pts">'
                    '<SrcDataSource>%s</SrcDataSource>'
                    '<GeometryType>wkbPoint</GeometryType>'
                    '<GeometryField encoding="PointFromColumns" x="x" y="y" '
                    'z="z"/></OGRVRTLayer></OGRVRTDataSource>' % csv)
        tif = os.path.join(tmp, "out.tif")
        cmd = ["gdal_grid", "-q", "-zfield", "z", "-l", "pts", "-a", algo,
               "-txe", repr(i0 - istep / 2.), repr(i1 + istep / 2.),
               "-tye", repr(c0 - cstep / 2.), repr(c1 + cstep / 2.),
               "-outsize", str(nrlines), str(nrtrcs), "-ot", "Float64",
               vrt, tif]
        subprocess.run(cmd, check=True)
        ds = gdal.Open(tif)
        arr = ds.GetRasterBand(1).ReadAsArray().astype(np.float64)
        ds = None

    with open(outpath, "w") as f:
        for li in range(nrlines):
            for ti in range(nrtrcs):
                v = arr[nrtrcs - 1 - ti, li]
                if not np.isfinite(v) or abs(v) >= 1e30 * (1 - 1e-5):
                    v = 1e30
                f.write("%d %d %.17g\n" % (i0 + li * istep, c0 + ti * cstep, v))


if __name__ == "__main__":
    main()
