"""Lists a GeoPackage as GDAL reads it, one line per layer and per feature:
  layer|<name>|<geometry type>|<feature count>|<authority>:<code>
  feature|<layer>|<fid>|<WKT>|<field>=<value>;...
Values are Python reprs, so floats show every digit."""
import sys
from osgeo import ogr

ogr.UseExceptions()
ds = ogr.Open(sys.argv[1])
for lyr in ds:
    srs = lyr.GetSpatialRef()
    auth = "%s:%s" % (srs.GetAuthorityName(None), srs.GetAuthorityCode(None)) if srs else "none"
    print("layer|%s|%s|%d|%s" % (lyr.GetName(), ogr.GeometryTypeToName(lyr.GetGeomType()),
                                 lyr.GetFeatureCount(), auth))
    defn = lyr.GetLayerDefn()
    for feat in lyr:
        geom = feat.GetGeometryRef()
        vals = []
        for i in range(defn.GetFieldCount()):
            name = defn.GetFieldDefn(i).GetName()
            vals.append("%s=%s" % (name, repr(feat.GetField(i)) if feat.IsFieldSetAndNotNull(i) else "NULL"))
        print("feature|%s|%d|%s|%s" % (lyr.GetName(), feat.GetFID(),
                                       geom.ExportToIsoWkt() if geom else "NULL", ";".join(vals)))
