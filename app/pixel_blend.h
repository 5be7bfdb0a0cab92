#pragma once

#include <QRgb>

// Blends premultiplied pixels over others, rounding exactly as Qt's raster
// engine does, so a picture blended here looks as one the engine drew.
void Blend_Over(const QRgb* source, QRgb* target, int count);
