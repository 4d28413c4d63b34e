# SPDX-License-Identifier: MIT
# Writes the site's service worker: the template with the list of the site's files and a version
# taken from their names and content, so that any change to any file makes a new worker.
#   cmake -DSITE_DIR=DIR -DTEMPLATE=sw.js.in -DOUTPUT=DIR/sw.js -DFILES="a;b;c" -P site_version.cmake
list(SORT FILES)
set(all "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${SITE_DIR}/${name} hash)
  string(APPEND all "${name} ${hash}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 LUMORA_SITE_VERSION)
set(LUMORA_SITE_FILES "${names}")
configure_file(${TEMPLATE} ${OUTPUT}.new @ONLY)
file(RENAME ${OUTPUT}.new ${OUTPUT})
