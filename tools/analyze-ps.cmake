# analyze-ps: runs StreamAnalyzer over files from the command line (CDXA
# files unwrapped by the streams layer's CdxaUnwrapper).
add_executable(analyze-ps ${CMAKE_CURRENT_LIST_DIR}/analyze_ps.cpp)
target_link_libraries(analyze-ps PRIVATE pw_analyzer pw_streams)
