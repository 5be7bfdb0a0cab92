#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "app/glyph_pictures.h"

// A lamp-coloured text on a bezel: the readouts and the received chunk. It
// changes on every pass of the loop, so it is opaque (nothing beneath it is
// drawn again) and repaints only the characters whose text changed, from
// pictures of them that it keeps. Its text is laid out as a plain label of
// its text box would lay it out; the widget covers only the part of that box
// within its bezel.
class TReadout : public QWidget {
public:
    enum class Alignment {
        Centre,    // one line, centred both ways: the readouts
        Top_Left,  // line under line from the top left: the received chunk
    };

    TReadout(QWidget* parent, const QString& text, Alignment alignment, const QColor& fill);

    // `text_box` is where a label would stand, `fill_area` the inside of the
    // bezel, both in the parent's coordinates.
    void Place(const QRect& text_box, const QRect& fill_area);

    // The whole text, line ends and all, though only what fits is drawn.
    const QString& text() const { return text_; }
    void setText(const QString& text);

    void Set_Lit(bool lit);
    bool Is_Lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Cell {
        char32_t code_point;
        QPointF pen;  // left end of its advance, top of its line
        Glyph_Pictures::Picture picture;
        QPointF place;  // of the picture's whole pixel
        QRect ink;      // what the picture covers there
        bool Same_Place_And_Character(const Cell& other) const
        {
            return code_point == other.code_point && pen == other.pen;
        }
    };
    // Lays the text out into `spare_`.
    void Lay_Out(const QString& text);
    void Take_Pictures();
    void Take_Picture(Cell& cell, QRgb colour);
    qreal Advance_Of(char32_t code_point) const;
    QRgb Colour() const;
    void Lay_Out_Whole_Text();
    void Lay_Out_Again();
    void Take_Font();

    QString text_;
    Alignment alignment_;
    QColor fill_;
    bool lit_ = false;
    // The text box's top-left and size, in the widget's coordinates.
    QRectF text_box_;
    std::vector<Cell> cells_;
    // The layout being made, and the buffers it is made in: kept from pass
    // to pass so that a change allocates nothing.
    std::vector<Cell> spare_;
    std::vector<char32_t> code_points_;
    std::vector<std::pair<std::size_t, std::size_t>> lines_;  // first, past the last
    Glyph_Pictures pictures_;
    // Advances of the ASCII characters, looked up once; negative when not yet.
    mutable std::array<qreal, 128> ascii_advances_{};
    // A line as a label lays it out: the font's ascent and descent.
    qreal line_height_ = 0;
    qreal tab_stop_ = 1;
};
