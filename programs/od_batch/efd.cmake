# EFD attributes: the demo step computes them through the attribute engine.
target_link_libraries(od_batch PRIVATE odattrib)
