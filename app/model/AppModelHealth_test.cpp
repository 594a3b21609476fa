// Integration health as the model keeps it: records moved by detection,
// set-up and ingestion, judged against the model clock, stored in a real
// settings file.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::IntegrationFixture;
using testing::hookEvent;
using testing::readText;
using testing::waitFor;
using testing::writeText;

class HealthTest : public ::testing::Test, protected IntegrationFixture {
protected:
    void SetUp() override { clock = std::make_shared<testing::ManualClock>(start); }

    // Without its own hook program the app judges complete entries ready.
    AppModelOptions healthOptions() {
        AppModelOptions o = options();
        o.clock = clock;
        o.bundledHelper = dir.filePath("nowhere/harkwell-hook").toStdString();
        return o;
    }
    IntegrationHealth::Kind health(const AppModel& model, Provider provider = Provider::claudeCode) {
        return model.integrations().integrationHealth(provider).kind;
    }
    // Stores the events through a real ingestion pass.
    void ingest(AppModel& model, const std::vector<AgentEvent>& events) {
        for (const AgentEvent& event : events) spool(event);
        QSignalSpy finished(&model, &AppModel::ingestionFinished);
        model.ingestNow("test");
        ASSERT_TRUE(waitFor([&] { return finished.count() >= 1 && !model.isIngesting(); }));
    }

    const Date start = currentDate() - 1h;
    std::shared_ptr<testing::ManualClock> clock;
};

TEST_F(HealthTest, WaitingThenSilentByTheModelClockUntilALiveEvent) {
    // Hooks installed from the command line, never heard from: the first
    // detection starts the grace period.
    writeInstalled(Provider::claudeCode);
    AppModel model(healthOptions());
    ASSERT_TRUE(waitSettled(model));
    ASSERT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt, start);

    // The model clock moves with the real one: every pass and tick reads it.
    clock->set(start + 899s);
    model.setNow(clock->now());
    EXPECT_EQ(model.integrations().integrationHealth(Provider::claudeCode), IntegrationHealth::waiting(start));
    EXPECT_EQ(model.integrations().waitingProviders(), std::vector<Provider>{Provider::claudeCode});
    EXPECT_TRUE(model.integrations().silentProviders().empty());
    clock->set(start + 900s);
    model.setNow(clock->now());
    EXPECT_EQ(model.integrations().integrationHealth(Provider::claudeCode), IntegrationHealth::silent(start));
    EXPECT_EQ(model.integrations().silentProviders(), std::vector<Provider>{Provider::claudeCode});
    EXPECT_TRUE(model.integrations().waitingProviders().empty());
    // The card says so.
    const QModelIndex claude = model.integrations().index(0);
    EXPECT_EQ(claude.data(Integrations::HealthKindRole).value<Integrations::HealthKind>(),
              Integrations::HealthKind::Silent);
    EXPECT_EQ(model.integrations().qmlSilentProviderLine(),
              "No Claude Code events since setup. Open Harkwell \u203a Integrations.");

    // A live event after the set-up: receiving at once.
    const Date live = start + 950s;
    model.integrations().noteLiveEvents({{Provider::claudeCode, live}});
    EXPECT_EQ(model.integrations().integrationHealth(Provider::claudeCode), IntegrationHealth::receiving(live));
    EXPECT_TRUE(model.integrations().silentProviders().empty());
    // Only forward.
    model.integrations().noteLiveEvents({{Provider::claudeCode, start + 10s}});
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).lastLiveEventAt, live);

    // A repair later: waiting again, the last event now predates the set-up.
    clock->set(start + 2000s);
    model.integrations().noteSetUp(Provider::claudeCode);
    clock->set(start + 2100s);
    model.setNow(clock->now());
    EXPECT_EQ(model.integrations().integrationHealth(Provider::claudeCode), IntegrationHealth::waiting(start + 2000s));

    // Stored in the settings file under its key.
    model.settings().store().sync();
    EXPECT_EQ(PreferenceStore(settingsFile).healthRecords(), model.integrations().healthRecords());
}

