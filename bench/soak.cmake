# Soak: resident memory of the built crumble program over a long autoplayed or simulated run.
crumble_bench(bench_soak ${CMAKE_CURRENT_SOURCE_DIR}/soak_bench.cpp)
target_compile_definitions(bench_soak PRIVATE CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(bench_soak crumble)
