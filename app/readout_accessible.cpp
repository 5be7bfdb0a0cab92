/*
 * Supplies the accessible interfaces of readouts and lamps. The factory registered with Qt chooses
 * one by the object's dynamic type, and the interface asks its widget for text and lit state at
 * each query, so it keeps no copy that could go stale. The Tell functions send the events that
 * prompt a reader to ask again.
 */
#include "app/readout_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/lamp_label.h"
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
            // An accessible name set on the widget takes the place of the text here, while Value
            // still gives the text.
            return readout->accessibleName().isEmpty() ? readout->text() : readout->accessibleName();
        case QAccessible::Value:
            return readout->text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!static_cast<const TReadout*>(widget())->Is_Lit())
            state.disabled = true;
        return state;
    }
};

class Lamp_Accessible : public QAccessibleWidget {
public:
    explicit Lamp_Accessible(TLamp_Label* lamp) : QAccessibleWidget(lamp, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* lamp = static_cast<const TLamp_Label*>(widget());
        if (kind == QAccessible::Name)
            return lamp->accessibleName().isEmpty() ? lamp->text() : lamp->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Set whether lit or not, so that an unlit lamp reads as unchecked rather than as
        // something without a check state.
        state.checkable = true;
        state.checked = static_cast<const TLamp_Label*>(widget())->Is_Lit();
        return state;
    }
};

QAccessibleInterface* Readout_Factory(const QString&, QObject* object)
{
    if (auto* readout = dynamic_cast<TReadout*>(object))
        return new Readout_Accessible(readout);
    if (auto* lamp = dynamic_cast<TLamp_Label*>(object))
        return new Lamp_Accessible(lamp);
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

}  // namespace

void Make_Readouts_Accessible()
{
    // The static's initialiser runs once, so each readout's constructor may call this without
    // registering the factory again.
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
        // With a name of its own, the readout's name does not follow its text, so no event is due.
        QAccessibleEvent name_changed(readout, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name_changed);
    }
}

void Tell_Lit_Changed(QWidget* readout_or_lamp)
{
    if (!QAccessible::isActive())
        return;
    // These flags say which states changed, not their new values, so they are true for lighting
    // and dimming alike.
    QAccessible::State changed;
    if (dynamic_cast<TLamp_Label*>(readout_or_lamp))
        changed.checked = true;
    else
        changed.disabled = true;
    QAccessibleStateChangeEvent event(readout_or_lamp, changed);
    QAccessible::updateAccessibility(&event);
}
