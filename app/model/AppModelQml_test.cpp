// The views bind to the model from QML: properties must re-evaluate on their
// change signals, derived lists and counts included, and writes from QML go
// through the same setters (and handlers) as C++ assignments.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::hookEvent;
using testing::waitFor;

class AppModelQmlTest : public ::testing::Test, protected AppFixture {};

TEST_F(AppModelQmlTest, BindingsFollowTheModel) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("app", &model);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property int waiting: app.statusCounts.needsAttention
            property int listed: app.visibleSessions.count
            property string section: app.section
            property string filter: app.statusFilter
            property bool settingsIsland: app.settings.showIsland
            function leaveWelcome() { app.section = "activity" }
            function filterProblems() { app.statusFilter = "problems" }
            function badSection() { app.section = "Activity" }
        }
    )",
                      QUrl("qrc:/test.qml"));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("waiting").toInt(), 0);
    EXPECT_EQ(view->property("section").toString(), "welcome");

    spool(hookEvent("w", EventCategory::attentionRequested, currentDate() - 1s, AttentionKind::input));
    spool(hookEvent("b", EventCategory::promptSubmitted, currentDate()));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return view->property("listed").toInt() == 2; }));
    EXPECT_EQ(view->property("waiting").toInt(), 1);

    QMetaObject::invokeMethod(view.get(), "filterProblems");
    EXPECT_EQ(model.sessions().statusFilter(), StatusFilter::problems);
    EXPECT_EQ(view->property("filter").toString(), "problems");
    EXPECT_EQ(view->property("listed").toInt(), 0);

    QMetaObject::invokeMethod(view.get(), "badSection");
    EXPECT_EQ(model.navigation().section(), SidebarSection::welcome);  // not a raw value: ignored
    QMetaObject::invokeMethod(view.get(), "leaveWelcome");
    EXPECT_EQ(view->property("section").toString(), "activity");
    EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false));

    model.settings().setShowIsland(true);
    EXPECT_TRUE(view->property("settingsIsland").toBool());
}

// The screens read every setting as app.settings.<name>: from QML each one
// reads the settings' value, writes through the settings' setter, and
// re-evaluates the bindings that read it.
TEST_F(AppModelQmlTest, EverySettingReadsWritesAndNotifiesInQmlThroughTheModelsSettings) {
    AppModel model(options());
    Settings& settings = model.settings();
    // Typed, so QML and qmllint know what app.settings holds.
    const int settingsIndex = model.metaObject()->indexOfProperty("settings");
    ASSERT_GE(settingsIndex, 0);
    EXPECT_EQ(model.metaObject()->property(settingsIndex).metaType(), QMetaType::fromType<Settings*>());
    EXPECT_TRUE(model.metaObject()->property(settingsIndex).isConstant());

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("app", &model);
    const QMetaObject& meta = Settings::staticMetaObject;
    int reached = 0;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        SCOPED_TRACE(property.name());
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
            import QtQml
            QtObject {
                property var value: app.settings.%1
                function assign(v) { app.settings.%1 = v }
            }
        )").arg(QString::fromLatin1(property.name())).toUtf8(),
                          QUrl("qrc:/setting.qml"));
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        EXPECT_EQ(view->property("value"), property.read(&settings));
        ++reached;
        if (!property.isWritable()) continue;
        // Another value of the property's kind.
        QVariant other;
        switch (property.metaType().id()) {
            case QMetaType::Bool: other = !property.read(&settings).toBool(); break;
            case QMetaType::LongLong: other = property.read(&settings).toLongLong() + 1; break;
            case QMetaType::Double: other = property.read(&settings).toDouble() + 1; break;
            case QMetaType::QString: other = std::string(property.name()) == "appearance" ? "dark" : "off"; break;
            default: FAIL() << "no other value for " << property.typeName();
        }
        QSignalSpy notified(&settings, property.notifySignal());
        ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "assign", Q_ARG(QVariant, other)));
        EXPECT_EQ(property.read(&settings), other);
        EXPECT_EQ(view->property("value"), other);
        EXPECT_GE(notified.count(), 1);
    }
    EXPECT_EQ(reached, 19);
}

}  // namespace
}  // namespace harkwell
