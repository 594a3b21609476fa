#pragma once
// The C++ pieces the app's QML uses, registered under "Harkwell 1.0": the
// painted brand mark and symbols, a list model cut to its first rows, and the
// view texts and colours (one singleton, `Views`).

#include <QColor>
#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QQuickPaintedItem>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

namespace harkwell {

// Registers the types and picks the Controls style, once per process and
// before any QML loads; safe to call again.
void registerQmlTypes();

class BrandMarkItem : public QQuickPaintedItem {
    Q_OBJECT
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
    void changed();

private:
    double cornerRatio_ = 0.27;
    bool bold_ = false;
};

// A symbol by name: the brand's and the main window's (Style) and the
// set-up screens' (SetupSymbols); an unknown name draws nothing.
class SymbolItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit SymbolItem(QQuickItem* parent = nullptr);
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

// The first `limit` rows of a source model.
class FirstRows : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit FirstRows(QObject* parent = nullptr);
    int limit() const { return limit_; }
    void setLimit(int value);
    int count() const { return rowCount(); }
    void setSourceModel(QAbstractItemModel* source) override;
signals:
    void limitChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int limit_ = 0;
    std::vector<QMetaObject::Connection> sourceRows_;
};

// Texts and colours the views compute from data. Calls re-run in bindings
// whenever the properties passed to them change (the model clock included).
class ViewTexts final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // "just now", "5 min ago", ... against the model clock. The dates come
    // as JavaScript dates and are read as their milliseconds: a QDateTime
    // argument would cost two local-time conversions on every call, and
    // every age re-runs whenever the model clock moves.
    Q_INVOKABLE QString age(const QJSValue& from, const QJSValue& now) const;
    Q_INVOKABLE QString silentProviderLine(const QStringList& providers) const;
    Q_INVOKABLE QString notificationsOffLine(const QString& authorization) const;
    Q_INVOKABLE QString menuBarLabel(int attentionCount) const;
    Q_INVOKABLE QString islandOverflow(int listedCount) const;
    Q_INVOKABLE QColor statusColor(const QString& status, bool dark) const;
    Q_INVOKABLE QColor secondaryColor(bool dark) const;
    Q_INVOKABLE QColor accentText(bool dark) const;
    Q_INVOKABLE QColor attentionDot() const;
    // See Style: readable fills under labels and readable text colours.
    Q_INVOKABLE QColor readableFill(const QColor& fill, const QColor& text) const;
    Q_INVOKABLE QColor readableText(const QColor& color, const QColor& background, double minimum = 4.5) const;
    Q_INVOKABLE QColor over(const QColor& top, const QColor& bottom) const;
};

}  // namespace harkwell
