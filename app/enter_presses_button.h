#pragma once

class QWidget;

// Enter, on the main keys or the keypad, presses the window's focused push
// button as Space does. Qt gives a button that only inside a dialog; a
// keyboard user of this program expects it in every window.
void Press_Buttons_On_Enter(QWidget& window);
