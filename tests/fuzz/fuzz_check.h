#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A property that every input must keep. A broken one aborts, which libFuzzer
// and the replay test both report as a crash of that input.
inline void Fuzz_Check(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
        std::abort();
    }
}
