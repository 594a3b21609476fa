#pragma once
// What the set-up and settings screens ask of the desktop: opening its
// settings on a page, showing a file in the file manager, starting an
// editor's own program, and whether other apps' windows can be read and
// raised. The model's default does nothing; the app installs the desktop's
// own (makeDesktopActions) and tests a recording fake.

#include <QDBusConnection>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace harkwell {

class DesktopActions {
public:
    enum class SettingsPage { notifications, accessibility };

    virtual ~DesktopActions() = default;

    // Runs the desktop's settings program on that page when one is installed
    // (a fixed program and argument list); false when there is none.
    virtual bool openSettings(SettingsPage page) = 0;
    // Whether such a program is installed, so the screens offer the button
    // only where it opens something.
    virtual bool canOpenSettings(SettingsPage page) = 0;
    // Shows the file or folder selected in the file manager, else opens the
    // folder that holds it; never the item itself. `done` learns, on the
    // main thread, whether anything showed it: false when no program could
    // open the folder.
    virtual void revealInFiles(const std::string& path, std::function<void(bool opened)> done) = 0;
    // Starts `program` (an absolute path, no shell) with `arguments`, detached.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Whether Harkwell can read other apps' window titles and raise them.
    virtual bool accessibilityTrusted() = 0;
};

// Nothing is opened, shown or started, and nothing is trusted.
class NoDesktopActions final : public DesktopActions {
public:
    bool openSettings(SettingsPage) override { return false; }
    bool canOpenSettings(SettingsPage) override { return false; }
    void revealInFiles(const std::string&, std::function<void(bool)> done) override { done(false); }
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    bool accessibilityTrusted() override { return false; }
};

// Opens a folder's address and tells `done` (on the main thread) whether
// it opened.
using FolderOpener = std::function<void(const QUrl& folder, std::function<void(bool opened)> done)>;

// The desktop's own handler for folders: `program` (xdg-open, looked up on
// PATH) run with the address, without a shell. It opened when the program
// ends with status 0; one that is missing, fails or ends otherwise did not.
// Its output and complaints go to the null device, never to the app's
// standard error. A handler that keeps running (one that waits for the file
// manager it started) is left to run, also past the app's end.
FolderOpener desktopFolderOpener(std::string program = "xdg-open");

// The running desktop's: GNOME's or KDE's settings program, the file
// manager over D-Bus (org.freedesktop.FileManager1) else `openFolder`, and
// window access on X11.
std::shared_ptr<DesktopActions> makeDesktopActions(FolderOpener openFolder = desktopFolderOpener());

// The folder that holds `path` (trailing slashes ignored); the root holds itself.
std::string containingFolder(const std::string& path);

// Asks the file manager on `bus` to show an item selected
// (org.freedesktop.FileManager1.ShowItems, asynchronous, with a time-out);
// when no file manager answers, hands the containing folder's address to
// `openFolder`. `done` (optional) learns which of these happened.
class FileManagerReveal {
public:
    enum class Outcome { shownByFileManager, folderOpened, notOpened };

    FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, int timeoutMs = 5000);
    void reveal(const std::string& path, std::function<void(Outcome)> done = {}) const;

private:
    QDBusConnection bus_;
    FolderOpener openFolder_;
    int timeoutMs_;
};

}  // namespace harkwell
