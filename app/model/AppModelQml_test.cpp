// The views bind to the model from QML: properties must re-evaluate on their
// change signals, derived lists and counts included, and writes from QML go
// through the same setters (and handlers) as C++ assignments.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/model/AppModel.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Diagnostics.h"
#include "app/model/Integrations.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SetupReviewModel.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

class AppModelQmlTest : public ::testing::Test, protected AppFixture {};

// A QML object that sees `model` as `app`, as the screens see App; none (and
// a failure) when the QML does not compile.
std::unique_ptr<QObject> createView(QQmlEngine& engine, AppModel& model, const QByteArray& qml) {
    engine.rootContext()->setContextProperty("app", &model);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl("qrc:/test.qml"));
    std::unique_ptr<QObject> view(component.create());
    if (!view) ADD_FAILURE() << component.errorString().toStdString();
    return view;
}

TEST_F(AppModelQmlTest, EveryPartsEnumCasesHaveNamesOfTheirOwn) {
    // QML names an enum case by its type and case alone (`Sessions.Working`),
    // so two enums of one part sharing a case name make that name mean
    // either, and a filter button could store a status's number.
    for (const QMetaObject* part :
         {&Sessions::staticMetaObject, &Navigation::staticMetaObject, &Notifications::staticMetaObject,
          &Integrations::staticMetaObject, &SetupReviewModel::staticMetaObject, &Settings::staticMetaObject,
          &Diagnostics::staticMetaObject}) {
        std::map<std::string, std::string> owner;
        for (int e = part->enumeratorOffset(); e < part->enumeratorCount(); ++e) {
            const QMetaEnum enumerator = part->enumerator(e);
            for (int k = 0; k < enumerator.keyCount(); ++k) {
                const auto [at, added] = owner.emplace(enumerator.key(k), enumerator.name());
                EXPECT_TRUE(added) << part->className() << "." << enumerator.key(k) << " names a case of both "
                                   << at->second << " and " << enumerator.name();
            }
        }
    }
}

TEST_F(AppModelQmlTest, BindingsFollowTheModel) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    QQmlEngine engine;
    std::unique_ptr<QObject> view = createView(engine, model, R"(
        import QtQml
        QtObject {
            property int waiting: app.sessions.needsAttentionCount
            property int listed: app.sessions.visible.count
            property int section: app.navigation.section
            property int filter: app.sessions.statusFilter
            property bool settingsIsland: app.settings.showIsland
            function showSection(section) { app.navigation.section = section }
            function showFilter(value) { app.sessions.statusFilter = value }
        }
    )");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("waiting").toInt(), 0);
    EXPECT_EQ(view->property("section").toInt(), int(Navigation::Section::Welcome));

    spool(hookEvent("w", EventCategory::attentionRequested, currentDate() - 1s, AttentionKind::input));
    spool(hookEvent("b", EventCategory::promptSubmitted, currentDate()));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return view->property("listed").toInt() == 2; }));
    EXPECT_EQ(view->property("waiting").toInt(), 1);

    QMetaObject::invokeMethod(view.get(), "showFilter", Q_ARG(QVariant, int(Sessions::Filter::ShowProblems)));
    EXPECT_EQ(model.sessions().statusFilter(), StatusFilter::problems);
    EXPECT_EQ(view->property("filter").toInt(), int(Sessions::Filter::ShowProblems));
    QMetaObject::invokeMethod(view.get(), "showFilter", Q_ARG(QVariant, 99));
    EXPECT_EQ(model.sessions().statusFilter(), StatusFilter::problems);  // no case's form: ignored
    EXPECT_EQ(view->property("listed").toInt(), 0);

    QMetaObject::invokeMethod(view.get(), "showSection", Q_ARG(QVariant, 99));
    EXPECT_EQ(model.navigation().section(), SidebarSection::welcome);  // no case's form: ignored
    QMetaObject::invokeMethod(view.get(), "showSection", Q_ARG(QVariant, int(Navigation::Section::Activity)));
    EXPECT_EQ(model.navigation().section(), SidebarSection::activity);
    EXPECT_EQ(view->property("section").toInt(), int(Navigation::Section::Activity));
    EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false));

    model.settings().setShowIsland(true);
    EXPECT_TRUE(view->property("settingsIsland").toBool());
}

