#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "trend/plot_span.h"
#include "trend/trace.h"

class Plot_Widget;

// The plot as the widget shows it, at the widget's size, without the mark
// of the pointer. Throw std::runtime_error naming the file when it cannot
// be written.
void Export_Png(const Plot_Widget& plot, const QString& path);
// The same picture onto the clipboard, for pasting into a report.
void Copy_Plot(const Plot_Widget& plot);
void Export_Svg(const Plot_Widget& plot, const QString& path);

// The lines of the files whose time lies in the visible span (the clock's
// times at its ends), as the files wrote them, one file after another in
// the legend's order. Returns the number of lines written.
std::size_t Export_Csv(const std::vector<std::unique_ptr<Trace>>& traces, std::pair<std::int64_t, std::int64_t> span,
                       const QString& path);
