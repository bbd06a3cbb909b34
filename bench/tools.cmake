# The horizon and polygon tools' geometry: stick segments against a large
# horizon grid. Built from the plug-in's own source, so it needs no UI.
orv_program(tools_bench SOURCES tools_bench.cc
	    ${CMAKE_SOURCE_DIR}/plugins/uiOrvTools/orvtoolsgeom.cc LINKS odgeo)
target_include_directories(tools_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/uiOrvTools)
