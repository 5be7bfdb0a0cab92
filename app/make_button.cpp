/*
 * Creates a button as a child of the given parent, which then owns it.
 */
#include "app/make_button.h"

#include <QPushButton>

#include "app/design_scale.h"

QPushButton* Make_Button(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    auto* button = new QPushButton(text, parent);
    Place(button, left, top, width, height);
    return button;
}
