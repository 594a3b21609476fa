// The symbols the screens, the tray panel, the Island and the tray icon
// draw, by the names the views use (there are no system symbol images on
// Linux): each painted here once from simple shapes, at any size, in one
// colour, centred in its box (a square is best).
#include "app/style/Symbols.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace harkwell::style {
namespace {

// `shape` with the stroke of `mark` (round caps and joins, `width` wide) cut
// out of it: a filled symbol's mark then shows whatever lies under the
// symbol, so it stands out on any fill, a selected row's included, whatever
// colour the symbol is painted in.
QPainterPath cutOut(const QPainterPath& shape, const QPainterPath& mark, double width) {
    // The stroker turns the open `mark` into a filled outline `width` pixels wide, so it can be
    // subtracted from a closed shape. Callers pass pixels, already multiplied by the box's side.
    // The round caps and joins keep the cut's ends and corners rounded.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return shape.subtracted(stroker.createStroke(mark));
}

// ---------------------------------------------------------------- drawn across the whole box

namespace whole {

// These points scale x by the box's width and y by its height separately. In a wide box the trace
// therefore stretches, where the square-based symbols further down keep their proportions.
void paintWaveform(QPainter& painter, const QRectF& box, const QColor& color) {
    // An ECG trace across the whole box.
    static constexpr double points[][2] = {{0.02, 0.55}, {0.24, 0.55}, {0.34, 0.2},  {0.48, 0.88},
                                           {0.6, 0.36},  {0.68, 0.55}, {0.98, 0.55}};
    QPainterPath path;
    path.moveTo(box.left() + points[0][0] * box.width(), box.top() + points[0][1] * box.height());
    // The loop starts at index 1 because the first point was the moveTo above; each later point
    // adds one straight segment.
    for (size_t i = 1; i < std::size(points); ++i)
        path.lineTo(box.left() + points[i][0] * box.width(), box.top() + points[i][1] * box.height());
    painter.setBrush(Qt::NoBrush);
    // The pen is a tenth of the box's width but never thinner than 1 pixel, so a 6-pixel box gets
    // 1 rather than 0.6. There is no brush, since filling the open trace would shade the area
    // under it.
    painter.setPen(QPen(color, std::max(1.0, box.width() * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

void paintBubble(QPainter& painter, const QRectF& box, const QColor& color) {
    // A speech bubble with its tail at the bottom left and an exclamation mark
    // cut out of it.
    const double w = box.width(), h = box.height();
    // The body spans 8% to 78% of the box's height, which leaves the bottom strip for the tail;
    // the tail's tip reaches 96% down.
    const QRectF body(box.left() + w * 0.04, box.top() + h * 0.08, w * 0.92, h * 0.7);
    QPainterPath bubble;
    bubble.addRoundedRect(body, w * 0.22, h * 0.22);
    QPainterPath tail;
    // The tail's base starts 5% of the height above the body's bottom edge, inside the body, so
    // the union below leaves no seam between them.
    tail.moveTo(box.left() + w * 0.22, body.bottom() - h * 0.05);
    tail.lineTo(box.left() + w * 0.16, box.top() + h * 0.96);
    tail.lineTo(box.left() + w * 0.46, body.bottom() - h * 0.05);
    tail.closeSubpath();
    // Uniting merges the two outlines into one area, so the later subtraction and fill treat
    // bubble and tail as a single shape.
    bubble = bubble.united(tail);
    QPainterPath mark;
    const double cx = body.center().x(), bar = w * 0.12;
    // The mark is built from filled shapes (a rounded bar 12% of the width wide, and a dot of
    // radius 0.6 bar), so it is subtracted directly with no stroker.
    mark.addRoundedRect(QRectF(cx - bar / 2, body.top() + h * 0.12, bar, h * 0.33), bar / 2, bar / 2);
    mark.addEllipse(QPointF(cx, body.bottom() - h * 0.13), bar * 0.6, bar * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The mark becomes a hole, so whatever lies under the symbol shows through it.
    painter.drawPath(bubble.subtracted(mark));
}

void paintEye(QPainter& painter, const QRectF& box, const QColor& color) {
    const double w = box.width(), h = box.height();
    QPainterPath outline;
    outline.moveTo(box.left() + w * 0.04, box.center().y());
    // Each quadratic curve peaks halfway between its control point and the centre line. With the
    // control point 5% from the edge, the eye's top sits (0.5 + 2 × 0.05 + 0.5) / 4 = 27.5% down,
    // which is 11 px in a 40-px box.
    outline.quadTo(box.center().x(), box.top() + h * 0.05, box.right() - w * 0.04, box.center().y());
    outline.quadTo(box.center().x(), box.bottom() - h * 0.05, box.left() + w * 0.04, box.center().y());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, std::max(1.0, w * 0.08)));
    painter.drawPath(outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Both radii come from the width, so the pupil stays a circle even in a box that is not
    // square.
    painter.drawEllipse(box.center(), w * 0.14, w * 0.14);
}

// Only exact name matches draw. Otherwise it returns false before touching the painter.
bool paint(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    if (name == "waveform.path.ecg") paintWaveform(painter, box, color);
    else if (name == "exclamationmark.bubble.fill") paintBubble(painter, box, color);
    else if (name == "eye") paintEye(painter, box, color);
    else return false;
    return true;
}

}  // namespace whole

// ---------------------------------------------------------------- in fractions of the box's square

namespace square {

// The side of the largest square centred in the box. All fractions below are taken of this one
// length.
double unit(const QRectF& box) { return std::min(box.width(), box.height()); }
// Maps a fraction of that centred square to a point. For a box (0, 0, 40 × 20): u = 20, origin =
// (10, 0), and at(0.5, 0.5) = (20, 10), the box's centre.
QPointF at(const QRectF& box, double x, double y) {
    const double u = unit(box);
    const QPointF origin(box.center().x() - u / 2, box.center().y() - u / 2);
    return origin + QPointF(x * u, y * u);
}
QRectF rect(const QRectF& box, double x, double y, double w, double h) {
    const double u = unit(box);
    return QRectF(at(box, x, y), QSizeF(w * u, h * u));
}
// `width` is a fraction of the square's side, with a 1-pixel floor: 0.09 of a 10-px box would be
// 0.9 px, so it becomes 1.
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
// The first point starts the path and the rest are joined in order. The path stays open, an empty
// list gives an empty path, and filling a three-point path closes it implicitly into a triangle.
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
    // A radius of 0.46 leaves a 4% margin around the disc, so round pen ends and antialiasing stay
    // inside the box.
    fill(p, color, cutOut(circle(box, 0.5, 0.5, 0.46), mark, unit(box) * markWidth));
}

// The body is closed along its bottom edge, and the clapper is a separate ellipse subpath, so
// stroking the path outlines both.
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

bool paint(QPainter& p, const QRectF& box, std::string_view name, const QColor& c) {
    // Arc angles are degrees counterclockwise from three o'clock. The top arc runs 20°→160° and
    // the bottom arc 200°→340°, leaving 40° gaps left and right. The left arrowhead points down
    // near (0.18, 0.38); the right one points up near (0.82, 0.62), so both arrows turn the same
    // way.
    if (name == "arrow.triangle.2.circlepath") {
        QPainterPath arcs;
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
            // Starting at 22.5° and stepping 45° keeps every vertex off the axes, so flat edges
            // face up, down, left and right; the vertices lie at radius 0.48.
            const double angle = (22.5 + 45 * i) * M_PI / 180;
            const QPointF point = at(box, 0.5 + 0.48 * std::cos(angle), 0.5 + 0.48 * std::sin(angle));
            if (i == 0) octagon.moveTo(point);
            else octagon.lineTo(point);
        }
        octagon.closeSubpath();
        // The two diagonals are separate subpaths, so the stroker cuts each as its own rounded
        // bar.
        QPainterPath cross = polyline(box, {{0.34, 0.34}, {0.66, 0.66}});
        cross.addPath(polyline(box, {{0.66, 0.34}, {0.34, 0.66}}));
        fill(p, c, cutOut(octagon, cross, unit(box) * 0.1));
    } else if (name == "pause.circle.fill") {
        // Two vertical segments at x 0.4 and 0.6 are cut 10% of the side wide, leaving a gap of
        // about 0.1 between the bars.
        QPainterPath bars = polyline(box, {{0.4, 0.33}, {0.4, 0.67}});
        bars.addPath(polyline(box, {{0.6, 0.33}, {0.6, 0.67}}));
        discWithMark(p, box, c, bars, 0.1);
    } else if (name == "clock.badge.questionmark") {
        // The clock face sits down and to the left so that the filled badge at (0.8, 0.2) fits in
        // the top right corner.
        stroke(p, box, c, circle(box, 0.44, 0.56, 0.36), 0.08);
        stroke(p, box, c, polyline(box, {{0.44, 0.34}, {0.44, 0.56}, {0.6, 0.64}}), 0.08);
        fill(p, c, circle(box, 0.8, 0.2, 0.18));
    } else if (name == "questionmark.circle") {
        stroke(p, box, c, circle(box, 0.5, 0.5, 0.44), 0.07);
        QPainterPath hook;
        hook.moveTo(at(box, 0.37, 0.4));
        // The first curve makes the question mark's arch; the second bends back to the stem's end
        // at y 0.6, above the dot at 0.74.
        hook.cubicTo(at(box, 0.37, 0.2), at(box, 0.65, 0.2), at(box, 0.63, 0.38));
        hook.cubicTo(at(box, 0.62, 0.48), at(box, 0.5, 0.5), at(box, 0.5, 0.6));
        stroke(p, box, c, hook, 0.08);
        fill(p, c, circle(box, 0.5, 0.74, 0.05));
    } else if (name == "list.bullet.rectangle") {
        QPainterPath frame;
        frame.addRoundedRect(rect(box, 0.06, 0.14, 0.88, 0.72), 0.1 * unit(box), 0.1 * unit(box));
        stroke(p, box, c, frame, 0.07);
        // Each of the three rows gets a bullet dot at x 0.27 and a line from 0.38 to 0.76.
        for (double y : {0.34, 0.5, 0.66}) {
            fill(p, c, circle(box, 0.27, y, 0.04));
            stroke(p, box, c, polyline(box, {{0.38, y}, {0.76, y}}), 0.07);
        }
    } else if (name == "puzzlepiece.extension") {
        QPainterPath piece;
        piece.addRect(rect(box, 0.14, 0.3, 0.56, 0.56));
        // Uniting before stroking removes the edges inside the knobs, so the stroke shows one
        // outline with two bumps.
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
            // Eight spokes 45° apart, each running from radius 0.3 to 0.44 and stroked 12% wide
            // with round caps, form the teeth. The ring of radius 0.27 joins their inner ends.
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
        // moveTo starts a second subpath, so the tube to the chest piece is not joined to the ear
        // tubes' last point.
        tube.moveTo(at(box, 0.36, 0.56));
        tube.cubicTo(at(box, 0.36, 0.95), at(box, 0.78, 0.95), at(box, 0.78, 0.64));
        stroke(p, box, c, tube, 0.07);
        stroke(p, box, c, circle(box, 0.78, 0.56, 0.09), 0.07);
    } else if (name == "sidebar.right") {
        QPainterPath frame;
        frame.addRoundedRect(rect(box, 0.06, 0.16, 0.88, 0.68), 0.1 * unit(box), 0.1 * unit(box));
        stroke(p, box, c, frame, 0.07);
        // The divider at 64% of the side marks off the right-hand panel.
        stroke(p, box, c, polyline(box, {{0.64, 0.16}, {0.64, 0.84}}), 0.07);
    } else if (name == "trash") {
        // The can's body is an open trapezoid whose top is covered by the lid line; the handle
        // stands on the lid.
        QPainterPath can = polyline(box, {{0.22, 0.28}, {0.28, 0.9}, {0.72, 0.9}, {0.78, 0.28}});
        can.addPath(polyline(box, {{0.12, 0.24}, {0.88, 0.24}}));
        can.addPath(polyline(box, {{0.38, 0.24}, {0.4, 0.1}, {0.6, 0.1}, {0.62, 0.24}}));
        stroke(p, box, c, can, 0.07);
    } else {
        // An unknown name leaves before anything is drawn.
        return false;
    }
    return true;
}

}  // namespace square

// ---------------------------------------------------------------- on a 24 x 24 grid

namespace grid {

// Draws in a 24 × 24 grid centred in `box`.
struct Grid {
    QRectF box;
    double unit;
    QPointF origin;

    // Each grid unit is a 24th of the shorter side, and the square is centred in the box. For a 48
    // × 36 box: side 36, unit 1.5, origin 6 px in from the left, and p(12, 12) is the box's
    // centre.
    explicit Grid(const QRectF& b) : box(b) {
        const double side = std::min(b.width(), b.height());
        unit = side / 24.0;
        origin = QPointF(b.center().x() - side / 2, b.center().y() - side / 2);
    }
    QPointF p(double x, double y) const { return origin + QPointF(x * unit, y * unit); }
    QRectF r(double x, double y, double w, double h) const { return QRectF(p(x, y), QSizeF(w * unit, h * unit)); }
    double u(double v) const { return v * unit; }
};

// `width` is in grid units with no 1-pixel floor. Width 2 is 2 px in a 24-px box but only 1 px in
// a 12-px box.
QPen stroke(const Grid& g, const QColor& color, double width = 2.0) {
    QPen pen(color, g.u(width));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// This path is used both as a stroked check and as the cut in the filled disc.
QPainterPath checkmarkLine(const Grid& g) {
    QPainterPath path;
    path.moveTo(g.p(7, 12.5));
    path.lineTo(g.p(10.5, 16));
    path.lineTo(g.p(17, 8.5));
    return path;
}

void checkmark(QPainter& painter, const Grid& g, const QColor& color, double width) {
    painter.setPen(stroke(g, color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(checkmarkLine(g));
}

// A filled disc with the check cut out of it.
void checkedDisc(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath disc;
    disc.addEllipse(g.r(2, 2, 20, 20));
    // The check is cut 2.4 units wide, the same width as the stand-alone check. fillPath leaves
    // the painter's pen and brush as they were.
    painter.fillPath(cutOut(disc, checkmarkLine(g), g.u(2.4)), color);
}

void circle(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.8));
    painter.setBrush(Qt::NoBrush);
    // The ring has radius 9 around (12, 12), leaving 3 units of margin for the pen.
    painter.drawEllipse(g.r(3, 3, 18, 18));
}

void triangle(QPainter& painter, const Grid& g, const QColor& color, bool filled) {
    QPainterPath path;
    path.moveTo(g.p(12, 2.5));
    path.lineTo(g.p(22.5, 21));
    path.lineTo(g.p(1.5, 21));
    path.closeSubpath();
    const QColor mark = filled ? QColor(Qt::white) : color;
    if (filled) {
        painter.setPen(QPen(color, g.u(1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
    } else {
        painter.setPen(stroke(g, color, 1.8));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(path);
    // When filled, the exclamation mark is drawn in a translucent black over the fill, and the
    // 1.5-unit outline above rounds the triangle's corners. When outlined, the mark is drawn in
    // the symbol's colour.
    painter.setPen(stroke(g, filled ? QColor(0, 0, 0, 200) : mark, 2.2));
    painter.drawLine(g.p(12, 9), g.p(12, 14.5));
    // With a round-cap pen, drawPoint paints a dot as wide as the pen, here 2.2 units.
    painter.drawPoint(g.p(12, 18));
}

void hourglass(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(g.p(6, 3), g.p(18, 3));
    painter.drawLine(g.p(6, 21), g.p(18, 21));
    QPainterPath glass;
    // The two sides are mirrored pairs of cubic curves that meet at the waist (12, 12); each is
    // its own subpath so the sides are not joined.
    glass.moveTo(g.p(7.5, 3));
    glass.cubicTo(g.p(7.5, 9), g.p(12, 10), g.p(12, 12));
    glass.cubicTo(g.p(12, 14), g.p(7.5, 15), g.p(7.5, 21));
    glass.moveTo(g.p(16.5, 3));
    glass.cubicTo(g.p(16.5, 9), g.p(12, 10), g.p(12, 12));
    glass.cubicTo(g.p(12, 14), g.p(16.5, 15), g.p(16.5, 21));
    painter.drawPath(glass);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath sand;
    sand.moveTo(g.p(9, 20));
    sand.lineTo(g.p(12, 16.5));
    sand.lineTo(g.p(15, 20));
    sand.closeSubpath();
    // The sand is a filled triangle resting just above the bottom cap at y 21.
    painter.drawPath(sand);
}

void info(QPainter& painter, const Grid& g, const QColor& color) {
    circle(painter, g, color);
    painter.setPen(stroke(g, color, 2));
    painter.drawLine(g.p(12, 11), g.p(12, 17));
    // The stem and the dot share the 2-unit round pen, so the dot is 2 units across.
    painter.drawPoint(g.p(12, 7.5));
}

void copies(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(g.r(4, 3, 11, 14), g.u(2), g.u(2));
    // The second rectangle is the first moved by (5, 4), so it overlaps the first's lower right as
    // a copy lying on top.
    painter.drawRoundedRect(g.r(9, 7, 11, 14), g.u(2), g.u(2));
}

void pencil(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    path.moveTo(g.p(15.5, 4.5));
    path.lineTo(g.p(19.5, 8.5));
    path.lineTo(g.p(8.5, 19.5));
    path.lineTo(g.p(3.5, 20.5));
    path.lineTo(g.p(4.5, 15.5));
    path.closeSubpath();
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // This line runs parallel to the pencil's top end, 2.5 units down, marking a band across the
    // body.
    painter.drawLine(g.p(13, 7), g.p(17, 11));
}

void refresh(QPainter& painter, const Grid& g, const QColor& color) {
    painter.setPen(stroke(g, color, 2));
    painter.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree. Starting at 60° and sweeping 300° counterclockwise
    // leaves a gap from 0° to 60°. The arrowhead sits at the arc's start, near (16, 5.1), pointing
    // clockwise.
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
    painter.drawRoundedRect(g.r(3, 9, 18, 12), g.u(2), g.u(2));
    painter.drawLine(g.p(5, 6), g.p(19, 6));
    // The two lines above the card get shorter going up (14 then 10 units), suggesting cards
    // stacked behind it.
    painter.drawLine(g.p(7, 3), g.p(17, 3));
}

void bell(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    path.moveTo(g.p(4, 18));
    path.lineTo(g.p(20, 18));
    path.cubicTo(g.p(18, 16), g.p(18, 14), g.p(18, 11));
    path.cubicTo(g.p(18, 7), g.p(15.5, 4.5), g.p(12, 4.5));
    path.cubicTo(g.p(8.5, 4.5), g.p(6, 7), g.p(6, 11));
    path.cubicTo(g.p(6, 14), g.p(6, 16), g.p(4, 18));
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // 180° to 360° counterclockwise is the lower half of a 4-unit circle, the clapper under the
    // bell's rim at y 18.
    painter.drawArc(g.r(10, 17, 4, 4), 180 * 16, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A filled 6-unit dot in the top right corner is the badge.
    painter.drawEllipse(g.r(16, 2, 6, 6));
}

void shield(QPainter& painter, const Grid& g, const QColor& color) {
    QPainterPath path;
    path.moveTo(g.p(12, 2.5));
    path.lineTo(g.p(20, 5.5));
    path.cubicTo(g.p(20, 13), g.p(17, 18.5), g.p(12, 21.5));
    path.cubicTo(g.p(7, 18.5), g.p(4, 13), g.p(4, 5.5));
    path.closeSubpath();
    painter.setPen(stroke(g, color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The lock's body is filled, with 1-unit rounded corners; its top edge at y 11 meets the
    // shackle.
    painter.drawRoundedRect(g.r(9, 11, 6, 5), g.u(1), g.u(1));
    painter.setPen(stroke(g, color, 1.4));
    painter.setBrush(Qt::NoBrush);
    // A span of 0° to 180° is the upper half of the ellipse, so the shackle rises from the lock
    // body's top.
    painter.drawArc(g.r(10, 8, 4, 5), 0, 180 * 16);
}

bool paint(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    // The grid is built once per call and shared by every branch below.
    const Grid g(box);
    bool known = true;
    if (name == "checkmark.circle.fill") {
        checkedDisc(painter, g, color);
    } else if (name == "checkmark") {
        checkmark(painter, g, color, 2.4);
    } else if (name == "checkmark.circle") {
        circle(painter, g, color);
        checkmark(painter, g, color, 2);
    } else if (name == "circle") {
        circle(painter, g, color);
    } else if (name == "minus.circle") {
        circle(painter, g, color);
        painter.setPen(stroke(g, color, 2));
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
        known = false;
    }
    // known is false only when no branch matched, and then nothing was drawn.
    return known;
}

}  // namespace grid

}  // namespace

bool paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    // Each branch changes pen, brush and antialiasing, so save and restore keep those changes from
    // reaching the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Each set's lookup stops at the first set that knows the name. Each name appears in only one
    // set, so this order does not change what is drawn.
    const bool known = whole::paint(painter, box, name, color) || square::paint(painter, box, name, color) ||
                       grid::paint(painter, box, name, color);
    painter.restore();
    return known;
}

}  // namespace harkwell::style
