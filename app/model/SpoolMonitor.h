#pragma once
// Wakes ingestion: at once when a hook program signals a spool append
// (reason "signal"), and every poll interval regardless (reason "poll"), so a
// lost signal delays an event by one interval at most.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolSignal.h"

namespace harkwell {

class SpoolMonitor final : public QObject {
    Q_OBJECT
public:
    using WakeHandler = std::function<void(const std::string& reason)>;
    // Requests another copy of the app sent on the same socket
    // (SpoolSignal::showMainWindowRequest).
    using RequestHandler = std::function<void(const std::string& request)>;

    // Binds the spool's signal socket and starts the poll timer. When the
    // socket cannot be bound the poll alone keeps ingestion going;
    // signalError() then says why.
    SpoolMonitor(const HarkwellPaths& paths, std::chrono::milliseconds pollInterval, WakeHandler onWake,
                 QObject* parent = nullptr);
    ~SpoolMonitor() override;

    void setRequestHandler(RequestHandler handler) { onRequest_ = std::move(handler); }

    bool listening() const { return listener_ != nullptr; }
    const std::string& signalError() const { return signalError_; }

    // Binds the socket again when it is gone from the spool folder (the
    // folder was removed, say) or was never bound; true when it was bound
    // now. signalError() says why a new try failed.
    bool listenAgainIfUnreachable();

private:
    void listen();
    void signalled();

    HarkwellPaths paths_;
    WakeHandler onWake_;
    RequestHandler onRequest_;
    std::unique_ptr<SpoolSignalListener> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
    std::string signalError_;
};

}  // namespace harkwell
