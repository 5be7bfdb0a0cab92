#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <array>

class QPainter;

// A lamp label, lit or dim. The DATA RECEIVED lamp changes on every pass of
// the loop, so a lamp standing on its bezel keeps a picture of each look it
// has shown and repaints from that rather than laying out and drawing its
// text each time; its palette never changes, which would send change events
// through the window.
class TLamp_Label : public QLabel {
public:
    using QLabel::QLabel;

    void Set_Lit(bool lit);
    bool Is_Lit() const { return lit_; }

    // Fills the lamp with the colour of the bezel it stands on and puts it
    // above its siblings, so that its repaint draws nothing beneath it: the
    // volts readout's frame reaches down over the lamps, though its digits
    // end above them. Only a lamp wholly inside the bezel's fill looks the
    // same that way; any other is left as it was, and draws as a plain label.
    void Stand_On_Bezel(const QWidget* bezel, const QColor& bezel_fill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a picture shows; a picture holds while all of it is unchanged.
    struct Look {
        QString text;
        QRgb text_colour = 0;
        QRgb fill_colour = 0;
        bool enabled = false;
        QSize size;
        qreal pixel_ratio = 0;
        bool operator==(const Look&) const = default;
    };
    struct Picture {
        Look look;
        QPixmap pixels;
    };
    Look Look_Now() const;
    const Picture* Kept_Picture(const Look& wanted) const;
    const Picture& Take_Picture(const Look& wanted);
    void Draw_Text(QPainter& painter) const;

    // Lit and dim.
    std::array<Picture, 2> pictures_;
    std::size_t next_picture_ = 0;
    bool lit_ = false;
};
