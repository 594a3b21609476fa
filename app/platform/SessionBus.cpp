#include "app/platform/SessionBus.h"

#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/capture/FileIO.h"
#include "core/capture/Utf8.h"

namespace harkwell {
namespace {

using Clock = std::chrono::steady_clock;

// One "unix:" transport of an address list; others are not asked.
struct UnixAddress {
    std::string name;
    bool abstract = false;
};

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// A value of an address, its "%xx" escapes undone; nullopt when malformed.
std::optional<std::string> unescaped(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size()) return std::nullopt;
        const int high = hexDigitValue(static_cast<unsigned char>(value[i + 1]));
        const int low = hexDigitValue(static_cast<unsigned char>(value[i + 2]));
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The transports of an address list in order; nullopt for a transport this
// probe does not speak, which leaves the whole list to QtDBus.
std::optional<std::vector<UnixAddress>> unixAddresses(std::string_view list) {
    std::vector<UnixAddress> addresses;
    while (!list.empty()) {
        const size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (entry.empty()) continue;
        if (!entry.starts_with("unix:")) return std::nullopt;
        entry.remove_prefix(5);
        std::optional<UnixAddress> found;
        while (!entry.empty()) {
            const size_t comma = entry.find(',');
            const std::string_view pair = entry.substr(0, comma);
            entry.remove_prefix(comma == std::string_view::npos ? entry.size() : comma + 1);
            const size_t equals = pair.find('=');
            if (equals == std::string_view::npos) return std::nullopt;
            const std::string_view key = pair.substr(0, equals);
            auto value = unescaped(pair.substr(equals + 1));
            if (!value) return std::nullopt;
            if (key == "path") found = UnixAddress{*value, false};
            else if (key == "abstract") found = UnixAddress{*value, true};
            else if (key != "guid") return std::nullopt;  // runtime=, dir=, tmpdir=: not a client's
        }
        if (!found || found->name.empty()) return std::nullopt;
        addresses.push_back(std::move(*found));
    }
    if (addresses.empty()) return std::nullopt;
    return addresses;
}

// Waits for `events` on `fd` until `deadline`; false when the time ran out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        struct pollfd item {fd, events, 0};
        const int ready = ::poll(&item, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads what comes until `enough` says so, the peer closes, or the time runs
// out; false in the last case.
template <class Enough> bool receiveUntil(int fd, std::string& received, Clock::time_point deadline, Enough enough) {
    char buffer[512];
    while (!enough(received)) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            received.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            return true;  // closed: the peer spoke by hanging up
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLIN, deadline)) return false;
        } else {
            return true;  // a reset is an answer too
        }
    }
    return true;
}

// The bus's Hello, the first call of every client: a method call to
// org.freedesktop.DBus, little-endian, serial 1, no body.
std::string helloMessage() {
    std::string message = {'l', 1, 0, 1};
    auto align = [&](size_t to) {
        while (message.size() % to != 0) message += '\0';
    };
    auto uint32 = [&](uint32_t value) {
        align(4);
        for (int i = 0; i < 4; ++i) message += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    auto field = [&](char code, char type, std::string_view value) {
        align(8);
        message += code;
        message += '\1';
        message += type;
        message += '\0';
        uint32(static_cast<uint32_t>(value.size()));
        message += value;
        message += '\0';
    };
    uint32(0);  // body length
    uint32(1);  // serial
    uint32(0);  // header fields' length, filled in below
    align(8);
    const size_t fieldsStart = message.size();
    field(1, 'o', "/org/freedesktop/DBus");
    field(6, 's', "org.freedesktop.DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    const uint32_t length = static_cast<uint32_t>(message.size() - fieldsStart);
    for (int i = 0; i < 4; ++i) message[12 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    align(8);
    return message;
}

BusAnswer askOne(const UnixAddress& address, Clock::time_point deadline) {
    struct sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const size_t offset = address.abstract ? 1 : 0;
    if (address.name.size() + offset >= sizeof where.sun_path) return BusAnswer::unreachable;
    std::memcpy(where.sun_path + offset, address.name.data(), address.name.size());
    const auto length = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + offset + address.name.size() +
                                               (address.abstract ? 0 : 1));
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return BusAnswer::unreachable;
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const struct sockaddr*>(&where), length) == 0) break;
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            if (!waitFor(socket.get(), POLLOUT, deadline)) return BusAnswer::silent;
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) return BusAnswer::unreachable;
            break;
        }
        // A full backlog: the bus takes no connection from anyone now.
        if (errno == EAGAIN) {
            if (Clock::now() >= deadline) return BusAnswer::silent;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        return BusAnswer::unreachable;
    }

    std::string hexUid;
    for (unsigned char c : std::to_string(::getuid())) appendHex(hexUid, c);
    if (!sendAll(socket.get(), std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n", deadline))
        return BusAnswer::silent;
    std::string reply;
    if (!receiveUntil(socket.get(), reply, deadline, [](const std::string& r) { return r.find("\r\n") != r.npos; }))
        return BusAnswer::silent;
    // Rejected or refused, the bus is alive: QtDBus hears the same at once.
    if (!reply.starts_with("OK ")) return BusAnswer::answered;
    if (!sendAll(socket.get(), "BEGIN\r\n" + helloMessage(), deadline)) return BusAnswer::silent;
    std::string answer;
    // The reply's fixed header: the bus is serving its clients.
    if (!receiveUntil(socket.get(), answer, deadline, [](const std::string& r) { return r.size() >= 16; }))
        return BusAnswer::silent;
    return BusAnswer::answered;
}

}  // namespace

