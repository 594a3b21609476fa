/*
 * Turns the app model's sessions and settings into the Island's values. The constructor subscribes
 * to the shown list, the status counts and the hot key setting, then reads the list and the counts
 * once so the view starts filled. readCounts() updates the waiting and working totals and starts a
 * flash when islandFlashes() allows it. readList() picks the rows to show and caps them. The text
 * getters format from these cached values on each read.
 */
#include "app/qml/types/IslandPresenter.h"

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/platform/QtValues.h"

namespace harkwell {

IslandPresenter::IslandPresenter(AppModel& model, IslandMetrics metrics, bool pinnedOpen,
                                 std::unique_ptr<DelayTimer> flashTimer, QObject* parent)
    : QObject(parent), model_(model), metrics_(metrics), pinnedOpen_(pinnedOpen), flashTimer_(std::move(flashTimer)) {
    auto* shown = model_.sessions().shownModel();
    connect(shown, &RowListModel::rowsChanged, this, &IslandPresenter::readList);
    connect(&model_.sessions(), &Sessions::countsChanged, this, &IslandPresenter::readCounts);
    connect(&model_.settings(), &Settings::nextWaitingHotKeyChanged, this, &IslandPresenter::hotKeyFooterChanged);
    readList();
    readCounts();
}

void IslandPresenter::setHovering(bool value) {
    if (value == hovering_) return;
    hovering_ = value;
    emit expandedChanged();
}

void IslandPresenter::readCounts() {
    waiting_ = model_.sessions().count(SessionStatus::needsAttention);
    working_ = model_.sessions().count(SessionStatus::working);
    // The value present when the view first shows never flashes.
    if (islandFlashes(lastWaiting_, waiting_, model_.settings().notificationsPaused())) flash();
    lastWaiting_ = waiting_;
    emit countsChanged();
}

void IslandPresenter::flash() {
    // A second rise restarts the whole flash.
    flashTimer_->start(islandFlashMs, [this] {
        flashing_ = false;
        emit expandedChanged();
    });
    if (flashing_) return;
    flashing_ = true;
    emit expandedChanged();
}

void IslandPresenter::readList() {
    const auto& shown = model_.sessions().shownModel()->rows();
    std::vector<IslandCandidate> candidates;
    candidates.reserve(shown.size());
    for (const SessionRow& row : shown) candidates.push_back({row.shownStatus, row.session.statusSince});
    // listed holds indices into shown, in the order islandListed gives them.
    const std::vector<size_t> listed = islandListed(candidates);
    std::vector<SessionRow> rows;
    // Rows stop at islandRowLimit while listed_ keeps the full count, so the overflow text can
    // tell how many were left out.
    for (size_t i = 0; i < listed.size() && i < islandRowLimit; ++i) rows.push_back(shown[listed[i]]);
    rows_.setRows(std::move(rows));
    // The rows model is refreshed on every call, but listChanged fires only when the listed count
    // differs.
    if (listed.size() != listed_) {
        listed_ = listed.size();
        emit listChanged();
    }
}

QString IslandPresenter::summary() const { return qtext(islandSummary(waiting_, working_)); }

QString IslandPresenter::headline() const {
    auto count = islandHeadlineCount(waiting_, working_);
    // When there is no count, the headline is empty.
    return count ? QString::number(static_cast<qlonglong>(*count)) : QString();
}

QString IslandPresenter::overflowText() const {
    return qtext(islandOverflowText(listed_));
}

QString IslandPresenter::hotKeyFooter() const {
    HotKeyChoice choice = model_.settings().nextWaitingHotKey();
    // With the hot key off the footer text is empty.
    if (choice == HotKeyChoice::off) return {};
    return qtext(label(choice)) + QStringLiteral(" next waiting agent");
}

void IslandPresenter::reportSize(double width, double height) { emit sizeReported({width, height}); }

void IslandPresenter::bringUp(const QString& storageID) {
    const std::string id = storageID.toStdString();
    // Only the first session with a matching id is jumped to; an id that is not in the shown list
    // does nothing.
    for (const SessionSnapshot& session : model_.sessions().shownSessions()) {
        if (session.id() == id) {
            SessionSnapshot copy = session;  // the list may change while the jump runs
            model_.navigation().bringUp(copy);
            return;
        }
    }
}

void IslandPresenter::openMainWindow() { model_.openMainWindow(); }

}  // namespace harkwell
