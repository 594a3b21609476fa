/*
 * Turns the app model's sessions and stored events into what the session and activity screens
 * show. SessionViewTexts formats plain arguments through SessionViews. OverviewState and
 * SessionDetail subscribe to model signals through ModelPresenter::follow, rebuild their cached
 * strings in recompute, and announce them all through one changed signal. EventRows filters a
 * StoredEventListModel by agent and works out each row's texts when a role is read. StoredWidth
 * reads and writes one width in the preference store. SessionDetail also checks off the main
 * thread whether its folder exists, and keeps each answer per folder.
 */
#include "app/qml/types/SessionViewTypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/DateStyles.h"
#include "app/model/Desktop.h"
#include "app/model/Navigation.h"
#include "app/model/Detached.h"
#include "app/model/Integrations.h"
#include "app/model/Sessions.h"
#include "app/platform/QtValues.h"
#include "app/views/SessionViews.h"
#include "app/views/SettingsViews.h"
#include "core/capture/Utf8.h"

namespace harkwell {

// ---------------------------------------------------------------- texts

QString SessionViewTexts::sessionCount(int count) const { return qtext(SessionViews::sessionCount(count)); }

QString SessionViewTexts::activitySubtitle(qint64 count, bool demo) const {
    return qtext(SessionViews::activitySubtitle(count, demo));
}

QString SessionViewTexts::duration(const QDateTime& from, const QDateTime& to) const {
    // If either end is invalid the result is an em dash, and toDate is never called with an
    // invalid time.
    if (!from.isValid() || !to.isValid()) return QStringLiteral("\u2014");
    return qtext(SessionViews::duration(toDate(from), toDate(to)));
}

QString SessionViewTexts::statusSymbol(Sessions::Status status) const {
    // statusOf maps QML's Status enum back to the core status before the symbol is looked up.
    return qtext(SessionViews::symbolName(Sessions::statusOf(status)));
}

QString SessionViewTexts::statusName(Sessions::Status status) const {
    return qtext(displayName(Sessions::statusOf(status)));
}

double SessionViewTexts::splitWidth(double total, double stored, double leadingMinimum, double trailingMinimum) const {
    return SessionViews::splitWidth(total, stored, leadingMinimum, trailingMinimum);
}

namespace {

// Where the session `id` is in the list; −1 when it is not listed.
std::ptrdiff_t rowOf(const SessionListModel& sessions, const std::string& id) {
    // This is a linear scan by session id; with duplicate ids, the first match wins.
    const auto& rows = sessions.rows();
    auto at = std::find_if(rows.begin(), rows.end(), [&](const SessionRow& row) { return row.session.id() == id; });
    return at == rows.end() ? -1 : static_cast<std::ptrdiff_t>(at - rows.begin());
}

}  // namespace

QString SessionViewTexts::adjacentSession(QObject* list, const QString& storageID, int step) const {
    const auto* sessions = qobject_cast<const SessionListModel*>(list);
    // No list, a list of another type, or an empty one leaves the selection as it was.
    if (!sessions || sessions->rows().empty()) return storageID;
    const auto& rows = sessions->rows();
    const std::ptrdiff_t at = rowOf(*sessions, storageID.toStdString());
    // A selection missing from the list jumps to the last row for a negative step and to the first
    // otherwise; e.g. step -1 on a three-row list returns row 2's id.
    if (at < 0) return qtext((step < 0 ? rows.back() : rows.front()).session.id());
    // Only the sign of step counts: step 5 moves one row like step 1, and step 0 also moves down.
    const auto index = at + (step < 0 ? -1 : 1);
    // At either end the selection stays; e.g. step -1 at row 0 gives index -1, and storageID comes
    // back unchanged.
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(rows.size())) return storageID;
    return qtext(rows[static_cast<size_t>(index)].session.id());
}

// ---------------------------------------------------------------- overview

void OverviewState::followModel(AppModel& model) {
    // Row changes in the visible list and a new selection can both move selectedRow, but neither
    // changes the texts, so only findSelectedRow runs.
    follow(model.sessions().visibleModel(), &RowListModel::rowsChanged, &OverviewState::findSelectedRow);
    follow(&model.navigation(), &Navigation::selectedSessionIDChanged, &OverviewState::findSelectedRow);
    for (auto signal : {&Sessions::sessionsChanged, &Sessions::demoChanged})
        follow(&model.sessions(), signal, &OverviewState::recompute);
    // nowChanged is followed because the empty state is worked out against m.now().
    for (auto signal : {&AppModel::nowChanged, &AppModel::startupErrorChanged, &AppModel::lastIngestionErrorChanged,
                        &AppModel::logFolderErrorChanged})
        follow(&model, signal, &OverviewState::recompute);
    // The empty list names an agent whose first events are awaited or missing.
    for (auto signal : {&Integrations::rowsChanged, &Integrations::healthRecordsChanged})
        follow(&model.integrations(), signal, &OverviewState::recompute);
}

