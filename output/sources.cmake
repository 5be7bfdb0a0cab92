# Sources of this folder: OSCAREL_CORE_SOURCES needs no display, OSCAREL_GUI_SOURCES is the windows.
list(APPEND OSCAREL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/date_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_sink.cpp)
list(APPEND OSCAREL_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_name_part.cpp)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/chosen_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_data_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard_sink.cpp
)
