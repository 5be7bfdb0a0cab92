/*
 * Installs an application-wide native event filter that picks out the WM_DELETE_WINDOW message for
 * one window while a modal box is up, queues the close callback and swallows the message.
 * Everything else goes on to Qt. The atoms are looked up once, when the filter is built, so
 * matching an event needs no round trip to the X server.
 */
#include "app/close_under_modal_box.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // The reply is null when the request fails; the atom is then XCB_ATOM_NONE. The caller owns
    // the reply, and free accepts null.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

class Close_Request_Filter : public QAbstractNativeEventFilter {
public:
    Close_Request_Filter(QWidget& window, std::function<void()> close, xcb_connection_t* connection)
        : window_(window),
          close_(std::move(close)),
          protocols_(Atom(connection, "WM_PROTOCOLS")),
          delete_window_(Atom(connection, "WM_DELETE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's close request
        // is, so it is masked off before the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->type != protocols_ || request->format != 32 || request->data.data32[0] != delete_window_ ||
            request->window != window_.winId() || !QGuiApplication::modalWindow())
            return false;
        // Run from the box's own event processing, not from inside Qt's
        // reading of the display's events.
        QTimer::singleShot(0, &window_, close_);
        return true;
    }

private:
    QWidget& window_;
    std::function<void()> close_;
    xcb_atom_t protocols_;
    xcb_atom_t delete_window_;
};

}  // namespace

void Close_Even_Under_Modal_Boxes(QWidget& window, std::function<void()> close)
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;  // another platform: nothing to take
    // Lives as long as the application, as the window does.
    static Close_Request_Filter filter(window, std::move(close), x11->connection());
    // Qt keeps only the pointer, so the filter must outlive this call. Being static, it is built
    // once: a later call would keep the first window and callback.
    qApp->installNativeEventFilter(&filter);
}
