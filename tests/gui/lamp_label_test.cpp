// A lamp standing on its bezel is drawn from pictures it keeps of itself; on
// screen it must look exactly like a plain label there, and its changes must
// not repaint the readout whose frame reaches over it.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/lamp.h"
#include "app/lamp_label.h"
#include "app/shapes.h"

namespace {

class Event_Counter : public QObject {
public:
    explicit Event_Counter(QEvent::Type counted) : counted_(counted) {}
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == counted_)
            ++Count;
        return false;
    }

private:
    QEvent::Type counted_;
};

// One bezel with a lamp on it and, above the lamp, a readout whose frame
// overlaps the lamp's top but whose digits stay clear of it.
struct Bezel_Group {
    TShape* Bezel;
    QLabel* Lamp;
    QLabel* Readout;
};

Bezel_Group Make_Group(QWidget* window, int left, QLabel* lamp)
{
    Bezel_Group group{new TShape(window, Shape_Kind::Rectangle, Bezel_Colour, Lamp_Dim), lamp,
                      new QLabel(QStringLiteral("0.12346 V"), window)};
    group.Bezel->setGeometry(left, 10, 180, 90);
    lamp->setParent(window);
    lamp->setText(QStringLiteral("DATA RECEIVED"));
    lamp->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lamp->setGeometry(left + 10, 70, 110, 20);
    Set_Font_Colour(lamp, Lamp_Dim);
    group.Readout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    group.Readout->setGeometry(left + 5, 15, 170, 65);
    Set_Font_Colour(group.Readout, Lamp_Lit);
    return group;
}

}  // namespace

TEST(Lamp_Label, Looks_Like_A_Plain_Label_On_Its_Bezel_And_Repaints_Alone)
{
    QWidget window;
    window.resize(400, 110);
    const Bezel_Group plain = Make_Group(&window, 0, new QLabel);
    auto* lamp = new TLamp_Label;
    const Bezel_Group kept = Make_Group(&window, 200, lamp);
    lamp->Stand_On_Bezel(kept.Bezel, Bezel_Colour);
    Event_Counter readout_paints(QEvent::Paint);
    kept.Readout->installEventFilter(&readout_paints);
    Event_Counter palette_changes(QEvent::PaletteChange);
    lamp->installEventFilter(&palette_changes);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto halves_match = [&](const char* when) {
        QApplication::processEvents();
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const qreal ratio = screen.devicePixelRatio();
        auto half = [&](int left) { return screen.copy(QRectF(left * ratio, 0, 190 * ratio, 110 * ratio).toRect()); };
        const QImage left = half(0);
        const QImage right = half(200);
        EXPECT_EQ(left.convertToFormat(QImage::Format_RGB32), right.convertToFormat(QImage::Format_RGB32))
            << "the lamp differs from a plain label " << when;
    };
    halves_match("when the window is first drawn");

    const int paints_before = readout_paints.Count;
    for (const QColor& colour : {Lamp_Lit, Lamp_Dim, Lamp_Lit, Lamp_Dim, Lamp_Lit}) {
        Set_Font_Colour(plain.Lamp, colour);
        lamp->Set_Lit(colour == Lamp_Lit);
        EXPECT_EQ(lamp->Is_Lit(), colour == Lamp_Lit);
        halves_match(colour == Lamp_Lit ? "lit" : "dim");
    }
    EXPECT_EQ(readout_paints.Count, paints_before) << "a lamp change repainted the readout over it";
    EXPECT_EQ(palette_changes.Count, 0) << "lighting the lamp changed its palette";

    // A lamp that does not lie wholly inside the bezel's fill stays see-through.
    auto* outside = new TLamp_Label(QStringLiteral("CALIBRATED"), &window);
    outside->setGeometry(5, 95, 100, 20);
    outside->Stand_On_Bezel(plain.Bezel, Bezel_Colour);
    EXPECT_FALSE(outside->autoFillBackground());
}