void OverviewState::modelReplaced() {
    // Both steps run even without a model; findSelectedRow then resets selectedRow to -1.
    recompute();
    findSelectedRow();
}

void OverviewState::findSelectedRow() {
    const std::optional<std::string>& selected = model_ ? model_->navigation().selectedSessionID() : std::nullopt;
    // Without a model or a selection the row is -1; rowOf also gives -1 when the visible list's
    // filters hide the session.
    const int row = selected ? static_cast<int>(rowOf(*model_->sessions().visibleModel(), *selected)) : -1;
    // It emits only on a real change, so row updates that leave the index where it was raise no
    // signal.
    if (row == selectedRow_) return;
    selectedRow_ = row;
    emit selectedRowChanged();
}

void OverviewState::recompute() {
    // Without a model, the previous texts stay and no changed signal is emitted.
    if (!model_) return;
    const AppModel& m = *model_;
    const auto& shown = m.sessions().shownSessions();
    // The subtitle counts shownSessions, not the rows of the visible list that selectedRow
    // indexes.
    subtitle_ = qtext(SessionViews::sessionCount(static_cast<int64_t>(shown.size())));
    // The error of the launch outlasts any later one; a log that can't be
    // written is said while nothing worse is.
    const auto& error = m.startupError()          ? m.startupError()
                        : m.lastIngestionError()  ? m.lastIngestionError()
                                                  : m.logFolderError();
    errorText_ = qtext(error);
    // The empty state is asked for even when sessions exist, and the first argument says whether
    // any are shown. Provider health is passed as a callback that reads m.integrations() per
    // provider.
    const SessionViews::EmptyState empty = SessionViews::sessionListEmptyState(
        !shown.empty(), m.integrations().silentProviders(), m.integrations().waitingProviders(),
        [&m](Provider provider) { return m.integrations().integrationHealth(provider); }, m.now(), DateStyles::writing());
    emptyTitle_ = qtext(empty.title);
    emptySymbol_ = qtext(empty.symbol);
    emptyDescription_ = qtext(empty.description);
    emptyOffersActions_ = empty.offersActions;
    // One changed signal covers all six text properties, so QML rereads them together.
    emit changed();
}

// ---------------------------------------------------------------- detail

void SessionDetail::followModel(AppModel& model) {
    // The shown rows carry the display status and the sentence; they
    // change whenever a session, the clock or the threshold does.
    follow(model.sessions().shownModel(), &RowListModel::rowsChanged, [this] {
        // recompute runs first so that session_, and with it path(), reflect the new rows before
        // checkPath reads them.
        recompute();
        checkPath();
    });
    // A terminal jump only affects jumpMessage_, so no folder check is needed.
    follow(&model.navigation(), &Navigation::terminalJumpChanged, &SessionDetail::recompute);
}

void SessionDetail::modelReplaced() {
    // This uses the same order as the row handler: session_ must be current before path() is read.
    recompute();
    checkPath();
}

void SessionDetail::setSessionID(const QString& value) {
    // An unchanged id returns early, so no recompute or filesystem check is repeated.
    if (value == sessionID_) return;
    sessionID_ = value;
    emit sessionIDChanged();
    recompute();
    checkPath();
}

QString SessionDetail::projectLabel() const {
    return session_ ? qtext(SessionViews::folderName(session_->cwd)) : QString();
}
QString SessionDetail::providerName() const { return session_ ? qtext(displayName(session_->key.provider)) : QString(); }
bool SessionDetail::isTest() const { return session_ && session_->origin == EventOrigin::test; }
QString SessionDetail::sessionIdentifier() const { return session_ ? qtext(session_->key.sessionID) : QString(); }
QString SessionDetail::cwd() const {
    // cwd is the display form with outside text isolated; path() returns the raw folder for the
    // file system.
    return hasCwd() ? qtext(isolateOutsideText(*session_->cwd)) : QString();
}
QString SessionDetail::path() const { return hasCwd() ? qtext(*session_->cwd) : QString(); }
QString SessionDetail::tty() const { return hasTty() ? qtext(*session_->tty) : QString(); }

