# Read by cpack for each generator: the Debian package installs under the prefix that
# the program was built for; the tarball holds bin/ and share/ at its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "${CPACK_QUAVERLY_BUILT_PREFIX}")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_QUAVERLY_TARBALL_NAME}")
endif()
