// A clipboard manager for the tests' X display, as desktops run one: it owns
// the CLIPBOARD_MANAGER selection and, when a program about to end asks it
// to SAVE_TARGETS, copies the clipboard's text and from then on offers it
// itself, so a paste after that program has gone still gives the text.
// Writes "ready" once it owns the selection and "saved N" after each save.
// Only text is kept (UTF8_STRING), which is all Oscarel offers that matters.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The connection and the window are set once in main before the event loop starts, and the
// functions below use them without a check.
Display* display = nullptr;
Window window = 0;
// Incoming is the property on this program's own window where fetched clipboard data lands.
// Fetches share it, so one must be finished before the next begins.
Atom Clipboard, Clipboard_Manager, Save_Targets, Targets, Utf8_String, Incoming;

// The next event that `wanted` accepts, within a few seconds; the events
// passed over meanwhile are answered later in the main loop.
template <typename Wanted>
std::optional<XEvent> Wait_For(Wanted wanted)
{
    // The end time is fixed once, so unrelated events that wake the loop cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        XEvent event;
        // Only a matching event leaves the queue; the rest stay there in order. When none matches,
        // Xlib also flushes its output buffer, which sends a request such as Fetch's conversion
        // before the sleep below.
        if (XCheckIfEvent(
                display, &event,
                [](Display*, XEvent* candidate, XPointer test) -> Bool {
                    // A lambda that captures nothing converts to the plain function pointer Xlib
                    // wants, so `wanted` travels through the XPointer argument instead.
                    return (*reinterpret_cast<Wanted*>(test))(*candidate) ? True : False;
                },
                reinterpret_cast<XPointer>(&wanted)))
            return event;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // Sleeps until the server sends something or the time is up. The result can be ignored,
        // since the next pass looks at the queue and the clock again.
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// The clipboard converted to `target`, as the property's bytes.
std::optional<std::string> Fetch(Atom target)
{
    XConvertSelection(display, Clipboard, target, Incoming, window, CurrentTime);
    const auto notify = Wait_For([](const XEvent& event) { return event.type == SelectionNotify; });
    // A notify without a property is the owner's refusal; no notify within the wait counts the
    // same.
    if (!notify || notify->xselection.property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is in units of four bytes, so 1 << 24 allows 64 MiB. True deletes the property
    // once it has been read to its end, which leaves it clear for the next fetch.
    if (XGetWindowProperty(display, window, Incoming, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::string bytes;
    if (data) {
        // Xlib hands over items of format 32 as longs, whatever the size of a long: where it has 8
        // bytes, three atoms give 24 bytes here, not 12. Format 8 gives one byte an item.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        bytes.assign(reinterpret_cast<char*>(data), count * unit);
        XFree(data);
    }
    return bytes;
}

bool Offers_Text()
{
    const auto targets = Fetch(Targets);
    if (!targets)
        return false;
    // Fetch kept the atoms as whole longs, so they are read back, and counted, in that size.
    const auto* atoms = reinterpret_cast<const long*>(targets->data());
    for (std::size_t i = 0; i < targets->size() / sizeof(long); ++i)
        if (static_cast<Atom>(atoms[i]) == Utf8_String)
            return true;
    return false;
}

void Answer(const XSelectionRequestEvent& request, bool granted)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor it was refused. A request that names no property gets its data
    // under the target's name, and Put_Atoms and main choose the property the same way. On success
    // the data must already be written, because the requestor reads it on this event.
    reply.xselection.property = granted ? (request.property != None ? request.property : request.target) : None;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

void Put_Atoms(const XSelectionRequestEvent& request, std::vector<Atom> atoms)
{
    // Format 32 expects an array of longs, and Atom is an unsigned long, so the vector's storage
    // can be passed as it is.
    XChangeProperty(display, request.requestor, request.property != None ? request.property : request.target, XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

}  // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("clipboard manager: no display\n", stderr);
        return 1;
    }
    // The window is never mapped; it exists to own selections and to receive converted data.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Clipboard = XInternAtom(display, "CLIPBOARD", False);
    Clipboard_Manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    Save_Targets = XInternAtom(display, "SAVE_TARGETS", False);
    Targets = XInternAtom(display, "TARGETS", False);
    Utf8_String = XInternAtom(display, "UTF8_STRING", False);
    Incoming = XInternAtom(display, "OSCAREL_TEST_KEPT", False);

    XSetSelectionOwner(display, Clipboard_Manager, window, CurrentTime);
    // Claiming a selection returns no verdict, so the owner is read back. The round trip also
    // ensures that the claim has reached the server before "ready" is written.
    if (XGetSelectionOwner(display, Clipboard_Manager) != window) {
        std::fputs("clipboard manager: another manager runs\n", stderr);
        return 1;
    }
    std::puts("ready");
    // Output to a pipe is held in a buffer, so without the flush a program waiting for the line
    // would not see it.
    std::fflush(stdout);

    std::optional<std::string> kept;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear) {
            if (event.xselectionclear.selection == Clipboard_Manager)
                return 0;
            // Another program has taken the clipboard, so the kept text is out of date.
            if (event.xselectionclear.selection == Clipboard)
                kept.reset();
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        if (request.selection == Clipboard_Manager && request.target == Save_Targets) {
            // The text is fetched while the program that asks still owns the clipboard; after the
            // claim below, the conversion would come back to this window.
            std::optional<std::string> text;
            if (Offers_Text())
                text = Fetch(Utf8_String);
            if (text) {
                kept = text;
                // The claim comes before the answer, since the program may end as soon as it is
                // answered and its own selection would go with it.
                XSetSelectionOwner(display, Clipboard, window, CurrentTime);
                std::printf("saved %zu\n", kept->size());
                std::fflush(stdout);
            }
            Answer(request, text.has_value());
        } else if (request.selection == Clipboard_Manager && request.target == Targets) {
            Put_Atoms(request, {Targets, Save_Targets});
            Answer(request, true);
        } else if (request.selection == Clipboard && kept && request.target == Targets) {
            Put_Atoms(request, {Targets, Utf8_String});
            Answer(request, true);
        } else if (request.selection == Clipboard && kept && request.target == Utf8_String) {
            XChangeProperty(display, request.requestor, request.property != None ? request.property : request.target,
                            Utf8_String, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(kept->data()),
                            static_cast<int>(kept->size()));
            Answer(request, true);
        } else {
            // Unknown targets, and clipboard requests while nothing is kept, are refused rather
            // than ignored, so the requestor need not wait for a reply.
            Answer(request, false);
        }
    }
}
