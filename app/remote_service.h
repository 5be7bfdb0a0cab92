#pragma once

class Reading_Publisher;
struct Window_Options;

// Starts serving, on each "[ADDRESS:]PORT" of the command line that is not
// empty, the readings the window will publish on `publisher`, which it
// creates; `publisher` stays null when no service was asked for. False,
// after saying why on stderr, when --name or --serial is no usable text or
// an address cannot be listened on.
bool Start_Remote_Services(const Window_Options& options, Reading_Publisher*& publisher);
