# Misbehaving scripts run through the real od_batch: bounded in time, a
# failure naming the script, nothing left running. Also under TSan: od_batch's
# signal thread and the pumping of the scripts' pipes.
orv_test(scriptbatch_tests SOURCES scriptbatch_test.cc LINKS odgeo LABELS integration threads)
if(TARGET scriptbatch_tests)
  add_dependencies(scriptbatch_tests od_batch)
  if(TARGET ScriptCalc)
    add_dependencies(scriptbatch_tests ScriptCalc)
  endif()
endif()
