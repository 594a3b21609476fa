#pragma once
// The four process-table queries that locating a terminal needs. The logic in
// ControllingTerminal and TerminalHost runs only against this interface, so
// tests can hand it a fake process table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell {

// A device number in the C library's dev_t encoding (makedev/major/minor).
using DeviceNumber = uint64_t;

struct ProcessPair {
    int32_t pid = 0;
    int32_t ppid = 0;

    bool operator==(const ProcessPair&) const = default;
};

// One process as the single-process query reports it.
struct ProcessInfo {
    int32_t ppid = 0;
    // Absent when the process has no controlling terminal.
    std::optional<DeviceNumber> terminalDevice;
    // The kernel's command name, valid UTF-8 (invalid sequences replaced).
    std::string name;

    bool operator==(const ProcessInfo&) const = default;
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // One process by identifier; absent when it cannot be read (gone, no access).
    virtual std::optional<ProcessInfo> process(int32_t pid) const = 0;
    // Every process whose controlling terminal is `device`; empty on failure.
    virtual std::vector<ProcessPair> processes(DeviceNumber device) const = 0;
    // The device number of "/dev/" + name; absent when it cannot be read.
    virtual std::optional<DeviceNumber> deviceNumber(std::string_view name) const = 0;
    // The name of a character device below "/dev/" (without that prefix), or absent.
    virtual std::optional<std::string> deviceName(DeviceNumber device) const = 0;
};

// The process table of the running system.
const ProcessTable& systemProcessTable();

}  // namespace harkwell
