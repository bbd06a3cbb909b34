# Mistie workflow: "od_batch mistie" and the demo's mistie step.
target_link_libraries(od_batch PRIVATE Mistie)
