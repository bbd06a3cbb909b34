# Attribute engine: "od_batch attrib" and the demo's AVO step.
target_link_libraries(od_batch PRIVATE odattrib)
