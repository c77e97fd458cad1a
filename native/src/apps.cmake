# The application: start-up, the executable, the test-only WebDriver build and installation.
if(LQ_BUILD_GUI)
  add_library(lq_startup STATIC
    ${CMAKE_CURRENT_LIST_DIR}/lib/run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lib/setup_app.cpp)
  lq_include_root(lq_startup PUBLIC ${LQ_SOURCE_DIR} lib FILES run.h setup_app.h)
  target_link_libraries(lq_startup PUBLIC lq_shell_core PRIVATE lq_commands lq_shell_webkit lq_embedded_pages lq_common_memory)

  add_executable(larkhollow-quizzender ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(larkhollow-quizzender PRIVATE lq_startup)
  set_target_properties(larkhollow-quizzender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/native)
  if(WIN32)
    # Icon group, version block and side-by-side manifest, on Windows only.
    enable_language(RC)
    target_sources(larkhollow-quizzender PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../windows/larkhollow-quizzender.rc)
  endif()

  # The same program with automation allowed, for the window tests only; never installed.
  add_executable(larkhollow-quizzender-webdriver ${PROJECT_SOURCE_DIR}/tests/window/webdriver_main.cpp)
  target_link_libraries(larkhollow-quizzender-webdriver PRIVATE lq_startup)
  set_target_properties(larkhollow-quizzender-webdriver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/native)

  include(GNUInstallDirs)
  install(TARGETS larkhollow-quizzender RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The desktop entry, so that a Linux desktop lists the program with its icon.
  set(lq_desktop_entry ${CMAKE_BINARY_DIR}/native/com.larkhollow.quizzender.desktop)
  file(CONFIGURE OUTPUT ${lq_desktop_entry} CONTENT "[Desktop Entry]
Type=Application
Version=1.5
Name=Larkhollow Lesson Quizzender
Comment=Drillwise - A Larkhollow Application
Exec=larkhollow-quizzender
Icon=larkhollow-quizzender
Terminal=false
Categories=Education;
StartupWMClass=com.larkhollow.quizzender
")
  install(FILES ${lq_desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(lq_icons ${CMAKE_CURRENT_LIST_DIR}/../icons)
  foreach(size 16 24 32 48 64)
    install(FILES ${lq_icons}/${size}x${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME larkhollow-quizzender.png)
  endforeach()
  install(FILES ${lq_icons}/128x128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
          RENAME larkhollow-quizzender.png)
  install(FILES ${lq_icons}/128x128@2x.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME larkhollow-quizzender.png)
endif()
