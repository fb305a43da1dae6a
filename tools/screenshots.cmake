# screenshots: renders each window offscreen in the dark and the light style
# to PNG files (build/tools/screenshots [FOLDER], default ./screenshots).
if(NOT TARGET pw_app_ui OR WIN32)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(screenshots PRIVATE pw_app_ui Qt6::Widgets)
