# Helpers that keep the build files short: one library per source folder, one test
# executable per test folder. Sources are globbed so that a new file pair needs no edit here.

# crumble_module(<target> <folder> [DEPS libs...])
function(crumble_module target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC crumble_warnings ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE crumble_warnings ${ARG_DEPS})
  endif()
endfunction()

# crumble_test(<name> <folder> [DEPS libs...] [ENV VAR=value...]): every *.cpp of the folder in one
# GoogleTest program; each case runs as its own CTest test, in the environment given.
function(crumble_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE crumble_warnings ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    CRUMBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CRUMBLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Tests carry line tables and function names only (-g1): a failing test's backtrace and a
  # sanitizer's report still name file and line, and the full -g of the game's own libraries
  # stays for the debugger and the profiles. Full debug info doubled the tests' optimised compile.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  include(GoogleTest)
  if(ARG_ENV)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${ARG_ENV}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
