# Frames per second of the game in a window against bench_reference_field, a bare instanced draw of
# the same floor from the same camera, at a phone's size and twice it. Run under
# xvfb-run -a -s "-screen 0 1920x1920x24".
if(TARGET crumble AND CRUMBLE_DESKTOP)
  find_package(SDL2 REQUIRED)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  add_executable(bench_reference_field ${CMAKE_CURRENT_SOURCE_DIR}/reference_field.cpp)
  target_link_libraries(bench_reference_field PRIVATE crumble_warnings crumble_content crumble_desktop SDL2::SDL2
                                                      PkgConfig::EPOXY)
  target_compile_definitions(bench_reference_field PRIVATE CRUMBLE_SOURCE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  crumble_bench(bench_frames ${CMAKE_CURRENT_SOURCE_DIR}/frames_bench.cpp)
  target_compile_definitions(bench_frames PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                                  CRUMBLE_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(bench_frames crumble bench_reference_field)
endif()
