#pragma once
// The app's drawing: the brand colours and mark, and the status colours
// (the symbols are in Symbols.h).

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>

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
// The test badge's purple.
QColor testPurple(bool dark);

// How strongly a badge's capsule or a panel of fields is tinted with its
// text's colour; the test badge's capsule is a little stronger.
inline constexpr double badgeTint = 0.12;
inline constexpr double testBadgeTint = 0.15;
// `color` (its own alpha dropped) at `opacity`: a capsule or a panel behind
// text of that colour.
QColor tint(const QColor& color, double opacity = badgeTint);

// Whether a surface is dark (its text light).
bool isDarkSurface(const QColor& surface);
// The surface of `surfaces` that text reads least on: the darkest under
// dark text, the lightest under light text (`dark`).
QColor deepestSurface(std::initializer_list<QColor> surfaces, bool dark);
// `color` as text a person must read on `surface`: at 4.5:1 or better there
// and on its own tint there (a badge's capsule, a panel of fields, at
// `tintOpacity`), its hue kept and its lightness moved only as far as that
// takes. A translucent colour is first laid over the surface.
QColor textColor(const QColor& color, const QColor& surface, double tintOpacity = badgeTint);
// The status colour and the secondary label colour as text on `surface`,
// in the surface's appearance.
QColor statusText(SessionStatus status, const QColor& surface);
QColor secondaryText(const QColor& surface);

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
