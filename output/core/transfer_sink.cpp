#include "output/core/transfer_sink.h"

#include "measure/core/serial_port.h"

void Offer_To_Transfer_Port(bool send_checked, bool output_enabled, TSerial_Port& port, const std::string& record)
{
    // While any gate is shut the peer's bytes stay queued in the driver, so a
    // request made then is answered (or dropped) once the gate opens.
    if (!send_checked || !output_enabled || !port.Active()) {
        return;
    }
    // The rest of an answer that a full port took in part goes first.
    const bool answered_whole = port.Send_Unsent();
    if (!port.Data_Waiting()) {
        return;
    }
    // The peer asks with a lone "T" and waits for the answer before asking
    // again; anything else in the read (a terminator, a second request, noise)
    // means the exchange is out of step, and answering it would only add to
    // the confusion, so it is consumed and left unanswered.
    if (port.Read_Data() != "T") {
        return;
    }
    // Joined to an answer still cut, this one would make a line of neither.
    if (!answered_whole) {
        return;
    }
    port.Write_Data(record + "\r\n");
}
