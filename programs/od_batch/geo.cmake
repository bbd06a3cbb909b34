target_link_libraries(od_batch PRIVATE odgeo)
