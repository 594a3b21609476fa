// The integration views' bindings: the per-agent rows, the set-up review and
// the test state re-evaluate on their change signals, enums reach QML by
// their capitalised names, and the operations are callable from QML by row.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Integrations.h"
#include "app/model/SetupReviewModel.h"

namespace harkwell {
namespace {

using testing::IntegrationFixture;
using testing::waitFor;

// Combines the gtest fixture with the integration fixture, which supplies installHook, options,
// waitSettled and claudeSettings.
class IntegrationsQmlTest : public ::testing::Test, protected IntegrationFixture {};

// Walks one agent through set-up, confirm and dismiss, then the restore guard, a test event and
// demo mode, reading each step through the QML bindings.
TEST_F(IntegrationsQmlTest, ViewsFollowTheFlows) {
    installHook();
    AppModel model(options());
    // The model must be settled first, so the first reads see the detected state rather than a
    // startup placeholder.
    ASSERT_TRUE(waitSettled(model));
    // Registered as uncreatable types so QML can name their enum values, such as
    // Integrations.Installed and SetupReviewModel.Ready, without constructing either class.
    qmlRegisterUncreatableType<Integrations>("Harkwell", 1, 0, "Integrations", "part of the model");
    qmlRegisterUncreatableType<SetupReviewModel>("Harkwell", 1, 0, "SetupReviewModel", "part of the model");
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("app", &model);
    QQmlComponent component(&engine);
    // The Instantiator makes one delegate per row, whose required properties bind to the row's
    // roles. Row 0 is read as claude and row 1 as codex. Every property is null-guarded because
    // the rows may not exist yet when the component first evaluates.
    component.setData(R"(
        import QtQml
        import Harkwell 1.0
        QtObject {
            id: root
            property Instantiator cards: Instantiator {
                model: app.integrations
                delegate: QtObject {
                    required property int hookState
                    required property string integrationText
                    required property string configPath
                    required property bool testing
                    required property bool hasTestResult
                    required property string testMessage
                    required property QtObject setupButtons
                }
            }
            readonly property QtObject claude: cards.count > 0 ? cards.objectAt(0) : null
            readonly property QtObject codex: cards.count > 1 ? cards.objectAt(1) : null
            readonly property QtObject review: app.integrations.review
            property bool installed: claude !== null && claude.hookState === Integrations.Installed
            property bool notConfigured: claude !== null && claude.hookState === Integrations.NotConfigured
            property string integration: claude ? claude.integrationText : ""
            property string configPath: claude ? claude.configPath : ""
            property int buttons: claude ? claude.setupButtons.count : -1
            property bool shown: review.shown
            property bool ready: review.phase === SetupReviewModel.Ready
            property bool done: review.phase === SetupReviewModel.Done
            property bool busy: review.isBusy
            property bool changesFile: review.changesFile
            property int diffLines: review.diffLines.count
            property bool testing: codex ? codex.testing : false
            property string testMessage: codex && codex.hasTestResult ? codex.testMessage : ""
            property bool canCopy: app.integrations.hasBundledHelper
            property bool helperCurrent: app.integrations.helperStatus === Integrations.Current
            property bool demo: app.sessions.demoActive
            function setUp() { app.integrations.pressSetupButton(0, 0) }
            function confirm() { review.apply() }
            function dismiss() { review.dismiss() }
            function test() { app.integrations.sendTestEvent(1) }
            function demoOn() { app.exploreDemo() }
            function restoreUnknown() { app.integrations.beginRestore(0, 7) }
        }
    )",
                      QUrl("qrc:/integrations.qml"));
    // On failure the assertion prints the component's error string, which names the broken
    // binding.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_TRUE(view->property("notConfigured").toBool());
    EXPECT_EQ(view->property("integration").toString(), "Not configured");
    EXPECT_EQ(view->property("configPath").toString().toStdString(), claudeSettings().string());
    EXPECT_GT(view->property("buttons").toInt(), 0);
    EXPECT_FALSE(view->property("shown").toBool());
    EXPECT_TRUE(view->property("canCopy").toBool());
    EXPECT_TRUE(view->property("helperCurrent").toBool());

    // Pressing button 0 of row 0 shows the review and marks it busy at once; the plan arrives
    // later, so ready is polled.
    QMetaObject::invokeMethod(view.get(), "setUp");
    EXPECT_TRUE(view->property("shown").toBool());
    EXPECT_TRUE(view->property("busy").toBool());
    ASSERT_TRUE(waitFor([&] { return view->property("ready").toBool(); }));
    EXPECT_TRUE(view->property("changesFile").toBool());
    EXPECT_GT(view->property("diffLines").toInt(), 0);
    // Applying leads first to the done phase, then to the row's hook state turning Installed once
    // detection runs again; each step is polled.
    QMetaObject::invokeMethod(view.get(), "confirm");
    ASSERT_TRUE(waitFor([&] { return view->property("done").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return view->property("installed").toBool(); }));
    EXPECT_EQ(view->property("integration").toString(), "Ready");
    QMetaObject::invokeMethod(view.get(), "dismiss");
    EXPECT_FALSE(view->property("shown").toBool());

    // Only a backup the last detection listed can be restored.
    QMetaObject::invokeMethod(view.get(), "restoreUnknown");
    // restoreUnknown asks row 0 for backup 7, which is not listed, so no review opens.
    EXPECT_FALSE(model.integrations().setupReview());

    // testing turns true at once for row 1 and false once the result lands; the message then
    // reports receipt.
    QMetaObject::invokeMethod(view.get(), "test");
    EXPECT_TRUE(view->property("testing").toBool());
    ASSERT_TRUE(waitFor([&] { return !view->property("testing").toBool(); }));
    EXPECT_TRUE(view->property("testMessage").toString().startsWith("Test event received in "));

    // demoOn is checked through app.sessions.demoActive, a binding on another part of the model.
    QMetaObject::invokeMethod(view.get(), "demoOn");
    EXPECT_TRUE(view->property("demo").toBool());
}

}  // namespace
}  // namespace harkwell
