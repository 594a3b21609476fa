// Signal-driven latency: from the exit of the real harkwell-hook program to
// its session being in the app model. The poll is pushed out to an hour, so
// every figure is the spool signal's path: socket datagram, wake, ingestion
// pass on the worker, reload, model update.
//
// Usage: app_hook_latency_bench <path to harkwell-hook> [runs]
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/Sessions.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the hook with `payload` on standard input; returns the instant waitpid saw it exit.
Clock::time_point runHook(const std::string& program, const std::string& home, const std::string& payload) {
    int in[2];
    if (pipe(in) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<std::string> args{program, "claude-code", "--home", home};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    [[maybe_unused]] auto w = write(in[1], payload.data(), payload.size());
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return Clock::now();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <harkwell-hook> [runs]\n", argv[0]);
        return 2;
    }
    const std::string hook = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;

    QTemporaryDir dir;
    harkwell::AppModelOptions options;
    options.paths = harkwell::HarkwellPaths(dir.filePath("data").toStdString());
    options.settingsFile = dir.filePath("Harkwell.conf");
    options.arguments = std::vector<std::string>{"harkwell"};
    options.pollInterval = std::chrono::hours(1);
    // Detection stays in the scratch folder and starts no agent.
    options.home = dir.filePath("home").toStdString();
    options.detector = [agentHome = *options.home] {
        harkwell::ProviderDetector detector = harkwell::ProviderDetector::live(false);
        detector.homeDirectory = agentHome;
        detector.searchPath = {};
        return detector;
    };
    const std::string home = options.paths->home;
    harkwell::AppModel model(std::move(options));

    std::vector<double> latencies;
    int run = 0;
    Clock::time_point exited;
    std::string waitingFor;
    std::thread runner;

    auto next = [&] {
        if (runner.joinable()) runner.join();
        if (run == runs) {
            QCoreApplication::quit();
            return;
        }
        waitingFor = "bench-" + std::to_string(run++);
        const std::string payload = R"({"hook_event_name":"UserPromptSubmit","session_id":")" + waitingFor +
                                    R"(","cwd":"/tmp/bench","prompt":"x"})";
        // The hook runs off the main thread so the app's loop is free to react.
        runner = std::thread([&, payload] { exited = runHook(hook, home, payload); });
    };

    QObject::connect(&model.sessions(), &harkwell::Sessions::sessionsChanged, [&] {
        for (const auto& s : model.sessions().stored()) {
            if (s.key.sessionID == waitingFor) {
                runner.join();  // `exited` is set once the runner ends
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - exited).count());
                waitingFor.clear();
                QTimer::singleShot(20, next);
                return;
            }
        }
    });
    QObject::connect(&model, &harkwell::AppModel::startedChanged, [&] { QTimer::singleShot(200, next); });
    QTimer::singleShot(120'000, [] {
        std::fprintf(stderr, "timed out\n");
        QCoreApplication::exit(1);
    });
    int status = QApplication::exec();
    if (runner.joinable()) runner.join();
    if (latencies.empty()) return 1;

    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))]; };
    std::printf("hook exit -> session in model, %zu runs: median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms\n",
                latencies.size(), at(0.5), at(0.9), latencies.front(), latencies.back());
    return status;
}
