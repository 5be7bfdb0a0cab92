# Sources of this folder: core/ needs no display (OSCAREL_CORE_SOURCES), the
# files at the top are the windows (OSCAREL_GUI_SOURCES).
list(APPEND OSCAREL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/core/extended_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/map_device_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/meter_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/readouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/serial_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/serial_port.cpp
)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/acquisition_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_readouts.cpp
)
