/*
 * Loads and saves the viewer's settings through QSettings under three keys, which must be spelt
 * alike in both functions, and keeps the list of recent files in order.
 */
#include "trend/trend_settings.h"

#include <QSettings>

namespace {

constexpr int Recent_Limit = 10;
constexpr Quantity Quantities[] = {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr};

QSettings Store()
{
    // QSettings cannot be copied; returning it works because the object is built directly in the
    // caller's variable.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oscarel"),
                     QStringLiteral("oscarel-trend"));
}

}  // namespace

Quantity Quantity_Named(const QString& name)
{
    for (const Quantity quantity : Quantities)
        if (name == QLatin1String(Quantity_Name(quantity)))
            return quantity;
    return Quantity::Volts;
}

Trend_Settings Load_Trend_Settings()
{
    QSettings store = Store();
    Trend_Settings settings;
    settings.recent_files = store.value(QStringLiteral("recent_files")).toStringList();
    settings.quantity = Quantity_Named(store.value(QStringLiteral("quantity")).toString());
    settings.geometry = store.value(QStringLiteral("geometry")).toByteArray();
    return settings;
}

void Save_Trend_Settings(const Trend_Settings& settings)
{
    QSettings store = Store();
    // The values reach the disk at the latest when store is destroyed at the end of this function.
    store.setValue(QStringLiteral("recent_files"), settings.recent_files);
    store.setValue(QStringLiteral("quantity"), QString::fromLatin1(Quantity_Name(settings.quantity)));
    store.setValue(QStringLiteral("geometry"), settings.geometry);
}

QStringList With_Recent(QStringList recent, const QStringList& files)
{
    // Walked backwards so the first file ends up first: [a, b, c] with [c, d] becomes [d, a, b,
    // c], then [c, d, a, b].
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        recent.removeAll(*file);
        recent.prepend(*file);
    }
    while (recent.size() > Recent_Limit)
        recent.removeLast();
    return recent;
}
