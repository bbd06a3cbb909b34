# Build helpers shared by every deliverable.
#
#   orv_library(<name> SOURCES ... [LINKS ...])      shared platform library lib<name>.so
#   orv_plugin(<Name> SOURCES ... [LINKS ...])       host plug-in lib<Name>.so (links odbase)
#   orv_link_needed(<target> <library> ...)          a load-time link kept by the linker
#   orv_plugin_exports(<Name> <class> ... [FUNCTIONS ...]) exports entry points and those only
#   orv_test(<target> SOURCES ... [LINKS ...] [LABELS unit|integration|gdal|...])
#   orv_program(<name> SOURCES ... [LINKS ...])      console program in bin/

function(_orv_common_target tgt)
  target_include_directories(${tgt} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${tgt} PROPERTIES
    BUILD_RPATH "$ORIGIN;$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib")
endfunction()

function(orv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  _orv_common_target(${name})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
endfunction()

function(orv_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  _orv_common_target(${name})
  target_link_libraries(${name} PUBLIC odbase ${A_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

function(orv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${name} PRIVATE ${A_LINKS})
endfunction()

function(orv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  if(NOT A_SOURCES)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  foreach(src ${A_SOURCES})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(WARNING "${name}: ${src} is missing; the test program is left out")
      return()
    endif()
  endforeach()
  # Every test program keeps its temporary files in a folder of its own.
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/testtmpdir.cc)
  # Remembered per label, so a run of one label builds only what it needs.
  foreach(label ${A_LABELS})
    set_property(GLOBAL APPEND PROPERTY ORV_TEST_TARGETS_${label} ${name})
  endforeach()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${ORV_LIB_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORV_LIB_DIR="${ORV_LIB_DIR}"
    ORV_BIN_DIR="${ORV_BIN_DIR}"
    ORV_PYTHON="${ORV_PYTHON}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT 600)
  # Labels go on after discovery: a list does not pass through PROPERTIES.
  set(labelfile ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labelfile}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelfile})
endfunction()

# A load-time link that stays even when no symbol of the library is used
# (the linker's --as-needed would drop it): an editor plug-in that takes
# only inline keys from its engine still loads with the engine.
#   orv_link_needed(<target> <library> ...)
set(CMAKE_LINK_LIBRARY_USING_ORV_NEEDED
    "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_ORV_NEEDED_SUPPORTED TRUE)
function(orv_link_needed target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:ORV_NEEDED,${lib}>")
  endforeach()
endfunction()

# A plug-in that exports its entry points and the members of the classes
# (or namespaces) named, with the classes' vtables and type infos, and the
# free functions named by their full signature; nothing else: the copies of
# header code and of templates it compiles stay its own, so no other
# plug-in binds to them and each one unloads on its own.
#   orv_plugin_exports(<Name> <class> ... [FUNCTIONS "<func>(<args>)" ...])
function(orv_plugin_exports name)
  cmake_parse_arguments(A "" "" "FUNCTIONS" ${ARGN})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  set(txt "{\n  global:\n    Get${name}PluginInfo;\n    Init${name}Plugin;\n    Get${name}PluginType;\n")
  if(A_UNPARSED_ARGUMENTS OR A_FUNCTIONS)
    string(APPEND txt "    extern \"C++\" {\n")
    foreach(cls ${A_UNPARSED_ARGUMENTS})
      string(APPEND txt "      ${cls}::*;\n")
      foreach(what "vtable for" "typeinfo for" "typeinfo name for")
        string(APPEND txt "      \"${what} ${cls}\";\n")
      endforeach()
    endforeach()
    foreach(fn ${A_FUNCTIONS})
      string(APPEND txt "      \"${fn}\";\n")
    endforeach()
    string(APPEND txt "    };\n")
  endif()
  string(APPEND txt "  local: *;\n};\n")
  file(WRITE ${map} "${txt}")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
