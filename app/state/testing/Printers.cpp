/*
 * Gives gtest PrintTo overloads for the app's state values, found by argument-dependent lookup in
 * harkwell. Each overload chains one printing::Record call per field, giving "Name{field: value,
 * ...}". Set-up actions and phases are named by their raw kind instead of the type name. They
 * print only what that kind carries, plus any other field that is not at its default.
 */
#include "app/state/testing/Printers.h"

#include "app/state/DemoSnapshot.h"
#include "app/state/IntegrationSnapshot.h"
#include "app/state/ReminderProgress.h"
#include "app/state/ScreenGeometry.h"
#include "app/state/SetupReview.h"
#include "core/testing/PrintRecord.h"

namespace harkwell {

using printing::Record;

void PrintTo(const DemoSnapshot& snapshot, std::ostream* os) {
    Record(os, "DemoSnapshot")("sessions", snapshot.sessions)("events", snapshot.events);
}

void PrintTo(const IntegrationSnapshot& snapshot, std::ostream* os) {
    Record(os, "IntegrationSnapshot")("detections", snapshot.detections)("states", snapshot.states)(
        "errors", snapshot.errors)("backups", snapshot.backups)("helperStatus", snapshot.helperStatus);
}

void PrintTo(const IslandRect& rect, std::ostream* os) {
    Record(os, "IslandRect")("x", rect.x)("y", rect.y)("width", rect.width)("height", rect.height);
}

void PrintTo(const ReminderProgress& progress, std::ostream* os) {
    Record(os, "ReminderProgress")("since", progress.since)("sent", progress.sent);
}

// "restore{backup: ...}", "setUp{}": the backup only where there is one.
void PrintTo(const SetupAction& action, std::ostream* os) {
    // The record is a named object so that fields can be added conditionally. An action with no
    // backup prints as "setUp{}".
    Record record(os, rawValue(action.kind));
    if (action.backup) record("backup", *action.backup);
}

void PrintTo(const SetupOutcome& outcome, std::ostream* os) {
    Record(os, "SetupOutcome")("backupPath", outcome.backupPath)("wroteConfig", outcome.wroteConfig)(
        "copiedHelper", outcome.copiedHelper);
}

// "failed{message: ...}", "done{outcome: ...}", "loading{}": what the kind
// carries, and any other field that is not empty.
void PrintTo(const SetupPhase& phase, std::ostream* os) {
    Record record(os, rawValue(phase.kind));
    // The outcome is printed for done, and for any other kind whose outcome is not the default. A
    // stray outcome is therefore shown rather than hidden. A failed phase with a default outcome
    // prints only its message.
    if (phase.kind == SetupPhase::Kind::done || phase.outcome != SetupOutcome{}) record("outcome", phase.outcome);
    // Same rule for the message: always for failed, and otherwise only when it is non-empty.
    if (phase.kind == SetupPhase::Kind::failed || !phase.message.empty()) record("message", phase.message);
}

void PrintTo(const SetupReview& review, std::ostream* os) {
    // The path is printed through string(), so it appears as its text.
    Record(os, "SetupReview")("id", review.id)("provider", review.provider)("action", review.action)(
        "configURL", review.configURL.string())("copiesHelper", review.copiesHelper)("plan", review.plan)(
        "phase", review.phase);
}

void PrintTo(const TestEventResult& result, std::ostream* os) {
    Record(os, "TestEventResult")("succeeded", result.succeeded)("message", result.message);
}

}  // namespace harkwell
