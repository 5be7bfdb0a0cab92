#include "app/enter_presses_button.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

class Enter_Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // A held key presses once, as a held Space does.
        if (!key->isAutoRepeat())
            static_cast<QPushButton*>(watched)->animateClick();
        return true;
    }
};

}  // namespace

void Press_Buttons_On_Enter(QWidget& window)
{
    auto* filter = new Enter_Filter(&window);
    // Direct children only: a dialog inside the window has its own Enter.
    for (QPushButton* button : window.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->installEventFilter(filter);
}
