// `cmake --install` lays the app out as the desktop expects it: the three
// programs, a desktop file that names the installed app by its final path,
// and the icon in the hicolor theme.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harkwell {
namespace {

QString install(const QString& prefix, const QString& destdir = {}) {
    // ctest runs these tests side by side, and two installs of one build
    // folder race on its install_manifest.txt: one at a time.
    QLockFile lock(QStringLiteral(HARKWELL_BINARY_DIR "/install-test.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) return QStringLiteral("could not lock the build folder's install");
    QProcess cmake;
    if (!destdir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", destdir);
        cmake.setProcessEnvironment(env);
    }
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(HARKWELL_CMAKE), {"--install", HARKWELL_BINARY_DIR, "--prefix", prefix});
    if (!cmake.waitForFinished(120'000) || cmake.exitCode() != 0) return QString::fromLocal8Bit(cmake.readAll());
    return {};
}

QString desktopEntry(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + "=")) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

TEST(InstalledLayout, ProgramsDesktopFileAndIconUnderThePrefix) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath("prefix");
    ASSERT_EQ(install(prefix), "");
    for (QString program : {"bin/harkwell", "bin/harkwellctl", "libexec/harkwell/harkwell-hook"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + program).isExecutable()) << program.toStdString();
    const QString desktop = prefix + "/share/applications/com.harkwell.Harkwell.desktop";
    EXPECT_EQ(desktopEntry(desktop, "Exec"), prefix + "/bin/harkwell");
    EXPECT_EQ(desktopEntry(desktop, "Icon"), "com.harkwell.Harkwell");
    EXPECT_EQ(desktopEntry(desktop, "Type"), "Application");
    EXPECT_EQ(desktopEntry(desktop, "Name"), "Harkwell");
    for (int size : {16, 32, 48, 128, 256}) {
        const QString s = QString::number(size);
        QImage icon(prefix + "/share/icons/hicolor/" + s + "x" + s + "/apps/com.harkwell.Harkwell.png");
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
}

TEST(InstalledLayout, AStagedInstallNamesTheFinalPath) {
    QTemporaryDir dir;
    ASSERT_EQ(install("/opt/harkwell", dir.path()), "");
    const QString desktop = dir.path() + "/opt/harkwell/share/applications/com.harkwell.Harkwell.desktop";
    EXPECT_EQ(desktopEntry(desktop, "Exec"), "/opt/harkwell/bin/harkwell");
    EXPECT_TRUE(QFileInfo(dir.path() + "/opt/harkwell/bin/harkwell").isExecutable());
}

}  // namespace
}  // namespace harkwell
