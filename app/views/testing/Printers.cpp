/*
 * Implements the Google Test PrintTo overloads for the screens' rule values, so a failed
 * comparison shows each field by name instead of raw bytes. Each overload opens a printing::Record
 * with the type name and chains one call per field, pairing a literal field name with the member.
 * Fields print in the order of the chain, and Printers_test.cpp expects text such as
 * `SheetButton{title: "Cancel", role: "cancel", …}`, so reordering or renaming a pair changes that
 * output.
 */
#include "app/views/testing/Printers.h"

#include "app/views/IntegrationViews.h"
#include "app/views/IslandRules.h"
#include "app/views/MenuBarRules.h"
#include "app/views/SettingsViews.h"
#include "app/views/SetupReviewViews.h"
#include "app/views/WelcomeViews.h"
#include "core/testing/PrintRecord.h"

namespace harkwell {

using printing::Record;

// --- integrations and set-up

void PrintTo(const CommandLineTools& tools, std::ostream* os) {
    Record(os, "CommandLineTools")("harkwellctl", tools.harkwellctl)("harkwellHook", tools.harkwellHook);
}

void PrintTo(const CoverageItem& item, std::ostream* os) {
    Record(os, "CoverageItem")("signal", item.signal)("level", item.level)("note", item.note);
}

void PrintTo(const DiffLine& line, std::ostream* os) {
    Record(os, "DiffLine")("text", line.text)("kind", line.kind);
}

void PrintTo(const EditorFacts& facts, std::ostream* os) {
    Record(os, "EditorFacts")("name", facts.name)("bundleIdentifier", facts.bundleIdentifier)(
        "hasExtension", facts.hasExtension);
}

void PrintTo(const EditorRow& row, std::ostream* os) {
    Record(os, "EditorRow")("name", row.name)("bundleIdentifier", row.bundleIdentifier)(
        "hasExtension", row.hasExtension)("installTitle", row.installTitle)("installToolTip", row.installToolTip);
}

void PrintTo(const HealthNote& note, std::ostream* os) {
    // `kind` is a nested enum without a raw value, so the tests expect it printed as its type and
    // number, for example `harkwell::HealthNote::Kind(2)`; `tips` prints as a braced list.
    Record(os, "HealthNote")("kind", note.kind)("title", note.title)("lead", note.lead)("tips", note.tips);
}

void PrintTo(const PlanSummary& summary, std::ostream* os) {
    Record(os, "PlanSummary")("changesFile", summary.changesFile)("unchangedText", summary.unchangedText)(
        "changeTitle", summary.changeTitle)("changeNote", summary.changeNote);
}

void PrintTo(const SetupButton& button, std::ostream* os) {
    Record(os, "SetupButton")("title", button.title)("action", button.action)("prominent", button.prominent)(
        "enabled", button.enabled);
}

void PrintTo(const SetupStep& step, std::ostream* os) {
    Record(os, "SetupStep")("text", step.text)("command", step.command);
}

void PrintTo(const SheetButton& button, std::ostream* os) {
    // The chain follows the struct's member order, which the expected text in Printers_test.cpp
    // repeats exactly.
    Record(os, "SheetButton")("title", button.title)("role", button.role)("enabled", button.enabled)(
        "isDefault", button.isDefault)("isCancel", button.isCancel)("destructive", button.destructive);
}

void PrintTo(const SheetFooter& footer, std::ostream* os) {
    // `leading` is optional and prints as "(nullopt)" when empty; `trailing` prints as a braced
    // list of SheetButton records, each through the overload above.
    Record(os, "SheetFooter")("leading", footer.leading)("trailing", footer.trailing);
}

// --- settings and welcome

void PrintTo(const Choice& choice, std::ostream* os) {
    Record(os, "Choice")("label", choice.label)("value", choice.value);
}

// `provider` is an optional enum with a raw value, so the tests expect "(codexCLI)" when set and
// "(nullopt)" when empty.
void PrintTo(const NextStep& step, std::ostream* os) { Record(os, "NextStep")("provider", step.provider); }

void PrintTo(const NotificationRow& row, std::ostream* os) {
    // `status` prints as its raw value, such as "done", not as a number.
    Record(os, "NotificationRow")("status", row.status)("detail", row.detail)("button", row.button)(
        "buttonAction", row.buttonAction);
}

void PrintTo(const PermissionRows& rows, std::ostream* os) {
    Record(os, "PermissionRows")("label", rows.label)("explanation", rows.explanation)("button", rows.button)(
        "buttonAction", rows.buttonAction);
}

void PrintTo(const ProviderState& state, std::ostream* os) {
    Record(os, "ProviderState")("status", state.status)("detail", state.detail)("action", state.action);
}

void PrintTo(const TimeOfDay& time, std::ostream* os) {
    Record(os, "TimeOfDay")("hour", time.hour)("minute", time.minute);
}

// --- the Island and the tray panel

void PrintTo(const IslandCorners& corners, std::ostream* os) {
    Record(os, "IslandCorners")("top", corners.top)("bottom", corners.bottom);
}

void PrintTo(const IslandMetrics& metrics, std::ostream* os) {
    // Every field goes through the same chain, whatever its type.
    Record(os, "IslandMetrics")("hasNotch", metrics.hasNotch)("band", metrics.band)("notchWidth", metrics.notchWidth);
}

void PrintTo(const IslandSize& size, std::ostream* os) {
    Record(os, "IslandSize")("width", size.width)("height", size.height);
}

void PrintTo(const PanelPoint& point, std::ostream* os) { Record(os, "PanelPoint")("x", point.x)("y", point.y); }

}  // namespace harkwell
