/*
 * Creates a label its parent owns, applying font and alignment before placement.
 */
#include "app/make_label.h"

#include <QLabel>

#include "app/design_scale.h"

QLabel* Make_Label(QWidget* parent, const QString& text, const Design_Box& box, Qt::Alignment alignment,
                   Label_Size size, const QFont* font)
{
    auto* label = new QLabel(text, parent);
    if (font)
        label->setFont(*font);
    label->setAlignment(alignment);
    Place(label, box);
    // Runs after Place, so the text's size replaces the box's.
    if (size == Label_Size::Fit_Text)
        label->adjustSize();
    return label;
}
