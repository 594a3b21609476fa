#include "app/platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <filesystem>
#include <utility>

#include "app/platform/X11JumpPlatform.h"
#include "core/integration/ProviderDetector.h"

namespace harkwell {
namespace {

struct SettingsProgram {
    const char* program;
    std::vector<std::string> arguments;
};

// Fixed programs and arguments, GNOME's first; nothing from outside goes into them.
std::vector<SettingsProgram> settingsPrograms(DesktopActions::SettingsPage page) {
    switch (page) {
        case DesktopActions::SettingsPage::notifications:
            return {{"gnome-control-center", {"notifications"}}, {"systemsettings", {"kcm_notifications"}}};
        case DesktopActions::SettingsPage::accessibility:
            return {{"gnome-control-center", {"universal-access"}}, {"systemsettings", {"kcm_access"}}};
    }
    return {};
}

// The containing folder, opened by the desktop's default file manager.
void openContainingFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.empty() ? "/" : folder.string())));
}

class LinuxDesktopActions final : public DesktopActions {
public:
    bool openSettings(SettingsPage page) override {
        const std::vector<std::string> searchPath = ProviderDetector::environmentSearchPath();
        for (const SettingsProgram& candidate : settingsPrograms(page)) {
            for (const std::string& folder : searchPath) {
                if (folder.empty() || folder.front() != '/') continue;
                const std::string program = folder + "/" + candidate.program;
                if (!ProviderDetector::isExecutableFile(program)) continue;
                return X11JumpPlatform::startDetached(program, candidate.arguments);
            }
        }
        return false;
    }

    void revealInFiles(const std::string& path) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return openContainingFolder(path);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
        // Asynchronous with a short time-out: a file manager that never answers must not stall the window.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* done) {
            if (done->isError()) openContainingFolder(path);
            done->deleteLater();
        });
    }

    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        return X11JumpPlatform::startDetached(program, arguments);
    }

    bool accessibilityTrusted() override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

}  // namespace

std::shared_ptr<DesktopActions> makeDesktopActions() { return std::make_shared<LinuxDesktopActions>(); }

}  // namespace harkwell
