# GIS export: "od_batch export" and the demo's export step.
target_link_libraries(od_batch PRIVATE GisOutputCore)
