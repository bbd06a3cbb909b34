"""Lists a GeoPackage as GDAL's OGR reads it, one line per layer and feature:
  layer|<name>|<geometry type>|<feature count>|<authority>:<code>|<fields>
  feature|<layer>|<geometry type>|<x y;x y;...>|<field>=<value>|...
Coordinates and values are Python reprs, so every digit shows; rings of a
polygon are separated by '/'."""
import sys
from osgeo import ogr

ogr.UseExceptions()


def points(geom):
    if geom is None:
        return "NULL"
    if geom.GetGeometryCount() > 0:
        return "/".join(points(geom.GetGeometryRef(i))
                        for i in range(geom.GetGeometryCount()))
    return ";".join("%r %r" % (geom.GetX(i), geom.GetY(i))
                    for i in range(geom.GetPointCount()))


ds = ogr.Open(sys.argv[1])
for lyr in ds:
    srs = lyr.GetSpatialRef()
    auth = ("%s:%s" % (srs.GetAuthorityName(None), srs.GetAuthorityCode(None))
            if srs else "none")
    defn = lyr.GetLayerDefn()
    fields = ",".join(defn.GetFieldDefn(i).GetName()
                      for i in range(defn.GetFieldCount()))
    print("layer|%s|%s|%d|%s|%s" % (lyr.GetName(),
          ogr.GeometryTypeToName(lyr.GetGeomType()), lyr.GetFeatureCount(),
          auth, fields))
    for feat in lyr:
        geom = feat.GetGeometryRef()
        vals = []
        for i in range(defn.GetFieldCount()):
            vals.append("%s=%s" % (defn.GetFieldDefn(i).GetName(),
                        repr(feat.GetField(i))
                        if feat.IsFieldSetAndNotNull(i) else "NULL"))
        print("|".join(["feature", lyr.GetName(),
                        geom.GetGeometryName() if geom else "NULL",
                        points(geom)] + vals))
