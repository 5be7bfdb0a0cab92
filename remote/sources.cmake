# Sources of this folder: what serves the readings to other programs. All of
# it is core: the window only starts it.
oscarel_folder_sources(
  CORE instrument_identity listen_address metrics_page metrics_server reading_publisher remote_announcement remote_services connection_server hislip_message hislip_server rpc_portmapper rpc_stream_server onc_rpc service_priority vxi11_server
    scpi_error_queue scpi_header scpi_message scpi_parameter scpi_server scpi_session service_announcer)
