#pragma once

#include <string>

class TSerial_Port;

// Answers a peer's lone "T" with the record and CR LF in one write. Anything
// else waiting on the port is read and dropped. Does nothing unless the box is
// checked, output is enabled, the port is open and bytes are waiting.
void Offer_To_Transfer_Port(bool send_checked, bool output_enabled, TSerial_Port& port, const std::string& record);
