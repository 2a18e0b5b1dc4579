crumble_bench(bench_audio ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp DEPS crumble_audio)
