# oscarel-log: the meter from a terminal or a script. The core library alone,
# no Qt: it runs where there is no display. Its units are a library of their
# own so that the tests link them instead of compiling them again.
set(log_units log_options calibration_source record_framer board_record line_format meter_link
  output_writer status_line logger)
list(TRANSFORM log_units REPLACE "(.+)" "${CMAKE_CURRENT_LIST_DIR}/\\1.cpp")
add_library(oscarel_log STATIC ${log_units})
target_link_libraries(oscarel_log PUBLIC oscarel_core)

add_executable(oscarel-log ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(oscarel-log PRIVATE oscarel_log)
target_compile_definitions(oscarel-log PRIVATE OSCAREL_VERSION="${PROJECT_VERSION}")
