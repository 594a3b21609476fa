/*
 * Draws the tray icon face. `image` paints the pulse symbol when `menuBarBadgeCount` gives
 * nothing; otherwise it paints an orange speech bubble with that count in white. `icon` packs the
 * image at six sizes into one QIcon, and `toolTip` wraps the menu-bar accessibility label.
 */
#include "app/shell/MenuBarLabel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/style/Style.h"
#include "app/style/Symbols.h"
#include "app/views/MenuBarRules.h"

namespace harkwell::MenuBarLabel {

QImage image(int64_t attentionCount, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed before drawing anything
    // partly transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, side, side);
    auto badge = menuBarBadgeCount(attentionCount);
    if (!badge) {
        // Light and dark tray panels alike: the brand's indigo reads on both.
        style::paintSymbol(painter, box.adjusted(side * 0.04, side * 0.1, -side * 0.04, -side * 0.1),
                           "waveform.path.ecg", style::tileGradientStart);
        return image;
    }
    const QColor orange = style::statusColor(SessionStatus::needsAttention, false);
    // The body leaves the lower part for the tail. With side 32, the body spans y 1.28 to 26.24
    // and the tail tip reaches y 31.36.
    const QRectF body(side * 0.02, side * 0.04, side * 0.96, side * 0.78);
    QPainterPath bubble;
    bubble.addRoundedRect(body, side * 0.24, side * 0.24);
    QPainterPath tail;
    tail.moveTo(side * 0.18, body.bottom() - side * 0.06);
    tail.lineTo(side * 0.12, side * 0.98);
    tail.lineTo(side * 0.46, body.bottom() - side * 0.06);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    painter.drawPath(bubble.united(tail));

    const QString text = QString::number(static_cast<qlonglong>(*badge));
    QFont font;
    font.setBold(true);
    // The text starts at 80% of the body height. With side 16 that is 9 px. The loop below never
    // goes under 6 px, so a very long count may still overflow.
    font.setPixelSize(std::max(6, static_cast<int>(body.height() * 0.8)));
    // Long counts shrink until they fit the bubble.
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > body.width() * 0.9)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(body, Qt::AlignCenter, text);
    return image;
}

QIcon icon(int64_t attentionCount) {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(image(attentionCount, side)));
    return icon;
}

QString toolTip(int64_t attentionCount) {
    return QString::fromStdString(menuBarAccessibilityLabel(attentionCount));
}

}  // namespace harkwell::MenuBarLabel
