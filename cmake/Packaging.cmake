# Installing and packaging Crumble: `cmake --install` puts the program, its data, a desktop entry, an
# icon drawn at build time by packaging/MakeIcon.cpp and the manual page in their standard places
# under CMAKE_INSTALL_PREFIX; `cpack` (in the build folder) makes crumble_<version>_<arch>.deb of the same.
#
#   bin/crumble                                   the program
#   share/crumble/data/                           data/ as it is in the source tree
#   share/applications/crumble.desktop            the desktop entry
#   share/icons/hicolor/256x256/apps/crumble.png  the icon
#   share/man/man6/crumble.6.gz                   the manual page (gzip -9n, as Debian wants it)
#
# The program looks for its data in the install prefix's share/crumble/data first (baked in as
# CRUMBLE_INSTALL_DATA_DIR), else in the source tree's data/. A Debian package is built from a tree
# configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the path baked in is the one the package fills.
# Included by the top-level CMakeLists.txt after src/, whose targets it refers to.
include(GNUInstallDirs)

set(CRUMBLE_INSTALL_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/crumble/data")
target_compile_definitions(crumble_app_core PRIVATE CRUMBLE_INSTALL_DATA_DIR="${CRUMBLE_INSTALL_DATA_DIR}")

# ----------------------------------------------------------------------------- files made at build time
add_executable(crumble_icon ${PROJECT_SOURCE_DIR}/packaging/MakeIcon.cpp)
target_link_libraries(crumble_icon PRIVATE crumble_warnings)
set(crumble_icon_png ${PROJECT_BINARY_DIR}/packaging/crumble.png)
add_custom_command(OUTPUT ${crumble_icon_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND crumble_icon ${crumble_icon_png} 256
  DEPENDS crumble_icon
  COMMENT "Drawing the icon")

configure_file(${PROJECT_SOURCE_DIR}/packaging/crumble.6 ${PROJECT_BINARY_DIR}/packaging/man/crumble.6 @ONLY)
set(crumble_man_gz ${PROJECT_BINARY_DIR}/packaging/crumble.6.gz)
add_custom_command(OUTPUT ${crumble_man_gz}
  COMMAND sh -c "gzip -9nc '${PROJECT_BINARY_DIR}/packaging/man/crumble.6' > '${crumble_man_gz}'"
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/man/crumble.6
  VERBATIM
  COMMENT "Compressing the manual page")

add_custom_target(crumble_install_files ALL DEPENDS ${crumble_icon_png} ${crumble_man_gz})

# ----------------------------------------------------------------------------- install rules
install(TARGETS crumble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/crumble/data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/crumble.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${crumble_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${crumble_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# ----------------------------------------------------------------------------- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME crumble)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Crumble developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena game on crumbling hexagon tiles")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})  # the prefix baked into the program
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # crumble_<version>_<arch>.deb
set(CRUMBLE_MAINTAINER "Crumble developers <maintainers@crumble.invalid>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CRUMBLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The first line of the control file's Description is the summary above; this is the long part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "On a floor of hexagon tiles over water the player's character and a crowd
of bots run; each tile crumbles a moment after the first touch, whoever
drops below is out, and the player wins when the last bot is gone. A saved
profile keeps money, trophies, the player's name and skins between rounds.
.
The game plays in a phone-shaped window, or headless for tests and tools.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time, not linked: the UI's font, and the address opener's xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# ----------------------------------------------------------------------------- the package's test
# Builds the .deb with cpack and checks what it holds. Only a tree configured for /usr makes the
# package Debian wants, and a sanitizer build is no package to ship.
if(NOT CRUMBLE_SANITIZE AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  add_test(NAME package_contents COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_contents PROPERTIES LABELS package TIMEOUT 300)
endif()
