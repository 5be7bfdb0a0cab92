# Sources of this folder: what serves the readings to other programs. All of
# it is core: the window only starts it.
oscarel_folder_sources(
  CORE event_stream instrument_identity listen_address live_page lxi_identification meter_state metrics_page
    metrics_server reading_event reading_publisher remote_announcement remote_services service_priority
    scpi_error_queue scpi_header scpi_message scpi_parameter scpi_server scpi_session)
