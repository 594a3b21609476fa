#pragma once
// How tests show the screens' rule values when a comparison fails, on top of
// the app's plain values (app/state/testing/Printers.h): each text, row,
// button and size field by field.

#include "app/state/testing/Printers.h"

namespace harkwell {

struct Choice;
struct CommandLineTools;
struct CoverageItem;
struct DiffLine;
struct EditorFacts;
struct EditorRow;
struct HealthNote;
struct IslandCorners;
struct IslandMetrics;
struct IslandSize;
struct NextStep;
struct NotificationRow;
struct PanelPoint;
struct PermissionRows;
struct PlanSummary;
struct ProviderState;
struct SetupButton;
struct SetupStep;
struct SheetButton;
struct SheetFooter;
struct TimeOfDay;

// integrations and set-up
void PrintTo(const CommandLineTools& tools, std::ostream* os);
void PrintTo(const CoverageItem& item, std::ostream* os);
void PrintTo(const DiffLine& line, std::ostream* os);
void PrintTo(const EditorFacts& facts, std::ostream* os);
void PrintTo(const EditorRow& row, std::ostream* os);
void PrintTo(const HealthNote& note, std::ostream* os);
void PrintTo(const PlanSummary& summary, std::ostream* os);
void PrintTo(const SetupButton& button, std::ostream* os);
void PrintTo(const SetupStep& step, std::ostream* os);
void PrintTo(const SheetButton& button, std::ostream* os);
void PrintTo(const SheetFooter& footer, std::ostream* os);

// settings and welcome
void PrintTo(const Choice& choice, std::ostream* os);
void PrintTo(const NextStep& step, std::ostream* os);
void PrintTo(const NotificationRow& row, std::ostream* os);
void PrintTo(const PermissionRows& rows, std::ostream* os);
void PrintTo(const ProviderState& state, std::ostream* os);
void PrintTo(const TimeOfDay& time, std::ostream* os);

// the Island and the tray panel
void PrintTo(const IslandCorners& corners, std::ostream* os);
void PrintTo(const IslandMetrics& metrics, std::ostream* os);
void PrintTo(const IslandSize& size, std::ostream* os);
void PrintTo(const PanelPoint& point, std::ostream* os);

}  // namespace harkwell
