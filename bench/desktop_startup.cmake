# Desktop start-up and memory of the built crumble program under a display: launch to the first frame
# on screen, peak resident memory while it draws an autoplayed round. Run under xvfb-run -a.
if(TARGET crumble AND CRUMBLE_DESKTOP)
  crumble_bench(bench_desktop_startup ${CMAKE_CURRENT_SOURCE_DIR}/desktop_startup_bench.cpp)
  target_compile_definitions(bench_desktop_startup PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(bench_desktop_startup crumble)
endif()
