# Sources of this folder: core/ needs no display (OSCAREL_CORE_SOURCES), the
# files at the top are the windows (OSCAREL_GUI_SOURCES).
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/calibration_line.cpp)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/calibrate_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_calibrate.cpp
)
