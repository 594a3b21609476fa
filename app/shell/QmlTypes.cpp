/*
 * Exposes C++ drawing, list and text helpers to QML. Each painted item stores its properties,
 * emits `changed` only when a value really changes, and that signal schedules a repaint.
 * `FirstRows` is a proxy that keeps source rows whose index is below `limit`, and re-filters
 * whenever source rows are inserted, removed or moved. `ViewTexts` turns QML strings, numbers and
 * dates into the app's enums and dates, then hands them to the style and view-rule functions.
 */
#include "app/shell/QmlTypes.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQuickStyle>

#include <cmath>

#include "app/qml/types/SessionViewTypes.h"
#include "app/qml/types/SessionViews.h"
#include "app/shell/SetupViewTypes.h"
#include "app/state/AppEnums.h"
#include "app/style/SetupSymbols.h"
#include "app/style/Style.h"
#include "app/views/IslandRules.h"
#include "app/views/MenuBarRules.h"

namespace harkwell {
namespace {

// An empty optional becomes a null QString, so QML gets an empty text rather than an error.
QString qtext(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

void registerQmlTypes() {
    // The static flag turns every later call into an immediate return, so the style choice and the
    // registrations happen at most once per process.
    static bool done = false;
    if (done) return;
    done = true;
    // Fusion draws every control from the window's palette, which follows the
    // appearance setting. Chosen once, before any QML loads.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) QQuickStyle::setStyle(QStringLiteral("Fusion"));
    qmlRegisterType<BrandMarkItem>("Harkwell", 1, 0, "BrandMarkPainter");
    qmlRegisterType<SymbolItem>("Harkwell", 1, 0, "Symbol");
    // The same item under the name the main window's screens use.
    qmlRegisterType<SymbolItem>("Harkwell", 1, 0, "SetupSymbol");
    qmlRegisterType<FirstRows>("Harkwell", 1, 0, "FirstRows");
    // The factory builds a fresh `ViewTexts` each time an engine first asks for `Views`.
    qmlRegisterSingletonType<ViewTexts>("Harkwell", 1, 0, "Views",
                                        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ViewTexts; });
    registerSessionViewTypes();
    registerSetupViewTypes();
}

// ---------------------------------------------------------------- painted items

BrandMarkItem::BrandMarkItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Setters emit `changed` only on a real change, and this connection turns each such change
    // into one repaint request.
    connect(this, &BrandMarkItem::changed, this, [this] { update(); });
}

void BrandMarkItem::paint(QPainter* painter) {
    style::paintBrandMark(*painter, QRectF(0, 0, width(), height()), cornerRatio_, bold_);
}

void BrandMarkItem::setCornerRatio(double value) {
    if (value == cornerRatio_) return;
    cornerRatio_ = value;
    emit changed();
}

void BrandMarkItem::setBold(bool value) {
    if (value == bold_) return;
    bold_ = value;
    emit changed();
}

SymbolItem::SymbolItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SymbolItem::changed, this, [this] { update(); });
}

void SymbolItem::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    const std::string name = name_.toStdString();
    // Set-up symbols are tried first. Only if that call returns false is the general symbol set
    // tried, so a name known to both draws the set-up version.
    if (!style::paintSetupSymbol(*painter, box, name, color_)) style::paintSymbol(*painter, box, name, color_);
}

void SymbolItem::setName(const QString& value) {
    if (value == name_) return;
    name_ = value;
    emit changed();
}

void SymbolItem::setColor(const QColor& value) {
    if (value == color_) return;
    color_ = value;
    emit changed();
}

// ---------------------------------------------------------------- first rows

FirstRows::FirstRows(QObject* parent) : QSortFilterProxyModel(parent) {
    // `count` is just `rowCount()`, so it has to be re-announced after every structural change of
    // the proxy.
    connect(this, &QAbstractItemModel::modelReset, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FirstRows::countChanged);
}

