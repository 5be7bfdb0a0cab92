#pragma once

#include <QColor>
#include <QWidget>

enum class Shape_Kind { Rectangle, Rounded_Rectangle, Triangle_Right };

// A drawn shape: no input, painted under the controls created after it.
class TShape : public QWidget {
public:
    TShape(QWidget* parent, Shape_Kind kind, const QColor& fill, const QColor& outline = Qt::black);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape_Kind kind_;
    QColor fill_;
    QColor outline_;
};

// Where a rectangle shape's fill lies, within its one-pixel outline, in its
// parent's coordinates.
QRect Inside_Of(const QWidget* shape);

// A raised bevel frame around a group of controls.
class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
