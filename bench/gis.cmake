# --- GeoTIFF writer against gdal_translate ---
orv_program(gis_bench SOURCES gis_bench.cc LINKS GisOutputCore)
# --- end GeoTIFF writer ---