void FirstRows::setLimit(int value) {
    if (value == limit_) return;
    limit_ = value;
    // Re-runs `filterAcceptsRow` for every source row against the new limit. For example, raising
    // the limit from 3 to 5 over 4 source rows changes `count` from 3 to 4.
    invalidateRowsFilter();
    emit limitChanged();
    emit countChanged();
}

// Only the source row's position matters. A limit of 3 keeps rows 0, 1 and 2, and a limit of 0 or
// less keeps none.
bool FirstRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const { return sourceRow < limit_; }

void FirstRows::setSourceModel(QAbstractItemModel* source) {
    // Drops the connections to the previous source, so a replaced model no longer re-filters this
    // proxy.
    for (const QMetaObject::Connection& connection : sourceRows_) disconnect(connection);
    sourceRows_.clear();
    QSortFilterProxyModel::setSourceModel(source);
    if (!source) return;
    // A row entering, leaving or moving ahead of the first ones shifts which
    // rows are first; the proxy itself only looks at the rows that moved.
    // Connected after the proxy's own handling, so views see its changes first.
    auto refilter = [this] { invalidateRowsFilter(); };
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, refilter));
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, refilter));
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsMoved, this, refilter));
}

// ---------------------------------------------------------------- texts

QString ViewTexts::age(const QJSValue& from, const QJSValue& now) const {
    // Non-date arguments, such as undefined values while bindings are still starting, give an
    // empty text.
    if (!from.isDate() || !now.isDate()) return {};
    const double fromMs = from.toNumber(), nowMs = now.toNumber();
    // An invalid JavaScript date reads as NaN, which cannot be rounded to milliseconds, so it is
    // rejected here.
    if (!std::isfinite(fromMs) || !std::isfinite(nowMs)) return {};
    // Rounds to the nearest whole millisecond, for example 1500.6 becomes 1501.
    auto date = [](double ms) { return Date(std::chrono::milliseconds(std::llround(ms))); };
    return QString::fromStdString(SessionViews::age(date(fromMs), date(nowMs)));
}

QString ViewTexts::silentProviderLine(const QStringList& providers) const {
    std::vector<Provider> list;
    for (const QString& raw : providers)
        if (auto provider = enumFromRaw<Provider>(raw.toStdString())) list.push_back(*provider);
    return qtext(harkwell::silentProviderLine(list));
}

QString ViewTexts::notificationsOffLine(const QString& authorization) const {
    auto value = enumFromRaw<NotificationAuthorization>(authorization.toStdString());
    // An unrecognised authorization string gives an empty text.
    return value ? qtext(harkwell::notificationsOffLine(*value)) : QString();
}

QString ViewTexts::menuBarLabel(int attentionCount) const {
    return QString::fromStdString(menuBarAccessibilityLabel(attentionCount));
}

QString ViewTexts::islandOverflow(int listedCount) const {
    // Negative counts are clamped to 0 before the unsigned cast; otherwise -1 would become a huge
    // size.
    return qtext(islandOverflowText(static_cast<size_t>(std::max(0, listedCount))));
}

QColor ViewTexts::statusColor(const QString& status, bool dark) const {
    auto value = enumFromRaw<SessionStatus>(status.toStdString());
    // A status string that matches no `SessionStatus` is coloured as `unknown`.
    return style::statusColor(value.value_or(SessionStatus::unknown), dark);
}

QColor ViewTexts::secondaryColor(bool dark) const { return style::secondaryColor(dark); }
QColor ViewTexts::accentText(bool dark) const { return style::accentText(dark); }
QColor ViewTexts::attentionDot() const { return style::attentionDot; }
QColor ViewTexts::readableFill(const QColor& fill, const QColor& text) const { return style::readableFill(fill, text); }
QColor ViewTexts::readableText(const QColor& color, const QColor& background, double minimum) const {
    return style::readableText(color, background, minimum);
}
QColor ViewTexts::over(const QColor& top, const QColor& bottom) const { return style::over(top, bottom); }

}  // namespace harkwell
