// The symbols of the main window's sidebar, status badges, banners and empty
// states, painted from simple shapes at any size. Each fills `box` (a square
// is best) in one colour.
#include "app/style/Style.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace harkwell::style {
namespace {

// The side of the largest square centred in the box. For a box (0, 0, 40 × 20): u = 20, origin
// (10, 0), and at(0.5, 0.5) = (20, 10), the box's centre.
double unit(const QRectF& box) { return std::min(box.width(), box.height()); }
QPointF at(const QRectF& box, double x, double y) {
    const double u = unit(box);
    const QPointF origin(box.center().x() - u / 2, box.center().y() - u / 2);
    return origin + QPointF(x * u, y * u);
}
QRectF rect(const QRectF& box, double x, double y, double w, double h) {
    const double u = unit(box);
    return QRectF(at(box, x, y), QSizeF(w * u, h * u));
}
// `width` is a fraction of that side, never under 1 pixel: 0.09 of a 10-px box becomes 1 px, not
// 0.9.
QPen line(const QRectF& box, const QColor& color, double width = 0.09) {
    return QPen(color, std::max(1.0, unit(box) * width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
void stroke(QPainter& p, const QRectF& box, const QColor& color, const QPainterPath& path, double width = 0.09) {
    p.setBrush(Qt::NoBrush);
    p.setPen(line(box, color, width));
    p.drawPath(path);
}
void fill(QPainter& p, const QColor& color, const QPainterPath& path) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}
QPainterPath circle(const QRectF& box, double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(at(box, cx, cy), r * unit(box), r * unit(box));
    return path;
}
// The first point starts the path and the rest are joined with lines. The path stays open, and an
// empty list gives an empty path.
QPainterPath polyline(const QRectF& box, std::initializer_list<std::pair<double, double>> points) {
    QPainterPath path;
    bool first = true;
    for (auto [x, y] : points) {
        if (first) path.moveTo(at(box, x, y));
        else path.lineTo(at(box, x, y));
        first = false;
    }
    return path;
}

// A filled disc with a mark cut out of it.
void discWithMark(QPainter& p, const QRectF& box, const QColor& color, const QPainterPath& mark, double markWidth) {
    // The mark becomes a filled outline `markWidth` of the side wide, with rounded ends.
    // Subtracting it from the disc leaves a hole, so whatever lies under the symbol shows through.
    QPainterPathStroker stroker;
    stroker.setWidth(unit(box) * markWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    fill(p, color, circle(box, 0.5, 0.5, 0.46).subtracted(stroker.createStroke(mark)));
}

// The body is closed along its bottom edge, and the clapper is a separate ellipse subpath, so one
// stroke outlines both.
QPainterPath bellShape(const QRectF& box) {
    QPainterPath bell;
    bell.moveTo(at(box, 0.16, 0.74));
    bell.quadTo(at(box, 0.26, 0.62), at(box, 0.26, 0.44));
    bell.cubicTo(at(box, 0.26, 0.2), at(box, 0.74, 0.2), at(box, 0.74, 0.44));
    bell.quadTo(at(box, 0.74, 0.62), at(box, 0.84, 0.74));
    bell.closeSubpath();
    bell.addEllipse(at(box, 0.5, 0.82), 0.07 * unit(box), 0.07 * unit(box));
    return bell;
}

}  // namespace

// Unknown names return false before anything is drawn. There is no save or restore here, so the
// pen and brush stay as the last branch set them, and antialiasing is left to the painter's
// current hints.
bool paintViewSymbol(QPainter& p, const QRectF& box, std::string_view name, const QColor& c) {
    if (name == "arrow.triangle.2.circlepath") {
        QPainterPath arcs;
        // Angles are degrees counterclockwise from three o'clock: arcs at 20°→160° and 200°→340°,
        // with an arrowhead in each 40° gap pointing the same way round.
        const QRectF ring = rect(box, 0.16, 0.16, 0.68, 0.68);
        arcs.arcMoveTo(ring, 20);
        arcs.arcTo(ring, 20, 140);
        arcs.arcMoveTo(ring, 200);
        arcs.arcTo(ring, 200, 140);
        stroke(p, box, c, arcs);
        fill(p, c, polyline(box, {{0.02, 0.42}, {0.3, 0.42}, {0.16, 0.6}}));
        fill(p, c, polyline(box, {{0.98, 0.58}, {0.7, 0.58}, {0.84, 0.4}}));
    } else if (name == "xmark.octagon.fill") {
        QPainterPath octagon;
        for (int i = 0; i < 8; ++i) {
            // A 22.5° start with 45° steps puts flat edges at top, bottom, left and right, at
            // radius 0.48.
            const double angle = (22.5 + 45 * i) * M_PI / 180;
            const QPointF point = at(box, 0.5 + 0.48 * std::cos(angle), 0.5 + 0.48 * std::sin(angle));
            if (i == 0) octagon.moveTo(point);
            else octagon.lineTo(point);
        }
        octagon.closeSubpath();
        QPainterPath cross = polyline(box, {{0.34, 0.34}, {0.66, 0.66}});
        cross.addPath(polyline(box, {{0.66, 0.34}, {0.34, 0.66}}));
        // The cross is cut 10% of the side wide, with round caps at the diagonals' ends.
        QPainterPathStroker stroker;
        stroker.setWidth(unit(box) * 0.1);
        stroker.setCapStyle(Qt::RoundCap);
        fill(p, c, octagon.subtracted(stroker.createStroke(cross)));
    } else if (name == "pause.circle.fill") {
        QPainterPath bars = polyline(box, {{0.4, 0.33}, {0.4, 0.67}});
        bars.addPath(polyline(box, {{0.6, 0.33}, {0.6, 0.67}}));
        discWithMark(p, box, c, bars, 0.1);
    } else if (name == "clock.badge.questionmark") {
        // The clock face is set down and left so the filled badge at (0.8, 0.2) fits in the top
        // right corner.
        stroke(p, box, c, circle(box, 0.44, 0.56, 0.36), 0.08);
        stroke(p, box, c, polyline(box, {{0.44, 0.34}, {0.44, 0.56}, {0.6, 0.64}}), 0.08);
        fill(p, c, circle(box, 0.8, 0.2, 0.18));
    } else if (name == "questionmark.circle") {
        stroke(p, box, c, circle(box, 0.5, 0.5, 0.44), 0.07);
        QPainterPath hook;
        hook.moveTo(at(box, 0.37, 0.4));
        hook.cubicTo(at(box, 0.37, 0.2), at(box, 0.65, 0.2), at(box, 0.63, 0.38));
        hook.cubicTo(at(box, 0.62, 0.48), at(box, 0.5, 0.5), at(box, 0.5, 0.6));
        stroke(p, box, c, hook, 0.08);
        fill(p, c, circle(box, 0.5, 0.74, 0.05));
    } else if (name == "list.bullet.rectangle") {
        QPainterPath frame;
        frame.addRoundedRect(rect(box, 0.06, 0.14, 0.88, 0.72), 0.1 * unit(box), 0.1 * unit(box));
        stroke(p, box, c, frame, 0.07);
        for (double y : {0.34, 0.5, 0.66}) {
            fill(p, c, circle(box, 0.27, y, 0.04));
            stroke(p, box, c, polyline(box, {{0.38, y}, {0.76, y}}), 0.07);
        }
    } else if (name == "puzzlepiece.extension") {
        QPainterPath piece;
        piece.addRect(rect(box, 0.14, 0.3, 0.56, 0.56));
        // Uniting before stroking removes the edges inside the knobs, giving one outline.
        piece = piece.united(circle(box, 0.42, 0.24, 0.11)).united(circle(box, 0.76, 0.58, 0.11));
        stroke(p, box, c, piece, 0.07);
    } else if (name == "bell") {
        stroke(p, box, c, bellShape(box), 0.07);
    } else if (name == "bell.slash") {
        stroke(p, box, c, bellShape(box), 0.07);
        stroke(p, box, c, polyline(box, {{0.12, 0.1}, {0.88, 0.9}}), 0.07);
    } else if (name == "gearshape") {
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            // Eight spokes 45° apart, from radius 0.3 to 0.44, are stroked thick into teeth that
            // the 0.27 ring joins.
            const double angle = i * M_PI / 4;
            gear.addPath(polyline(box, {{0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)},
                                        {0.5 + 0.44 * std::cos(angle), 0.5 + 0.44 * std::sin(angle)}}));
        }
        stroke(p, box, c, gear, 0.12);
        stroke(p, box, c, circle(box, 0.5, 0.5, 0.27), 0.08);
        stroke(p, box, c, circle(box, 0.5, 0.5, 0.1), 0.07);
    } else if (name == "stethoscope") {
        QPainterPath tube;
        tube.moveTo(at(box, 0.2, 0.1));
        tube.lineTo(at(box, 0.2, 0.4));
        tube.cubicTo(at(box, 0.2, 0.62), at(box, 0.52, 0.62), at(box, 0.52, 0.4));
        tube.lineTo(at(box, 0.52, 0.1));
        // A new subpath, so the tube to the chest piece is not joined to the ear tubes.
        tube.moveTo(at(box, 0.36, 0.56));
        tube.cubicTo(at(box, 0.36, 0.95), at(box, 0.78, 0.95), at(box, 0.78, 0.64));
        stroke(p, box, c, tube, 0.07);
        stroke(p, box, c, circle(box, 0.78, 0.56, 0.09), 0.07);
    } else if (name == "sidebar.right") {
        QPainterPath frame;
        frame.addRoundedRect(rect(box, 0.06, 0.16, 0.88, 0.68), 0.1 * unit(box), 0.1 * unit(box));
        stroke(p, box, c, frame, 0.07);
        stroke(p, box, c, polyline(box, {{0.64, 0.16}, {0.64, 0.84}}), 0.07);
    } else if (name == "trash") {
        // An open trapezoid body, a lid line across its top, and a handle standing on the lid.
        QPainterPath can = polyline(box, {{0.22, 0.28}, {0.28, 0.9}, {0.72, 0.9}, {0.78, 0.28}});
        can.addPath(polyline(box, {{0.12, 0.24}, {0.88, 0.24}}));
        can.addPath(polyline(box, {{0.38, 0.24}, {0.4, 0.1}, {0.6, 0.1}, {0.62, 0.24}}));
        stroke(p, box, c, can, 0.07);
    } else {
        return false;
    }
    return true;
}

}  // namespace harkwell::style
