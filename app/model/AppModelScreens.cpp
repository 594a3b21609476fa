// What the set-up, settings and welcome screens bind to beyond the flows
// and the settings: the folders and programs they name, the installed
// editors, and the desktop's settings, file manager and clipboard.
#include "app/model/AppModelInternal.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include "app/model/Integrations.h"
#include "core/capture/ExecutableSearch.h"
#include "core/terminal/EditorBridge.h"

namespace harkwell {

void AppModel::setUpScreens(AppModelOptions& options) {
    desktopActions_ = options.desktopActions ? std::move(options.desktopActions) : std::make_shared<NoDesktopActions>();
    editorSearchPath_ =
        options.editorSearchPath ? std::move(*options.editorSearchPath) : ExecutableSearch::environmentSearchPath();
    appProgramFolder_ = options.appProgramFolder ? std::move(*options.appProgramFolder)
                                                 : QCoreApplication::applicationDirPath().toStdString();
    accessibilityTrusted_ = desktopActions_->accessibilityTrusted();
}

// ---------------------------------------------------------------- folders and programs

QVariantMap AppModel::qmlSetupPaths() const {
    return {
        {"home", qtext(integrations_->home())},
        {"dataFolder", qtext(paths_.home)},
        {"backupsFolder", qtext(paths_.backupsDirectory())},
        {"installedHelper", qtext(paths_.installedHelper())},
        {"appProgramFolder", qtext(appProgramFolder_)},
    };
}

// ---------------------------------------------------------------- desktop

void AppModel::refreshAccessibilityTrust() {
    assign(accessibilityTrusted_, desktopActions_->accessibilityTrusted(), &AppModel::accessibilityTrustedChanged);
}

std::vector<EditorFacts> AppModel::installedEditors() const {
    std::vector<EditorFacts> list;
    for (const EditorApp& editor : EditorBridge::editors()) {
        // On Linux an editor is installed when its program is on the search path.
        if (!EditorBridge::findExecutable(editor, editorSearchPath_)) continue;
        list.push_back({editor.name, editor.bundleIdentifier, editor.hasExtension(integrations_->home())});
    }
    return list;
}

void AppModel::openEditorExtensionPage(const std::string& bundleIdentifier) {
    for (const EditorApp& editor : EditorBridge::editors()) {
        if (editor.bundleIdentifier != bundleIdentifier) continue;
        // The editor's own program takes its URL scheme's address, as the
        // desktop's URL handler would pass it.
        if (auto program = EditorBridge::findExecutable(editor, editorSearchPath_)) {
            const bool started = desktopActions_->startProgram(*program, {"--open-url", editor.extensionPageURL()});
            appendLog("app: editor extension page editor=" + editor.executable + " started=" +
                      (started ? "true" : "false"));
        }
        return;
    }
}

void AppModel::copyText(const QString& text) {
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
}

void AppModel::revealInFiles(const QString& path) {
    if (!path.isEmpty()) desktopActions_->revealInFiles(path.toStdString());
}

void AppModel::openNotificationSettings() { desktopActions_->openSettings(DesktopActions::SettingsPage::notifications); }

bool AppModel::canOpenNotificationSettings() const {
    return desktopActions_->canOpenSettings(DesktopActions::SettingsPage::notifications);
}

void AppModel::openAccessibilitySettings() {
    desktopActions_->openSettings(DesktopActions::SettingsPage::accessibility);
}

}  // namespace harkwell
