#pragma once

#include <QSpinBox>

// The saving interval: whole seconds, typed with the digits 0 to 9 alone. A
// key or a paste that would make anything else of it ("3.5", "1e3", a
// number past the range) is refused with a message, instead of being read
// as some other number.
class TInterval_Box : public QSpinBox {
public:
    explicit TInterval_Box(QWidget* parent);

protected:
    QValidator::State validate(QString& input, int& position) const override;
};