void SessionDetail::recompute() {
    // An empty id or no model means not found, and so does a null from shownRow for an id that is
    // not shown; both take the reset branch.
    const SessionRow* row = model_ && !sessionID_.isEmpty() ? model_->sessions().shownRow(sessionID_.toStdString()) : nullptr;
    if (row) {
        session_ = row->session;
        // The status comes from the row's shownStatus, not the snapshot, so it matches what the
        // list displays.
        status_ = Sessions::qmlStatus(row->shownStatus);
        statusName_ = qtext(displayName(row->shownStatus));
        explanation_ = qtext(row->explanation);
        const SessionViews::DetailFacts facts = SessionViews::detailFacts(row->session, DateStyles::writing());
        facts_ = {qtext(facts.firstSeen), qtext(facts.lastSeen), qtext(facts.span), qtext(facts.lastEvent),
                  qtext(facts.session), qtext(facts.prompts), qtext(facts.events)};
        const auto& jump = model_->navigation().terminalJump();
        // The message is kept only when the latest jump targeted this session; a jump for any
        // other session clears it.
        jumpMessage_ = jump && jump->sessionID == row->session.id() ? qtext(jump->result.message()) : QString();
    } else {
        // Everything is reset: found() becomes false, every text empties and the status returns to
        // Unknown.
        session_.reset();
        status_ = Sessions::Status::Unknown;
        statusName_.clear();
        explanation_.clear();
        facts_ = {};
        jumpMessage_.clear();
    }
    // changed fires after every recompute, found or not.
    emit changed();
}

void SessionDetail::checkPath() {
    const QString path = this->path();
    if (path != checkedPath_) {
        checkedPath_ = path;
        // What this folder looked like last time, until the new look answers.
        setPathExists(knownPaths_.value(path, false));
    }
    // An empty path (no session or no cwd) stops here. pathExists was already set to false, since
    // the empty path is never put in knownPaths_.
    if (path.isEmpty()) return;
    // Only one check runs at a time. Any number of requests made during it fold into checkAgain_
    // and cause a single rerun.
    if (checking_) {
        checkAgain_ = true;
        return;
    }
    checking_ = true;
    // A folder on a stalled network mount can hang the check; neither the
    // window nor quitting may wait for it.
    runDetached<bool>(
        this, WorkPriority::userInitiated,
        [file = path.toStdString()] {
            // The error_code overload does not throw; when the check fails, exists reports false.
            std::error_code error;
            return std::filesystem::exists(std::filesystem::path(file), error);
        },
        [this, path](bool exists) {
            checking_ = false;
            // Each result is cached under the path it was checked for, even if the detail has
            // since moved to another folder.
            knownPaths_.insert(path, exists);
            // An answer for a folder no longer shown only updates the cache.
            if (path == checkedPath_) setPathExists(exists);
            // std::exchange clears the flag before the rerun so the rerun can set it again, and
            // the rerun checks whatever path is current then.
            if (std::exchange(checkAgain_, false)) checkPath();
        },
        outsideWorldPool());
}

void SessionDetail::setPathExists(bool value) {
    if (value == pathExists_) return;
    pathExists_ = value;
    emit pathExistsChanged();
}

void SessionDetail::copyPath() const {
    // Without a cwd nothing is copied; reveal below has the same guard.
    if (model_ && hasCwd()) model_->desktop().copyText(path());
}

void SessionDetail::reveal() const {
    if (model_ && hasCwd()) model_->desktop().revealInFiles(path());
}

void SessionDetail::showInTerminal() const {
    if (model_ && session_) model_->navigation().jumpToTerminal(*session_);
}

void SessionDetail::clearHistory() const {
    // Clearing does nothing while demo sessions are active.
    if (model_ && session_ && !model_->sessions().demoActive()) model_->sessions().deleteSession(*session_);
}

// ---------------------------------------------------------------- event rows

EventRows::EventRows(QObject* parent) : QSortFilterProxyModel(parent) {
    // count is rowCount, so every change to the proxy's rows announces it again; dataChanged does
    // not alter the count and is not connected.
    connect(this, &QAbstractItemModel::modelReset, this, &EventRows::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &EventRows::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &EventRows::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &EventRows::countChanged);
    // The picker reads and writes provider_ through these callbacks, which map the optional
    // provider to and from the picker's integer value.
    providerChoices_ = new SettingChoices(
        providerFilterChoices(), [this] { return providerChoiceValue(provider_); },
        [this](int64_t value) { setProvider(providerOfChoice(value)); }, this);
    // When the provider changes, including through setProvider from code, the picker is told to
    // reread its stored value.
    connect(this, &EventRows::providerChanged, providerChoices_, &SettingChoices::storedChanged);
}

