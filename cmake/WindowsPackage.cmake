# pw_windows_package(NAME PROGRAM OUTPUT_DIR): the target NAME makes
# OUTPUT_DIR/packwright-<version>-win64.zip (a folder of that name with
# packwright.exe, README.txt and LICENSE.txt) and
# OUTPUT_DIR/packwright-<version>-setup.exe, the installer, from the
# executable target PROGRAM.
find_program(PW_MAKENSIS makensis REQUIRED)

function(pw_windows_package name program output_dir)
  set(base packwright-${PROJECT_VERSION}-win64)
  set(stage ${output_dir}/package-stage)
  set(zip ${output_dir}/${base}.zip)
  set(setup ${output_dir}/packwright-${PROJECT_VERSION}-setup.exe)
  set(script ${PROJECT_SOURCE_DIR}/app/resources/windows/packwright.nsi)
  set(readme ${PROJECT_SOURCE_DIR}/README.md)
  set(licence ${PROJECT_SOURCE_DIR}/LICENSE.txt)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${base}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/${base}/packwright.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${stage}/${base}/README.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${licence} ${stage}/${base}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${base}
    DEPENDS ${program} ${readme} ${licence}
    COMMENT "Packing ${base}.zip"
    VERBATIM)
  add_custom_command(OUTPUT ${setup}
    COMMAND ${PW_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
      -DPROGRAM=$<TARGET_FILE:${program}> -DREADME=${readme} -DLICENSE=${licence}
      -DICON=${PW_WINDOWS_ICON} -DOUTFILE=${setup} ${script}
    DEPENDS ${program} ${script} ${readme} ${licence} ${PW_WINDOWS_ICON}
    COMMENT "Making the installer packwright-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${zip} ${setup})
  add_dependencies(${name} pw_windows_icon)
endfunction()
