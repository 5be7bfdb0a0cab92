#pragma once

#include <optional>
#include <string>

#include "app/core/conversion_error.h"

// The conversion error's whole message (NUL bytes and what follows them
// included), or nothing when the call did not throw.
template <class Call>
std::optional<std::string> Error_Of(Call call)
{
    try {
        call();
    } catch (const Conversion_Error& error) {
        return error.Message();
    }
    return std::nullopt;
}
