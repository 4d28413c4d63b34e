# SPDX-License-Identifier: MIT
# Run by CPack on the installed tree before it splits off the debug symbols and strips the
# programs: takes out each program's .comment section (the compiler's name, from the C run-time's
# start files), as Debian's dh_strip does.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND objcopy --remove-section=.comment "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "objcopy could not take the .comment section out of ${file}")
    endif()
  endif()
endforeach()
