/*
 * Provides the Linux DesktopActions. A settings page is opened by starting the first installed
 * program from a fixed list for that page. Revealing a file goes through FileManagerReveal on the
 * session bus and falls back to a FolderOpener. Window access is reported only under the X11
 * platform plugin. desktopFolderOpener runs a handler process whose exit status becomes the
 * answer, and containingFolder derives the folder that FileManagerReveal opens.
 */
#include "app/platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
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
    // A page value outside the two listed gets no candidates, so it is neither offered nor opened.
    return {};
}

// The first of the page's programs that is installed, with its arguments.
std::optional<std::pair<std::string, std::vector<std::string>>> settingsProgram(DesktopActions::SettingsPage page) {
    // The search path is read on each lookup, so a program installed while the app runs is found
    // on the next call. When both programs are installed, gnome-control-center wins because it
    // comes first.
    const std::vector<std::string> searchPath = ExecutableSearch::environmentSearchPath();
    for (const SettingsProgram& candidate : settingsPrograms(page)) {
        if (auto program = ExecutableSearch::findOnSearchPath(candidate.program, searchPath))
            return std::pair{*program, candidate.arguments};
    }
    return std::nullopt;
}

class LinuxDesktopActions final : public DesktopActions {
public:
    explicit LinuxDesktopActions(FolderOpener openFolder) : openFolder_(std::move(openFolder)) {}

    bool openSettings(SettingsPage page) override {
        // Searched again on every call; false when nothing is installed or startDetached reports
        // failure.
        auto program = settingsProgram(page);
        return program && X11JumpPlatform::startDetached(program->first, program->second);
    }

    bool canOpenSettings(SettingsPage page) override { return settingsProgram(page).has_value(); }

    void revealInFiles(const std::string& path, std::function<void(bool)> done) override {
        // A temporary revealer per call: its reply handler holds copies of what it needs, so the
        // answer still arrives after this object is gone. shownByFileManager and folderOpened both
        // count as true.
        FileManagerReveal(QDBusConnection::sessionBus(), openFolder_)
            .reveal(path, [done = std::move(done)](FileManagerReveal::Outcome outcome) {
                done(outcome != FileManagerReveal::Outcome::notOpened);
            });
    }

    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        return X11JumpPlatform::startDetached(program, arguments);
    }

    // True only on the xcb (X11) platform plugin; on any other platform window access is reported
    // as unavailable.
    bool accessibilityTrusted() override { return QGuiApplication::platformName() == QLatin1String("xcb"); }

private:
    FolderOpener openFolder_;
};

}  // namespace

FolderOpener desktopFolderOpener(std::string program) {
    // Qt's own opener (QDesktopServices) runs the same handler detached: it
    // cannot say whether anything opened, and the handler's complaints land
    // on the app's standard error.
    return [program = std::move(program)](const QUrl& folder, std::function<void(bool)> done) {
        // No parent: a handler still running when the app ends is not killed.
        auto* handler = new QProcess;
        handler->setProgram(QString::fromStdString(program));
        handler->setArguments({folder.toString(QUrl::FullyEncoded)});
        handler->setStandardInputFile(QProcess::nullDevice());
        handler->setStandardOutputFile(QProcess::nullDevice());
        handler->setStandardErrorFile(QProcess::nullDevice());
        // Both handlers share one callback. std::exchange empties it on first use, so done is
        // called at most once even if both signals fire. A start failure answers false through
        // errorOccurred, and a crash answers false through finished with CrashExit.
        auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
        QObject::connect(handler, &QProcess::finished, handler,
                         [handler, answer](int status, QProcess::ExitStatus how) {
                             handler->deleteLater();
                             // Only a normal exit with status 0 counts as opened; for example,
                             // exit 3 gives false.
                             if (*answer) std::exchange(*answer, {})(how == QProcess::NormalExit && status == 0);
                         });
        QObject::connect(handler, &QProcess::errorOccurred, handler, [handler, answer](QProcess::ProcessError error) {
            // A handler that started reports its end through finished.
            if (error != QProcess::FailedToStart) return;
            handler->deleteLater();
            if (*answer) std::exchange(*answer, {})(false);
        });
        handler->start();
    };
}

std::shared_ptr<DesktopActions> makeDesktopActions(FolderOpener openFolder) {
    return std::make_shared<LinuxDesktopActions>(std::move(openFolder));
}

std::string containingFolder(const std::string& path) {
    // Trailing slashes are stripped, but one is kept for "/". Then the last slash splits the path:
    // "/work/shop/" becomes "/work", "/work" becomes "/", "run.sh" becomes ".", and "/work//shop"
    // becomes "/work/" because only the final slash is cut.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, int timeoutMs)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder)), timeoutMs_(timeoutMs) {}

void FileManagerReveal::reveal(const std::string& path, std::function<void(Outcome)> done) const {
    // The folder, never the item: opening the item would run or open it with
    // whatever program claims its type.
    auto fallBack = [openFolder = openFolder_, folder = containingFolder(path), done] {
        openFolder(QUrl::fromLocalFile(QString::fromStdString(folder)), [done](bool opened) {
            if (done) done(opened ? Outcome::folderOpened : Outcome::notOpened);
        });
    };
    // Without a connected bus, no call is tried; the folder handler is asked at once.
    if (!bus_.isConnected()) return fallBack();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of item addresses and a startup id; the id is left empty.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)} << QString();
    // A file manager that never answers must not stall the window.
    callAsync(bus_, call, timeoutMs_, nullptr, [fallBack, done](const QDBusMessage& answer) {
        // Any error, such as a time-out or no file manager on the bus, falls back to opening the
        // folder; any other answer counts as shown.
        if (answer.type() == QDBusMessage::ErrorMessage) return fallBack();
        if (done) done(Outcome::shownByFileManager);
    });
}

}  // namespace harkwell
