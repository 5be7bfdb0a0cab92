#include "app/line_break_refusal.h"

#include <QLineEdit>
#include <QValidator>

#include "app/error_guard.h"

namespace {

class No_Line_Break : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')) ? Invalid : Acceptable;
    }
};

}  // namespace

void Refuse_Line_Breaks(QLineEdit& edit)
{
    edit.setValidator(new No_Line_Break(&edit));
    // The box is shown once the paste or the key is over, not inside it.
    QObject::connect(
        &edit, &QLineEdit::inputRejected, &edit,
        [] { Run_Guarded([] { Show_Error_Message("Error! A serial port name cannot hold a line break."); }); },
        Qt::QueuedConnection);
}
