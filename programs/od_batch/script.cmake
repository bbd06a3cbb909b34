# Script attribute: the demo's ScriptCalc step (the plug-in itself is loaded
# at run time) and the Python environment setting.
target_link_libraries(od_batch PRIVATE odattrib)
