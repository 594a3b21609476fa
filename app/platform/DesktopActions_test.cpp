// The file manager reveal over a private D-Bus peer connection (no bus
// daemon, nothing of the user's session): the item goes to ShowItems as a
// file address; without a file manager, only the containing folder opens.
#include "app/platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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

TEST(FileManagerReveal, AsksTheFileManagerToShowTheItemItself) {
    Peer peer(true);
    QUrl opened;
    FileManagerReveal reveal(peer.client(), [&](const QUrl& url) { opened = url; });
    bool ended = false, byFileManager = false;
    reveal.reveal("/work/my project/notes #1.md", [&](bool shown) {
        ended = true;
        byFileManager = shown;
    });
    EXPECT_FALSE(ended);  // asynchronous: the window never waits for the file manager
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10'000));
    EXPECT_TRUE(byFileManager);
    EXPECT_EQ(peer.fileManager.shown, QStringList{"file:///work/my%20project/notes%20%231.md"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST(FileManagerReveal, WithoutAFileManagerOpensTheContainingFolderNeverTheItem) {
    Peer peer(false);
    QList<QUrl> opened;
    bool ended = false;
    {
        // The answer outlives the revealer that asked.
        FileManagerReveal reveal(peer.client(), [&](const QUrl& url) { opened << url; });
        reveal.reveal("/work/shop/run.sh", [&](bool) { ended = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10'000));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/work/shop")});

    // No bus at all: the folder at once.
    QDBusConnection nowhere = QDBusConnection::connectToPeer("unix:path=/nonexistent/harkwell-test", "nowhere");
    FileManagerReveal offline(nowhere, [&](const QUrl& url) { opened << url; });
    offline.reveal("/work/shop/");
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile("/work"));
    QDBusConnection::disconnectFromPeer("nowhere");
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
