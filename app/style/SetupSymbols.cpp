/*
 * Paints named symbols with QPainter as vector shapes on a 24-unit square grid fitted into the
 * caller's box. paintSetupSymbol matches the name and calls one or two shape helpers; each helper
 * sets its own pen and brush before drawing. All drawing sits between save and restore, so the
 * caller's painter state comes back unchanged. Pen widths are in grid units, so strokes scale with
 * the box. An unmatched name paints nothing and returns false.
 */
#include "app/style/SetupSymbols.h"

#include <QPainterPath>

#include <cmath>

namespace harkwell {
namespace style {
namespace {

// Draws in a 24 × 24 grid centred in `box`.
struct Grid {
    QRectF box;
    double unit;
    QPointF origin;

    explicit Grid(const QRectF& b) : box(b) {
        // The grid is square on the shorter side and centred. For a 40×30 box: side 30, unit 1.25,
        // and the origin sits 5 px in from the left edge and flush with the top.
        const double side = std::min(b.width(), b.height());
        unit = side / 24.0;
        origin = QPointF(b.center().x() - side / 2, b.center().y() - side / 2);
    }
    // p maps grid coordinates to device points, r makes a rectangle whose origin and size are both
    // scaled, and u scales a plain length such as a pen width or corner radius.
    QPointF p(double x, double y) const { return origin + QPointF(x * unit, y * unit); }
    QRectF r(double x, double y, double w, double h) const { return QRectF(p(x, y), QSizeF(w * unit, h * unit)); }
    double u(double v) const { return v * unit; }
};

// The width is in grid units, so 2.0 at unit 1.25 gives a 2.5 px pen. Round caps and joins soften
// line ends and corners.
QPen stroke(const Grid& g, const QColor& color, double width = 2.0) {
    QPen pen(color, g.u(width));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void checkmark(QPainter& painter, const Grid& g, const QColor& color, double width) {
    // An open three-point path; the brush is cleared so the path is stroked and not filled.
    QPainterPath path;
    path.moveTo(g.p(7, 12.5));
    path.lineTo(g.p(10.5, 16));
    path.lineTo(g.p(17, 8.5));
    painter.setPen(stroke(g, color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void circle(QPainter& painter, const Grid& g, const QColor& color, bool filled) {
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The filled disc spans grid 2 to 22.
        painter.drawEllipse(g.r(2, 2, 20, 20));
    } else {
        painter.setPen(stroke(g, color, 1.8));
        painter.setBrush(Qt::NoBrush);
        // The outline is inset to 3..21, so half of the 1.8-unit pen (0.9) reaches only 2.1..21.9
        // and stays inside the grid.
        painter.drawEllipse(g.r(3, 3, 18, 18));
    }
}

void triangle(QPainter& painter, const Grid& g, const QColor& color, bool filled) {
    QPainterPath path;
    path.moveTo(g.p(12, 2.5));
    path.lineTo(g.p(22.5, 21));
    path.lineTo(g.p(1.5, 21));
    path.closeSubpath();
    const QColor mark = filled ? QColor(Qt::white) : color;
    if (filled) {
        // The filled form strokes its edge in the fill colour with a 1.5-unit round-join pen,
        // which rounds the triangle's corners.
        painter.setPen(QPen(color, g.u(1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
    } else {
        painter.setPen(stroke(g, color, 1.8));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(path);
    // The exclamation mark is translucent black on the filled form and the symbol colour on the
    // outline form. drawPoint with a round cap paints a dot as wide as the pen.
    painter.setPen(stroke(g, filled ? QColor(0, 0, 0, 200) : mark, 2.2));
    painter.drawLine(g.p(12, 9), g.p(12, 14.5));
    painter.drawPoint(g.p(12, 18));
}

// Top and bottom bars, then two mirrored sides, each made of two cubic curves that meet at the
// waist (12, 12).
void hourglass(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(g.p(6, 3), g.p(18, 3));
    painter.drawLine(g.p(6, 21), g.p(18, 21));
    QPainterPath glass;
    glass.moveTo(g.p(7.5, 3));
    glass.cubicTo(g.p(7.5, 9), g.p(12, 10), g.p(12, 12));
    glass.cubicTo(g.p(12, 14), g.p(7.5, 15), g.p(7.5, 21));
    glass.moveTo(g.p(16.5, 3));
    glass.cubicTo(g.p(16.5, 9), g.p(12, 10), g.p(12, 12));
    glass.cubicTo(g.p(12, 14), g.p(16.5, 15), g.p(16.5, 21));
    painter.drawPath(glass);
    // The pen is cleared so the sand triangle in the lower bulb is filled without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath sand;
    sand.moveTo(g.p(9, 20));
    sand.lineTo(g.p(12, 16.5));
    sand.lineTo(g.p(15, 20));
    sand.closeSubpath();
    painter.drawPath(sand);
}

void info(QPainter& painter, const Grid& g, const QColor& color) {
    // An outline circle, a vertical stem and a round-capped point for the dot above it.
    circle(painter, g, color, false);
    painter.setPen(stroke(g, color, 2));
    painter.drawLine(g.p(12, 11), g.p(12, 17));
    painter.drawPoint(g.p(12, 7.5));
}

void copies(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    // Two rounded rectangles offset by 5 and 4 units. With no brush, the back sheet's outline
    // shows through the front one.
    painter.drawRoundedRect(g.r(4, 3, 11, 14), g.u(2), g.u(2));
    painter.drawRoundedRect(g.r(9, 7, 11, 14), g.u(2), g.u(2));
}

void pencil(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    // A closed outline of the pencil with its tip at (3.5, 20.5). The extra line below crosses the
    // body near the top end.
    path.moveTo(g.p(15.5, 4.5));
    path.lineTo(g.p(19.5, 8.5));
    path.lineTo(g.p(8.5, 19.5));
    path.lineTo(g.p(3.5, 20.5));
    path.lineTo(g.p(4.5, 15.5));
    path.closeSubpath();
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.drawLine(g.p(13, 7), g.p(17, 11));
}

void refresh(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 2));
    painter.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counterclockwise from three o'clock. This arc
    // starts at 60° and sweeps 300°, leaving a gap between three o'clock and 60°. The chevron
    // below is drawn at the arc's upper end, near (16, 5.1).
    painter.drawArc(g.r(4, 4, 16, 16), 60 * 16, 300 * 16);
    QPainterPath head;
    head.moveTo(g.p(13.5, 2.5));
    head.lineTo(g.p(17.5, 5.2));
    head.lineTo(g.p(13.5, 8));
    painter.drawPath(head);
}

void stack(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    // A rounded box with two lines above it, each shorter than the one below.
    painter.drawRoundedRect(g.r(3, 9, 18, 12), g.u(2), g.u(2));
    painter.drawLine(g.p(5, 6), g.p(19, 6));
    painter.drawLine(g.p(7, 3), g.p(17, 3));
}

void bell(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    // The bell body runs along its base, then up the right side, over the top and down the left.
    path.moveTo(g.p(4, 18));
    path.lineTo(g.p(20, 18));
    path.cubicTo(g.p(18, 16), g.p(18, 14), g.p(18, 11));
    path.cubicTo(g.p(18, 7), g.p(15.5, 4.5), g.p(12, 4.5));
    path.cubicTo(g.p(8.5, 4.5), g.p(6, 7), g.p(6, 11));
    path.cubicTo(g.p(6, 14), g.p(6, 16), g.p(4, 18));
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // The clapper is the lower half of a small circle (180° sweeping 180°), and a filled badge
    // disc sits at the top right.
    painter.drawArc(g.r(10, 17, 4, 4), 180 * 16, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(g.r(16, 2, 6, 6));
}

void shield(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    path.moveTo(g.p(12, 2.5));
    path.lineTo(g.p(20, 5.5));
    // A shield outline made of two mirrored curves from the top corners down to the point at (12,
    // 21.5).
    path.cubicTo(g.p(20, 13), g.p(17, 18.5), g.p(12, 21.5));
    path.cubicTo(g.p(7, 18.5), g.p(4, 13), g.p(4, 5.5));
    path.closeSubpath();
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A filled lock body. The arc after it, from 0° to 180°, is the upper half of an ellipse and
    // forms the shackle.
    painter.drawRoundedRect(g.r(9, 11, 6, 5), g.u(1), g.u(1));
    painter.setPen(stroke(g, color, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(g.r(10, 8, 4, 5), 0, 180 * 16);
}

}  // namespace

bool paintSetupSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    const Grid g(box);
    bool known = true;
    // Saved before the antialias hint is set, so restore also undoes the hint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Names are compared exactly, in this order; a name with different case or extra text matches
    // nothing.
    if (name == "checkmark.circle.fill") {
        circle(painter, g, color, true);
        // The filled form puts a thicker white check on the coloured disc; the outline form uses
        // the symbol colour at width 2.
        checkmark(painter, g, Qt::white, 2.4);
    } else if (name == "checkmark.circle") {
        circle(painter, g, color, false);
        checkmark(painter, g, color, 2);
    } else if (name == "circle") {
        circle(painter, g, color, false);
    } else if (name == "minus.circle") {
        circle(painter, g, color, false);
        painter.setPen(stroke(g, color, 2));
        // The minus bar crosses the centre at grid row 12.
        painter.drawLine(g.p(7.5, 12), g.p(16.5, 12));
    } else if (name == "exclamationmark.triangle") {
        triangle(painter, g, color, false);
    } else if (name == "exclamationmark.triangle.fill") {
        triangle(painter, g, color, true);
    } else if (name == "hourglass") {
        hourglass(painter, g, color);
    } else if (name == "info.circle") {
        info(painter, g, color);
    } else if (name == "doc.on.doc") {
        copies(painter, g, color);
    } else if (name == "pencil") {
        pencil(painter, g, color);
    } else if (name == "arrow.clockwise") {
        refresh(painter, g, color);
    } else if (name == "rectangle.stack") {
        stack(painter, g, color);
    } else if (name == "bell.badge") {
        bell(painter, g, color);
    } else if (name == "lock.shield") {
        shield(painter, g, color);
    } else {
        // Nothing is drawn, but save and restore still run as a pair.
        known = false;
    }
    painter.restore();
    return known;
}

}  // namespace style
}  // namespace harkwell
