#pragma once

#include <string>

// The series every Prometheus client library gives of its own process, under
// their standard names: start time, processor seconds, resident and virtual
// memory, open and allowed descriptors. Read from /proc/self at each call.
std::string Process_Metrics();
