# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(
  CORE date_time file_name_part file_sink output_record transfer_sink
    listen_address metrics_page metrics_server remote_announcement remote_services service_priority scpi_error_queue scpi_header scpi_message scpi_parameter scpi_server scpi_session
  WINDOWS chosen_path clipboard_sink interval_box main_form_output save_data_form)
