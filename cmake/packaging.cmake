# What `cmake --install` puts where, and the packages CPack makes of it: a .deb on Linux, a .zip on Windows.
include(GNUInstallDirs)

set(TRESK_PROGRAMS Tresk1 Tresk2 Tresk3 Treskview)

if(WIN32)
  # A Windows user unpacks the programs into a folder of their own and runs
  # them from there, so they sit at the top beside the README.
  install(TARGETS ${TRESK_PROGRAMS} RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS ${TRESK_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  find_program(TRESK_GZIP gzip)
  foreach(n 1 2 3 view)
    set(page ${PROJECT_SOURCE_DIR}/docs/man/tresk${n}.1)
    if(TRESK_GZIP)
      # Compressed, as Debian keeps its manual pages; -n leaves no time stamp,
      # so the same source gives the same package.
      set(packed ${CMAKE_BINARY_DIR}/man/tresk${n}.1.gz)
      add_custom_command(OUTPUT ${packed}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                         COMMAND ${TRESK_GZIP} -9nc ${page} > ${packed}
                         DEPENDS ${page} VERBATIM)
      list(APPEND TRESK_MAN_PAGES ${packed})
    else()
      list(APPEND TRESK_MAN_PAGES ${page})
    endif()
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${TRESK_MAN_PAGES})
  install(FILES ${TRESK_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME tresk)
set(CPACK_PACKAGE_VENDOR "Orlenstad")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convert Volume-1, -2 and -3 earthquake record files to CSV, and draw them")
set(CPACK_PACKAGE_CONTACT "Orlenstad <tresk@orlenstad.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_PACKAGE_DESCRIPTION
      "Three console programs, Tresk1, Tresk2 and Tresk3, that read the list file
flist.txt in the current directory and convert the Volume-1, Volume-2 and
Volume-3 strong-motion record files named there into CSV files, and a fourth,
Treskview, that draws them as SVG pictures with one HTML page for the folder.")
  # The library versions the programs were linked against, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
