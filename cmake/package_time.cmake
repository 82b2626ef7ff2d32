# Read by cpack before it makes each package. Unless the caller set
# SOURCE_DATE_EPOCH, every time stamp in the packages becomes the release's:
# the time of packaging/changelog's top entry (cmake/release.cmake), where
# dpkg too takes a release's time from. Neither the commit's time nor the
# clock's: packages made from the source tarball, or from sources that lie
# inside another git checkout, are the same bytes as those made from the
# release's checkout.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TAVU_RELEASE_TIME})
endif()
