/*
 * Gives the numeric error codes their answer text and event status bit, and holds them for the
 * client in a bounded queue. Codes go in through Push and leave oldest first through Pop, whose
 * result Scpi_Error_Answer can turn into a reply; the two free functions work on the number alone
 * and keep no state.
 */
#include "remote/core/scpi_error_queue.h"

#include <cstdlib>

#include "app/core/number_text.h"

namespace {

const char* Text_Of(int code)
{
    switch (code) {
    case 0:
        return "No error";
    case -100:
        return "Command error";
    case -101:
        return "Invalid character";
    case -102:
        return "Syntax error";
    case -108:
        return "Parameter not allowed";
    case -109:
        return "Missing parameter";
    case -113:
        return "Undefined header";
    case -211:
        return "Trigger ignored";
    case -213:
        return "Init ignored";
    case -214:
        return "Trigger deadlock";
    case -221:
        return "Settings conflict";
    case -222:
        return "Data out of range";
    case -224:
        return "Illegal parameter value";
    case -230:
        return "Data corrupt or stale";
    case -350:
        return "Queue overflow";
    case -363:
        return "Input buffer overrun";
    case -410:
        return "Query INTERRUPTED";
    default:
        return "Error";
    }
}

}  // namespace

std::string Scpi_Error_Answer(int code)
{
    // "+0": the form common LAN multimeters give and many sequencers wait
    // for; an NR1 with its sign is still an NR1.
    return (code == 0 ? std::string("+0") : Format_Integer(code)) + ",\"" + Text_Of(code) + "\"";
}

int Scpi_Event_Bit_Of(int code)
{
    // Integer division leaves the class: -113 gives 113 / 100 = 1 and so bit 5, value 32. Code 0
    // falls to the default and sets no bit.
    switch (std::abs(code) / 100) {
    case 1:
        return 1 << 5;
    case 2:
        return 1 << 4;
    case 3:
        return 1 << 3;
    case 4:
        return 1 << 2;
    default:
        return 0;
    }
}

void Scpi_Error_Queue::Push(int code)
{
    if (codes_.size() < Capacity) {
        codes_.push_back(code);
    } else {
        // With 20 entries held the size stays at 20 and the 19 oldest survive; a further push
        // writes -350 over -350.
        codes_.back() = static_cast<int>(Scpi_Error::Queue_Overflow);
    }
}

int Scpi_Error_Queue::Pop()
{
    if (codes_.empty()) {
        return 0;
    }
    const int code = codes_.front();
    codes_.pop_front();
    return code;
}
