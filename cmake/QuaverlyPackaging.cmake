# CPack: a Debian package for this prefix (configure with -DCMAKE_INSTALL_PREFIX=/usr,
# as scripts/package does) and a portable tarball of the same layout, which finds its
# templates from its own bin/ and keeps its settings beside the program.

set(CPACK_PACKAGE_NAME quaverly)
set(CPACK_PACKAGE_VENDOR "The Quaverly authors")
set(CPACK_PACKAGE_CONTACT "The Quaverly authors <quaverly@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/quaverly/quaverly")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wizard that prepares a folder of MP3 files as a release")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quaverly lists the MP3 files of a folder in an editable track table,
renames every file from a pattern and clean-up rules (with a preview),
rewrites the ID3 tags, renders an NFO text file from a template and writes
an M3U playlist, all in one run.")

set(CPACK_QUAVERLY_TARBALL_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuaverlyCPackGenerators.cmake)
set(CPACK_QUAVERLY_BUILT_PREFIX ${CMAKE_INSTALL_PREFIX})

include(CPack)
