#pragma once

#include <string>

class Reading_Publisher;

// Starts serving, on each "[ADDRESS:]PORT" that is not empty, the readings the
// window will publish on `publisher`, which it creates; `publisher` stays null
// when no service was asked for. False, after saying why on stderr, when an
// address cannot be listened on.
bool Start_Remote_Services(const std::string& scpi, const std::string& metrics, Reading_Publisher*& publisher);
