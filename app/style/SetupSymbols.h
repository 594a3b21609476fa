#pragma once
// The small symbols of the set-up, settings and welcome screens, painted
// here (there are no system symbol images on Linux): check marks, warning
// signs, circles, an hourglass, an info sign, copy, pencil, refresh, and the
// welcome tiles' stack, bell and shield. Unknown names draw nothing.

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <string_view>

namespace harkwell::style {

// False for a name it does not know.
bool paintSetupSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color);

}  // namespace harkwell::style
