// The screens' desktop: the clipboard here, everything else through the
// desktop actions; editors count as installed when their program is on the
// search path.
#include "app/model/Desktop.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include "app/model/PropertyValues.h"
#include "app/views/IntegrationViews.h"
#include "core/terminal/EditorBridge.h"

namespace harkwell {

// A missing actions object becomes NoDesktopActions and a missing log a no-op, so later methods
// call both without a null check. Trust is read once here and again only through
// refreshAccessibilityTrust.
Desktop::Desktop(DesktopContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {
    if (!context_.actions) context_.actions = std::make_shared<NoDesktopActions>();
    if (!context_.log) context_.log = [](std::string_view) {};
    accessibilityTrusted_ = context_.actions->accessibilityTrusted();
}

QString Desktop::qmlDataFolder() const { return qtext(context_.dataFolder); }

void Desktop::refreshAccessibilityTrust() {
    assignNotifying(this, accessibilityTrusted_, context_.actions->accessibilityTrusted(),
                    &Desktop::accessibilityTrustedChanged);
}

bool Desktop::canOpenNotificationSettings() const {
    return context_.actions->canOpenSettings(DesktopActions::SettingsPage::notifications);
}

std::vector<EditorFacts> Desktop::installedEditors() const {
    std::vector<EditorFacts> list;
    for (const EditorApp& editor : EditorBridge::editors()) {
        // Editors whose program is not found on editorSearchPath are left out of the list.
        if (!EditorBridge::findExecutable(editor, context_.editorSearchPath)) continue;
        // Whether the extension is installed is read under the user's home folder.
        list.push_back({editor.name, editor.bundleIdentifier, editor.hasExtension(context_.home)});
    }
    return list;
}

void Desktop::openEditorExtensionPage(const std::string& bundleIdentifier) {
    for (const EditorApp& editor : EditorBridge::editors()) {
        // Only the first editor with this bundle identifier is tried. If its program is not found,
        // nothing starts and nothing is logged; an unknown identifier does nothing.
        if (editor.bundleIdentifier != bundleIdentifier) continue;
        // The editor's own program takes its URL scheme's address, as the
        // desktop's URL handler would pass it.
        if (auto program = EditorBridge::findExecutable(editor, context_.editorSearchPath)) {
            const bool started = context_.actions->startProgram(*program, {"--open-url", editor.extensionPageURL()});
            // The log records the executable's name and whether the program started.
            context_.log("app: editor extension page editor=" + editor.executable + " started=" +
                         (started ? "true" : "false"));
        }
        return;
    }
}

void Desktop::copyText(const QString& text) {
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
}

void Desktop::revealInFiles(const QString& path) {
    // An empty path is ignored and leaves the previous missed path in place.
    if (path.isEmpty()) return;
    // The answer may come later. QPointer makes an answer that arrives after this Desktop is
    // destroyed do nothing. A folder that opened stores an empty path and one that failed stores
    // its path, so only the latest reveal's outcome is kept.
    context_.actions->revealInFiles(path.toStdString(), [self = QPointer<Desktop>(this), path](bool opened) {
        if (self)
            assignNotifying(self.data(), self->missedRevealPath_, opened ? QString() : path,
                            &Desktop::missedRevealChanged);
    });
}

// The text is fixed, so the property is CONSTANT.
QString Desktop::missedRevealMessage() { return QStringLiteral("No program could open the folder."); }

void Desktop::openNotificationSettings() {
    context_.actions->openSettings(DesktopActions::SettingsPage::notifications);
}

void Desktop::openAccessibilitySettings() {
    context_.actions->openSettings(DesktopActions::SettingsPage::accessibility);
}

}  // namespace harkwell
