# Sources of this folder: OSCAREL_CORE_SOURCES needs no display, OSCAREL_GUI_SOURCES is the windows.
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/extended_math.cpp)
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/readouts.cpp)
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/parse_integer.cpp)
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/meter_record.cpp)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/acquisition_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_readouts.cpp
)
