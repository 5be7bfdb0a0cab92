#pragma once

#include <QByteArray>
#include <QStringList>

#include "output/core/data_line.h"

// What the viewer remembers between runs, kept where a desktop keeps a
// program's settings (~/.config/Oscarel/oscarel-trend.conf), apart from the
// meter program's own settings file.
struct Trend_Settings {
    QStringList recent_files;  // latest first
    Quantity quantity = Quantity::Volts;
    QByteArray geometry;
};

Trend_Settings Load_Trend_Settings();
void Save_Trend_Settings(const Trend_Settings& settings);

// The list with `files` put first, without repeats, at most ten long.
QStringList With_Recent(QStringList recent, const QStringList& files);

// Quantity by its name ("Volts", "dBV", "dBm", "dBr"); Volts for anything else.
Quantity Quantity_Named(const QString& name);
