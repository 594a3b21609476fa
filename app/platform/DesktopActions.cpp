#include "app/platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <optional>
#include <utility>

#include "app/platform/DBusCall.h"
#include "app/platform/X11JumpPlatform.h"
#include "core/capture/ExecutableSearch.h"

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

// The first of the page's programs that is installed, with its arguments.
std::optional<std::pair<std::string, std::vector<std::string>>> settingsProgram(DesktopActions::SettingsPage page) {
    const std::vector<std::string> searchPath = ExecutableSearch::environmentSearchPath();
    for (const SettingsProgram& candidate : settingsPrograms(page)) {
        if (auto program = ExecutableSearch::findOnSearchPath(candidate.program, searchPath))
            return std::pair{*program, candidate.arguments};
    }
    return std::nullopt;
}

class LinuxDesktopActions final : public DesktopActions {
public:
    bool openSettings(SettingsPage page) override {
        auto program = settingsProgram(page);
        return program && X11JumpPlatform::startDetached(program->first, program->second);
    }

    bool canOpenSettings(SettingsPage page) override { return settingsProgram(page).has_value(); }

    void revealInFiles(const std::string& path) override {
        // The containing folder is opened by the desktop's default file manager.
        FileManagerReveal(QDBusConnection::sessionBus(), [](const QUrl& folder) {
            QDesktopServices::openUrl(folder);
        }).reveal(path);
    }

    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        return X11JumpPlatform::startDetached(program, arguments);
    }

    bool accessibilityTrusted() override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

}  // namespace

std::shared_ptr<DesktopActions> makeDesktopActions() { return std::make_shared<LinuxDesktopActions>(); }

std::string containingFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, std::function<void(const QUrl&)> openFolder, int timeoutMs)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder)), timeoutMs_(timeoutMs) {}

void FileManagerReveal::reveal(const std::string& path, std::function<void(bool)> done) const {
    // The folder, never the item: opening the item would run or open it with
    // whatever program claims its type.
    auto fallBack = [openFolder = openFolder_, folder = containingFolder(path), done] {
        openFolder(QUrl::fromLocalFile(QString::fromStdString(folder)));
        if (done) done(false);
    };
    if (!bus_.isConnected()) return fallBack();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)} << QString();
    // A file manager that never answers must not stall the window.
    callAsync(bus_, call, timeoutMs_, nullptr, [fallBack, done](const QDBusMessage& answer) {
        if (answer.type() == QDBusMessage::ErrorMessage) return fallBack();
        if (done) done(true);
    });
}

}  // namespace harkwell
