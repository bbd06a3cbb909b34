# Multi-trace attributes: the demo step drives them through the engine by
# name (the plug-ins are loaded at run time); only the engine is linked.
target_link_libraries(od_batch PRIVATE odattrib)
