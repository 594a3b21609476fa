/*
 * Gives GoogleTest a readable text for many of the program's types through PrintTo overloads,
 * which GoogleTest finds by argument-dependent lookup when it prints an assertion's values. Each
 * printer takes one of three routes: a Record that writes "Name{field: value, ...}", the type's
 * own JSON through printJSON, or a single text such as an identifier. A Record is a temporary: its
 * constructor writes the name and brace, each call writes one field, and its destructor writes the
 * closing brace at the end of the statement.
 */
#include "core/testing/Printers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/capture/AgentEvent.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolDrainer.h"
#include "core/capture/SpoolWriter.h"
#include "core/integration/ConfigFileWriter.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationHealth.h"
#include "core/integration/IntegrationSetup.h"
#include "core/integration/OrderedJSON.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPolicy.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"
#include "core/terminal/EditorBridge.h"
#include "core/terminal/TerminalJumpResult.h"
#include "core/terminal/platform/LinuxProcessTable.h"
#include "core/terminal/platform/ProcessTable.h"
#include "core/testing/PrintRecord.h"

namespace harkwell {

using printing::printJSON;
using printing::Record;

// Demangles the type's name; __cxa_demangle returns a malloc'd buffer, which the unique_ptr frees
// with std::free. When demangling fails the mangled name is written instead, followed by the value
// in brackets, as in "Name(2)".
void printEnumCase(const std::type_info& type, long long value, std::ostream* os) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    *os << (status == 0 && name ? name.get() : type.name()) << '(' << value << ')';
}

// --- capture

void PrintTo(const AgentEvent& event, std::ostream* os) {
    // Should encoding throw, printJSON writes "(not encodable: ...)" with the error text instead
    // of failing the test.
    printJSON(os, [&] { return EventCoding::encode(event); });
}

void PrintTo(const EventDetail& detail, std::ostream* os) {
    printJSON(os, [&] { return EventCoding::encode(detail); });
}

void PrintTo(FileType type, std::ostream* os) { *os << describe(type); }

// Even a one-field type is written as a record, as in HarkwellPaths{home: "..."}.
void PrintTo(const HarkwellPaths& paths, std::ostream* os) { Record(os, "HarkwellPaths")("home", paths.home); }

void PrintTo(const SpoolConfiguration& configuration, std::ostream* os) {
    // Each call returns the same Record, so fields appear in call order, separated by ", ".
    Record(os, "SpoolConfiguration")("maxActiveFileBytes", configuration.maxActiveFileBytes)(
        "maxOverflowFiles", configuration.maxOverflowFiles)("lockTimeout", configuration.lockTimeout)(
        "maxLineBytes", configuration.maxLineBytes);
}

void PrintTo(const SpoolReadResult& result, std::ostream* os) {
    Record(os, "SpoolReadResult")("events", result.events)("invalidLineCount", result.invalidLineCount);
}

// Written bare, without the quotes that PrintToString would put around a string.
void PrintTo(const Uuid& id, std::ostream* os) { *os << id.string(); }

// --- sessions

void PrintTo(const DateComponents& c, std::ostream* os) {
    Record(os, "DateComponents")("year", c.year)("month", c.month)("day", c.day)("hour", c.hour)(
        "minute", c.minute)("second", c.second);
}

void PrintTo(const NotificationContent& content, std::ostream* os) {
    Record(os, "NotificationContent")("kind", content.kind)("title", content.title)("body", content.body)(
        "sessionStorageID", content.sessionStorageID)("eventID", content.eventID)("dedupeKey", content.dedupeKey)(
        "playSound", content.playSound);
}

void PrintTo(const NotificationDecision& decision, std::ostream* os) {
    Record(os, "NotificationDecision")("kind", decision.kind)("suppression", decision.suppression)(
        "content", decision.content);
}

void PrintTo(const NotificationPreferences& preferences, std::ostream* os) {
    // A free encode() function, not EventCoding::encode, turns the preferences into JSON.
    printJSON(os, [&] { return encode(preferences); });
}

