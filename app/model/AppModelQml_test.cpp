// The views bind to the model from QML: properties must re-evaluate on their
// change signals, derived lists and counts included, and writes from QML go
// through the same setters (and handlers) as C++ assignments.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"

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
            property bool island: app.showIsland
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
    EXPECT_EQ(model.section(), SidebarSection::welcome);  // not a raw value: ignored
    QMetaObject::invokeMethod(view.get(), "leaveWelcome");
    EXPECT_EQ(view->property("section").toString(), "activity");
    EXPECT_TRUE(model.preferenceStore().boolean(SettingsKey::welcomeSeen, false));

    model.setShowIsland(true);
    EXPECT_TRUE(view->property("island").toBool());
}

}  // namespace
}  // namespace harkwell
