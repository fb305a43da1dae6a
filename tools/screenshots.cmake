# screenshots: renders each window offscreen in the dark and the light style
# to PNG files (build/tools/screenshots [FOLDER], default ./screenshots). The
# Windows build's shows them on the desktop and saves what the screen shows
# (make windows-screenshots, under wine with Xvfb).
if(NOT TARGET pw_app_ui)
  return()
endif()
if(WIN32)
  add_executable(screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screenshot_scenes.cpp)
  target_link_libraries(screenshots PRIVATE pw_app_ui ole32 windowscodecs)
  pw_windows_resources(screenshots)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshot_scenes.cpp)
target_link_libraries(screenshots PRIVATE pw_app_ui Qt6::Widgets)
