crumble_bench(bench_engine ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp DEPS crumble_engine)
