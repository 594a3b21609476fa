#pragma once
// What the session screens ask of the desktop: show a file or folder in the
// file manager, put text on the clipboard, open the desktop's notification
// settings. Behind an interface so rendered tests never reach the real
// session bus, clipboard owner or settings program.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace harkwell {

class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    // Shows the item selected in the file manager, or opens the folder that
    // holds it. Never opens the item itself; never blocks.
    virtual void reveal(const std::string& path) = 0;
    // Replaces the clipboard's content with plain text.
    virtual void copyText(const QString& text) = 0;
    // Starts the desktop's notification settings when a known settings
    // program is installed; otherwise does nothing.
    virtual void openNotificationSettings() = 0;
};

// The folder that holds `path` (trailing slashes ignored); the root holds itself.
std::string containingFolder(const std::string& path);

// The settings program and its arguments for the desktop's notification
// settings, looked up on PATH by `find` (which answers the executable's path
// or nothing): GNOME's, else KDE's; nothing when neither is installed.
struct SettingsProgram {
    QString program;
    QStringList arguments;
};
std::optional<SettingsProgram> notificationSettingsProgram(const std::function<QString(const QString&)>& find);

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems)
// to show an item; when no file manager answers, hands the containing
// folder's address to `openFolder`. The call is asynchronous.
class FileManagerReveal final : public QObject {
    Q_OBJECT
public:
    FileManagerReveal(QDBusConnection bus, std::function<void(const QUrl&)> openFolder, int timeoutMs = 5000,
                      QObject* parent = nullptr);
    void reveal(const std::string& path);

signals:
    // The request ended: shown by the file manager, or the folder opened.
    void finished(bool shownByFileManager);

private:
    void fallBack(const std::string& path);

    QDBusConnection bus_;
    std::function<void(const QUrl&)> openFolder_;
    int timeoutMs_;
};

// The desktop's own: the session bus's file manager (else QDesktopServices on
// the folder), QClipboard, and the settings program started detached with an
// argument list, never through a shell.
std::unique_ptr<DesktopActions> makeDesktopActions();

}  // namespace harkwell
