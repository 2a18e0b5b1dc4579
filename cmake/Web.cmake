# The browser build (WebAssembly + WebGL2), configured with emcmake by scripts/web.
#
# The toolchain's own prebuilt libraries cover the C and C++ libraries; everything else the game
# links was built once from Debian's source packages into CRUMBLE_WEB_DEPS (by scripts/web):
#   lib/libSDL2.a, include/SDL2/   SDL2 with its emscripten video and audio back ends
#   lib/libsqlite3.a, include/     SQLite's amalgamation
#   imgui/                         Dear ImGui's core sources, compiled here
#   links/                         links to the header-only libraries of the machine (nlohmann-json,
#                                  GLM, CLI11, stb); /usr/include itself must stay off the path
# This file makes the same targets the desktop build finds with find_package and pkg-config, so
# src/ builds unchanged.
set(CRUMBLE_WEB_DEPS "" CACHE PATH "Folder of the web build's libraries (scripts/web fills it)")
if(NOT EXISTS "${CRUMBLE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "CRUMBLE_WEB_DEPS=${CRUMBLE_WEB_DEPS} holds no web libraries: build with scripts/web")
endif()
set(web_links "${CRUMBLE_WEB_DEPS}/links")

# What the toolchain's C++ library lacks, given to all the code without changing it; C++ exceptions
# are caught (bad data files are reported by exception).
include_directories(BEFORE ${PROJECT_SOURCE_DIR}/src/platform/web/compat)
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/web/compat/Compat.h" -fexceptions)
# The toolchain's compiler finds the coroutine types under their old names (see compat/coroutine), and
# warns of constants that only some builds use; the top-level CMakeLists.txt adds these after -Wall.
set(CRUMBLE_WEB_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-unused-const-variable)
add_link_options(-fexceptions)

add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SQLITE3 SYSTEM INTERFACE ${CRUMBLE_WEB_DEPS}/include)
target_link_libraries(PkgConfig::SQLITE3 INTERFACE ${CRUMBLE_WEB_DEPS}/lib/libsqlite3.a)

foreach(header_only nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${header_only} INTERFACE IMPORTED)
  target_include_directories(${header_only} SYSTEM INTERFACE ${web_links})
endforeach()
set(GLM_INCLUDE_DIR ${web_links})

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${CRUMBLE_WEB_DEPS}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${CRUMBLE_WEB_DEPS}/lib/libSDL2.a)

# OpenGL ES 3.0 (WebGL2) comes with the toolchain; GlApi.h picks its header.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

# Dear ImGui's core, with 32-bit indices: WebGL has no base-vertex draw, so one draw list's vertices
# are never split into 64 K windows. stb's image writer for screenshots.
file(GLOB imgui_sources ${CRUMBLE_WEB_DEPS}/imgui/imgui*.cpp)
list(FILTER imgui_sources EXCLUDE REGEX "imgui_demo")
file(WRITE ${CMAKE_BINARY_DIR}/stb_image_write.cpp
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(crumble_web_imgui STATIC ${imgui_sources} ${CMAKE_BINARY_DIR}/stb_image_write.cpp)
target_include_directories(crumble_web_imgui SYSTEM PUBLIC ${CRUMBLE_WEB_DEPS}/imgui ${web_links})
target_compile_definitions(crumble_web_imgui PUBLIC ImDrawIdx=unsigned)
add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_link_libraries(PkgConfig::IMGUI INTERFACE crumble_web_imgui)

# crumble_web_page(<program>): the page in CRUMBLE_WEB_OUT: index.html, <program>.js, .wasm and .data
# (the game's data, its label font and the font's baked atlas, loaded into the page's file system).
set(CRUMBLE_WEB_OUT "${PROJECT_BINARY_DIR}/page" CACHE PATH "Where the web page is written")
set(CRUMBLE_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The label font's atlas is baked while building (src/app/BakeLabelFont.cpp, run by
# node) and packed at /crumble/label-font.atlas, made for CRUMBLE_WEB_FONT_VERSION. The toolchain's own
# emulator line passes node an option that newer node refuses, so node is called directly.
set(CRUMBLE_WEB_FONT_VERSION "web")
find_program(CRUMBLE_NODE node REQUIRED)
function(crumble_web_page target)
  set(web ${PROJECT_SOURCE_DIR}/src/platform/web)
  add_executable(crumble_bake_font ${PROJECT_SOURCE_DIR}/src/app/BakeLabelFont.cpp)
  target_link_libraries(crumble_bake_font PRIVATE crumble_desktop)
  # Compiled at once from the file: newer node has a fetch() that the toolchain would try on a path.
  target_link_options(crumble_bake_font PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
    -sWASM_ASYNC_COMPILATION=0)
  set(atlas ${CMAKE_BINARY_DIR}/label-font.atlas)
  add_custom_command(OUTPUT ${atlas}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${atlas}
    COMMAND ${CRUMBLE_NODE} $<TARGET_FILE:crumble_bake_font> ${atlas} ${CRUMBLE_WEB_FONT_VERSION}
    DEPENDS crumble_bake_font ${CRUMBLE_WEB_FONT} VERBATIM)
  add_custom_target(crumble_label_font_atlas DEPENDS ${atlas})
  add_dependencies(${target} crumble_label_font_atlas)
  target_compile_definitions(${target} PRIVATE CRUMBLE_WEB_FONT_VERSION="${CRUMBLE_WEB_FONT_VERSION}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CRUMBLE_WEB_OUT} SUFFIX ".js")
  # The memory is made by the script, not the wasm, so that the page's files can go into it while the
  # wasm still compiles (page.js).
  target_link_options(${target} PRIVATE
    -O3 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sIMPORTED_MEMORY=1 -lidbfs.js
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[ccall,FS]"
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json"
    "SHELL:--pre-js ${web}/page.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/crumble/data"
    "SHELL:--preload-file ${CRUMBLE_WEB_FONT}@${CRUMBLE_WEB_FONT}"
    "SHELL:--preload-file ${atlas}@/crumble/label-font.atlas")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/page.js ${web}/library-funcs.json ${atlas})
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data_files})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${CRUMBLE_WEB_OUT}/index.html)
endfunction()
