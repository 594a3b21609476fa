#pragma once
// The session bus, as far as the app may lean on it. A bus daemon that is
// stopped, or a socket that accepts and never speaks, holds every QtDBus
// connect for ever: the app's own, Qt's tray and theme code behind it (they
// wait for the same connection), and the app's exit after them (QtDBus joins
// its connecting thread). So before anything in the process connects, the
// app asks the bus itself, on a socket of its own and with a time-out, to
// authenticate it and answer Hello, as every client's first words. A bus that
// answers is used as ever. One that does not is hidden from Qt's own
// connection for the run (Qt then finds no session bus, at once), and the
// notification service connects on its own once the bus answers.

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace harkwell {

enum class BusAnswer {
    answered,     // it authenticated this user and answered Hello, or said why not
    silent,       // it took the connection and said nothing in time
    unreachable,  // nothing listens there: a connect fails at once
    notAsked,     // no address, or one this probe does not speak (QtDBus is left to it)
};

// Asks the bus at `address` (a D-Bus address list, such as
// "unix:path=/run/user/1000/bus") within `timeout`; the first address that
// takes the connection decides. Blocks for at most about `timeout`.
BusAnswer askBus(const std::string& address, std::chrono::milliseconds timeout);

// The session bus's address as libdbus finds it: DBUS_SESSION_BUS_ADDRESS,
// else the runtime folder's "bus" socket; empty when neither is there.
std::string sessionBusAddress();

// The first question to the session bus, asked on a thread of its own from
// the moment this is made, so that it runs while the app starts up. Cheap to
// drop: nothing waits for the thread.
class SessionBusProbe {
public:
    static constexpr std::chrono::milliseconds patience{1000};

    SessionBusProbe();
    // The answer, waiting until `patience` after construction at the most;
    // `silent` when none came by then.
    BusAnswer answer();
    const std::string& address() const { return address_; }

private:
    struct Shared;
    std::string address_;
    std::chrono::steady_clock::time_point started_;
    std::shared_ptr<Shared> shared_;
};

// What the app uses of the session bus: Qt's own connection when the bus
// answered at launch, else a connection of its own made once it does.
class SessionBus final : public QObject {
    Q_OBJECT
public:
    // How often a bus that stayed silent is asked again.
    static constexpr std::chrono::milliseconds askAgainEvery{2000};

    // Takes the probe's answer (waiting for it within its patience). Must be
    // made after the QApplication and before anything uses QtDBus.
    explicit SessionBus(SessionBusProbe probe, QObject* parent = nullptr);
    ~SessionBus() override;

    // The connection to use; nullopt while the bus has not answered.
    const std::optional<QDBusConnection>& connection() const { return connection_; }
    // Whether a connect to a bus that answered a moment before has not come
    // back: QtDBus would then wait for it at exit, so the program must end
    // without running its static destructors.
    bool connectStuck() const;

signals:
    // The bus answered after launch, and connection() is now set.
    void connected();

private:
    struct Shared;
    void askAgain();

    std::string address_;
    std::optional<QDBusConnection> connection_;
    std::shared_ptr<Shared> shared_;
    QTimer timer_;
};

}  // namespace harkwell
