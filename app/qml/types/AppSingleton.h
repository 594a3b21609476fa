#pragma once
// The app model as QML's `App` singleton: every screen reads its properties
// and calls its operations through it. The shell (and each test that loads
// QML) binds its model to its engine first.

#include <QtQml/qqmlregistration.h>

#include "app/model/AppModel.h"
#include "app/qml/types/EngineSingleton.h"

namespace harkwell {

struct AppSingleton {
    Q_GADGET
    QML_FOREIGN(harkwell::AppModel)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    static void bind(QQmlEngine& engine, AppModel& model) { EngineSingleton<AppModel>::bind(engine, model); }
    static AppModel* create(QQmlEngine* engine, QJSEngine* js) { return EngineSingleton<AppModel>::create(engine, js); }
};

}  // namespace harkwell
