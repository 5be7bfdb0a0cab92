/*
 * Builds the XML identification document of an instrument from its description and from the host
 * text its links start with. One pass writes the fields in a fixed order, each value escaped on
 * its way in, and nothing is kept between calls.
 */
#include "remote/core/instrument_description.h"

std::string Markup_Escaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // The loop reads one string and appends to another, so the ampersand that starts a written
    // entity is not escaped a second time.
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

std::string Lxi_Identification(const Instrument_Description& instrument, const std::string& http_where)
{
    // Only the value is escaped; the name goes in as it stands and must be a valid element name.
    const auto element = [](const char* name, const std::string& value) {
        return std::string("  <") + name + '>' + Markup_Escaped(value) + "</" + name + ">\n";
    };
    // http_where must be a host with an optional port, without scheme or closing slash, since both
    // are added here and below.
    const std::string base = "http://" + http_where;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<LXIDevice xmlns=\"http://www.lxistandard.org/InstrumentIdentification/1.0\""
                      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    xml += element("Manufacturer", instrument.manufacturer);
    xml += element("Model", instrument.model);
    xml += element("SerialNumber", instrument.serial);
    xml += element("FirmwareRevision", instrument.firmware);
    xml += element("ManufacturerDescription", "8920A RF voltmeter served by Oscarel");
    xml += element("HomepageURL", base + "/");
    xml += element("DriverURL", base + "/");
    xml += element("UserDescription", instrument.name);
    xml += element("IdentificationURL", base + "/lxi/identification");
    xml += "  <Interface InterfaceType=\"LXI\" InterfaceName=\"network\">\n";
    // An empty list leaves the interface with its host name alone.
    for (const std::string& resource : instrument.resources)
        xml += "  " + element("InstrumentAddressString", resource);
    xml += "  " + element("Hostname", instrument.host);
    xml += "  </Interface>\n";
    xml += element("LXIVersion", "1.5");
    xml += "</LXIDevice>\n";
    return xml;
}
