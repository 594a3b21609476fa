#pragma once
// The app's drawing: the brand colours and mark, and the status colours
// (the symbols are in Symbols.h).

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "core/sessions/SessionSnapshot.h"

namespace harkwell::style {

// Brand colours (sRGB).
inline const QColor tileGradientStart = QColor::fromRgbF(0.431f, 0.447f, 1.0f);
inline const QColor tileGradientEnd = QColor::fromRgbF(0.31f, 0.275f, 0.898f);
inline const QColor accentTextLight = QColor::fromRgbF(0.31f, 0.275f, 0.898f);
inline const QColor accentTextDark = QColor::fromRgbF(0.647f, 0.706f, 0.988f);
inline const QColor attentionDot = QColor::fromRgbF(1.0f, 0.64f, 0.22f);
// The wordmark's second half, by the appearance it is drawn in.
inline QColor accentText(bool dark) { return dark ? accentTextDark : accentTextLight; }

// One colour per session status, the desktop's counterparts of the system's
// named colours, in their light and dark variants.
QColor statusColor(SessionStatus status, bool dark);
// The secondary label colour.
QColor secondaryColor(bool dark);

// How well two opaque colours read on each other, as WCAG measures it: from
// 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// `top` drawn over an opaque `bottom` (its alpha blended in).
QColor over(const QColor& top, const QColor& bottom);
// `fill` with `text` on it at `minimum` contrast: made darker (under light
// text) or lighter (under dark text) just as far as that takes, so a
// selection or a prominent button keeps the desktop's accent hue while every
// label on it stays readable.
QColor readableFill(const QColor& fill, const QColor& text, double minimum = 4.5);
// `color` as text on `background` at `minimum` contrast: darker on a light
// background, lighter on a dark one, only as far as that takes.
QColor readableText(const QColor& color, const QColor& background, double minimum = 4.5);

// The pulse line through six points of `box`; stroked, never filled.
QPainterPath pulseGlyph(const QRectF& box);

// The brand mark's measures for a side of `size`; the bold mark has a larger
// glyph, a thicker line and a larger dot a little nearer the centre.
struct BrandMarkMetrics {
    double glyphInset;
    double glyphSide;
    double lineWidth;
    double dotDiameter;
    double dotOffsetX;  // from the centre
    double dotOffsetY;  // downwards from the centre
    double cornerRadius;
    double outlineWidth;
};
BrandMarkMetrics brandMarkMetrics(double size, double cornerRatio, bool bold);

// The square brand mark: gradient tile, white pulse line, attention dot.
void paintBrandMark(QPainter& painter, const QRectF& square, double cornerRatio, bool bold);

// The brand mark as the app's icon, at the usual icon sizes.
QImage brandIconImage(int side);

}  // namespace harkwell::style