BusAnswer askBus(const std::string& address, std::chrono::milliseconds timeout) {
    const auto addresses = unixAddresses(address);
    if (!addresses) return BusAnswer::notAsked;
    const auto deadline = Clock::now() + timeout;
    // As libdbus does: the first transport that takes the connection is the bus.
    for (const UnixAddress& one : *addresses) {
        const BusAnswer answer = askOne(one, deadline);
        if (answer != BusAnswer::unreachable) return answer;
    }
    return BusAnswer::unreachable;
}

std::string sessionBusAddress() {
    // QtDBus's libdbus reads the same two places; the app must ask the bus it
    // would connect to.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid()) {
            std::string escaped = "unix:path=";
            for (unsigned char c : socket) {
                if (std::isalnum(c) || std::strchr("-_/.\\*", c)) {
                    escaped += static_cast<char>(c);
                } else {
                    escaped += '%';
                    appendHex(escaped, c);
                }
            }
            return escaped;
        }
    }
    return {};
}

// ---------------------------------------------------------------- the first question

struct SessionBusProbe::Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<BusAnswer> answer;
};

SessionBusProbe::SessionBusProbe()
    : address_(sessionBusAddress()), started_(Clock::now()), shared_(std::make_shared<Shared>()) {
    std::thread([shared = shared_, address = address_] {
        const BusAnswer answer = askBus(address, patience);
        std::lock_guard lock(shared->mutex);
        shared->answer = answer;
        shared->done.notify_all();
    }).detach();
}

BusAnswer SessionBusProbe::answer() {
    std::unique_lock lock(shared_->mutex);
    shared_->done.wait_until(lock, started_ + patience, [&] { return shared_->answer.has_value(); });
    return shared_->answer.value_or(BusAnswer::silent);
}

// ---------------------------------------------------------------- the bus the app uses

// What a question or a connect on a thread of its own hands back to the
// main thread, which reads it on its timer: no call crosses into a QObject
// that may be gone.
struct SessionBus::Shared {
    std::mutex mutex;
    bool asking = false;
    std::atomic<bool> connecting{false};
    std::optional<QDBusConnection> connection;
};

namespace {

const QString ownConnectionName = QStringLiteral("harkwell-session-bus");

}  // namespace

SessionBus::SessionBus(SessionBusProbe probe, QObject* parent)
    : QObject(parent), address_(probe.address()), shared_(std::make_shared<Shared>()) {
    if (probe.answer() != BusAnswer::silent) {
        connection_ = QDBusConnection::sessionBus();
        return;
    }
    // Qt's own connection is made once and kept: made now against an address
    // that fails at once, nothing in the process ever waits for this bus.
    // Programs the app starts still get the environment as it was.
    const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> real = set ? std::optional<std::string>(set) : std::nullopt;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    (void)QDBusConnection::sessionBus();
    if (real) ::setenv("DBUS_SESSION_BUS_ADDRESS", real->c_str(), 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    timer_.setInterval(askAgainEvery);
    connect(&timer_, &QTimer::timeout, this, &SessionBus::askAgain);
    timer_.start();
}

SessionBus::~SessionBus() = default;

bool SessionBus::connectStuck() const { return shared_->connecting.load(); }

void SessionBus::askAgain() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->connection) {
        connection_ = std::move(shared_->connection);
        shared_->connection.reset();
        lock.unlock();
        timer_.stop();
        emit connected();
        return;
    }
    if (shared_->asking) return;
    shared_->asking = true;
    lock.unlock();
    std::thread([shared = shared_, address = address_] {
        const BusAnswer answer = askBus(address, SessionBusProbe::patience);
        std::optional<QDBusConnection> made;
        if (answer == BusAnswer::answered) {
            // It answered a moment ago; should it stop again right now, the
            // wait is this thread's, and the exit knows (connectStuck).
            shared->connecting = true;
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), ownConnectionName);
            shared->connecting = false;
            if (bus.isConnected()) made = bus;
            else QDBusConnection::disconnectFromBus(ownConnectionName);
        }
        std::lock_guard lock(shared->mutex);
        shared->asking = false;
        shared->connection = std::move(made);
    }).detach();
}

}  // namespace harkwell
