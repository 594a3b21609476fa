/*
 * Answers the process-table queries from maps that tests fill through add, which keeps the per-pid
 * table, the per-device process lists and the device names consistent with each other. The const
 * query methods bump mutable counters and record each queried pid, so a test can check how many
 * lookups, and which ones, the code under test made.
 */
#pragma once
// A process table held in memory, for tests; it counts the queries it answers.

#include <map>

#include "core/terminal/platform/ProcessTable.h"

namespace harkwell::testing {

class FakeProcessTable final : public ProcessTable {
public:
    std::map<int32_t, ProcessInfo> table;
    std::map<DeviceNumber, std::vector<ProcessPair>> byDevice;
    std::map<std::string, DeviceNumber, std::less<>> devices;  // name -> number
    // Counts calls to process(); otherQueries counts calls to the three device queries.
    mutable int processQueries = 0;
    mutable int otherQueries = 0;
    mutable std::vector<int32_t> queried;

    // Adds a process on `tty` (or on none), registering the device's name.
    void add(int32_t pid, int32_t ppid, std::optional<std::string> tty, std::string name = "sh") {
        std::optional<DeviceNumber> device;
        if (tty) {
            // A new name gets 1000 plus the number of names already known (first 1000, next 1001);
            // a name seen before keeps its number, since try_emplace leaves an existing entry
            // unchanged.
            auto [it, inserted] = devices.try_emplace(*tty, 1000 + devices.size());
            device = it->second;
            byDevice[*device].push_back({pid, ppid});
        }
        table[pid] = ProcessInfo{ppid, device, std::move(name)};
    }

    std::optional<ProcessInfo> process(int32_t pid) const override {
        ++processQueries;
        queried.push_back(pid);
        auto it = table.find(pid);
        if (it == table.end()) return std::nullopt;
        return it->second;
    }
    std::vector<ProcessPair> processes(DeviceNumber device) const override {
        ++otherQueries;
        auto it = byDevice.find(device);
        return it == byDevice.end() ? std::vector<ProcessPair>{} : it->second;
    }
    std::optional<DeviceNumber> deviceNumber(std::string_view name) const override {
        ++otherQueries;
        auto it = devices.find(name);
        if (it == devices.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> deviceName(DeviceNumber device) const override {
        ++otherQueries;
        for (const auto& [name, number] : devices) {
            if (number == device) return name;
        }
        return std::nullopt;
    }
};

}  // namespace harkwell::testing
