# What `cmake --install` puts where (GNUInstallDirs): the program, the shipped
# templates, the desktop entry with its icon and AppStream metadata, the man page,
# and the licence as the Debian copyright file.

set(QUAVERLY_APP_ID io.github.quaverly.Quaverly)
set(QUAVERLY_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quaverly)

install(TARGETS quaverly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY templates/ DESTINATION ${QUAVERLY_TEMPLATE_INSTALL_DIR} FILES_MATCHING PATTERN "*.qvt")
install(FILES data/${QUAVERLY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${QUAVERLY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Compressed without a time stamp, as Debian wants its manuals and changelogs.
set(QUAVERLY_GZIPPED "")
foreach(pair "quaverly.1|quaverly.1.gz" "changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 gzipped)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${gzipped}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/data/${source} > ${gzipped}
    DEPENDS data/${source} VERBATIM)
  list(APPEND QUAVERLY_GZIPPED ${CMAKE_CURRENT_BINARY_DIR}/${gzipped})
endforeach()
add_custom_target(quaverly_gzipped_docs ALL DEPENDS ${QUAVERLY_GZIPPED})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quaverly.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${QUAVERLY_DOC_DIR})

# The licence in the form Debian reads: the LICENSE text under a machine-readable head.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE QUAVERLY_LICENSE)
string(REGEX REPLACE "^.*(Permission is hereby)" "\\1" QUAVERLY_LICENSE "${QUAVERLY_LICENSE}")
string(STRIP "${QUAVERLY_LICENSE}" QUAVERLY_LICENSE)
string(REPLACE "\n\n" "\n.\n" QUAVERLY_LICENSE "${QUAVERLY_LICENSE}")
string(REPLACE "\n" "\n " QUAVERLY_LICENSE "${QUAVERLY_LICENSE}")
configure_file(data/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${QUAVERLY_DOC_DIR})
