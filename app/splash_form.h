#pragma once

#include <QWidget>

class QLabel;

// Shown while the main window is created; hidden for good afterwards.
class TSplash_Form : public QWidget {
public:
    TSplash_Form();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

private:
    void Build_Layout();
};
