#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Pictures of single characters in one font, each drawn once and then kept:
// a readout whose one digit changed draws that digit's picture again, with
// no text layout and no blending beyond it. A picture is clear around its
// ink, so characters that reach into each other's cells still blend over
// the background as the whole text drawn at once would.
class Glyph_Pictures {
public:
    // Only the character's ink; a null image and an empty rectangle for a
    // space. Copies share the pixels, and outlive the pictures kept here.
    struct Picture {
        QImage image;      // at the pixel ratio the pictures are made for
        QPointF top_left;  // of the image, from the whole pixel at or before the pen's place
        QRect ink;         // what the image covers there, in whole logical pixels
    };

    // Forgets every picture; those made later are in this font and ratio.
    void Reset(const QFont& font, qreal pixel_ratio);
    qreal Pixel_Ratio() const { return pixel_ratio_; }

    // The character drawn with its pen at `pen` (left end of its advance,
    // top of its line), in that colour. The picture is placed at
    // Whole_Pixel(pen).
    const Picture& Of(char32_t code_point, QPointF pen, QRgb colour);
    QPoint Whole_Pixel(QPointF pen) const;

private:
    struct Key {
        char32_t code_point;
        double x_fraction;
        double y_fraction;
        QRgb colour;
        bool operator==(const Key&) const = default;
    };
    struct Key_Hash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Kept {
        Key key;
        Picture picture;
    };
    Picture Draw(const Key& key) const;
    void Forget_All();

    QFont font_;
    qreal pixel_ratio_ = 1;
    qreal ascent_ = 0;
    qreal line_height_ = 0;
    int margin_ = 2;
    // The readouts' characters are ASCII, each in a few places and colours:
    // a short list for each is quicker to search than a hash of all.
    std::array<std::vector<Kept>, 128> ascii_pictures_;
    std::unordered_map<Key, Picture, Key_Hash> other_pictures_;
    std::size_t count_ = 0;
};
