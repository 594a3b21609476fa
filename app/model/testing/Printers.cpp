/*
 * Prints model, notification and terminal-jump values for failed test comparisons as a named
 * record of labelled fields, such as SessionRow{session: …, shownStatus: completed, explanation:
 * "Finished."}; fields print in the order they are passed to Record.
 */
#include "app/model/testing/Printers.h"

#include "app/model/AppModel.h"
#include "app/model/ListModels.h"
#include "app/model/NotificationService.h"
#include "app/state/TerminalJump.h"
#include "app/platform/NotificationServer.h"
#include "core/testing/PrintRecord.h"

namespace harkwell {

using printing::Record;

void PrintTo(const NotificationError& error, std::ostream* os) {
    Record(os, "NotificationError")("description", error.description)("detail", error.detail)(
        "noReply", error.noReply);
}

// soundName is optional; an empty one prints as (nullopt).
void PrintTo(const NotificationRequest& request, std::ostream* os) {
    Record(os, "NotificationRequest")("appName", request.appName)("summary", request.summary)("body", request.body)(
        "desktopEntry", request.desktopEntry)("soundName", request.soundName);
}

void PrintTo(const NotificationServerError& error, std::ostream* os) {
    Record(os, "NotificationServerError")("kind", error.kind)("name", error.name)("message", error.message);
}

void PrintTo(const SessionRow& row, std::ostream* os) {
    Record(os, "SessionRow")("session", row.session)("shownStatus", row.shownStatus)(
        "explanation", row.explanation);
}

void PrintTo(const TerminalJump& jump, std::ostream* os) {
    Record(os, "TerminalJump")("sessionID", jump.sessionID)("result", jump.result);
}

}  // namespace harkwell
