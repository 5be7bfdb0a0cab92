# Sources of this folder: OSCAREL_CORE_SOURCES needs no display, OSCAREL_GUI_SOURCES is the windows.
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/calibration_line.cpp)
