# Sources of this folder: core/ needs no display (OSCAREL_CORE_SOURCES), the
# files at the top are the windows (OSCAREL_GUI_SOURCES).
list(APPEND OSCAREL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/core/ascii_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/exact_decimal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/number_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/shortened_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/utf8_sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/write_all.cpp
)
list(APPEND OSCAREL_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/byte_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/close_under_modal_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/design_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enter_presses_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lamp_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows.cpp
)
