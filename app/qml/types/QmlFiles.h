#pragma once
// Where the module's files are: the windows the shell builds, by their
// resource paths (Qt 6.4 has no loading by module and type name), and the
// import path that finds the module's qmldir.

#include <QQmlEngine>
#include <QUrl>

namespace harkwell::QmlFiles {

// Lets `engine` find the module (its qmldir is at qrc:/Harkwell/qmldir, where
// Qt 6.4 does not look by itself). Before loading any of its files.
inline void addImportPath(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

inline QUrl url(const char* path) { return QUrl(QStringLiteral("qrc:/Harkwell/") + QLatin1String(path)); }

inline QUrl mainWindow() { return url("main/MainWindow.qml"); }
inline QUrl menuBarWindow() { return url("menubar/MenuBarWindow.qml"); }
inline QUrl islandWindow() { return url("island/IslandWindow.qml"); }

}  // namespace harkwell::QmlFiles
