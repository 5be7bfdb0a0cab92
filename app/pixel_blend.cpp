/*
 * Lays one row of premultiplied pixels over another: source plus target times the source's missing
 * opacity. Opaque pixels are copied and zero ones skipped.
 */
#include "app/pixel_blend.h"

#include <cstdint>

namespace {

// Each of the four channels times alpha / 255, two channels at a time.
constexpr std::uint32_t Byte_Multiply(std::uint32_t pixel, std::uint32_t alpha)
{
    std::uint32_t even = (pixel & 0xff00ffU) * alpha;
    // Divides by 255 with shifts: channel 200 at alpha 128 gives 25600 + 100 + 128 = 25828, then
    // 100.
    even = (even + ((even >> 8) & 0xff00ffU) + 0x800080U) >> 8;
    even &= 0xff00ffU;
    std::uint32_t odd = ((pixel >> 8) & 0xff00ffU) * alpha;
    odd = odd + ((odd >> 8) & 0xff00ffU) + 0x800080U;
    odd &= 0xff00ff00U;
    return odd | even;
}

}  // namespace

void Blend_Over(const QRgb* source, QRgb* target, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = source[i];
        if (pixel >= 0xff000000U)
            target[i] = pixel;
        else if (pixel != 0)
            target[i] = pixel + Byte_Multiply(target[i], qAlpha(~pixel));
    }
}
