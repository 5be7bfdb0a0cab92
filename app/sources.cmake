# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(
  CORE ascii_text error_text exact_decimal float_environment folder_claim number_parse number_text padded_digits settings_file
    shortened_text standard_descriptors utf8_sequence window_options write_all
  WINDOWS byte_text close_under_modal_box design_scale dialog_form display_text enter_presses_button error_guard
    frame_position glyph_pictures lamp lamp_label line_break_refusal main_form main_form_settings make_button make_label process_end
    readout readout_accessible remote_service shapes
    splash_form windows)
