#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QStringList>
#include <string>
#include <vector>

#include "output/core/data_line.h"

#include "trend/core/clock_change.h"
#include "trend/core/ticks.h"
#include "trend/plot_span.h"

// Where the parts of the plot lie for a given size and span: the frame in
// which the traces are drawn, the legend row above it, the ticks on both
// axes. The widget, the PNG and the SVG all draw from one of these, and the
// mouse is mapped back through it.
struct Plot_Layout {
    QRect whole;
    QRect area;  // one pixel column per envelope column, inside the frame
    std::vector<Tick> time_ticks;
    std::vector<Tick> value_ticks;
    int text_height = 0;
    bool times = true;       // false: no reading to show, and so no time to put on the axis
    std::string value_unit;  // the quantity, volts with the prefix of the values shown
};

Plot_Layout Lay_Out_Plot(const QRect& whole, const QFontMetrics& metrics, const Plot_Span& span,
                         Quantity quantity = Quantity::Volts, bool times = true,
                         const Clock_Steps& steps = Clock_Steps{});

// The legend's row: each file's name after its colour's swatch, shortened
// in the middle as far as it takes for all to fit in `width`; when even
// that is too little, the first names and how many more there are.
inline constexpr int Legend_Swatch = 26;  // the swatch and the space after it
inline constexpr int Legend_Space = 18;   // between entries
struct Legend_Row {
    QStringList names;  // as drawn
    int more = 0;       // files left out
};
Legend_Row Lay_Out_Legend(const QStringList& names, int width, const QFontMetrics& metrics);
// Where each entry of the legend lies in the picture, swatch and name, for
// drawing it and for finding the entry clicked.
std::vector<QRect> Legend_Entries(const Plot_Layout& layout, const Legend_Row& row, const QFontMetrics& metrics);

// The left edge of a label `width` wide centred under `x`, moved in as far
// as it takes to be whole inside the picture.
int Label_Left(const Plot_Layout& layout, double x, int width);

// Screen position of a time or value, and back. Positions outside the area
// are fine (and may be far outside).
double X_Of(const Plot_Layout& layout, const Plot_Span& span, double time_ms);
double Y_Of(const Plot_Layout& layout, const Plot_Span& span, double value);
double Time_At(const Plot_Layout& layout, const Plot_Span& span, double x);
double Value_At(const Plot_Layout& layout, const Plot_Span& span, double y);
