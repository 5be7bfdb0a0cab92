/*
 * Creates a button its parent owns and places it by the given box.
 */
#include "app/make_button.h"

#include <QPushButton>

#include "app/design_scale.h"

QPushButton* Make_Button(QWidget* parent, const QString& text, const Design_Box& box)
{
    auto* button = new QPushButton(text, parent);
    Place(button, box);
    return button;
}
