#include "app/error_guard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

#include "app/core/conversion_error.h"
#include "app/core/error_text.h"
#include "app/core/shortened_text.h"
#include "app/display_text.h"
#include "app/process_end.h"

namespace {

// The user can select a message with the mouse or the keyboard (Tab to it)
// and copy it, say into a report; Return still answers the box.
void Let_Text_Be_Copied(QMessageBox& box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void Show_Generic_Error(const std::string& message)
{
    QMessageBox box(
        QMessageBox::Critical, QCoreApplication::applicationName(),
        Invisible_Signs_Escaped(Display_Text(Generic_Error_Text(Shorten_For_Display(message)), std::string::npos)),
        QMessageBox::Ok | QMessageBox::Abort);
    // The message may quote bytes from outside: shown as they are, a text
    // that looks like markup would be rendered rather than shown.
    box.setTextFormat(Qt::PlainText);
    Let_Text_Be_Copied(box);
    // Escape and the box's close button dismiss it the usual way and mean
    // OK: only a deliberate press of Abort ends the program unsaved.
    box.setEscapeButton(QMessageBox::Ok);
    if (box.exec() == QMessageBox::Abort)
        End_Process(0);
}

}  // namespace

void Run_Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Conversion_Error& error) {
        Show_Generic_Error(error.Message());
    } catch (const std::exception& error) {
        Show_Generic_Error(error.what());
    } catch (...) {
        Show_Generic_Error("Unknown error");
    }
}

void Show_Error_Message(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok);
    Let_Text_Be_Copied(box);
    box.exec();
}
