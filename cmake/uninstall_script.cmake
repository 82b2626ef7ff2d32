# Run at the end of an install (cmake/packaging.cmake): writes uninstall.sh
# into the build folder, which removes the files just installed and then the
# folders the install made, and nothing else. The list is kept apart from
# install_manifest.txt because making packages (cpack) installs into a
# staging folder and writes that file again; it does not touch this script.
# Nor does any install into a staging folder (DESTDIR, as the .deb's is): its
# files are not where the paths it installed to say.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()

function(tavu_quoted path out)
  string(REPLACE "'" "'\\''" path "${path}")
  set(${out} "'${path}'" PARENT_SCOPE)
endfunction()

set(script "#!/bin/sh\n# Removes what `cmake --install` put in place, and the folders it made.\nset -e\n")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  tavu_quoted("${file}" quoted)
  string(APPEND script "rm -f -- ${quoted}\n")
endforeach()
foreach(folder IN LISTS tavu_made_folders)
  tavu_quoted("${folder}" quoted)
  string(APPEND script "rmdir --ignore-fail-on-non-empty -- ${quoted}\n")
endforeach()
file(WRITE "${tavu_uninstall_script}" "${script}")
message(STATUS "To uninstall: sh ${tavu_uninstall_script}")
