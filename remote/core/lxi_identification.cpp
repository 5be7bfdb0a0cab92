/*
 * Writes the LXI identification document for the program's identity, and holds the escaping that
 * the live page shares. The links are built from the host the client asked for, so they lead back
 * the way the client came, while the host name element gives the machine's own name; the two may
 * differ.
 */
#include "remote/core/lxi_identification.h"

std::string Markup_Escaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Each character is looked at once, so a text that already holds an entity has its ampersand
    // escaped too and is displayed just as it was given.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Lxi_Identification(const Instrument_Identity& identity, const std::vector<std::string>& resources,
                               const std::string& host)
{
    // The two leading spaces are the indent of a direct child of the root; the elements inside
    // Interface get two more where they are added.
    const auto element = [](const char* name, const std::string& value) {
        return std::string("  <") + name + '>' + Markup_Escaped(value) + "</" + name + ">\n";
    };
    const std::string base = "http://" + host;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<LXIDevice xmlns=\"http://www.lxistandard.org/InstrumentIdentification/1.0\""
                      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    xml += element("Manufacturer", identity.manufacturer);
    xml += element("Model", identity.model);
    xml += element("SerialNumber", identity.serial);
    xml += element("FirmwareRevision", identity.firmware);
    xml += element("ManufacturerDescription", "8920A RF voltmeter served by Oscarel");
    xml += element("HomepageURL", base + "/");
    xml += element("DriverURL", base + "/");
    xml += element("UserDescription", identity.name);
    xml += element("IdentificationURL", base + "/lxi/identification");
    xml += "  <Interface InterfaceType=\"LXI\" InterfaceName=\"network\">\n";
    // One address element per resource, in the order given; none when the list is empty.
    for (const std::string& resource : resources)
        xml += "  " + element("InstrumentAddressString", resource);
    xml += "  " + element("Hostname", Machine_Name());
    xml += "  </Interface>\n";
    xml += element("LXIVersion", "1.5");
    xml += "</LXIDevice>\n";
    return xml;
}
