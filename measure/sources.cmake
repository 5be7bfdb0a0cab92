# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(
  CORE device_identity device_openers extended_math map_device_name meter_record readouts record_start serial_line serial_port
  WINDOWS acquisition_loop main_form_meter main_form_readouts)
