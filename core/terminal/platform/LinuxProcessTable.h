#pragma once
// The process table read from /proc: /proc/<pid>/stat for one process (its
// name, parent and controlling terminal), a scan of /proc for the processes on
// one terminal, and /dev plus /proc/tty/drivers for terminal names.

#include <optional>
#include <string>
#include <string_view>

#include "core/terminal/platform/ProcessTable.h"

namespace harkwell {

// The fields of one /proc/<pid>/stat line that we use.
struct ProcStat {
    int32_t pid = 0;
    std::string comm;  // raw bytes between the first "(" and the last ")"
    int32_t ppid = 0;
    int32_t session = 0;
    int64_t ttyNr = 0;

    bool operator==(const ProcStat&) const = default;
};

// The command name may itself hold spaces and parentheses, so it is taken
// between the first "(" and the LAST ")"; the numeric fields follow it.
std::optional<ProcStat> parseProcStat(std::string_view line);

// tty_nr in the kernel's 32-bit encoding to a dev_t; 0 (no terminal) is absent.
std::optional<DeviceNumber> deviceFromTtyNr(int64_t ttyNr);

// Name of a terminal device from its numbers: pseudo-terminals (major 136) are
// "pts/N", virtual consoles and serial ports (major 4) "ttyN" and "ttySN";
// anything else is looked up in the text of /proc/tty/drivers. The result is
// a candidate only; the table confirms it against /dev.
std::optional<std::string> terminalNameFor(unsigned major, unsigned minor,
                                           std::string_view driversText);

class LinuxProcessTable final : public ProcessTable {
public:
    // The roots are fixed for the running system; tests point them at fixtures.
    explicit LinuxProcessTable(std::string procRoot = "/proc", std::string devRoot = "/dev");

    std::optional<ProcessInfo> process(int32_t pid) const override;
    std::vector<ProcessPair> processes(DeviceNumber device) const override;
    std::optional<DeviceNumber> deviceNumber(std::string_view name) const override;
    std::optional<std::string> deviceName(DeviceNumber device) const override;

private:
    std::optional<ProcStat> readStat(const std::string& pidText) const;

    std::string procRoot_;
    std::string devRoot_;
};

}  // namespace harkwell
