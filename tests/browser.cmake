# The mistie dashboard in headless Chromium (label browser); the browser
# and the pinned libraries come from scripts/setup.
if(TARGET MistieDashboard)
  orv_test(dashboard_browser_tests SOURCES browser/dashboard_browser_test.cc
    LINKS MistieDashboard LABELS browser)
  target_include_directories(dashboard_browser_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
