/*
 * Folds one AgentEvent into its session's snapshot and classifies the result. reduce() first drops
 * events with no session id. It then compares the event's signature with the stored one to catch
 * repeats within duplicateWindow seconds, and catches repeated turn completions. After that it
 * skips informational and unrecognized events, then out-of-order ones, and finally runs the
 * apply() transition table. touch() runs on every path that has a session, so counts and last-seen
 * data move even when nothing else does. The const-reference and pointer overloads each build an
 * optional and pass it to the rvalue form, which stores the previous snapshot in the result.
 */
#include "core/sessions/SessionReducer.h"

#include <cmath>

namespace harkwell {

std::string_view rawValue(EventEffect value) {
    switch (value) {
        case EventEffect::applied: return "applied";
        case EventEffect::confirmed: return "confirmed";
        case EventEffect::ignored: return "ignored";
        case EventEffect::duplicate: return "duplicate";
        case EventEffect::outOfOrder: return "outOfOrder";
        case EventEffect::noSession: return "noSession";
    }
    // This is reached only by a value outside the listed enumerators.
    return "ignored";
}

// Only status and attention count here. An end that leaves the status alone is not a change for
// this method.
bool ReductionResult::statusChanged() const {
    if (!current) return false;
    if (!previous) return true;
    return previous->status != current->status || previous->attention != current->attention;
}

namespace {

// Each part adds its separator even when absent, so the field count stays fixed. An absent value
// and an empty string give the same text.
void appendPart(std::string& out, const std::optional<std::string>& value) {
    out.push_back('|');
    if (value) out.append(*value);
}

// Counting a snapshot for an event, whatever else the event does.
void touch(SessionSnapshot& snapshot, const AgentEvent& event) {
    // Every event for an existing or new session is counted here, duplicates and ignored events
    // included.
    snapshot.eventCount += 1;
    // An older event must not overwrite the device a newer one reported.
    if (event.tty && event.observedAt >= snapshot.lastSeenAt) snapshot.tty = event.tty;
    if (event.observedAt > snapshot.lastSeenAt) snapshot.lastSeenAt = event.observedAt;
    // Origin only ever moves to live and never moves away from it.
    if (event.origin == EventOrigin::live) snapshot.origin = EventOrigin::live;
}

// Replaces the whole status record. Attention is cleared unless it is passed in, and statusSince
// restarts at this event.
void setStatus(SessionSnapshot& snapshot, const AgentEvent& event, SessionStatus status,
               std::optional<AttentionKind> attention = std::nullopt) {
    snapshot.status = status;
    snapshot.attention = attention;
    snapshot.statusEventType = event.eventType;
    snapshot.statusCategory = event.category;
    snapshot.statusDetail = event.detail;
    snapshot.statusSince = event.observedAt;
}

// Keeps statusSince of the event that first reached `status`.
void setWithHold(SessionSnapshot& snapshot, const AgentEvent& event, SessionStatus status) {
    // A matching status that still carries an attention kind is rewritten, so the leftover kind is
    // cleared along with the clock.
    if (snapshot.status == status && !snapshot.attention) return;
    setStatus(snapshot, event, status);
}

// The transition table. False means the transition is refused.
bool apply(const AgentEvent& event, SessionSnapshot& s, bool isNew) {
    switch (event.category) {
        case EventCategory::sessionStarted:
            // On a known session that is still open, a start changes nothing. A first event, or a
            // start after an end, clears the end record and moves to unknown.
            if (!isNew && !s.sessionEnded) return true;
            s.sessionEnded = false;
            s.endedAt.reset();
            s.endReason.reset();
            setWithHold(s, event, SessionStatus::unknown);
            return true;
        case EventCategory::promptSubmitted:
            s.promptCount += 1;
            // A prompt reopens an ended session but keeps endedAt and endReason.
            s.sessionEnded = false;
            setWithHold(s, event, SessionStatus::working);
            return true;
        case EventCategory::attentionRequested: {
            if (s.sessionEnded) return false;
            // The same kind while already waiting keeps statusSince. A different kind restarts the
            // wait.
            AttentionKind kind = event.attention.value_or(AttentionKind::input);
            if (s.status == SessionStatus::needsAttention && s.attention == kind) return true;
            setStatus(s, event, SessionStatus::needsAttention, kind);
            return true;
        }
        case EventCategory::activity:
            if (s.sessionEnded) return false;
            // Activity is refused after a turn finished, failed or was interrupted. It is accepted
            // without change while working or stale. A waiting or unknown session goes back to
            // working.
            switch (s.status) {
                case SessionStatus::completed:
                case SessionStatus::failed:
                case SessionStatus::interrupted:
                    return false;
                case SessionStatus::working:
                case SessionStatus::stale:
                    return true;
                case SessionStatus::needsAttention:
                case SessionStatus::unknown:
                    setStatus(s, event, SessionStatus::working);
                    return true;
            }
            return false;
        case EventCategory::turnCompleted:
            // A completion without a turn id keeps the stored id.
            if (event.turnID) s.lastCompletedTurnID = event.turnID;
            setWithHold(s, event, SessionStatus::completed);
            return true;
        case EventCategory::turnFailed:
            setWithHold(s, event, SessionStatus::failed);
            return true;
        case EventCategory::turnInterrupted:
            setWithHold(s, event, SessionStatus::interrupted);
            return true;
        case EventCategory::sessionEnded:
            s.sessionEnded = true;
            // Every end event moves endedAt and replaces endReason, even with an absent reason.
            s.endedAt = event.observedAt;
            s.endReason = event.detail.endReason;
            // How the last turn ended matters more than the session closing.
            if (s.status != SessionStatus::failed && s.status != SessionStatus::interrupted) {
                setWithHold(s, event, SessionStatus::completed);
            }
            return true;
        case EventCategory::informational:
        case EventCategory::unrecognized:
            return false;
    }
    return false;
}

}  // namespace

// Channel, type, category and attention come first. Then come the turn id and five detail fields,
// each behind its own bar, for ten fields in all. Event id, time, cwd, tty, origin and session id
// are left out, so two reports of one event give equal text.
std::string SessionReducer::signature(const AgentEvent& event) {
    std::string out;
    out.reserve(64 + event.eventType.size() + (event.turnID ? event.turnID->size() : 0));
    out.append(rawValue(event.channel));
    out.push_back('|');
    out.append(event.eventType);
    out.push_back('|');
    out.append(rawValue(event.category));
    out.push_back('|');
    if (event.attention) out.append(rawValue(*event.attention));
    appendPart(out, event.turnID);
    appendPart(out, event.detail.notificationType);
    appendPart(out, event.detail.toolName);
    appendPart(out, event.detail.sessionSource);
    appendPart(out, event.detail.endReason);
    appendPart(out, event.detail.errorType);
    return out;
}

ReductionResult SessionReducer::reduce(const std::optional<SessionSnapshot>& previous,
                                       const AgentEvent& event) const {
    // The optional is copied once into a temporary, which the rvalue form then takes over.
    return reduce(std::optional<SessionSnapshot>(previous), event);
}

ReductionResult SessionReducer::reduce(const SessionSnapshot* previous, const AgentEvent& event) const {
    std::optional<SessionSnapshot> copy;
    if (previous) copy = *previous;
    return reduce(std::move(copy), event);
}

ReductionResult SessionReducer::reduce(std::optional<SessionSnapshot>&& previous, const AgentEvent& event) const {
    ReductionResult result;
    result.previous = std::move(previous);
    // prev points into result.previous, which is not changed afterwards, so the comparisons below
    // see the snapshot exactly as passed in.
    const SessionSnapshot* prev = result.previous ? &*result.previous : nullptr;
    if (!event.sessionID) {
        result.effect = EventEffect::noSession;
        // current is the same as previous here, and both are absent when there was none.
        result.current = result.previous;
        return result;
    }

    std::string sig = signature(event);

    if (prev) {
        // fabs makes the window symmetric. With a 2 s window and a stored time of 10, an event at
        // 11.5 is a duplicate. An event at 13.0 is reduced normally and becomes the new stored
        // time.
        bool repeated = prev->lastSignature && *prev->lastSignature == sig && prev->lastSignatureAt &&
                        std::fabs(secondsBetween(*prev->lastSignatureAt, event.observedAt)) <= duplicateWindow;
        // A repeated turn id is caught however long ago the first completion was.
        bool repeatedTurn = event.category == EventCategory::turnCompleted && event.turnID &&
                            prev->lastCompletedTurnID && *prev->lastCompletedTurnID == *event.turnID;
        if (repeated || repeatedTurn) {
            // Signature fields stay: a run of repeats is measured from its first event.
            result.effect = EventEffect::duplicate;
            result.current = *prev;
            touch(*result.current, event);
            return result;
        }
        result.current = *prev;
    } else {
        // A new snapshot is built from the session key and this first event.
        result.current.emplace(SessionKey(event.provider, *event.sessionID), event);
    }
    SessionSnapshot& working = *result.current;
    touch(working, event);
    // The signature is stored before the category and order checks, so ignored and out-of-order
    // events also start a new duplicate window.
    working.lastSignature = std::move(sig);
    working.lastSignatureAt = event.observedAt;

    // This check runs before the order check, so these categories are never reported as
    // outOfOrder.
    if (event.category == EventCategory::informational || event.category == EventCategory::unrecognized) {
        result.effect = EventEffect::ignored;
        return result;
    }
    // The comparison is with the last accepted event, not the last one seen, and an equal time
    // passes. A new session has no prev and cannot be out of order.
    if (prev && event.observedAt < prev->lastAppliedAt) {
        result.effect = EventEffect::outOfOrder;
        return result;
    }

    // These are set before apply(), so an event that apply() refuses still leaves its type and
    // cwd.
    working.lastEventType = event.eventType;
    if (event.cwd) working.cwd = event.cwd;

    if (!apply(event, working, prev == nullptr)) {
        result.effect = EventEffect::ignored;
        return result;
    }

    // Only accepted events move lastAppliedAt.
    working.lastAppliedAt = event.observedAt;
    // Unlike statusChanged(), this also counts the ended flag, so ending a failed session is
    // reported as applied.
    bool changed = !prev || prev->status != working.status || prev->attention != working.attention ||
                   prev->sessionEnded != working.sessionEnded;
    result.effect = changed ? EventEffect::applied : EventEffect::confirmed;
    return result;
}

}  // namespace harkwell
