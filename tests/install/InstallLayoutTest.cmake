# Installs the build into a temporary prefix and checks what lands where.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<empty folder to use> -DVERSION=<x.y> -P InstallLayoutTest.cmake

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(id io.github.quaverly.Quaverly)
set(expected
  bin/quaverly
  share/quaverly/templates/velvet.qvt
  share/applications/${id}.desktop
  share/metainfo/${id}.metainfo.xml
  share/icons/hicolor/scalable/apps/${id}.svg
  share/man/man1/quaverly.1.gz
  share/doc/quaverly/copyright
  share/doc/quaverly/changelog.gz)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
set(missing "")
foreach(path ${expected})
  if(NOT EXISTS ${STAGE}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# Every shipped template, and nothing beside the program but the program itself.
file(GLOB shipped RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../../templates
     ${CMAKE_CURRENT_LIST_DIR}/../../templates/*.qvt)
file(GLOB installed RELATIVE ${STAGE}/share/quaverly/templates ${STAGE}/share/quaverly/templates/*)
list(SORT shipped)
list(SORT installed)
if(NOT shipped STREQUAL installed)
  message(FATAL_ERROR "templates installed: ${installed}; shipped: ${shipped}")
endif()
file(GLOB beside RELATIVE ${STAGE}/bin ${STAGE}/bin/*)
if(NOT beside STREQUAL "quaverly")
  message(FATAL_ERROR "bin/ holds ${beside}")
endif()

file(READ ${STAGE}/share/doc/quaverly/copyright copyright)
if(NOT copyright MATCHES "Copyright: 2026 the Quaverly authors" OR
   NOT copyright MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "the copyright file lacks the licence")
endif()

# The installed program answers without a display and finds the templates of its
# own prefix, wherever that prefix is.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=QT_QPA_PLATFORM ${STAGE}/bin/quaverly --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version STREQUAL "quaverly ${VERSION}\n")
  message(FATAL_ERROR "quaverly --version gave ${result}: ${version}")
endif()
execute_process(COMMAND ${STAGE}/bin/quaverly --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
string(FIND "${help}" "  ${STAGE}/share/quaverly/templates/\n" found)
if(NOT result EQUAL 0 OR found EQUAL -1)
  message(FATAL_ERROR "quaverly --help does not list the installed templates:\n${help}")
endif()
file(REMOVE_RECURSE ${STAGE})
