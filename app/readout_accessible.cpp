/*
 * Answers a screen reader's questions about a readout. The installed factory builds an interface
 * for each readout that Qt asks about, and that interface reads the widget's text at the time of
 * the query, so no copy here can go stale.
 */
#include "app/readout_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/readout.h"

namespace {

class Readout_Accessible : public QAccessibleWidget {
public:
    explicit Readout_Accessible(TReadout* readout) : QAccessibleWidget(readout, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* readout = static_cast<const TReadout*>(widget());
        switch (kind) {
        case QAccessible::Name:
            // A name set on the widget wins over its text.
            return readout->accessibleName().isEmpty() ? readout->text() : readout->accessibleName();
        case QAccessible::Value:
            return readout->text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* Readout_Factory(const QString&, QObject* object)
{
    // TReadout declares no Q_OBJECT, so its meta-object names a plain QWidget; dynamic_cast can
    // still tell. Null leaves the object to Qt's other factories.
    if (auto* readout = dynamic_cast<TReadout*>(object))
        return new Readout_Accessible(readout);
    return nullptr;
}

}  // namespace

void Make_Readouts_Accessible()
{
    // A static's initialiser runs once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(Readout_Factory);
        return true;
    }();
    (void)installed;
}

void Tell_Readout_Changed(TReadout* readout)
{
    // As a label tells it.
    if (readout->accessibleName().isEmpty()) {
        QAccessibleEvent name_changed(readout, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name_changed);
    }
}
