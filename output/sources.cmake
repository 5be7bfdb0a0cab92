# Sources of this folder: core/ needs no display (OSCAREL_CORE_SOURCES), the
# files at the top are the windows (OSCAREL_GUI_SOURCES).
list(APPEND OSCAREL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/core/date_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/file_name_part.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/file_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/output_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/transfer_sink.cpp
)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/chosen_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_data_form.cpp
)
