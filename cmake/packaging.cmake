# Install rules and the .deb and .tar.gz packages. Both packages hold the
# same files: the stripped executable, the man page and, in the package's
# documentation folder, the copyright (the licence, in Debian's
# machine-readable format) and the changelog, the last two compressed as
# Debian wants them. Time stamps are the release's, so that every build of
# one release gives the same bytes (cmake/package_time.cmake).
include(GNUInstallDirs)

set(TAVU_PACKAGE_NAME html-tavu)
set(TAVU_CONTACT "html_tavu developers <html-tavu@users.noreply.invalid>")
set(TAVU_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TAVU_PACKAGE_NAME})

# Before anything is installed: where the install goes, and which of its
# folders, and of the folders above the prefix, are missing and so will be
# made by it (cmake/uninstall_script.cmake). Folders are named relative to
# the prefix, and the prefix is kept as one string: a path may hold a ";",
# which would split it in a CMake list.
install(CODE "set(tavu_folders . ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATAROOTDIR}
                  ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_MANDIR}/man1
                  ${CMAKE_INSTALL_DATAROOTDIR}/doc ${TAVU_DOC_DIR})")
install(CODE [[
  # CMake reads a backslash in the install's path as a folder separator, and
  # would make folders elsewhere before failing: nothing is installed.
  string(FIND "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" "\\" tavu_backslash)
  if(NOT tavu_backslash EQUAL -1)
    message(FATAL_ERROR "cannot install under a path with a backslash, which CMake takes for "
                        "a folder separator: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  endif()
  # The prefix as the install rules take it, each putting "/" and a folder
  # after it: a relative one is relative to the folder the install runs in,
  # and the root is empty. tavu_install_prefix begins every installed
  # file's path; tavu_prefix is the same folder normalised, ending in no
  # "/" but the root's, and tavu_under the same before a "/" and a name.
  set(tavu_install_prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT tavu_install_prefix STREQUAL "" AND NOT IS_ABSOLUTE "${tavu_install_prefix}")
    set(tavu_install_prefix "${CMAKE_CURRENT_SOURCE_DIR}/${tavu_install_prefix}")
  endif()
  cmake_path(SET tavu_prefix NORMALIZE "${tavu_install_prefix}/")
  string(REGEX REPLACE "(.)/$" "\\1" tavu_prefix "${tavu_prefix}")
  string(REGEX REPLACE "/$" "" tavu_under "${tavu_prefix}")
  set(tavu_made_folders "")
  foreach(folder IN LISTS tavu_folders)
    set(path "$ENV{DESTDIR}${tavu_prefix}")
    if(NOT folder STREQUAL ".")
      set(path "$ENV{DESTDIR}${tavu_under}/${folder}")
    endif()
    if(NOT IS_DIRECTORY "${path}")
      list(APPEND tavu_made_folders "${folder}")
    endif()
  endforeach()
  # How many folders above the prefix are missing, from its parent up.
  set(tavu_made_above 0)
  set(path "$ENV{DESTDIR}${tavu_prefix}")
  cmake_path(GET path PARENT_PATH parent)
  while(NOT IS_DIRECTORY "${parent}" AND NOT parent STREQUAL path)
    math(EXPR tavu_made_above "${tavu_made_above} + 1")
    set(path "${parent}")
    cmake_path(GET path PARENT_PATH parent)
  endwhile()
]])

install(TARGETS html_tavu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the packages) also drops
# the compilers' names and versions, the .comment section, as Debian's own
# packages do.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/html_tavu\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The licence as the body of a copyright file: each line indented by one
# space, an empty line written as " ."
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAVU_LICENSE_TEXT)
string(STRIP "${TAVU_LICENSE_TEXT}" TAVU_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" TAVU_LICENSE_TEXT "${TAVU_LICENSE_TEXT}")
string(REPLACE "\n" "\n " TAVU_LICENSE_TEXT " ${TAVU_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${TAVU_DOC_DIR})

# Debian wants the man page and the changelog compressed with gzip -9n (no
# name, no time stamp). Where gzip is missing they are installed as they are.
find_program(TAVU_GZIP gzip)
function(tavu_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  if(TAVU_GZIP)
    set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                       COMMAND ${TAVU_GZIP} -9nf ${copy}
                       DEPENDS ${source}
                       COMMENT "Compressing ${name}"
                       VERBATIM)
    add_custom_target(compress_${name} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination})
  endif()
endfunction()
tavu_install_compressed(${PROJECT_SOURCE_DIR}/docs/html_tavu.1 ${CMAKE_INSTALL_MANDIR}/man1)
tavu_install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${TAVU_DOC_DIR})
# Last of the install rules: it sees every file installed.
install(CODE "set(tavu_uninstall_script [==[${PROJECT_BINARY_DIR}/uninstall.sh]==])")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/uninstall_script.cmake)

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME ${TAVU_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "html_tavu developers")
set(CPACK_PACKAGE_CONTACT ${TAVU_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML table of numeric character references")
set(CPACK_PACKAGE_DESCRIPTION
    "html_tavu First Last writes one HTML page, tavu.html, into the current
folder: a bordered table of numeric character references (&#65; and so
on), twenty cells to a row, for the code points from First on. Opened in a
browser, the page shows how the browser and its fonts draw each code point
of the range: handy for checking fonts, encodings and the handling of odd
code points such as controls, surrogates and noncharacters.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY html_tavu)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TAVU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # The tool needs the C library alone (cmake/c_library_only.cmake).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_TAVU_RELEASE_TIME ${tavu_release_TIME})
# The source tarball is the dist target's. CPack's package_source would
# pack whatever lies in the source folder, build folders and stray files
# too; its config file is written under another name, so that no
# package_source target offers it.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceConfig-unused.cmake)
include(CPack)

# html-tavu-VERSION.tar.gz in the build folder, from the files git tracks
# (packaging/dist.sh).
add_custom_target(dist
                  COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/dist.sh ${PROJECT_SOURCE_DIR}
                          ${PROJECT_VERSION} ${tavu_release_TIME} ${PROJECT_BINARY_DIR}
                  COMMENT "Making the source tarball"
                  VERBATIM)