void EventRows::setProvider(std::optional<Provider> value) {
    if (value == provider_) return;
    provider_ = value;
    // The filter is run again for every source row, so rows of the newly picked agent appear and
    // the others leave.
    invalidateRowsFilter();
    emit providerChanged();
    emit countChanged();
}

bool EventRows::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // With no provider picked every row passes, even if the source is not a StoredEventListModel.
    if (!provider_) return true;
    const auto* source = qobject_cast<const StoredEventListModel*>(sourceModel());
    // Only the flat list is filtered: with a provider set, child rows, rows out of range and rows
    // from another source type are rejected.
    if (!source || sourceParent.isValid() || sourceRow < 0 || sourceRow >= source->count()) return false;
    return source->rows()[static_cast<size_t>(sourceRow)].event.provider == *provider_;
}

QVariant EventRows::data(const QModelIndex& index, int role) const {
    // Roles below TimeTextRole, the source's own, pass through to the source unchanged.
    if (role < TimeTextRole) return QSortFilterProxyModel::data(index, role);
    const auto* source = qobject_cast<const StoredEventListModel*>(sourceModel());
    // A proxy row maps to a source row first, because filtering shifts the row numbers; proxy row
    // 3 may be source row 7.
    const QModelIndex at = mapToSource(index);
    if (!source || !at.isValid() || at.row() >= source->count()) return {};
    const StoredEvent& stored = source->rows()[static_cast<size_t>(at.row())];
    const AgentEvent& e = stored.event;
    switch (role) {
        case TimeTextRole: return qtext(SessionViews::eventTime(e.observedAt, DateStyles::writing()));
        case DateTimeTextRole: return qtext(SessionViews::eventDateTime(e.observedAt, DateStyles::writing()));
        case FolderNameRole: return qtext(SessionViews::folderName(e.cwd));
        case DetailTextRole: {
            return optionalText(SessionViews::detailText(e.detail));
        }
        case CategoryLineRole: return qtext(SessionViews::categoryLine(e.category, e.channel));
        case EffectTextRole: return qtext(SessionViews::effectText(stored.effect, stored.statusAfter).text);
        case EffectStatusRole: {
            // With no colour the role falls back to the unknown status, and EffectColouredRole
            // below reports whether a colour was set.
            auto colour = SessionViews::effectText(stored.effect, stored.statusAfter).colour;
            return static_cast<int>(Sessions::qmlStatus(colour.value_or(SessionStatus::unknown)));
        }
        case EffectColouredRole: return SessionViews::effectText(stored.effect, stored.statusAfter).colour.has_value();
        case DiagnosticLinesRole: {
            QStringList lines;
            // Each diagnostic field becomes one "key: value" line.
            for (const auto& [key, value] : SessionViews::diagnosticFields(stored))
                lines << qtext(key) + QStringLiteral(": ") + qtext(value);
            return lines;
        }
        default: return {};
    }
}

QHash<int, QByteArray> EventRows::roleNames() const {
    // The source's role names are kept and the custom ones added, so QML can bind to both.
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(TimeTextRole, "timeText");
    names.insert(DateTimeTextRole, "dateTimeText");
    names.insert(FolderNameRole, "folderName");
    names.insert(DetailTextRole, "detailText");
    names.insert(CategoryLineRole, "categoryLine");
    names.insert(EffectTextRole, "effectText");
    names.insert(EffectStatusRole, "effectStatus");
    names.insert(EffectColouredRole, "effectColoured");
    names.insert(DiagnosticLinesRole, "diagnosticLines");
    return names;
}

// ---------------------------------------------------------------- stored width

void StoredWidth::setKey(const QString& value) {
    if (value == key_) return;
    key_ = value;
    emit changed();
}

void StoredWidth::setDefaultValue(double value) {
    if (value == defaultValue_) return;
    defaultValue_ = value;
    emit changed();
}

double StoredWidth::value() const {
    if (!model_ || key_.isEmpty()) return defaultValue_;
    // storedWidth parses the stored string and falls back to defaultValue_ when it is missing or
    // not finite.
    return SessionViews::storedWidth(model_->preferenceStore().string(key_.toStdString()), defaultValue_);
}

void StoredWidth::setValue(double value) {
    // Non-finite widths such as NaN or infinity are never stored.
    if (!model_ || key_.isEmpty() || !std::isfinite(value)) return;
    // The write is skipped only when the key already holds this value. A width equal to the
    // default is still written the first time, so it becomes stored.
    if (value == this->value() && model_->preferenceStore().contains(key_.toStdString())) return;
    model_->preferenceStore().setString(key_.toStdString(), SessionViews::widthText(value));
    // No model signal is followed, so changed is emitted here for QML to reread value.
    emit changed();
}

}  // namespace harkwell
