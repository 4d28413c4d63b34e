# Which headers a target's users may include. Every header is reached through a link under
# build/include/TARGET/, at its path from the top of the source tree, so that an include reads
# "host/host.h" wherever it is written; a target sees the headers of the targets it links and
# its own, and no others (but for what lies below the including file's own folder, where the
# compiler always looks first). Tests, benchmarks and fuzzers see the whole tree (their folders
# say so).
#
#   lumora_headers(TARGET [PUBLIC HEADER...] [PRIVATE HEADER...])
#
# PUBLIC headers are for TARGET's sources and its users, PRIVATE ones for TARGET's own sources.
# HEADER is a path from the calling folder.
function(lumora_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder)
    string(APPEND folder /)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(scope PUBLIC PRIVATE)
    file(MAKE_DIRECTORY ${root}/${scope})
    foreach(header ${arg_${scope}})
      set(link ${root}/${scope}/${folder}${header})
      get_filename_component(dir ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${link} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root}/PUBLIC)
  else()
    target_include_directories(${target} PUBLIC ${root}/PUBLIC PRIVATE ${root}/PRIVATE)
  endif()
endfunction()
