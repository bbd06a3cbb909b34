"""Has GDAL write each given WKT into a GeoPackage layer with SRS EPSG:4326,
then prints, per geometry, the ISO WKB GDAL stored and the whole
GeoPackageBinary blob, both in upper-case hex:  <wkb> <blob>"""
import sqlite3
import sys
from osgeo import ogr, osr

ogr.UseExceptions()
path = sys.argv[1]
wkts = sys.argv[2:]
srs = osr.SpatialReference()
srs.ImportFromEPSG(4326)
ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
lyr = ds.CreateLayer("g", srs, ogr.wkbUnknown)
for wkt in wkts:
    feat = ogr.Feature(lyr.GetLayerDefn())
    feat.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
    lyr.CreateFeature(feat)
ds = None

con = sqlite3.connect(path)
for (blob,) in con.execute("SELECT geom FROM g ORDER BY fid"):
    flags = blob[3]
    envsize = [0, 32, 48, 48, 64][(flags >> 1) & 7]
    print(blob[8 + envsize:].hex().upper(), blob.hex().upper())
