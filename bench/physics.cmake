# Our physics against Bullet's collision world, the same scenarios in one program. Bullet is used here only.
crumble_bench(bench_physics ${CMAKE_CURRENT_SOURCE_DIR}/physics_bench.cpp DEPS crumble_physics)
pkg_check_modules(BULLET REQUIRED bullet)
find_library(BULLET_COLLISION_LIB BulletCollision REQUIRED)
find_library(BULLET_LINEARMATH_LIB LinearMath REQUIRED)
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_compile_options(bench_physics PRIVATE ${BULLET_CFLAGS_OTHER})
target_link_libraries(bench_physics PRIVATE ${BULLET_COLLISION_LIB} ${BULLET_LINEARMATH_LIB})
