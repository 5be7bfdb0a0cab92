#pragma once

#include <functional>

class QWidget;

// Qt drops the window manager's request to close a window while a modal box
// is up. The main window is never refused its close, so the request is taken
// here before Qt sees it, and `close` runs nested in the box's event
// processing. Without a box Qt's own close event serves.
void Close_Even_Under_Modal_Boxes(QWidget& window, std::function<void()> close);
