#pragma once
// How tests show the model's values, and the notification requests and
// errors of the platform under it, when a comparison fails; on top of the
// screens' rule values (app/views/testing/Printers.h).

#include "app/views/testing/Printers.h"

namespace harkwell {

struct NotificationError;
struct NotificationRequest;
struct NotificationServerError;
struct SessionRow;
struct TerminalJump;

void PrintTo(const NotificationError& error, std::ostream* os);
void PrintTo(const NotificationRequest& request, std::ostream* os);
void PrintTo(const NotificationServerError& error, std::ostream* os);
void PrintTo(const SessionRow& row, std::ostream* os);
void PrintTo(const TerminalJump& jump, std::ostream* os);

}  // namespace harkwell
