# Start-up and memory of the built crumble program: launch to the first menu frame, resident during rounds.
crumble_bench(bench_startup ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp)
target_compile_definitions(bench_startup PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(bench_startup crumble)
