#include "output/clipboard_sink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void Clipboard_Sink::Offer(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard deletes the data it was given when another program
    // takes it over, which clears the pointer.
    if (offered_ && clipboard->ownsClipboard()) {
        offered_->setText(text);
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    offered_ = data;
    clipboard->setMimeData(data, QClipboard::Clipboard);
}
