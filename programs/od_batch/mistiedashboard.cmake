# The mistie dashboard page of "od_batch mistie --dashboard" and the demo.
target_link_libraries(od_batch PRIVATE MistieDashboard)
