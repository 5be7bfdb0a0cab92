#pragma once

#include <QObject>
#include <functional>
#include <string>

// Every handler runs inside this guard: an error that escapes it is shown in
// the generic error box and never crosses Qt's event dispatch. OK abandons
// the handler; Abort ends the process at once.
void Run_Guarded(const std::function<void()>& handler);

// Shows a modal message box whose text begins "Error! " and waits for OK.
void Show_Error_Message(const std::string& text);

// Connects a signal to a handler that runs inside the guard.
template <typename Sender, typename Signal, typename Handler>
void Connect_Guarded(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    QObject::connect(sender, signal, context, [handler] { Run_Guarded(handler); });
}
