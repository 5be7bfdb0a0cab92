#include "app/glyph_pictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <functional>

namespace {

// Text from outside (the received chunk) can bring any characters; past this
// many kept pictures they are all drawn afresh.
constexpr std::size_t Most_Pictures = 1024;

// The rows and columns of an image that are not wholly clear, in device
// pixels.
QRect Ink_Of(const QImage& image)
{
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

std::size_t Glyph_Pictures::Key_Hash::operator()(const Key& key) const noexcept
{
    std::size_t seed = std::hash<char32_t>{}(key.code_point);
    for (std::size_t part :
         {std::hash<double>{}(key.x_fraction), std::hash<double>{}(key.y_fraction), std::hash<QRgb>{}(key.colour)})
        seed ^= part + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

void Glyph_Pictures::Reset(const QFont& font, qreal pixel_ratio)
{
    font_ = font;
    pixel_ratio_ = pixel_ratio;
    const QFontMetricsF metrics(font);
    ascent_ = metrics.ascent();
    line_height_ = metrics.ascent() + metrics.descent();
    // Room for ink that reaches past the advance or the line.
    margin_ = static_cast<int>(std::ceil(metrics.height() / 4)) + 1;
    Forget_All();
}

void Glyph_Pictures::Forget_All()
{
    for (auto& kept : ascii_pictures_)
        kept.clear();
    other_pictures_.clear();
    count_ = 0;
}

QPoint Glyph_Pictures::Whole_Pixel(QPointF pen) const
{
    // Whole device pixels, so that a picture lands on the pixel grid.
    return {static_cast<int>(std::floor(pen.x() * pixel_ratio_)), static_cast<int>(std::floor(pen.y() * pixel_ratio_))};
}

const Glyph_Pictures::Picture& Glyph_Pictures::Of(char32_t code_point, QPointF pen, QRgb colour)
{
    const QPoint whole = Whole_Pixel(pen);
    const Key key{code_point, pen.x() * pixel_ratio_ - whole.x(), pen.y() * pixel_ratio_ - whole.y(), colour};
    if (code_point < ascii_pictures_.size()) {
        for (const Kept& kept : ascii_pictures_[code_point])
            if (kept.key == key)
                return kept.picture;
        if (count_ >= Most_Pictures)
            Forget_All();
        ++count_;
        return ascii_pictures_[code_point].emplace_back(Kept{key, Draw(key)}).picture;
    }
    const auto kept = other_pictures_.find(key);
    if (kept != other_pictures_.end())
        return kept->second;
    if (count_ >= Most_Pictures)
        Forget_All();
    ++count_;
    return other_pictures_.emplace(key, Draw(key)).first->second;
}

Glyph_Pictures::Picture Glyph_Pictures::Draw(const Key& key) const
{
    const QString character = QString::fromUcs4(&key.code_point, 1);
    const qreal advance = QFontMetricsF(font_).horizontalAdvance(character);
    const QSize logical_size(static_cast<int>(std::ceil(advance)) + 2 * margin_ + 1,
                             static_cast<int>(std::ceil(line_height_)) + 2 * margin_ + 1);
    Picture picture;
    picture.image = QImage(logical_size * pixel_ratio_, QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(pixel_ratio_);
    picture.image.fill(Qt::transparent);
    {
        QPainter painter(&picture.image);
        painter.setFont(font_);
        painter.setPen(QColor::fromRgba(key.colour));
        // The pen's place within the whole pixel it was taken from, in
        // logical pixels, past the margin.
        const QPointF pen(margin_ + key.x_fraction / pixel_ratio_, margin_ + key.y_fraction / pixel_ratio_);
        painter.drawText(QPointF(pen.x(), pen.y() + ascent_), character);
    }
    // Only the ink is kept: a picture is then small to blend, and one of
    // few rows is blended on this thread rather than shared out to others.
    const QRect ink = Ink_Of(picture.image);
    if (ink.isEmpty())
        return {};
    picture.image = picture.image.copy(ink);
    picture.image.setDevicePixelRatio(pixel_ratio_);
    const QPointF logical_ink_corner = QPointF(ink.topLeft()) / pixel_ratio_ - QPointF(margin_, margin_);
    picture.top_left = logical_ink_corner;
    picture.ink = QRectF(logical_ink_corner, QSizeF(ink.size()) / pixel_ratio_).toAlignedRect();
    return picture;
}
