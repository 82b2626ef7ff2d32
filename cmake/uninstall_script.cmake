# Run at the end of an install (cmake/packaging.cmake): writes uninstall.sh
# into the build folder, which removes the files installed and then the
# folders the install made, and nothing else. Installs into one prefix add
# up: a second install finds the first one's folders in place and so makes
# none, but they are still to go; and a file that an earlier version
# installed and a later one does not would still be there. So what each install did is kept in
# install_record.cmake beside the script, and the script is written from
# all the installs into the prefix since the last uninstall; it removes the
# record when done. The list is kept apart from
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

get_filename_component(record "${tavu_uninstall_script}" DIRECTORY)
set(record "${record}/install_record.cmake")
set(installed_files ${CMAKE_INSTALL_MANIFEST_FILES})
set(made_folders ${tavu_made_folders})
if(EXISTS "${record}")
  include("${record}")
  if(tavu_recorded_prefix STREQUAL CMAKE_INSTALL_PREFIX)
    list(APPEND installed_files ${tavu_recorded_files})
    list(APPEND made_folders ${tavu_recorded_folders})
  endif()
endif()
list(REMOVE_DUPLICATES installed_files)
list(REMOVE_DUPLICATES made_folders)
# Deepest first, as they must be removed: a folder's path begins with its
# parent's, so in descending order it comes first.
list(SORT made_folders ORDER DESCENDING)
file(WRITE "${record}" "set(tavu_recorded_prefix [==[${CMAKE_INSTALL_PREFIX}]==])
set(tavu_recorded_files [==[${installed_files}]==])
set(tavu_recorded_folders [==[${made_folders}]==])
")

set(script "#!/bin/sh\n# Removes what `cmake --install` put in place, and the folders it made.\nset -e\n")
foreach(file IN LISTS installed_files)
  tavu_quoted("${file}" quoted)
  string(APPEND script "rm -f -- ${quoted}\n")
endforeach()
foreach(folder IN LISTS made_folders)
  tavu_quoted("${folder}" quoted)
  string(APPEND script "rmdir --ignore-fail-on-non-empty -- ${quoted}\n")
endforeach()
tavu_quoted("${record}" quoted)
string(APPEND script "rm -f -- ${quoted}\n")
file(WRITE "${tavu_uninstall_script}" "${script}")
message(STATUS "To uninstall: sh ${tavu_uninstall_script}")
