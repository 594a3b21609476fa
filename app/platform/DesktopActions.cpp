#include "app/platform/DesktopActions.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace harkwell {

std::string containingFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

std::optional<SettingsProgram> notificationSettingsProgram(const std::function<QString(const QString&)>& find) {
    if (!find(QStringLiteral("gnome-control-center")).isEmpty())
        return SettingsProgram{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}};
    if (!find(QStringLiteral("systemsettings")).isEmpty())
        return SettingsProgram{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}};
    return std::nullopt;
}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, std::function<void(const QUrl&)> openFolder, int timeoutMs,
                                     QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)), timeoutMs_(timeoutMs) {}

void FileManagerReveal::reveal(const std::string& path) {
    if (!bus_.isConnected()) return fallBack(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (watcher->isError()) return fallBack(path);
        emit finished(true);
    });
}

void FileManagerReveal::fallBack(const std::string& path) {
    // The folder, never the item: opening the item would run or open it with
    // whatever program claims its type.
    openFolder_(QUrl::fromLocalFile(QString::fromStdString(containingFolder(path))));
    emit finished(false);
}

namespace {

class Desktop final : public DesktopActions {
public:
    void reveal(const std::string& path) override {
        if (!reveal_) {
            reveal_ = std::make_unique<FileManagerReveal>(QDBusConnection::sessionBus(),
                                                          [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
        }
        reveal_->reveal(path);
    }

    void copyText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) return;
        clipboard->clear();
        clipboard->setText(text);
    }

    void openNotificationSettings() override {
        auto program = notificationSettingsProgram([](const QString& name) { return QStandardPaths::findExecutable(name); });
        if (program) QProcess::startDetached(program->program, program->arguments);
    }

private:
    std::unique_ptr<FileManagerReveal> reveal_;
};

}  // namespace

std::unique_ptr<DesktopActions> makeDesktopActions() { return std::make_unique<Desktop>(); }

}  // namespace harkwell
