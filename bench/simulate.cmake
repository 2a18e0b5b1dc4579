# 50 rounds of `crumble simulate` in process: how many times faster than real time headless play runs.
crumble_bench(bench_simulate ${CMAKE_CURRENT_SOURCE_DIR}/simulate_bench.cpp DEPS crumble_app)
target_compile_definitions(bench_simulate PRIVATE CRUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
