#pragma once
// The app's own objects that QML reaches as singletons (the app model, the
// appearance) are made and owned by the app, and a process may run several
// engines (the tests do): the app binds each object to its engine before
// loading QML, and the singleton's create() hands that engine its object.

#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace harkwell {

template <class T> class EngineSingleton {
public:
    static void bind(QQmlEngine& engine, T& object) {
        if (!objects().contains(&engine))
            QObject::connect(&engine, &QObject::destroyed, [key = &engine] { objects().remove(key); });
        objects().insert(&engine, &object);
    }

    // The object bound to `engine`, or null (QML then reports the singleton
    // as not created).
    static T* create(QQmlEngine* engine, QJSEngine*) {
        T* object = objects().value(engine);
        // The app owns it: the engine must never delete it.
        if (object) QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

private:
    static QHash<const QQmlEngine*, QPointer<T>>& objects() {
        static QHash<const QQmlEngine*, QPointer<T>> bound;
        return bound;
    }
};

}  // namespace harkwell
