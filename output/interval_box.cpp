#include "output/interval_box.h"

#include <QLineEdit>

#include "app/error_guard.h"

TInterval_Box::TInterval_Box(QWidget* parent) : QSpinBox(parent)
{
    // The box is shown once the key or the paste is over, not inside it.
    connect(
        lineEdit(), &QLineEdit::inputRejected, this,
        [] { Run_Guarded([] { Show_Error_Message("Error! The saving interval takes whole seconds, 1 to 86400."); }); },
        Qt::QueuedConnection);
}

QValidator::State TInterval_Box::validate(QString& input, int& position) const
{
    for (const QChar sign : input)
        if (sign < QLatin1Char('0') || sign > QLatin1Char('9'))
            return QValidator::Invalid;
    return QSpinBox::validate(input, position);
}
