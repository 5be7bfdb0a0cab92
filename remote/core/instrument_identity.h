#pragma once

#include <string>
#include <vector>

// Who this bench is, said the same way by every protocol: the fields of
// *IDN?, the TXT records of the mDNS announcement, and the name a person
// picks it by from a list of benches.
struct Instrument_Identity {
    std::string manufacturer = "Oscarel";
    std::string model = "8920A";
    std::string serial = "0";
    std::string firmware;  // the program's version
    std::string name;      // the mDNS instance name; see Default_Instrument_Name
};

// This machine's name; "localhost" when it has none.
std::string Machine_Name();

// "Oscarel on HOSTNAME".
std::string Default_Instrument_Name();

// The identity of the program of version `version`, with the `name` and
// `serial` asked for; an empty one takes its default.
Instrument_Identity Program_Identity(const std::string& version, const std::string& name, const std::string& serial);

// The answer to *IDN?: "Oscarel,8920A,0,1.2.3".
std::string Identification_Answer(const Instrument_Identity& identity);

// A --name or --serial text cannot hold what would break the line it goes
// into (`in_identification`: it is a field of *IDN?'s answer); the reason,
// or empty when `text` will do.
std::string Identity_Text_Fault(const std::string& option, const std::string& text, bool in_identification);

// The TXT record of an mDNS announcement, as LXI instruments give it:
// "txtvers=1", "Manufacturer=Oscarel", "Model=8920A", "SerialNumber=0",
// "FirmwareVersion=1.2.3".
std::vector<std::string> Identity_Txt(const Instrument_Identity& identity);
