/*
 * Builds a frameless splash window of fixed size with three centred labels, then centres it on the
 * primary screen. All of it happens in the constructor, so the caller has just to show it.
 */
#include "app/splash_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/design_scale.h"

namespace {

// Ties the label's centre to the window's centre line.
QLabel* Make_Centred_Label(QWidget* parent, const QString& text, int top, int width, int height,
                           Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    label->setGeometry((parent->width() - Scaled(width)) / 2, Scaled(top), Scaled(width), Scaled(height));
    return label;
}

}  // namespace

TSplash_Form::TSplash_Form() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash_Form"));
    setWindowTitle(QStringLiteral("Splash_Form"));
    Build_Layout();
}

void TSplash_Form::Build_Layout()
{
    // The size must be fixed first, because the labels are centred by the parent's width.
    setFixedSize(Scaled(Splash_Form_Layout::Client_Area.width), Scaled(Splash_Form_Layout::Client_Area.height));
    setCursor(Qt::BlankCursor);

    Label1 = Make_Centred_Label(this, QStringLiteral("Oscarel"), 32, 266, 18, Qt::AlignHCenter | Qt::AlignVCenter);
    Label1->setFont(Design_Font(QStringLiteral("Sans"), 15, true));
    QPalette teal = Label1->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    Label1->setPalette(teal);
    Label2 = Make_Centred_Label(this, QStringLiteral("Version " OSCAREL_VERSION), 56, 57, 16,
                                Qt::AlignLeft | Qt::AlignVCenter);
    // The label shrinks or grows to its text, which shifts its centre, so its left edge is worked
    // out again while its top stays.
    Label2->adjustSize();
    Label2->move((width() - Label2->width()) / 2, Label2->y());
    Label3 = Make_Centred_Label(this, QStringLiteral("By Quillon\nFévrier 2020\nhttps://oscarel.example.org"), 88, 112,
                                48, Qt::AlignHCenter | Qt::AlignTop);
    Label3->adjustSize();
    Label3->move((width() - Label3->width()) / 2, Label3->y());

    // No main window exists yet, so the splash centres itself on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Subtracting centres gives the top-left corner: on a 1920 by 1080 screen at the origin, a
        // 300 by 200 window goes to (959 - 149, 539 - 99) = (810, 440).
        move(area.center() - rect().center());
    }
}
