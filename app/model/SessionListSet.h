#pragma once
// The stored sessions and what the views draw from them: the list of every
// shown session, the visible (filtered, searched, sorted) list, the sessions
// waiting, and the status counts. They are kept in step in two ways:
// recomputed whole when something every row depends on changes (a filter,
// the search, the clock turning a status, the threshold, the demo, a reload
// from the store), or, for the sessions one ingestion pass changed, row by
// row: each changed session's row is made once, found by its sort keys in
// each list and inserted, moved, removed or changed there, and the counts
// move by its old and new status. A pass then costs what it changed, not
// what is stored.
//
// Both ways give the same rows: where the sort keys tie, the lists keep the
// order of the stored sessions, the order in which this set first saw them
// (a reload takes the store's).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/model/ListModels.h"
#include "app/state/SessionLists.h"

namespace harkwell {

class SessionListSet {
public:
    // With the app's text rules: Qt's folding for the search, and times in
    // the user's locale (abbreviated date, short time) in the explanations.
    SessionListSet();

    const TextFolding& folding() const { return folding_; }
    const TimeFormatter& formatTime() const { return formatTime_; }

    // The stored sessions, in the order the lists break ties by.
    const std::vector<SessionSnapshot>& stored() const { return stored_; }
    // Replaces the stored sessions (a reload); false when they are the same.
    // The lists follow at the next recompute().
    bool replaceStored(std::vector<SessionSnapshot> sessions);

    SessionListModel& shown() { return shown_; }
    SessionListModel& visible() { return visible_; }
    SessionListModel& attention() { return attention_; }

    // Every list and count drawn afresh from `inputs`, whose sessions must be
    // stored(); "completed today" is judged against the real `today`.
    void recompute(const SessionListInputs& inputs, Date today, const Calendar& calendar);
    // The final snapshots of the sessions a pass changed, in any order: each
    // replaces its stored session or follows the stored ones, and enters the
    // lists row by row (while the demo is shown, the lists show the demo's
    // and stay). `inputs` must be those of the last recompute but for the
    // sessions, and its sessions stored().
    void apply(const std::vector<SessionSnapshot>& changed, const SessionListInputs& inputs, Date today,
               const Calendar& calendar);

    // The shown sessions that pass the test rule and display `status`.
    int64_t count(SessionStatus status) const;
    // The shown sessions completed on the day of the last count, and on
    // `day` when that is the day counted.
    int64_t completedToday() const { return completedToday_; }
    std::optional<int64_t> completedOn(const DateComponents& day) const;

    // The shown row of a session, by its storage identifier.
    const SessionRow* shownRow(std::string_view storageID) const;
    // The latest lastSeenAt of the stored live sessions of `provider`.
    std::optional<Date> latestLiveSeen(Provider provider) const;
    // As SessionLists::clockChangesLists, looking only at the sessions that
    // can turn: the working ones.
    bool clockChangesLists(const SessionListInputs& inputs, Date now, const Calendar& calendar) const;

private:
    // A row's place in a sorted list: its sort keys, then its stored position.
    struct Place {
        const SessionSnapshot* session;
        SessionStatus shown;
        size_t position;
    };
    enum class Order { visible, attention };

    SessionRow rowFor(const SessionSnapshot& session, const SessionListInputs& inputs) const;
    void index();
    void noteStored(size_t position, const SessionSnapshot* before);
    size_t positionOf(const SessionSnapshot& session) const;
    static bool keysBefore(Order order, const Place& a, const Place& b);
    // Where `place` is, or would go, in `list`.
    size_t lowerBound(Order order, const SessionListModel& list, const Place& place) const;
    // Moves the session's row within `list`: out when `was` holds its old
    // place, in when `is` holds its new one. False when the old row is not
    // where its keys say (the list no longer matches its inputs).
    bool replaceRow(Order order, SessionListModel& list, const std::optional<Place>& was,
                    const std::optional<Place>& is, const SessionRow& row) const;
    void countOne(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
                  const Calendar& calendar, int64_t delta);

    TextFolding folding_;
    TimeFormatter formatTime_;
    std::vector<SessionSnapshot> stored_;
    std::unordered_map<std::string, size_t> positions_;  // by storage identifier
    std::unordered_set<size_t> working_;                 // positions of working sessions
    std::map<Provider, Date> latestLive_;

    SessionListModel shown_;
    SessionListModel visible_;
    SessionListModel attention_;
    bool showsDemo_ = false;
    std::map<SessionStatus, int64_t> counts_;
    int64_t completedToday_ = 0;
    DateComponents completedDay_;
};

}  // namespace harkwell
