# Sources of this folder: core/ needs no display, the top is the windows.
oscarel_folder_sources(CORE calibration_line WINDOWS calibrate_form main_form_calibrate)
