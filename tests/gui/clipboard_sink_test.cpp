// The clipboard sink as other X clients see it: each offer is what a paste
// gives, and a clipboard taken over by another program is taken back.
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <chrono>
#include <gtest/gtest.h>

#include "output/clipboard_sink.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds, so that this process can
// answer the other clients' requests meanwhile.
bool Serve_Until(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string Paste()
{
    Child_Process reader({"xclip", "-selection", "clipboard", "-o"});
    reader.Close_Input();
    EXPECT_TRUE(Serve_Until([&] { return !reader.Running(); })) << "xclip -o did not finish";
    std::string text;
    while (auto line = reader.Read_Line(100ms))
        text += *line + "\n";
    return text + reader.Take_Pending();
}

}  // namespace

TEST(Clipboard_Sink, A_Paste_Gives_The_Latest_Offer_Even_After_Another_Program_Took_The_Clipboard)
{
    Clipboard_Sink sink;
    sink.Offer(QStringLiteral("1.0000000V,0.00 dBV\r\n"));
    EXPECT_EQ(Paste(), "1.0000000V,0.00 dBV\r\n");
    // While the clipboard stays ours, a new offer shows at once.
    sink.Offer(QStringLiteral("2.0000000V,6.02 dBV\r\n"));
    EXPECT_EQ(Paste(), "2.0000000V,6.02 dBV\r\n");

    // xclip -i holds the clipboard in the foreground until it loses it.
    Child_Process other({"xclip", "-quiet", "-selection", "clipboard", "-i"});
    other.Write_Line("copied elsewhere");
    other.Close_Input();
    ASSERT_TRUE(Serve_Until([] { return !QGuiApplication::clipboard()->ownsClipboard(); }))
        << "the other program never took the clipboard";
    EXPECT_EQ(Paste(), "copied elsewhere\n");

    sink.Offer(QStringLiteral("3.0000000V,9.54 dBV\r\n"));
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(Paste(), "3.0000000V,9.54 dBV\r\n");
    EXPECT_TRUE(Serve_Until([&] { return !other.Running(); })) << "the other program kept the clipboard";
}
