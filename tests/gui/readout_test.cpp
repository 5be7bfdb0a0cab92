// A readout draws what a plain label of its text box would draw, and after a
// change repaints only the characters that changed.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

#include "app/lamp.h"
#include "app/readout.h"

namespace {

class Paint_Regions : public QObject {
public:
    QRegion Painted;
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            Painted += static_cast<QPaintEvent*>(event)->region();
            ++Paints;
        }
        return false;
    }
};

QFont Readout_Font(qreal point_size)
{
    QFont font(QStringLiteral("Noto Sans Mono"));
    font.setPointSizeF(point_size);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A label as the readouts were before: centred, lamp-coloured on the bezel.
QLabel* Plain_Label(QWidget* window, const QRect& box, const QFont& font, const QString& text, const QColor& colour,
                    Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, window);
    label->setGeometry(box);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Window, Bezel_Colour);
    label->setPalette(colours);
    label->setAutoFillBackground(true);
    return label;
}

// The largest difference of one colour channel between the two images at
// the rectangle of `a`, with `b` looked at `shift` away.
int Largest_Difference(const QImage& a, const QImage& b, const QRect& wanted, QPoint shift)
{
    const QRect area = wanted.intersected(a.rect());
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint there(x + shift.x(), y + shift.y());
            if (!b.rect().contains(there))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(there);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The smallest of the largest differences over the area with `drawn` looked
// at up to a pixel away either way.
int Difference_Within_A_Pixel(const QImage& plain, const QImage& drawn, const QRect& area)
{
    int best = 256;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            best = std::min(best, Largest_Difference(plain, drawn, area, QPoint(dx, dy)));
    return best;
}

struct Both_Drawn {
    QImage plain;
    QImage drawn;
};

// A plain label of the text above a readout of it, in one window, and what
// each of them drew.
Both_Drawn Draw_Both(const QString& text, const QFont& font, bool lit, QSize box, TReadout::Alignment alignment,
                     Qt::Alignment label_alignment)
{
    QWidget window;
    window.resize(box.width(), 2 * box.height());
    QLabel* label =
        Plain_Label(&window, QRect(QPoint(0, 0), box), font, text, lit ? Lamp_Lit : Lamp_Dim, label_alignment);
    auto* readout = new TReadout(&window, QString(), alignment, Bezel_Colour);
    readout->setFont(font);
    readout->Set_Lit(lit);
    const QRect readout_box(QPoint(0, box.height()), box);
    readout->Place(readout_box, readout_box);
    readout->setText(text);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        ADD_FAILURE() << "the window was never shown";
    return {label->grab().toImage().convertToFormat(QImage::Format_RGB32),
            readout->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

struct Look_Case {
    const char* text;
    qreal point_size;
    QSize box;
    bool lit;
};

}  // namespace

TEST(Readout, Each_Character_Matches_A_Plain_Label_Within_A_Pixel)
{
    const Look_Case cases[] = {
        {"0.12346 V", 48, {450, 87}, true},   {"-.-------V", 48, {450, 87}, false},
        {"77158.60 V", 48, {450, 87}, true},  {"0.00007716 V", 48, {450, 87}, true},
        {"-18.17 dBV", 24, {247, 43}, true},  {"+6.23 dBV", 24, {247, 43}, true},
        {"---.-- dBr", 24, {247, 43}, false}, {"-5.16 dBm", 24, {247, 43}, true},
    };
    for (const Look_Case& look : cases) {
        SCOPED_TRACE(look.text);
        const QString text = QString::fromUtf8(look.text);
        const QFont font = Readout_Font(look.point_size);
        const auto [plain, drawn] =
            Draw_Both(text, font, look.lit, look.box, TReadout::Alignment::Centre, Qt::AlignHCenter | Qt::AlignVCenter);
        ASSERT_EQ(plain.size(), drawn.size());
        // The characters' cells as the label lays out a line of a fixed pitch.
        const QFontMetricsF metrics(font);
        const qreal pitch = metrics.horizontalAdvance(QLatin1Char('0'));
        const qreal left = (look.box.width() - pitch * text.size()) / 2;
        for (qsizetype i = 0; i < text.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect cell(static_cast<int>(std::floor(left + i * pitch)), 0, static_cast<int>(std::ceil(pitch)),
                             look.box.height());
            EXPECT_LE(Difference_Within_A_Pixel(plain, drawn, cell), 24)
                << "character '" << text.mid(i, 1).toStdString() << "' differs";
        }
        // Nothing is drawn outside the characters either.
        EXPECT_LE(Largest_Difference(plain, drawn, QRect(0, 0, static_cast<int>(left) - 2, look.box.height()), {}), 0);
    }
}

// What the meter sent may hold any byte: a received chunk puts its characters
// where a plain label puts them, line ends and tab stops included.
TEST(Readout, A_Received_Chunk_Lies_Where_A_Plain_Label_Puts_It)
{
    const char* chunks[] = {
        "12345,4\r\n",
        "12\t3,4\r\n",
        "a\tbcdefghij\t\tk\r\n\t12\r\n",
        "1234,4\r\n5678,4\r\n",
    };
    const QSize box(300, 60);
    for (const char* chunk : chunks) {
        SCOPED_TRACE(chunk);
        const QString text = QString::fromLatin1(chunk);
        const auto [plain, drawn] = Draw_Both(text, QApplication::font(), true, box, TReadout::Alignment::Top_Left,
                                              Qt::AlignLeft | Qt::AlignTop);
        ASSERT_EQ(plain.size(), drawn.size());
        // Tile by tile, each within a pixel of where the label has it.
        constexpr int Tile = 8;
        for (int y = 0; y < box.height(); y += Tile)
            for (int x = 0; x < box.width(); x += Tile) {
                const QRect tile = QRect(x, y, Tile, Tile).intersected(plain.rect());
                EXPECT_LE(Difference_Within_A_Pixel(plain, drawn, tile), 24)
                    << "the tile at " << x << "," << y << " differs";
            }
    }
}

TEST(Readout, A_Changed_Digit_Repaints_Only_Its_Own_Cell)
{
    const QFont font = Readout_Font(48);
    QWidget window;
    window.resize(450, 87);
    auto* readout = new TReadout(&window, QStringLiteral("0.12345 V"), TReadout::Alignment::Centre, Bezel_Colour);
    readout->setFont(font);
    readout->Set_Lit(true);
    readout->Place(window.rect(), window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    Paint_Regions regions;
    readout->installEventFilter(&regions);

    readout->setText(QStringLiteral("0.12346 V"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions.Paints > 0; }, 5000)) << "no repaint after the change";
    const QFontMetricsF metrics(font);
    const qreal pitch = metrics.horizontalAdvance(QLatin1Char('0'));
    const qreal left = (450 - pitch * 9) / 2;
    // The sixth character, with a pixel either side for its smoothed edges.
    const QRect sixth(static_cast<int>(std::floor(left + 6 * pitch)) - 1, 0, static_cast<int>(std::ceil(pitch)) + 2,
                      87);
    EXPECT_FALSE(regions.Painted.isEmpty());
    EXPECT_TRUE(QRegion(sixth).contains(regions.Painted.boundingRect()))
        << "painted " << regions.Painted.boundingRect().x() << "+" << regions.Painted.boundingRect().width()
        << ", the character lies at " << sixth.x() << "+" << sixth.width();

    // The same text again, and lighting an already lit readout, paint nothing.
    regions.Painted = QRegion();
    regions.Paints = 0;
    readout->setText(QStringLiteral("0.12346 V"));
    readout->Set_Lit(true);
    QApplication::processEvents();
    EXPECT_EQ(regions.Paints, 0);
}

// Each change draws only what changed, straight onto what the screen already
// holds: nothing of an earlier text may be left there, whatever came between.
TEST(Readout, Its_Changes_Leave_On_The_Screen_What_A_Whole_Repaint_Draws)
{
    QWidget window;
    window.resize(450, 130);
    auto* volts = new TReadout(&window, QStringLiteral("-.-------V"), TReadout::Alignment::Centre, Bezel_Colour);
    volts->setFont(Readout_Font(48));
    volts->Place(QRect(0, 0, 450, 87), QRect(0, 0, 450, 87));
    auto* raw = new TReadout(&window, QStringLiteral("ADC,RANGE: ----"), TReadout::Alignment::Top_Left, Bezel_Colour);
    raw->Place(QRect(0, 90, 200, 40), QRect(0, 90, 200, 40));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Paint_Regions painted;
    volts->installEventFilter(&painted);
    raw->installEventFilter(&painted);
    const auto on_the_screen = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };

    // Readings of every length, now and then two records in a chunk, the
    // lamps now lit, now dim.
    std::mt19937 random(24);
    std::uniform_int_distribution<int> count(-32768, 32767);
    std::uniform_int_distribution<int> decimals(0, 7);
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        const int adc = count(random);
        const QString reading = QString::number(adc / 1000.0, 'f', decimals(random)) + QStringLiteral(" V");
        QString chunk = QStringLiteral("ADC,RANGE: %1,%2\r\n").arg(adc).arg(step % 10);
        if (step % 5 == 0)
            chunk += QStringLiteral("%1,4\r\n").arg(adc / 3);
        const bool changes = reading != volts->text() || chunk != raw->text() || step % 7 == 0;
        painted.Paints = 0;
        volts->setText(reading);
        raw->setText(chunk);
        if (step % 7 == 0) {
            volts->Set_Lit(!volts->Is_Lit());
            raw->Set_Lit(volts->Is_Lit());
        }
        ASSERT_TRUE(!changes || QTest::qWaitFor([&] { return painted.Paints > 0; }, 5000))
            << "no repaint after a change";
    }
    const QImage left_by_changes = on_the_screen();

    painted.Paints = 0;
    volts->update();
    raw->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.Paints >= 2; }, 5000)) << "no whole repaint";
    const QImage whole = on_the_screen();
    ASSERT_EQ(left_by_changes.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += left_by_changes.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels left over from earlier texts";
}

TEST(Readout, Screen_Readers_Read_Its_Text)
{
    QWidget window;
    auto* readout = new TReadout(&window, QStringLiteral("-.-------V"), TReadout::Alignment::Centre, Bezel_Colour);
    readout->setText(QStringLiteral("0.12346 V"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(readout);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), "0.12346 V");
    EXPECT_EQ(accessible->text(QAccessible::Value), "0.12346 V");
}