TEST_F(HealthTest, OnlyReadyAgentsHaveAHealth) {
    writeInstalled(Provider::claudeCode);
    AppModel model(healthOptions());
    ASSERT_TRUE(waitSettled(model));
    clock->set(start + 2000s);
    model.setNow(clock->now());
    ASSERT_EQ(health(model), IntegrationHealth::Kind::silent);

    // Codex was never set up or heard from: not applicable, with a record or without.
    EXPECT_EQ(health(model, Provider::codexCLI), IntegrationHealth::Kind::notApplicable);
    model.integrations().setHealthRecords({});
    EXPECT_EQ(health(model, Provider::codexCLI), IntegrationHealth::Kind::notApplicable);
    EXPECT_EQ(health(model), IntegrationHealth::Kind::notApplicable) << "no record";
    ASSERT_TRUE(redetect(model));

    // Partial entries keep the set-up time but are never reported silent.
    const Date setUpAt = *model.integrations().healthRecords().at(Provider::claudeCode).setUpAt;
    const auto spec = specOf(Provider::claudeCode);
    writeText(claudeSettings(), HookConfigMerger::uninstall(readText(claudeSettings()), spec).value());
    HookInstallSpec fewer = spec;
    fewer.events.resize(2);
    writeText(claudeSettings(), HookConfigMerger::install(readText(claudeSettings()), fewer));
    ASSERT_TRUE(redetect(model));
    ASSERT_EQ(model.integrations().integrationStates().at(Provider::claudeCode).kind, HookInstallState::Kind::partial);
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt, setUpAt);
    EXPECT_EQ(health(model), IntegrationHealth::Kind::notApplicable);
    EXPECT_TRUE(model.integrations().silentProviders().empty());

    // Hooks removed: the set-up time goes; a later live event still counts.
    writeText(claudeSettings(), "{}");
    ASSERT_TRUE(redetect(model));
    EXPECT_FALSE(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt);
    model.integrations().noteLiveEvents({{Provider::claudeCode, start + 3000s}});
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).lastLiveEventAt, start + 3000s);
    EXPECT_EQ(health(model), IntegrationHealth::Kind::notApplicable);
}

TEST_F(HealthTest, StoredLiveSessionsAndTheLastEventDate) {
    AppModel model(healthOptions());
    ASSERT_TRUE(waitSettled(model));
    EXPECT_FALSE(model.integrations().lastEventDate(Provider::claudeCode));

    // Demo sessions never count.
    model.exploreDemo();
    EXPECT_FALSE(model.integrations().storedLiveEventDate(Provider::claudeCode));
    EXPECT_FALSE(model.integrations().lastEventDate(Provider::codexCLI));
    model.exitDemo();

    // Test sessions do not either; live ones do. The hooks ran until now.
    clock->set(start + 10s);
    ingest(model, {hookEvent("probe", EventCategory::sessionStarted, start + 5s, std::nullopt, EventOrigin::test),
                   hookEvent("real", EventCategory::sessionStarted, start + 10s)});
    ASSERT_EQ(model.sessions().stored().size(), 2u);
    EXPECT_EQ(model.integrations().storedLiveEventDate(Provider::claudeCode), start + 10s);
    EXPECT_EQ(model.integrations().lastEventDate(Provider::claudeCode), start + 10s);
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).lastLiveEventAt, start + 10s)
        << "the pass noted its newest live event";

    // Settings cleared while the sessions stay: the next detection adopts the stored date.
    model.integrations().setHealthRecords({});
    writeInstalled(Provider::claudeCode);
    ASSERT_TRUE(redetect(model));
    const IntegrationHealthRecord record = model.integrations().healthRecords().at(Provider::claudeCode);
    EXPECT_EQ(record.lastLiveEventAt, start + 10s);
    EXPECT_FALSE(record.setUpAt) << "heard from before, so no grace period starts";
    EXPECT_EQ(health(model), IntegrationHealth::Kind::receiving);

    // The later of the record and the stored sessions.
    model.integrations().noteLiveEvents({{Provider::claudeCode, start + 20s}});
    EXPECT_EQ(model.integrations().lastEventDate(Provider::claudeCode), start + 20s);
}

TEST_F(HealthTest, NothingChangedMeansNothingWritten) {
    writeInstalled(Provider::claudeCode);
    AppModel model(healthOptions());
    ASSERT_TRUE(waitSettled(model));
    model.settings().store().sync();
    ASSERT_TRUE(QFile::remove(settingsFile));

    QSignalSpy changed(&model.integrations(), &Integrations::healthRecordsChanged);
    model.integrations().noteLiveEvents({});
    ASSERT_TRUE(redetect(model));
    ingest(model, {hookEvent("probe", EventCategory::sessionStarted, start, std::nullopt, EventOrigin::test)});
    model.settings().store().sync();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFile::exists(settingsFile));
}

}  // namespace
}  // namespace harkwell
