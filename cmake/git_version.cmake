# SPDX-License-Identifier: MIT
# Run at every build (cli/CMakeLists.txt): writes OUTPUT, a header defining LUMORA_GIT as what
# `git describe` says of the checkout at SOURCE_DIR, so that two builds of one version tell
# apart; empty when the sources are no checkout (a tarball, say) or git is missing. The header
# changes only when that does.
cmake_policy(VERSION 3.25)
set(description "")
if(EXISTS "${SOURCE_DIR}/.git")
  find_program(GIT git)
  if(GIT)
    # Without optional locks: a build never writes git's index.
    execute_process(COMMAND "${GIT}" --no-optional-locks describe --always --dirty --abbrev=12
                    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE description ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    # A tag's name may hold characters a C string would not take as they are.
    string(REGEX REPLACE "[^A-Za-z0-9._+/-]" "_" description "${description}")
  endif()
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#define LUMORA_GIT \"@description@\"\n" @ONLY)
