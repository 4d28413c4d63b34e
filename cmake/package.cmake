# SPDX-License-Identifier: MIT
# The Debian package (cpack -G DEB in a build; scripts/make-deb configures one for it).
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR "The Lumora developers")
set(lumora_placeholder_maintainer "Lumora maintainers <maintainers@lumora.invalid>")
set(LUMORA_PACKAGE_MAINTAINER "${lumora_placeholder_maintainer}"
    CACHE STRING "The Debian package's Maintainer field, NAME <EMAIL>")
set(CPACK_PACKAGE_CONTACT "${LUMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keno game from the DOS days, rebuilt faithfully")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Pick 1 to 10 of the 80 numbers with the mouse, put in 1 to 5 coins and press
PLAY: twenty numbers are drawn and marked one by one, each with its sound, and
whatever your picks caught is paid from the pay table into your credits.

The package also holds the tools to unpack, check and replace the game's
pictures and sounds.")
if(LUMORA_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMORA_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' debug symbols, split off by build ID, make a package of their own (lumora-dbgsym,
# as Debian names it, in a .ddeb); CPack strips the programs as it splits them. Unstripped
# (DEB_BUILD_OPTIONS=nostrip), the programs keep them and there is no debug package.
option(LUMORA_PACKAGE_STRIP "Strip the packaged programs, their symbols in a package of their own"
       ON)
if(LUMORA_PACKAGE_STRIP)
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_strip.cmake)
endif()

# A Debian package carries its changelog, compressed as Debian's tools do it, its entries signed
# by the maintainer the build was given.
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog entries)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
string(REPLACE " -- ${lumora_placeholder_maintainer}  " " -- ${LUMORA_PACKAGE_MAINTAINER}  "
       entries "${entries}")
set(old "")
if(EXISTS ${CMAKE_BINARY_DIR}/package-changelog)
  file(READ ${CMAKE_BINARY_DIR}/package-changelog old)
endif()
if(NOT old STREQUAL entries)
  file(WRITE ${CMAKE_BINARY_DIR}/package-changelog "${entries}")
endif()
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/package-changelog > ${changelog}
  DEPENDS ${CMAKE_BINARY_DIR}/package-changelog)
add_custom_target(changelog ALL DEPENDS ${changelog})
add_dependencies(game changelog)
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
set_property(GLOBAL APPEND PROPERTY LUMORA_INSTALLED_FILES ${changelog})
include(CPack)