// The screens read the sessions as app.sessions: a typed part, whose
// properties are all of types QML's tooling knows (no map keyed by raw text,
// no 64-bit integer), and whose counts follow the lists.
TEST_F(AppModelQmlTest, TheScreensReadTheSessionsTypedThroughTheModel) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const int sessionsIndex = model.metaObject()->indexOfProperty("sessions");
    ASSERT_GE(sessionsIndex, 0);
    EXPECT_EQ(model.metaObject()->property(sessionsIndex).metaType(), QMetaType::fromType<Sessions*>());
    EXPECT_TRUE(model.metaObject()->property(sessionsIndex).isConstant());
    const QMetaObject& meta = Sessions::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        SCOPED_TRACE(property.name());
        for (QMetaType unknown : {QMetaType::fromType<QVariantMap>(), QMetaType::fromType<QVariantList>(),
                                  QMetaType::fromType<QVariant>(), QMetaType::fromType<qint64>(),
                                  QMetaType::fromType<quint64>()})
            EXPECT_NE(property.metaType(), unknown);
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> view = createView(engine, model, R"(
        import QtQml
        QtObject {
            property int needsAttention: app.sessions.needsAttentionCount
            property int working: app.sessions.workingCount
            property int failed: app.sessions.failedCount
            property int stale: app.sessions.staleCount
            property int completedToday: app.sessions.completedToday
            property int events: app.sessions.storedEventCount
            property int waitingRows: app.sessions.attention.count
        }
    )");
    ASSERT_TRUE(view);

    spool(hookEvent("waits", EventCategory::attentionRequested, currentDate() - 2s, AttentionKind::input));
    spool(hookEvent("works", EventCategory::promptSubmitted, currentDate() - 1s));
    spool(hookEvent("fails", EventCategory::turnFailed, currentDate() - 1s));
    spool(hookEvent("silent", EventCategory::promptSubmitted, currentDate() - 20min));
    spool(hookEvent("done", EventCategory::turnCompleted, currentDate()));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return view->property("events").toInt() == 5; }));
    const struct {
        const char* property;
        int expected;
    } cases[] = {{"needsAttention", 1}, {"working", 1}, {"failed", 1}, {"stale", 1}, {"completedToday", 1},
                 {"waitingRows", 1}};
    for (const auto& c : cases) EXPECT_EQ(view->property(c.property).toInt(), c.expected) << c.property;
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
        // QML holds an enum's value as its number.
        const auto same = [&](const QVariant& a, const QVariant& b) {
            return property.isEnumType() ? a.toInt() == b.toInt() : a == b;
        };
        EXPECT_TRUE(same(view->property("value"), property.read(&settings)));
        ++reached;
        if (!property.isWritable()) continue;
        // Another value of the property's kind.
        QVariant other;
        switch (property.metaType().id()) {
            case QMetaType::Bool: other = !property.read(&settings).toBool(); break;
            case QMetaType::LongLong: other = property.read(&settings).toLongLong() + 1; break;
            case QMetaType::Double: other = property.read(&settings).toDouble() + 1; break;
            default:
                // An enum's QML form: its last case, which no setting starts with.
                ASSERT_TRUE(property.isEnumType()) << "no other value for " << property.typeName();
                other = property.enumerator().value(property.enumerator().keyCount() - 1);
        }
        QSignalSpy notified(&settings, property.notifySignal());
        ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "assign", Q_ARG(QVariant, other)));
        EXPECT_TRUE(same(property.read(&settings), other));
        EXPECT_TRUE(same(view->property("value"), other));
        EXPECT_GE(notified.count(), 1);
    }
    EXPECT_EQ(reached, 21);
}

}  // namespace
}  // namespace harkwell
