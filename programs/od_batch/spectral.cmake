# Spectral decomposition: the demo step computes LTFAttrib and CascadeCalc
# through the attribute engine; the plug-ins are loaded at run time, so they
# are built along with od_batch.
target_link_libraries(od_batch PRIVATE odattrib odgeo)
foreach(plugin LocusCalc CascadeCalc)
  if(TARGET ${plugin})
    add_dependencies(od_batch ${plugin})
  endif()
endforeach()
