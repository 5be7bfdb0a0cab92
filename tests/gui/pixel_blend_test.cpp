// Pixels blended by hand must come out exactly as the raster engine blends
// them: a readout's face is built by hand and must look as a label drawn by
// Qt would.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

#include "app/pixel_blend.h"

TEST(Pixel_Blend, Matches_The_Raster_Engine_Bit_For_Bit)
{
    constexpr int Count = 1 << 16;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage source(Count, 1, QImage::Format_ARGB32_Premultiplied);
    QImage target(Count, 1, QImage::Format_RGB32);
    auto* sources = reinterpret_cast<QRgb*>(source.scanLine(0));
    auto* targets = reinterpret_cast<QRgb*>(target.scanLine(0));
    for (int i = 0; i < Count; ++i) {
        // Clear, solid and everything between; premultiplied, so no channel
        // above its alpha.
        const int alpha = i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : byte(random);
        const auto channel = [&] { return alpha == 0 ? 0 : byte(random) % (alpha + 1); };
        sources[i] = qRgba(channel(), channel(), channel(), alpha);
        targets[i] = qRgb(byte(random), byte(random), byte(random));
    }
    QImage by_hand = target;
    Blend_Over(sources, reinterpret_cast<QRgb*>(by_hand.scanLine(0)), Count);
    {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
    }
    const auto* expected = reinterpret_cast<const QRgb*>(target.constScanLine(0));
    const auto* blended = reinterpret_cast<const QRgb*>(by_hand.constScanLine(0));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(blended[i], expected[i]) << "source pixel " << std::hex << sources[i];
}
