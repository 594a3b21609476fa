#pragma once
// The desktop as the set-up, settings and welcome screens reach it: the data
// folder they name, the desktop's settings program, the file manager, the
// clipboard, window access for editors, and the installed VS Code-family
// editors with their extension page. What it opens goes through the
// DesktopActions seam, so tests record it instead.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/DesktopActions.h"

namespace harkwell {

struct EditorFacts;

// What the desktop part is given by the rest of the app.
struct DesktopContext {
    std::shared_ptr<DesktopActions> actions;     // absent: nothing is opened, shown or started
    std::string home;                            // the user's home folder, where editors keep extensions
    std::string dataFolder;                      // Harkwell's own folder
    std::vector<std::string> editorSearchPath;   // where editors' programs are looked for
    std::function<void(std::string_view)> log;   // the app log
};

class Desktop final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString dataFolder READ qmlDataFolder CONSTANT)
    // Read again when the screen appears and when the app becomes active.
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY accessibilityTrustedChanged)
    // Whether the desktop has a notification settings program to open;
    // looked up again on every read, announced whenever the permission is read.
    Q_PROPERTY(bool canOpenNotificationSettings READ canOpenNotificationSettings NOTIFY
                   canOpenNotificationSettingsChanged)
    // The path of the latest reveal when no program could open its folder;
    // empty when it opened. The button that revealed it shows the message
    // under it until the next reveal, as a missed jump's message stays.
    Q_PROPERTY(QString missedRevealPath READ missedRevealPath NOTIFY missedRevealChanged)
    Q_PROPERTY(QString missedRevealMessage READ missedRevealMessage CONSTANT)

public:
    explicit Desktop(DesktopContext context, QObject* parent = nullptr);

    const std::string& home() const { return context_.home; }
    const std::string& dataFolder() const { return context_.dataFolder; }
    QString qmlDataFolder() const;

    bool accessibilityTrusted() const { return accessibilityTrusted_; }
    Q_INVOKABLE void refreshAccessibilityTrust();
    bool canOpenNotificationSettings() const;

    // The installed editors, read now, in the editor table's order.
    std::vector<EditorFacts> installedEditors() const;
    // Starts the editor's own program on the extension's page.
    void openEditorExtensionPage(const std::string& bundleIdentifier);

    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE void revealInFiles(const QString& path);
    QString missedRevealPath() const { return missedRevealPath_; }
    static QString missedRevealMessage();
    Q_INVOKABLE void openNotificationSettings();
    Q_INVOKABLE void openAccessibilitySettings();

signals:
    void accessibilityTrustedChanged();
    void canOpenNotificationSettingsChanged();
    void missedRevealChanged();

private:
    DesktopContext context_;
    bool accessibilityTrusted_ = false;
    QString missedRevealPath_;
};

}  // namespace harkwell
