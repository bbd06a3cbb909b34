"""Runs 'gdalinfo -json' on a GeoTIFF and prints what it reports, one
key=value per line:
  size=<width> <height>   interleave=<...>   area_or_point=<...>
  epsg=<code of the CRS as GDAL identifies it>
  geotransform=<six reprs>
  bands=<count>, then per band k: band.k.type, band.k.description,
  band.k.nodata (repr of the double)."""
import json
import subprocess
import sys

out = subprocess.run(["gdalinfo", "-json", sys.argv[1]], check=True,
                     capture_output=True, text=True).stdout
info = json.loads(out)
print("size=%d %d" % tuple(info["size"]))
md = info.get("metadata", {})
print("interleave=%s" % md.get("IMAGE_STRUCTURE", {}).get("INTERLEAVE", ""))
print("area_or_point=%s" % md.get("", {}).get("AREA_OR_POINT", ""))
wkt = info.get("coordinateSystem", {}).get("wkt", "")
tail = wkt.rstrip()[-40:]
code = ""
marker = 'ID["EPSG",'
if marker in tail:
    code = tail[tail.rindex(marker) + len(marker):].rstrip("]")
print("epsg=%s" % code)
print("geotransform=%s" % " ".join(repr(v) for v in info.get("geoTransform", [])))
bands = info.get("bands", [])
print("bands=%d" % len(bands))
for b in bands:
    k = b["band"]
    print("band.%d.type=%s" % (k, b.get("type", "")))
    print("band.%d.description=%s" % (k, b.get("description", "")))
    print("band.%d.nodata=%r" % (k, b.get("noDataValue", None)))
