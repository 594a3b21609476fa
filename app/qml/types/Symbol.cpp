/*
 * A QML item that paints a named symbol over its whole area through style::paintSymbol. Setting
 * the name or colour emits changed, which schedules a repaint.
 */
#include "app/qml/types/Symbol.h"

#include <QPainter>

#include "app/style/Symbols.h"

namespace harkwell {

Symbol::Symbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &Symbol::changed, this, [this] { update(); });
}

void Symbol::paint(QPainter* painter) {
    style::paintSymbol(*painter, QRectF(0, 0, width(), height()), name_.toStdString(), color_);
}

void Symbol::setName(const QString& value) {
    // Equal values return early, so rebinding the same name causes no repaint.
    if (value == name_) return;
    name_ = value;
    emit changed();
}

void Symbol::setColor(const QColor& value) {
    if (value == color_) return;
    color_ = value;
    emit changed();
}

}  // namespace harkwell
