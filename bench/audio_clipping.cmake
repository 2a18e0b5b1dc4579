# The sound of one autoplayed round as the speaker would get it: crumble in a window with SDL's disk
# audio driver, the written samples counted at full scale. Run under xvfb-run -a.
if(TARGET crumble AND CRUMBLE_DESKTOP)
  add_executable(bench_audio_clipping ${CMAKE_CURRENT_SOURCE_DIR}/audio_clipping_bench.cpp)
  target_link_libraries(bench_audio_clipping PRIVATE crumble_warnings)
  target_compile_definitions(bench_audio_clipping PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(bench_audio_clipping crumble)
endif()
