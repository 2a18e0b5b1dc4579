# A headless frame of an autoplayed round: 20 tile-seeking bots, the player, the floor, the screens.
crumble_bench(bench_round ${CMAKE_CURRENT_SOURCE_DIR}/round_bench.cpp DEPS crumble_app)
target_compile_definitions(bench_round PRIVATE CRUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
