#pragma once

#include <csignal>

// SIGINT, SIGTERM and SIGHUP end a tool cleanly (its link is removed).
// They stay blocked except inside ppoll with the returned mask, so a signal
// can neither be missed between a check and the wait nor cut a write short.
sigset_t Block_Stop_Signals();
bool Stop_Requested();

// Output on a pipe that nobody reads any more must not kill the tool.
void Ignore_Broken_Pipes();
