/*
 * Wakes ingestion from two sources: a socket listener whose descriptor a QSocketNotifier watches,
 * and a poll timer that fires regardless. listen() builds the listener and its notifier together
 * and drops both if either throws, keeping the error text; listenAgainIfUnreachable() repeats that
 * when the socket is gone. Each signal drains the socket, hands on any requests, then wakes at
 * most once.
 */
#include "app/model/SpoolMonitor.h"

namespace harkwell {

SpoolMonitor::SpoolMonitor(const HarkwellPaths& paths, std::chrono::milliseconds pollInterval, WakeHandler onWake,
                           QObject* parent)
    : QObject(parent), paths_(paths), onWake_(std::move(onWake)) {
    listen();
    poll_.setInterval(pollInterval);
    connect(&poll_, &QTimer::timeout, this, [this] { onWake_("poll"); });
    poll_.start();
}

SpoolMonitor::~SpoolMonitor() {
    // The notifier must go before the descriptor it watches.
    notifier_.reset();
    listener_.reset();
}

void SpoolMonitor::listen() {
    notifier_.reset();
    listener_.reset();
    try {
        listener_ = std::make_unique<SpoolSignalListener>(paths_);
        notifier_ = std::make_unique<QSocketNotifier>(listener_->fd(), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &SpoolMonitor::signalled);
        signalError_.clear();
    } catch (const std::exception& error) {
        notifier_.reset();
        listener_.reset();
        signalError_ = error.what();
    }
}

bool SpoolMonitor::listenAgainIfUnreachable() {
    // Returns false at once while the bound socket still answers, so a working listener is not
    // rebuilt.
    if (listener_ && listener_->isReachable()) return false;
    listen();
    return listening();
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
