// The integration views' bindings: the per-agent cards, the set-up review and
// the test state re-evaluate on their change signals, and the operations are
// callable from QML by name.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/IntegrationTestSupport.h"

namespace harkwell {
namespace {

using testing::IntegrationFixture;
using testing::waitFor;

class IntegrationsQmlTest : public ::testing::Test, protected IntegrationFixture {};

TEST_F(IntegrationsQmlTest, ViewsFollowTheFlows) {
    installHook();
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("app", &model);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string need: app.integrations[0].setupNeed
            property string hookState: app.integrations[0].hookState
            property string configPath: app.integrations[0].configPath
            property string phase: app.setupReview.phase !== undefined ? app.setupReview.phase : ""
            property bool hasWork: app.setupReview.hasWork === true
            property string diff: app.setupReview.diff !== undefined ? app.setupReview.diff : ""
            property bool testing: app.integrations[1].testing
            property string testMessage: app.testEventResults.codexCLI !== undefined
                                         ? app.testEventResults.codexCLI.message : ""
            property bool canCopy: app.hasBundledHelper
            property string helper: app.helperStatus
            property bool demo: app.sessions.demoActive
            function setUp() { app.beginSetup("setUp", "claudeCode") }
            function confirm() { app.applySetup() }
            function dismiss() { app.dismissSetupReview() }
            function test() { app.sendTestEvent("codexCLI") }
            function demoOn() { app.exploreDemo() }
            function restoreUnknown() { app.beginRestore("claudeCode", "/etc/passwd") }
        }
    )",
                      QUrl("qrc:/integrations.qml"));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("need").toString(), "needsSetUp");
    EXPECT_EQ(view->property("hookState").toString(), "notConfigured");
    EXPECT_EQ(view->property("configPath").toString().toStdString(), claudeSettings().string());
    EXPECT_EQ(view->property("phase").toString(), "");
    EXPECT_TRUE(view->property("canCopy").toBool());
    EXPECT_EQ(view->property("helper").toString(), "current");

    QMetaObject::invokeMethod(view.get(), "setUp");
    EXPECT_EQ(view->property("phase").toString(), "loading");
    ASSERT_TRUE(waitFor([&] { return view->property("phase").toString() == "ready"; }));
    EXPECT_TRUE(view->property("hasWork").toBool());
    EXPECT_TRUE(view->property("diff").toString().contains("harkwell-hook"));
    QMetaObject::invokeMethod(view.get(), "confirm");
    ASSERT_TRUE(waitFor([&] { return view->property("phase").toString() == "done"; }));
    ASSERT_TRUE(waitFor([&] { return view->property("need").toString() == "ready"; }));
    EXPECT_EQ(view->property("hookState").toString(), "installed");
    QMetaObject::invokeMethod(view.get(), "dismiss");
    EXPECT_EQ(view->property("phase").toString(), "");

    // Only a backup the last detection listed can be restored.
    QMetaObject::invokeMethod(view.get(), "restoreUnknown");
    EXPECT_FALSE(model.setupReview());

    QMetaObject::invokeMethod(view.get(), "test");
    EXPECT_TRUE(view->property("testing").toBool());
    ASSERT_TRUE(waitFor([&] { return !view->property("testing").toBool(); }));
    EXPECT_TRUE(view->property("testMessage").toString().startsWith("Test event received in "));

    QMetaObject::invokeMethod(view.get(), "demoOn");
    EXPECT_TRUE(view->property("demo").toBool());
}

}  // namespace
}  // namespace harkwell
