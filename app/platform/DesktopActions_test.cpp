// The file manager reveal over a private D-Bus peer connection (no bus
// daemon, nothing of the user's session): the item goes to ShowItems as a
// file address; without a file manager, only the containing folder opens,
// through the desktop's handler for folders, which says whether it could.
#include "app/platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace harkwell {

// The file manager's side of the call, as Nautilus, Dolphin or Nemo answer it.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startupID;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shown << uris;
        startupID = startupId;
    }
};

namespace {

struct Peer {
    std::unique_ptr<QDBusServer> server;
    std::optional<QDBusConnection> serverSide;
    FakeFileManager fileManager;

    explicit Peer(bool withFileManager) {
        // An abstract socket of its own: nothing on disk, nothing shared.
        server = std::make_unique<QDBusServer>();
        server->setAnonymousAuthenticationAllowed(true);
        QObject::connect(server.get(), &QDBusServer::newConnection, [this, withFileManager](const QDBusConnection& c) {
            serverSide = c;
            if (withFileManager)
                serverSide->registerObject("/org/freedesktop/FileManager1", &fileManager,
                                           QDBusConnection::ExportAllSlots);
        });
    }
    QDBusConnection client() {
        QDBusConnection c = QDBusConnection::connectToPeer(server->address(), QUuid::createUuid().toString());
        EXPECT_TRUE(c.isConnected()) << c.lastError().message().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverSide.has_value(); }, 10'000));
        return c;
    }
};

// A folder opener that records what it was asked and answers `opens`.
FolderOpener recordingOpener(QList<QUrl>& opened, bool opens = true) {
    return [&opened, opens](const QUrl& folder, std::function<void(bool)> done) {
        opened << folder;
        done(opens);
    };
}

TEST(FileManagerReveal, AsksTheFileManagerToShowTheItemItself) {
    Peer peer(true);
    QList<QUrl> opened;
    FileManagerReveal reveal(peer.client(), recordingOpener(opened));
    std::optional<FileManagerReveal::Outcome> outcome;
    reveal.reveal("/work/my project/notes #1.md", [&](FileManagerReveal::Outcome o) { outcome = o; });
    EXPECT_FALSE(outcome);  // asynchronous: the window never waits for the file manager
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10'000));
    EXPECT_EQ(*outcome, FileManagerReveal::Outcome::shownByFileManager);
    EXPECT_EQ(peer.fileManager.shown, QStringList{"file:///work/my%20project/notes%20%231.md"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST(FileManagerReveal, WithoutAFileManagerOpensTheContainingFolderNeverTheItem) {
    Peer peer(false);
    QList<QUrl> opened;
    std::optional<FileManagerReveal::Outcome> outcome;
    {
        // The answer outlives the revealer that asked.
        FileManagerReveal reveal(peer.client(), recordingOpener(opened));
        reveal.reveal("/work/shop/run.sh", [&](FileManagerReveal::Outcome o) { outcome = o; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10'000));
    EXPECT_EQ(*outcome, FileManagerReveal::Outcome::folderOpened);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/work/shop")});

    // No bus at all, and nothing that opens the folder.
    QDBusConnection nowhere = QDBusConnection::connectToPeer("unix:path=/nonexistent/harkwell-test", "nowhere");
    FileManagerReveal offline(nowhere, recordingOpener(opened, false));
    outcome.reset();
    offline.reveal("/work/shop/", [&](FileManagerReveal::Outcome o) { outcome = o; });
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile("/work"));
    EXPECT_EQ(outcome, FileManagerReveal::Outcome::notOpened);
    QDBusConnection::disconnectFromPeer("nowhere");
}

// The desktop's own handler for folders, as real programs: it opened when
// the program ends well, and nothing it prints reaches the app's standard
// error.
TEST(DesktopFolderOpener, OpenedOnlyWhenTheHandlerEndsWellAndItsComplaintsStayOffOurStandardError) {
    QTemporaryDir dir;
    auto script = [&](const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path.toStdString();
    };
    const std::string argumentFile = dir.filePath("argument").toStdString();
    struct Case {
        std::string name;
        std::string program;
        bool opened;
    };
    const Case cases[] = {
        {"opens", script("opens", "printf %s \"$1\" > '" + QByteArray::fromStdString(argumentFile) + "'\n"), true},
        {"no method", script("complains", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"),
         false},
        {"missing", dir.filePath("no-such-program").toStdString(), false},
    };
    // Our standard error, into a file for the while.
    const QString errors = dir.filePath("stderr");
    const int saved = ::dup(2);
    const int into = ::open(errors.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(into, 0);
    ::dup2(into, 2);
    ::close(into);
    std::vector<std::optional<bool>> answers;
    for (const Case& c : cases) {
        std::optional<bool> opened;
        desktopFolderOpener(c.program)(QUrl::fromLocalFile("/work/my shop"), [&](bool o) { opened = o; });
        QTest::qWaitFor([&] { return opened.has_value(); }, 10'000);
        answers.push_back(opened);
    }
    ::dup2(saved, 2);
    ::close(saved);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(answers[i], std::optional<bool>(cases[i].opened));
    }
    QFile argument(QString::fromStdString(argumentFile));
    ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
    EXPECT_EQ(argument.readAll(), "file:///work/my%20shop");
    QFile written(errors);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("no method available")) << "the handler's complaint reached our stderr";
}

TEST(DesktopActions, ContainingFolders) {
    EXPECT_EQ(containingFolder("/work/shop/run.sh"), "/work/shop");
    EXPECT_EQ(containingFolder("/work/shop/"), "/work");
    EXPECT_EQ(containingFolder("/work//shop"), "/work/");
    EXPECT_EQ(containingFolder("/work"), "/");
    EXPECT_EQ(containingFolder("/"), "/");
}

}  // namespace
}  // namespace harkwell

#include "DesktopActions_test.moc"
