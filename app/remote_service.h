#pragma once

#include <QStringList>

class Reading_Publisher;

// Reads "--scpi [ADDRESS:]PORT" and "--http [ADDRESS:]PORT" (or its old name
// "--metrics") off the command line and starts serving the readings the
// window will publish on `publisher`, which it creates; `publisher` stays
// null when no service was asked for. False, after saying why on stderr,
// when the command line is wrong or the address cannot be listened on.
bool Start_Remote_Services(const QStringList& arguments, Reading_Publisher*& publisher);
