#pragma once
// A settings file of its own for each test, in a scratch folder, and a way to
// leave raw INI text in it as a user or an older build might have.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace harkwell::testing {

struct SettingsFileFixture {
    QTemporaryDir dir;
    QString settingsFile = dir.filePath("Harkwell.conf");

    void writeSettings(const QByteArray& ini) {
        QFile f(settingsFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("[General]\n" + ini);
    }
};

}  // namespace harkwell::testing
