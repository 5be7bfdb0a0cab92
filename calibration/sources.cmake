# Sources of this folder: OSCAREL_CORE_SOURCES needs no display, OSCAREL_GUI_SOURCES is the windows.
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/calibration_line.cpp)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/calibrate_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_calibrate.cpp
)
