crumble_bench(bench_prefs ${CMAKE_CURRENT_SOURCE_DIR}/PrefsBench.cpp DEPS crumble_prefs)
