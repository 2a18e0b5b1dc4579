# Our physics against Bullet's collision world, on the physics of real rounds recorded in process, in one
# program. Bullet is used here only.
crumble_bench(bench_physics ${CMAKE_CURRENT_SOURCE_DIR}/physics_bench.cpp DEPS crumble_app)
target_compile_definitions(bench_physics PRIVATE CRUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pkg_check_modules(BULLET REQUIRED bullet)
find_library(BULLET_COLLISION_LIB BulletCollision REQUIRED)
find_library(BULLET_LINEARMATH_LIB LinearMath REQUIRED)
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_compile_options(bench_physics PRIVATE ${BULLET_CFLAGS_OTHER})
target_link_libraries(bench_physics PRIVATE ${BULLET_COLLISION_LIB} ${BULLET_LINEARMATH_LIB})
