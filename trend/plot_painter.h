#pragma once

#include <QPainter>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "trend/plot_layout.h"
#include "trend/trace.h"

// A point picked out on the plot: the one under the pointer.
struct Marked_Point {
    std::size_t trace = 0;
    std::size_t index = 0;
};

// Colours the tests look for on the screen, as well as the reader.
inline constexpr QRgb Frame_Colour = 0x606060;
inline constexpr QRgb Grid_Colour = 0xe4e4e4;
// How far into the plot a mark of readings off the scale reaches, in pixels.
inline constexpr int Notch_Length = 6;

// Draws the whole plot (legend, axes, grid, every trace) onto any painter:
// the widget's, a PNG's, an SVG's. Each trace is drawn from its envelope,
// one vertical line per pixel column from the column's least to its
// greatest value, each joined to its neighbour, so the cost follows the
// width of the plot and not the number of points.
// What the user has placed over the plot: the point under the pointer, the
// crosshair through the pointer, the two cursors (times).
struct Plot_Overlay {
    std::optional<Marked_Point> marked;
    std::optional<QPoint> crosshair;
    std::optional<std::int64_t> cursor_a;
    std::optional<std::int64_t> cursor_b;
};
void Draw_Plot(QPainter& painter, const Plot_Layout& layout, const Plot_Span& span,
               const std::vector<std::unique_ptr<Trace>>& traces, const Plot_Overlay& overlay);
