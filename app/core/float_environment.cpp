/*
 * Disables the traps, sets rounding to nearest, then reads both back to confirm them.
 */
#include "app/core/float_environment.h"

#include <cfenv>

bool Mask_Floating_Point_Traps()
{
    constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    fedisableexcept(traps);
    std::fesetround(FE_TONEAREST);
    return (fegetexcept() & traps) == 0 && std::fegetround() == FE_TONEAREST;
}
