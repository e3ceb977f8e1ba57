# What `cmake --install` puts under the prefix besides the program (which app/ installs):
# the desktop entry and the application icon, where freedesktop launchers look for them.
if(NOT WIN32)
  include(GNUInstallDirs)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vistrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vistrel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${PROJECT_SOURCE_DIR}/packaging/icons/vistrel-${size}.png)
    if(EXISTS ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vistrel.png)
    endif()
  endforeach()
endif()
