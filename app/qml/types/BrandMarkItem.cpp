/*
 * Paints the brand mark over the item's whole rectangle, and repaints whenever either property
 * changes through the shared changed signal.
 */
#include "app/qml/types/BrandMarkItem.h"

#include <QPainter>

#include "app/style/Style.h"

namespace harkwell {

BrandMarkItem::BrandMarkItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &BrandMarkItem::changed, this, [this] { update(); });
}

void BrandMarkItem::paint(QPainter* painter) {
    style::paintBrandMark(*painter, QRectF(0, 0, width(), height()), cornerRatio_, bold_);
}

void BrandMarkItem::setCornerRatio(double value) {
    // Equal values return early, so there is no needless signal or repaint.
    if (value == cornerRatio_) return;
    cornerRatio_ = value;
    emit changed();
}

void BrandMarkItem::setBold(bool value) {
    if (value == bold_) return;
    bold_ = value;
    emit changed();
}

}  // namespace harkwell
