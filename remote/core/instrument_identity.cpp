/*
 * Puts together the identity that the *IDN? answer and the mDNS TXT record both draw on, so the
 * two agree on maker, model, serial number and firmware. Identification_Answer joins its fields
 * without checking them, so a comma has to be caught by Identity_Text_Fault beforehand.
 */
#include "remote/core/instrument_identity.h"

#include <unistd.h>

#include <climits>

std::string Machine_Name()
{
    // The zeroed byte past the length given to gethostname keeps the name terminated even when it
    // is cut short.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "localhost";
    return host;
}

std::string Default_Instrument_Name()
{
    return "Oscarel on " + Machine_Name();
}

Instrument_Identity Program_Identity(const std::string& version, const std::string& name, const std::string& serial)
{
    Instrument_Identity identity;
    identity.firmware = version;
    identity.name = name.empty() ? Default_Instrument_Name() : name;
    // An empty serial leaves the struct's default "0" in place.
    if (!serial.empty())
        identity.serial = serial;
    return identity;
}

std::string Identification_Answer(const Instrument_Identity& identity)
{
    return identity.manufacturer + ',' + identity.model + ',' + identity.serial + ',' + identity.firmware;
}

std::string Identity_Text_Fault(const std::string& option, const std::string& text, bool in_identification)
{
    if (text.empty())
        return option + " needs a text";
    // An mDNS label holds at most 63 bytes; a serial number is far shorter.
    if (text.size() > 63)
        return option + " is longer than 63 bytes";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character; the cast makes it 195.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return option + " holds a control character";
        // *IDN?'s answer is one line of comma-separated fields.
        if (in_identification && (c == ',' || c == ';'))
            return option + " cannot hold \",\" or \";\"";
    }
    return {};
}

std::vector<std::string> Identity_Txt(const Instrument_Identity& identity)
{
    return {"txtvers=1", "Manufacturer=" + identity.manufacturer, "Model=" + identity.model,
            "SerialNumber=" + identity.serial, "FirmwareVersion=" + identity.firmware};
}
