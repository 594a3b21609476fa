/*
 * Declares the QML item with two writable properties, corner ratio and weight, both notifying
 * through one signal.
 */
#pragma once
// The square brand mark painted for QML (components/BrandMark.qml sizes it).

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace harkwell {

class BrandMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRatio READ cornerRatio WRITE setCornerRatio NOTIFY changed)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY changed)
public:
    explicit BrandMarkItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    double cornerRatio() const { return cornerRatio_; }
    void setCornerRatio(double value);
    bool bold() const { return bold_; }
    void setBold(bool value);
signals:
    // Shared by both properties, so a binding to either one re-reads after any change; the item
    // also connects it to its own repaint.
    void changed();

private:
    double cornerRatio_ = 0.27;
    bool bold_ = false;
};

}  // namespace harkwell
