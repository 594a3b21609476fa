/*
 * Answers process-table queries by reading text files under a proc root and device nodes under a
 * dev root, both fixed at construction. process() and processes() both go through readStat(),
 * which reads one <pid>/stat file and hands it to parseProcStat(); deviceFromTtyNr() then turns
 * its tty_nr into a device number. deviceName() names pseudo-terminals and major-4 devices from
 * their numbers alone. For other majors it reads tty/drivers and keeps the candidate only when
 * deviceNumber() finds a character device with that exact number.
 */
#include "core/terminal/platform/LinuxProcessTable.h"
#include "core/capture/Utf8.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace harkwell {

namespace {

// Reads a small file whole (at most `limit` bytes); absent when it cannot be opened or read.
std::optional<std::string> readSmallFile(const std::string& path, size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    bool ok = true;
    // The limit is tested before each read, so the text can pass it by less than one buffer: with
    // a limit of 8192 and 8191 bytes held, one more read may add 4096.
    while (text.size() < limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error discards what was read so far and the
        // result is absent.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return text;
}

// Accepts only text that from_chars consumes whole: "34819" gives 34819, while "12x", "" or " 5"
// give nothing; a leading '-' parses only for signed types.
template <class Int> std::optional<Int> parseInteger(std::string_view text) {
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Splits at runs of spaces and tabs.
std::vector<std::string_view> fields(std::string_view text) {
    // Newlines are not separators, so the last field of a stat line keeps its '\n'; parseProcStat
    // reads only the first five fields after the name, and terminalNameFor passes lines without
    // their newline.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

bool isAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<ProcStat> parseProcStat(std::string_view line) {
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    // The name is whatever lies between the first '(' and the last ')', so "77 (a) b (c)) R ..."
    // yields "a) b (c)"; a line lacking either bracket is rejected.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    std::string_view pidText = line.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') pidText.remove_suffix(1);
    auto pid = parseInteger<int32_t>(pidText);
    if (!pid) return std::nullopt;

    // After the name: state, ppid, pgrp, session, tty_nr, ...
    auto rest = fields(line.substr(close + 1));
    if (rest.size() < 5) return std::nullopt;
    auto ppid = parseInteger<int32_t>(rest[1]);
    auto session = parseInteger<int32_t>(rest[3]);
    auto ttyNr = parseInteger<int64_t>(rest[4]);
    if (!ppid || !session || !ttyNr) return std::nullopt;

    ProcStat stat;
    stat.pid = *pid;
    stat.comm = std::string(line.substr(open + 1, close - open - 1));
    stat.ppid = *ppid;
    stat.session = *session;
    stat.ttyNr = *ttyNr;
    return stat;
}

std::optional<DeviceNumber> deviceFromTtyNr(int64_t ttyNr) {
    auto value = static_cast<uint32_t>(ttyNr);
    if (value == 0) return std::nullopt;
    // Bits 8–19 hold the major; the minor's low byte is bits 0–7 and its upper bits come from bits
    // 20–31. So 34816 (0x8800) gives 136:0 and 1025 (0x401) gives 4:1.
    unsigned major = (value >> 8) & 0xfffu;
    unsigned minor = (value & 0xffu) | ((value >> 12) & 0xfff00u);
    return static_cast<DeviceNumber>(makedev(major, minor));
}

std::optional<std::string> terminalNameFor(unsigned major, unsigned minor,
                                           std::string_view driversText) {
    if (major == 136) return "pts/" + std::to_string(minor);
    if (major == 4) {
        // Minors 0–63 are virtual consoles and 64–255 serial ports counted from 64, so 4:70 is
        // "ttyS6"; higher minors get no name here.
        if (minor < 64) return "tty" + std::to_string(minor);
        if (minor < 256) return "ttyS" + std::to_string(minor - 64);
        return std::nullopt;
    }
    // Lines read: driver name, node, major, minor or minor range, type.
    size_t pos = 0;
    while (pos < driversText.size()) {
        size_t end = driversText.find('\n', pos);
        if (end == std::string_view::npos) end = driversText.size();
        auto f = fields(driversText.substr(pos, end - pos));
        pos = end + 1;
        if (f.size() < 5) continue;
        std::string_view node = f[1];
        if (node.substr(0, 5) != "/dev/" || node.size() == 5) continue;
        auto lineMajor = parseInteger<unsigned>(f[2]);
        if (!lineMajor || *lineMajor != major) continue;
        std::string_view range = f[3];
        size_t dash = range.find('-');
        auto first = parseInteger<unsigned>(range.substr(0, dash));
        // A range "0-511" gives 0 and 511; a single "1" gives the same value for both ends.
        auto last = dash == std::string_view::npos ? first : parseInteger<unsigned>(range.substr(dash + 1));
        if (!first || !last || minor < *first || minor > *last) continue;
        std::string base(node.substr(5));
        // A single-minor line whose type starts with "system" names the node itself ("console" for
        // 5:1); otherwise the offset from the range start is appended, as in "ttyUSB3" for 188:3,
        // with a slash only for "pts".
        if (dash == std::string_view::npos && f[4].substr(0, 6) == "system") return base;
        std::string index = std::to_string(minor - *first);
        if (base == "pts") return base + "/" + index;
        return base + index;
    }
    return std::nullopt;
}

LinuxProcessTable::LinuxProcessTable(std::string procRoot, std::string devRoot)
    : procRoot_(std::move(procRoot)), devRoot_(std::move(devRoot)) {}

std::optional<ProcStat> LinuxProcessTable::readStat(const std::string& pidText) const {
    auto text = readSmallFile(procRoot_ + "/" + pidText + "/stat", 8192);
    if (!text) return std::nullopt;
    return parseProcStat(*text);
}

std::optional<ProcessInfo> LinuxProcessTable::process(int32_t pid) const {
    // A negative pid is refused before it can become a path component.
    if (pid < 0) return std::nullopt;
    auto stat = readStat(std::to_string(pid));
    // The file must report the pid that was asked for, so a stat file naming another process is
    // rejected.
    if (!stat || stat->pid != pid) return std::nullopt;
    ProcessInfo info;
    info.ppid = stat->ppid;
    info.terminalDevice = deviceFromTtyNr(stat->ttyNr);
    // Like the kernel's fixed command-name field: the bytes up to the first NUL.
    std::string_view comm = stat->comm;
    info.name = repairUtf8(comm.substr(0, comm.find('\0')));
    return info;
}

std::vector<ProcessPair> LinuxProcessTable::processes(DeviceNumber device) const {
    std::vector<ProcessPair> out;
    DIR* dir = ::opendir(procRoot_.c_str());
    if (!dir) return out;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!isAllDigits(name)) continue;
        auto stat = readStat(std::string(name));  // a process that has exited is skipped
        if (!stat) continue;
        // A process without a terminal decodes to nothing, which never equals a device. Unlike
        // process(), the pid is taken from the file, not from the entry name.
        if (deviceFromTtyNr(stat->ttyNr) == device) out.push_back({stat->pid, stat->ppid});
    }
    ::closedir(dir);
    return out;
}

std::optional<DeviceNumber> LinuxProcessTable::deviceNumber(std::string_view name) const {
    std::string path = devRoot_ + "/" + std::string(name);
    struct stat st {};
    // Only a character device counts; a regular file or a missing path gives nothing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
    return static_cast<DeviceNumber>(st.st_rdev);
}

std::optional<std::string> LinuxProcessTable::deviceName(DeviceNumber device) const {
    unsigned maj = major(device);
    unsigned min = minor(device);
    // The common cases are known without touching the file system: the hook
    // program asks this on every event.
    if (maj == 136 || maj == 4) return terminalNameFor(maj, min, {});
    auto drivers = readSmallFile(procRoot_ + "/tty/drivers", 65536);
    if (!drivers) return std::nullopt;
    auto name = terminalNameFor(maj, min, *drivers);
    // The drivers table does not tell every driver's numbering base: believe
    // the name only when /dev agrees.
    if (!name || deviceNumber(*name) != device) return std::nullopt;
    return name;
}

const ProcessTable& systemProcessTable() {
    // One table over /proc and /dev, built on the first call; C++ initializes a function-local
    // static once, even with concurrent callers.
    static const LinuxProcessTable table;
    return table;
}

}  // namespace harkwell