void PrintTo(const ReductionResult& result, std::ostream* os) {
    Record(os, "ReductionResult")("effect", result.effect)("previous", result.previous)("current", result.current);
}

// A session key prints as its storage identifier only.
void PrintTo(const SessionKey& key, std::ostream* os) { *os << key.storageID(); }

void PrintTo(const SessionSnapshot& snapshot, std::ostream* os) {
    printJSON(os, [&] { return EventCoding::encode(snapshot); });
}

void PrintTo(const WaitingCycle::Pick& pick, std::ostream* os) { Record(os, "Pick")("id", pick.id)("at", pick.at); }

// --- terminal

void PrintTo(const EditorWindow& window, std::ostream* os) {
    Record(os, "EditorWindow")("hostPid", window.hostPid)("appName", window.appName)("workspace", window.workspace)(
        "folders", window.folders)("shellPids", window.shellPids);
}

void PrintTo(const ProcessInfo& process, std::ostream* os) {
    Record(os, "ProcessInfo")("ppid", process.ppid)("terminalDevice", process.terminalDevice)("name", process.name);
}

void PrintTo(const ProcessPair& pair, std::ostream* os) { Record(os, "ProcessPair")("pid", pair.pid)("ppid", pair.ppid); }

void PrintTo(const ProcStat& stat, std::ostream* os) {
    Record(os, "ProcStat")("pid", stat.pid)("comm", stat.comm)("ppid", stat.ppid)("session", stat.session)(
        "ttyNr", stat.ttyNr);
}

void PrintTo(const TerminalJumpResult& result, std::ostream* os) {
    // logCode() is a call, so the printed value is whatever it returns at print time.
    Record(os, "TerminalJumpResult")("logCode", result.logCode())("app", result.app)("appName", result.appName)(
        "matchedWindow", result.matchedWindow)("isEditor", result.isEditor)("tty", result.tty)("detail", result.detail)(
        "displayUnavailable", result.displayUnavailable);
}

// --- integration

void PrintTo(const ConfigBackup& backup, std::ostream* os) {
    // The file location is printed through its string() text; the other values go through shown(),
    // which writes a Date or optional Date as an event timestamp and anything else as
    // PrintToString does.
    Record(os, "ConfigBackup")("url", backup.url.string())("createdAt", backup.createdAt);
}

void PrintTo(const ConfigChangePlan& plan, std::ostream* os) {
    Record(os, "ConfigChangePlan")("fileURL", plan.fileURL.string())("originalText", plan.originalText)(
        "proposedText", plan.proposedText)("diff", plan.diff);
}

void PrintTo(const HookCommand& command, std::ostream* os) {
    // The two kinds print different fields: exec prints its executable and arguments, and any
    // other kind prints only its command line.
    if (command.kind == HookCommand::Kind::exec) {
        Record(os, "exec")("executable", command.executable)("args", command.args);
    } else {
        Record(os, "shell")("commandLine", command.commandLine);
    }
}

void PrintTo(const HookInstallState& state, std::ostream* os) {
    // The record's name is rawValue() of the kind, so the state's kind heads the text instead of a
    // fixed type name.
    Record(os, rawValue(state.kind))("missingEvents", state.missingEvents)("staleHandlers", state.staleHandlers);
}

void PrintTo(const IntegrationHealth& health, std::ostream* os) {
    Record(os, rawValue(health.kind))("date", health.date);
}

void PrintTo(const IntegrationHealthRecord& record, std::ostream* os) {
    Record(os, "IntegrationHealthRecord")("setUpAt", record.setUpAt)("lastLiveEventAt", record.lastLiveEventAt);
}

// Printed as OrderedJSON::serialize writes the node, not as a record.
void PrintTo(const JSONNode& node, std::ostream* os) { *os << OrderedJSON::serialize(node, ""); }

void PrintTo(const ProviderDetection& detection, std::ostream* os) {
    Record(os, "ProviderDetection")("provider", detection.provider)("state", detection.state)(
        "executablePath", detection.executablePath)("version", detection.version)(
        "hookConfigPath", detection.hookConfigPath)("evidence", detection.evidence);
}

}  // namespace harkwell
