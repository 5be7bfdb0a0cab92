#pragma once

// A program started with standard input, output or error closed (`>&-`, a
// careless service file) would get the meter's port, the display's
// connection or a network socket as descriptor 0, 1 or 2, and then write its
// lines or messages into it. This fills each closed
// one with /dev/null before anything else is opened, and says which were
// closed.
struct Closed_Standard_Descriptors {
    bool input = false;
    bool output = false;
    bool error = false;
};

Closed_Standard_Descriptors Fill_Closed_Standard_Descriptors();
