#pragma once
// How tests show core values when a comparison fails: records in the form the
// code itself writes them (events and snapshots as their stored JSON, dates
// as ISO 8601 text), enums by their raw value, errors by their text, instead
// of GoogleTest's dump of the bytes.
//
// The build puts this header in front of every test source (the
// HarkwellCoreTesting library's usage requirement, linked by harkwell_test),
// so a value prints the same way in every test; a test source that missed
// the header would otherwise print it as bytes, and the linker may keep
// either version of GoogleTest's printer. GoogleTest finds PrintTo by
// argument-dependent lookup, so each one sits in its type's namespace. Only
// declarations here: the types are forward-declared, so a test pays for the
// headers it includes itself.

#include <exception>
#include <iosfwd>
#include <ostream>
#include <type_traits>
#include <typeinfo>

#include "core/sessions/WaitingCycle.h"

namespace harkwell {

struct AgentEvent;
struct ConfigBackup;
struct ConfigChangePlan;
struct DateComponents;
struct EditorWindow;
struct EventDetail;
struct HarkwellPaths;
struct HookCommand;
struct HookInstallState;
struct IntegrationHealth;
struct IntegrationHealthRecord;
class JSONNode;
struct NotificationContent;
struct NotificationDecision;
struct NotificationPreferences;
struct ProcessInfo;
struct ProcessPair;
struct ProcStat;
struct ProviderDetection;
struct ReductionResult;
struct SessionKey;
struct SessionSnapshot;
struct SpoolConfiguration;
struct SpoolReadResult;
struct TerminalJumpResult;
struct Uuid;
enum class FileType;

// Every enum with a raw value prints as that value: "needsAttention".
template <class E>
    requires std::is_enum_v<E> && requires(E value) { rawValue(value); }
void PrintTo(const E& value, std::ostream* os) {
    *os << rawValue(value);
}

// "harkwell::ConfigFileError::Kind(2)" for an enum without one.
void printEnumCase(const std::type_info& type, long long value, std::ostream* os);
template <class E>
    requires std::is_enum_v<E> && (!requires(E value) { rawValue(value); })
void PrintTo(const E& value, std::ostream* os) {
    printEnumCase(typeid(E), static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)), os);
}

// Errors compare by their fields, and their text names every one of them.
template <class Error>
    requires std::is_base_of_v<std::exception, Error>
void PrintTo(const Error& error, std::ostream* os) {
    *os << error.what();
}

// capture
void PrintTo(const AgentEvent& event, std::ostream* os);
void PrintTo(const EventDetail& detail, std::ostream* os);
void PrintTo(FileType type, std::ostream* os);
void PrintTo(const HarkwellPaths& paths, std::ostream* os);
void PrintTo(const SpoolConfiguration& configuration, std::ostream* os);
void PrintTo(const SpoolReadResult& result, std::ostream* os);
void PrintTo(const Uuid& id, std::ostream* os);

// sessions
void PrintTo(const DateComponents& components, std::ostream* os);
void PrintTo(const NotificationContent& content, std::ostream* os);
void PrintTo(const NotificationDecision& decision, std::ostream* os);
void PrintTo(const NotificationPreferences& preferences, std::ostream* os);
void PrintTo(const ReductionResult& result, std::ostream* os);
void PrintTo(const SessionKey& key, std::ostream* os);
void PrintTo(const SessionSnapshot& snapshot, std::ostream* os);
void PrintTo(const WaitingCycle::Pick& pick, std::ostream* os);

// terminal
void PrintTo(const EditorWindow& window, std::ostream* os);
void PrintTo(const ProcessInfo& process, std::ostream* os);
void PrintTo(const ProcessPair& pair, std::ostream* os);
void PrintTo(const ProcStat& stat, std::ostream* os);
void PrintTo(const TerminalJumpResult& result, std::ostream* os);

// integration
void PrintTo(const ConfigBackup& backup, std::ostream* os);
void PrintTo(const ConfigChangePlan& plan, std::ostream* os);
void PrintTo(const HookCommand& command, std::ostream* os);
void PrintTo(const HookInstallState& state, std::ostream* os);
void PrintTo(const IntegrationHealth& health, std::ostream* os);
void PrintTo(const IntegrationHealthRecord& record, std::ostream* os);
void PrintTo(const JSONNode& node, std::ostream* os);
void PrintTo(const ProviderDetection& detection, std::ostream* os);

}  // namespace harkwell
