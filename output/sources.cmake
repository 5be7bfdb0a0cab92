# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(
  CORE date_time file_name_part file_sink output_record reading_json transfer_sink
  WINDOWS chosen_path clipboard_sink interval_box main_form_output save_data_form)
