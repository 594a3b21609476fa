#pragma once
// The small symbols of every view, painted here (there are no system symbol
// images on Linux) by the names the views use: the status symbols, the
// sidebar's, banners' and empty states' ("waveform.path.ecg",
// "exclamationmark.bubble.fill", "eye", "gearshape", "trash", ...) and the
// set-up, settings and welcome screens' (check marks, warning signs, circles,
// an hourglass, copy, pencil, refresh, stack, bell, shield).

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <string_view>

namespace harkwell::style {

// Paints the symbol `name` into `box` in `color`; false, drawing nothing,
// for a name it does not know.
bool paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color);

}  // namespace harkwell::style
