# Run at the end of an install (cmake/packaging.cmake): writes uninstall.sh
# into the build folder, which removes the files installed, then the
# folders the install made, and nothing else. Installs into one prefix add
# up: a second install finds the first one's folders in place and so makes
# none, but they are still to go; and a file that an earlier version
# installed and a later one does not would still be there. So what each
# install did is kept in install_record.cmake beside the script, and the
# script is written from all the installs into the prefix since the last
# uninstall; it removes the record when done. The list is kept apart from
# install_manifest.txt because making packages (cpack) installs into a
# staging folder and writes that file again; it does not touch this script.
# Nor does any install into a staging folder (DESTDIR, as the .deb's is):
# its files are not where the paths it installed to say.
#
# A prefix may hold any character but a backslash (packaging.cmake): the
# record keeps the prefix as one string, made absolute, and the files and
# folders relative to it, so that a ";" in it, which splits CMake lists,
# never splits a path; the script quotes every path for the shell.
cmake_policy(VERSION 3.25)
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()

function(tavu_quoted path out)
  string(REPLACE "'" "'\\''" path "${path}")
  set(${out} "'${path}'" PARENT_SCOPE)
endfunction()

# `text` as a CMake bracket argument, with as many "=" as it takes for the
# text, and its end, never to close the bracket early. The line break after
# the opening bracket is dropped by CMake, so a text may begin with one.
function(tavu_bracketed text out)
  set(equals "")
  string(LENGTH "${text}" length)
  string(FIND "${text}]]" "]]" at)
  while(NOT at EQUAL length)
    string(APPEND equals "=")
    string(FIND "${text}]${equals}]" "]${equals}]" at)
  endwhile()
  set(${out} "[${equals}[\n${text}]${equals}]" PARENT_SCOPE)
endfunction()

# The files installed, relative to the prefix. CMake keeps them as a list,
# which a ";" in the prefix splits; but every one begins with the prefix,
# so the list's text is cut at each place where one begins. The names
# after the prefix are the install rules' own and hold no ";".
set(manifest "${CMAKE_INSTALL_MANIFEST_FILES}")
string(LENGTH "${tavu_install_prefix}/" length)
string(SUBSTRING "${manifest}" 0 ${length} head)
string(SUBSTRING "${manifest}" ${length} -1 rest)
string(REPLACE ";${tavu_install_prefix}/" ";" installed_files "${rest}")
set(understood TRUE)
if(NOT head STREQUAL "${tavu_install_prefix}/")
  set(understood FALSE)
endif()
foreach(file IN LISTS installed_files)
  if(file STREQUAL "" OR IS_ABSOLUTE "${file}" OR
     NOT (EXISTS "${tavu_under}/${file}" OR IS_SYMLINK "${tavu_under}/${file}"))
    set(understood FALSE)
  endif()
endforeach()
if(NOT understood)
  message(FATAL_ERROR "cannot tell what this install put under ${tavu_prefix}: it lists "
                      "${manifest}. No uninstall script was written.")
endif()

get_filename_component(record "${tavu_uninstall_script}" DIRECTORY)
set(record "${record}/install_record.cmake")
set(made_folders ${tavu_made_folders})
set(made_above ${tavu_made_above})
if(EXISTS "${record}")
  include("${record}")
  if(DEFINED tavu_recorded_root AND tavu_recorded_root STREQUAL tavu_prefix)
    list(APPEND installed_files ${tavu_recorded_relative_files})
    list(APPEND made_folders ${tavu_recorded_relative_folders})
    if(tavu_recorded_above GREATER made_above)
      set(made_above ${tavu_recorded_above})
    endif()
  endif()
endif()
list(REMOVE_DUPLICATES installed_files)
list(REMOVE_DUPLICATES made_folders)
# Deepest first, as they must be removed: a folder's name begins with its
# parent's, so in descending order it comes first; the prefix itself, ".",
# sorts last.
list(SORT made_folders ORDER DESCENDING)
tavu_bracketed("${tavu_prefix}" root)
tavu_bracketed("${installed_files}" files)
tavu_bracketed("${made_folders}" folders)
file(WRITE "${record}" "set(tavu_recorded_root ${root})
set(tavu_recorded_relative_files ${files})
set(tavu_recorded_relative_folders ${folders})
set(tavu_recorded_above ${made_above})
")

# A folder the installs made goes only if it is empty: someone may have put
# a file of their own in it since, and then it stays, without failing the
# script. POSIX's rmdir has no option for that (GNU's
# --ignore-fail-on-non-empty is not POSIX), so the script looks first: ls -A
# lists every name in it but "." and "..". The "." after the list keeps the
# line breaks at its end, which $(...) would drop: a folder holding only a
# file whose name is a line break lists as one. Any other failure (the
# folder is gone, or may not be removed) still stops the script, as set -e
# has it.
set(script [=[#!/bin/sh
# Removes what `cmake --install` put in place, and the folders it made.
set -e
remove_if_empty() { [ "$(ls -A -- "$1"; echo .)" != . ] || rmdir -- "$1"; }
]=])
foreach(file IN LISTS installed_files)
  tavu_quoted("${tavu_under}/${file}" quoted)
  string(APPEND script "rm -f -- ${quoted}\n")
endforeach()
foreach(folder IN LISTS made_folders)
  set(path "${tavu_prefix}")
  if(NOT folder STREQUAL ".")
    set(path "${tavu_under}/${folder}")
  endif()
  tavu_quoted("${path}" quoted)
  string(APPEND script "remove_if_empty ${quoted}\n")
endforeach()
# The folders above the prefix that the first install made, from its parent
# up.
set(path "${tavu_prefix}")
set(level 0)
while(level LESS made_above)
  cmake_path(GET path PARENT_PATH path)
  tavu_quoted("${path}" quoted)
  string(APPEND script "remove_if_empty ${quoted}\n")
  math(EXPR level "${level} + 1")
endwhile()
tavu_quoted("${record}" quoted)
string(APPEND script "rm -f -- ${quoted}\n")
file(WRITE "${tavu_uninstall_script}" "${script}")
message(STATUS "To uninstall: sh ${tavu_uninstall_script}")
