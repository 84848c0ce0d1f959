# What `cmake --install` puts down, and the Debian package CPack makes of it (`make package`).
# The program goes into bin/, the plug-in into CORVANTIX_PLUGIN_INSTALL_DIR, where the program
# looks for it relative to itself.

install(TARGETS corvantix_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The plug-in is only ever loaded, never run.
install(TARGETS corvantix LIBRARY DESTINATION ${CORVANTIX_PLUGIN_INSTALL_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The dialogs' Qt module, which the plug-in loads from beside its own file.
install(TARGETS corvantix_ui_qt LIBRARY DESTINATION ${CORVANTIX_PLUGIN_INSTALL_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Manual pages are installed compressed; -n leaves out the time, so equal pages give equal files.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(manual_page ${CMAKE_BINARY_DIR}/corvantix.1.gz)
add_custom_command(OUTPUT ${manual_page}
                   COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/docs/corvantix.1 > ${manual_page}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/corvantix.1 VERBATIM)
add_custom_target(corvantix_manual_page ALL DEPENDS ${manual_page})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion looks in share/bash-completion/completions/ of every data folder, /usr/local/share included.
install(FILES ${CMAKE_SOURCE_DIR}/scripts/bash-completion/corvantix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvantix RENAME copyright)
# The GIMP bridge, where it is built: into GIMP's own plug-in folder (the one `gimptool-2.0
# --gimpplugindir` names, where GIMP finds plug-ins for every user), with a copy of everything the
# program loads from beside itself: the plug-in, and whatever the plug-in loads from beside itself.
set(CORVANTIX_BESIDE_PLUGIN corvantix corvantix_ui_qt CACHE STRING "targets installed beside the plug-in wherever it goes")
if(TARGET corvantix_gimp)
  install(TARGETS corvantix_gimp RUNTIME DESTINATION ${CORVANTIX_GIMP_PLUGIN_DIR})
  foreach(beside IN LISTS CORVANTIX_BESIDE_PLUGIN)
    install(TARGETS ${beside} LIBRARY DESTINATION ${CORVANTIX_GIMP_PLUGIN_DIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  # The bridge's libraries come into Depends from the linker's view; GIMP itself is only
  # recommended, as the program and the plug-in work without it.
  set(gimp_recommended ", gimp")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvantix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tawny Quince")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paints fantasy suns into pictures")
# Below the summary; CPack puts a blank before each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvantix is a filter plug-in for raster editors that paints a sun into a
picture: a textured sun body, a halo, a rainbow bow, streaky flares and
diffraction spikes, combined with the picture through 19 glue modes, for 8,
16 and 32-bit images. The corvantix program runs it over PNG, TIFF, OpenEXR
and JPEG files, one picture or a whole batch at a time.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's packages live under /usr; /usr/local is the administrator's.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The dependencies are the libraries the program and the plug-in link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# animate reads and writes videos through the ffmpeg program; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg${gimp_recommended}")
set(CPACK_STRIP_FILES ON)
include(CPack)
