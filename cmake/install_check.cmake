# SPDX-License-Identifier: MIT
# Run by `cmake --install` before it copies anything, so that it installs everything or nothing:
# every file to install must have been built.
include("${lumora_build}/installed_files.cmake")
foreach(file IN LISTS lumora_installed_files)
  if(NOT EXISTS "${file}")
    # On a line of its own: CMake's error block would fold it.
    message(NOTICE "lumora: ${file} has not been built; run 'cmake --build ${lumora_build}' "
                   "first (nothing was installed)")
    message(FATAL_ERROR "the build is not complete")
  endif()
endforeach()
