# Desktop start-up and memory of the built crumble program under a display: launch to the first frame
# on screen, peak resident memory while it draws an autoplayed round. Run under xvfb-run -a.
# bench_minimal_gl is its yardstick for memory: a window with the same GL context that does nothing.
if(TARGET crumble AND CRUMBLE_DESKTOP)
  find_package(SDL2 REQUIRED)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  add_executable(bench_minimal_gl ${CMAKE_CURRENT_SOURCE_DIR}/minimal_gl.cpp)
  target_link_libraries(bench_minimal_gl PRIVATE crumble_warnings SDL2::SDL2 PkgConfig::EPOXY)
  crumble_bench(bench_desktop_startup ${CMAKE_CURRENT_SOURCE_DIR}/desktop_startup_bench.cpp)
  target_compile_definitions(bench_desktop_startup PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_definitions(bench_desktop_startup PRIVATE CRUMBLE_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(bench_desktop_startup crumble bench_minimal_gl)
endif()
