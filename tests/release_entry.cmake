# Reads the release from a changelog's top entry as the build does
# (cmake/release.cmake), and prints "VERSION TIME MONTH YEAR" or the error.
# With CASES, reads every file of that folder instead, and prints one line
# a file: its name, ": " and what was read.
# Usage: cmake -DCHANGELOG=FILE -P release_entry.cmake
#        cmake -DCASES=FOLDER -P release_entry.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/release.cmake)

function(read_release file out)
  tavu_read_release(${file} release)
  if(release_ERROR)
    set(${out} "${release_ERROR}" PARENT_SCOPE)
  else()
    set(${out} "${release_VERSION} ${release_TIME} ${release_MONTH}" PARENT_SCOPE)
  endif()
endfunction()

# To standard error, as message() writes, once at the end.
set(lines "")
if(DEFINED CASES)
  file(GLOB names RELATIVE ${CASES} ${CASES}/*)
  foreach(name IN LISTS names)
    read_release(${CASES}/${name} read)
    string(APPEND lines "${name}: ${read}\n")
  endforeach()
else()
  read_release(${CHANGELOG} lines)
endif()
string(REGEX REPLACE "\n$" "" lines "${lines}")
message("${lines}")
