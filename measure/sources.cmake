# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(
  CORE device_identity device_openers extended_math level_offset limit_check map_device_name meter_record reading_average
    readouts running_statistics serial_line serial_port
  WINDOWS acquisition_loop main_form_meter main_form_readouts)
