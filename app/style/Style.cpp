/*
 * Gives status and secondary colours, contrast helpers and the brand mark. Colours come in light
 * and dark variants chosen by a flag. The text helpers take that flag from the surface's HSL
 * lightness, then shift the colour's lightness until it reaches a contrast ratio against its own
 * tint laid over the surface. The brand mark is drawn from metrics scaled to its tile size, and
 * brandIconImage renders it onto a transparent square image.
 */
#include "app/style/Style.h"

#include <QLinearGradient>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace harkwell::style {

QColor statusColor(SessionStatus status, bool dark) {
    switch (status) {
        case SessionStatus::working: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
        case SessionStatus::needsAttention: return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
        case SessionStatus::completed: return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
        case SessionStatus::failed: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
        // Interrupted uses one grey for both appearances; unknown falls back to the secondary
        // colour.
        case SessionStatus::interrupted: return QColor(142, 142, 147);
        case SessionStatus::stale: return dark ? QColor(172, 142, 104) : QColor(162, 132, 94);
        case SessionStatus::unknown: return secondaryColor(dark);
    }
    return secondaryColor(dark);
}

QColor secondaryColor(bool dark) {
    // Both variants are 60% opaque. textColor flattens them over the surface before measuring
    // contrast.
    return dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f) : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.6f);
}

QColor testPurple(bool dark) { return dark ? QColor(191, 90, 242) : QColor(175, 82, 222); }

