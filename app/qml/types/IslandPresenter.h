/*
 * Declares the Island's presenter as a QML type that QML can read but not create. Geometry comes
 * from the metrics and pinnedOpen, which stay fixed for the presenter's life, so those properties
 * are CONSTANT. hovering (written by QML) and flashing (driven by the timer) combine with
 * pinnedOpen into expanded, which also picks the corner radii; all of these notify through
 * expandedChanged. The counts notify through countsChanged and the listed rows through
 * listChanged. sizeReported carries the view's measured size back to the controller.
 */
#pragma once
// The Island view's state and everything it shows, for one life of the view:
// the controller makes a new presenter on every rebuild, so a screen change
// starts hover and flash afresh. QML only lays these values out.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/model/ListModels.h"
#include "app/views/DelayTimer.h"
#include "app/views/IslandRules.h"

namespace harkwell {

class AppModel;

class IslandPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Island's controller makes one for each life of the view.")
    Q_PROPERTY(bool hasNotch READ hasNotch CONSTANT)
    Q_PROPERTY(double band READ band CONSTANT)
    Q_PROPERTY(double notchWidth READ notchWidth CONSTANT)
    Q_PROPERTY(double collapsedWidth READ collapsedWidth CONSTANT)
    Q_PROPERTY(double expandedWidth READ expandedWidth CONSTANT)
    Q_PROPERTY(bool pinnedOpen READ pinnedOpen CONSTANT)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY expandedChanged)
    Q_PROPERTY(bool flashing READ flashing NOTIFY expandedChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY expandedChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY expandedChanged)
    Q_PROPERTY(bool attention READ attention NOTIFY countsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY countsChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY countsChanged)
    Q_PROPERTY(QObject* sessions READ sessions CONSTANT)
    Q_PROPERTY(int listedCount READ listedCount NOTIFY listChanged)
    Q_PROPERTY(QString overflowText READ overflowText NOTIFY listChanged)
    Q_PROPERTY(QString hotKeyFooter READ hotKeyFooter NOTIFY hotKeyFooterChanged)

public:
    IslandPresenter(AppModel& model, IslandMetrics metrics, bool pinnedOpen, std::unique_ptr<DelayTimer> flashTimer,
                    QObject* parent = nullptr);

    const IslandMetrics& metrics() const { return metrics_; }
    bool hasNotch() const { return metrics_.hasNotch; }
    double band() const { return metrics_.band; }
    double notchWidth() const { return metrics_.notchWidth; }
    double collapsedWidth() const { return metrics_.collapsedWidth(); }
    double expandedWidth() const { return metrics_.expandedWidth(); }
    bool pinnedOpen() const { return pinnedOpen_; }
    bool hovering() const { return hovering_; }
    void setHovering(bool value);
    bool flashing() const { return flashing_; }
    // Any one of hover, a running flash or pinning keeps the view open; it shuts only when all
    // three are off.
    bool expanded() const { return hovering_ || flashing_ || pinnedOpen_; }
    double topRadius() const { return islandCorners(metrics_, expanded()).top; }
    double bottomRadius() const { return islandCorners(metrics_, expanded()).bottom; }
    // True as soon as one session is waiting.
    bool attention() const { return waiting_ >= 1; }
    QString summary() const;
    QString headline() const;
    // The presenter owns this row model, and QML reads it through this pointer.
    QObject* sessions() { return &rows_; }
    const SessionListModel& rows() const { return rows_; }
    // This is the count before islandRowLimit is applied, so it can exceed the number of rows in
    // sessions.
    int listedCount() const { return static_cast<int>(listed_); }
    QString overflowText() const;
    QString hotKeyFooter() const;

    // The view's measured size; the controller sizes the panel with it.
    Q_INVOKABLE void reportSize(double width, double height);
    // A click on a row: the session's terminal, else the session in the main window.
    Q_INVOKABLE void bringUp(const QString& storageID);
    // The footer button.
    Q_INVOKABLE void openMainWindow();

signals:
    void expandedChanged();
    void countsChanged();
    void listChanged();
    void hotKeyFooterChanged();
    void sizeReported(IslandSize size);

private:
    void readCounts();
    void readList();
    void flash();

    // Held by reference: the model must outlive the presenter, because all of its reads and
    // connections go through it.
    AppModel& model_;
    IslandMetrics metrics_;
    bool pinnedOpen_;
    std::unique_ptr<DelayTimer> flashTimer_;
    bool hovering_ = false;
    bool flashing_ = false;
    // Totals read from Sessions for the needs-attention and working statuses.
    int64_t waiting_ = 0;
    int64_t working_ = 0;
    // Empty until the first readCounts(), which lets islandFlashes tell the first value apart from
    // a rise.
    std::optional<int64_t> lastWaiting_;
    SessionListModel rows_;
    size_t listed_ = 0;
};

}  // namespace harkwell
