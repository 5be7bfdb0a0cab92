#pragma once

#include <QPointer>
#include <QString>

class QMimeData;

// Keeps the system clipboard's text at the latest record. While the clipboard
// is still ours, the new text goes into the data we handed over, so a paste
// gives it at once; taking the clipboard anew would cost a round trip to the
// X server on every pass. Once another program has taken the clipboard, the
// next offer takes it back.
class Clipboard_Sink {
public:
    void Offer(const QString& text);

private:
    QPointer<QMimeData> offered_;
};