// The alpha is replaced, not multiplied: a colour at 0.6 alpha tinted with 0.2 ends at 0.2.
QColor tint(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

namespace {

double luminance(const QColor& c) {
    // Relative luminance with the sRGB transfer curve: each channel is linearised, then weighted.
    // White gives 1 and black gives 0.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// `color` moved in lightness (towards black when `darker`, else towards
// white) until `reads` holds, or as far as it goes.
template <class Reads> QColor shiftUntil(const QColor& color, bool darker, Reads reads) {
    // Working in HSL changes only lightness, keeping hue and saturation. Forcing full opacity
    // makes the contrast test see a solid colour.
    QColor c = color.toHsl();
    c.setAlphaF(1.0f);
    // One hundred steps of 0.01 cover the whole lightness range. The loop stops as soon as reads
    // holds; once lightness is clamped at 0 or 1, the remaining steps change nothing and the
    // extreme is returned.
    for (int step = 0; step < 100 && !reads(c); ++step) {
        const float l = std::clamp(c.lightnessF() + (darker ? -0.01f : 0.01f), 0.0f, 1.0f);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), l);
    }
    return c.toRgb();
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio does not depend on argument order and runs from 1 (equal colours) to 21, for white
    // on black: 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& bottom) {
    const float a = top.alphaF();
    // The result is opaque and the bottom colour's alpha is ignored. Red at 0.6 alpha over black
    // gives red 0.6.
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

QColor readableFill(const QColor& fill, const QColor& text, double minimum) {
    // Light text (luminance above 0.5) pushes the fill darker; dark text pushes it lighter.
    const bool lightText = luminance(text) > 0.5;
    return shiftUntil(fill, lightText, [&](const QColor& c) { return contrastRatio(c, text) >= minimum; });
}

QColor readableText(const QColor& color, const QColor& background, double minimum) {
    // A background above 0.18 luminance pushes the text darker; a dimmer one pushes it lighter.
    const bool lightBackground = luminance(background) > 0.18;
    return shiftUntil(color, lightBackground, [&](const QColor& c) { return contrastRatio(c, background) >= minimum; });
}

bool isDarkSurface(const QColor& surface) { return surface.lightnessF() < 0.5; }

QColor deepestSurface(std::initializer_list<QColor> surfaces, bool dark) {
    // Dark mode keeps the brightest surface and light mode the dimmest. Ties keep the earlier one,
    // and an empty list returns an invalid QColor.
    QColor deepest;
    for (const QColor& s : surfaces)
        if (!deepest.isValid() || (dark ? luminance(s) > luminance(deepest) : luminance(s) < luminance(deepest)))
            deepest = s;
    return deepest;
}

QColor textColor(const QColor& color, const QColor& surface, double tintOpacity) {
    // The tint lies between the surface and the text, so text that reads on
    // its tint reads on the bare surface too. Aimed a little above 4.5:1:
    // the shade, the tint and the text are each drawn rounded to whole
    // 8-bit steps, which can take a few hundredths off the ratio.
    return readableText(over(color, surface), over(tint(color, tintOpacity), surface), 4.6);
}

QColor statusText(SessionStatus status, const QColor& surface) {
    return textColor(statusColor(status, isDarkSurface(surface)), surface);
}

QColor secondaryText(const QColor& surface) { return textColor(secondaryColor(isDarkSurface(surface)), surface); }

QPainterPath pulseGlyph(const QRectF& box) {
    // Points are fractions of the box. The line ends at 0.66 of the width, leaving the right side
    // free.
    static constexpr double points[][2] = {{0, 0.56}, {0.24, 0.56}, {0.36, 0.22}, {0.5, 0.84}, {0.6, 0.56}, {0.66, 0.56}};
    QPainterPath path;
    bool first = true;
    for (const auto& p : points) {
        QPointF at(box.left() + p[0] * box.width(), box.top() + p[1] * box.height());
        if (first) path.moveTo(at); else path.lineTo(at);
        first = false;
    }
    return path;
}

BrandMarkMetrics brandMarkMetrics(double size, double cornerRatio, bool bold) {
    BrandMarkMetrics m{};
    m.glyphInset = size * (bold ? 0.13 : 0.18);
    m.glyphSide = size - 2 * m.glyphInset;
    m.lineWidth = size * (bold ? 0.12 : 0.085);
    m.dotDiameter = size * (bold ? 0.2 : 0.16);
    m.dotOffsetX = m.glyphSide * (bold ? 0.4 : 0.42);
    m.dotOffsetY = m.glyphSide * 0.06;
    m.cornerRadius = size * cornerRatio;
    // The outline never falls below 0.5 px, so it stays visible on small tiles.
    m.outlineWidth = std::max(size * 0.012, 0.5);
    return m;
}

void paintBrandMark(QPainter& painter, const QRectF& square, double cornerRatio, bool bold) {
    const double size = std::min(square.width(), square.height());
    // The tile is the largest square centred in the given rectangle.
    const QRectF tile(square.center().x() - size / 2, square.center().y() - size / 2, size, size);
    const BrandMarkMetrics m = brandMarkMetrics(size, cornerRatio, bold);
    const double glyph = m.glyphSide, lineWidth = m.lineWidth, dot = m.dotDiameter;
    const double dotDx = m.dotOffsetX, dotDy = m.dotOffsetY, radius = m.cornerRadius, outline = m.outlineWidth;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, tileGradientStart);
    gradient.setColorAt(1, tileGradientEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, radius, radius);
    // The outline lies wholly inside the tile.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), outline));
    // Insetting by half the pen width keeps the stroke inside the tile. Shrinking the radius by
    // the same amount keeps the corners concentric, and it is clamped at zero.
    const QRectF inner = tile.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    painter.drawRoundedRect(inner, std::max(0.0, radius - outline / 2), std::max(0.0, radius - outline / 2));

    const QRectF box(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph);
    QPen line(Qt::white, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    line.setMiterLimit(10);
    painter.setPen(line);
    painter.drawPath(pulseGlyph(box));

    painter.setPen(Qt::NoPen);
    painter.setBrush(attentionDot);
    // The dot is centred right of and slightly below the tile centre, by the metric offsets.
    painter.drawEllipse(QPointF(tile.center().x() + dotDx, tile.center().y() + dotDy), dot / 2, dot / 2);
    painter.restore();
}

QImage brandIconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Filled transparent so the area outside the rounded tile stays clear in the icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A little margin, as icon themes expect.
    const double margin = side * 0.06;
    paintBrandMark(painter, QRectF(margin, margin, side - 2 * margin, side - 2 * margin), 0.22, false);
    return image;
}

}  // namespace harkwell::style
