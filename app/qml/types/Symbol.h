#pragma once
// A symbol by name, painted by the one symbol painter (style::paintSymbol);
// an unknown name draws nothing.

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace harkwell {

class Symbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit Symbol(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QString name() const { return name_; }
    void setName(const QString& value);
    QColor color() const { return color_; }
    void setColor(const QColor& value);
signals:
    void changed();

private:
    QString name_;
    QColor color_ = Qt::black;
};

}  // namespace harkwell
