# oscarel-log: the meter from a terminal or a script. The core library alone,
# no Qt: it runs where there is no display. Its units are a library of their
# own so that the tests link them instead of compiling them again.
add_library(oscarel_log STATIC
  ${CMAKE_CURRENT_LIST_DIR}/log_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_framer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_openers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logger.cpp)
target_link_libraries(oscarel_log PUBLIC oscarel_core)

add_executable(oscarel-log ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(oscarel-log PRIVATE oscarel_log)
target_compile_definitions(oscarel-log PRIVATE OSCAREL_VERSION="${PROJECT_VERSION}")
