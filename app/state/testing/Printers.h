#pragma once
// How tests show the app's plain values when a comparison fails, on top of
// the store's (store/testing/Printers.h; core/testing/Printers.h says how
// this header reaches every test): records field by field, a set-up action
// or phase by its kind with what that kind carries.

#include "store/testing/Printers.h"

namespace harkwell {

struct DemoSnapshot;
struct IntegrationSnapshot;
struct IslandRect;
struct ReminderProgress;
struct SetupAction;
struct SetupOutcome;
struct SetupPhase;
struct SetupReview;
struct TestEventResult;

void PrintTo(const DemoSnapshot& snapshot, std::ostream* os);
void PrintTo(const IntegrationSnapshot& snapshot, std::ostream* os);
void PrintTo(const IslandRect& rect, std::ostream* os);
void PrintTo(const ReminderProgress& progress, std::ostream* os);
void PrintTo(const SetupAction& action, std::ostream* os);
void PrintTo(const SetupOutcome& outcome, std::ostream* os);
void PrintTo(const SetupPhase& phase, std::ostream* os);
void PrintTo(const SetupReview& review, std::ostream* os);
void PrintTo(const TestEventResult& result, std::ostream* os);

}  // namespace harkwell
