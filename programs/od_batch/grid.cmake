# Horizon gridding: "od_batch grid" and the demo's gridding step.
target_link_libraries(od_batch PRIVATE SurfaceMeshCore)
