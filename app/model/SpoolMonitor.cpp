#include "app/model/SpoolMonitor.h"

namespace harkwell {

SpoolMonitor::SpoolMonitor(const HarkwellPaths& paths, std::chrono::milliseconds pollInterval, WakeHandler onWake,
                           QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {
    try {
        listener_ = std::make_unique<SpoolSignalListener>(paths);
        notifier_ = std::make_unique<QSocketNotifier>(listener_->fd(), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &SpoolMonitor::signalled);
    } catch (const std::exception& error) {
        listener_.reset();
        signalError_ = error.what();
    }
    poll_.setInterval(pollInterval);
    connect(&poll_, &QTimer::timeout, this, [this] { onWake_("poll"); });
    poll_.start();
}

SpoolMonitor::~SpoolMonitor() {
    // The notifier must go before the descriptor it watches.
    notifier_.reset();
    listener_.reset();
}

void SpoolMonitor::signalled() {
    // One wake for however many hook programs posted since the last one.
    std::vector<std::string> requests;
    const size_t wakes = listener_->drain(&requests);
    for (const std::string& request : requests) {
        if (onRequest_) onRequest_(request);
    }
    if (wakes > 0) onWake_("signal");
}

}  // namespace harkwell
