/*
 * Checks the SessionViews texts against one fixed moment, `now`, and a DateWriting built from UTC
 * strftime formats in the app's en_US styles, so every expected string can be written out
 * literally. Most tests are tables of cases run in a loop, with the input streamed into the
 * failure message so a failing row names itself. Moments are placed relative to `now` through
 * `ago`, and `sampleSession` gives the detail tests a session whose times produce round clock
 * values.
 */
#include "app/views/SessionViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <set>

namespace harkwell {
namespace {

using namespace std::chrono_literals;

// 2027-01-15 08:00:00 UTC.
const Date now = dateFromUnixSeconds(1'800'000'000);

// A moment `seconds` before `now`; a negative count gives a moment after it, which stands for a
// clock lagging behind a fresh event.
Date ago(double seconds) { return addSeconds(now, -seconds); }

// The app's styles in en_US and UTC, written out here so the rules' texts
// read as the user sees them.
std::string utc(Date date, const char* format) {
    // Flooring takes the whole second that contains the moment, so a fraction never rounds up into
    // the next second.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(unixSeconds(date)));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    // strftime returns the number of characters written, or 0 when the result does not fit, so the
    // string is built from exactly that count.
    return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &parts));
}
// The four writers in aggregate order: date with short time, date with seconds, short time, time
// with seconds. The expectations below show which one a view uses; for example, age past a day
// uses the first and eventTime uses the fourth.
const DateWriting dates{
    [](Date d) { return utc(d, "%b %-d, %Y at %-I:%M %p"); },
    [](Date d) { return utc(d, "%b %-d, %Y at %-I:%M:%S %p"); },
    [](Date d) { return utc(d, "%-I:%M %p"); },
    [](Date d) { return utc(d, "%-I:%M:%S %p"); },
};

// Minutes count up and hours count down: 45 s is already "1 min", 61 s is "2 min" and 3599 s is
// "60 min", while 7199 s is still "1 h". At a full day (86400 s) the text switches to the date. A
// negative span reads as "just now".
TEST(SessionViewsAge, CountsMinutesUpAndHoursDownThenShowsTheDate) {
    const struct {
        double elapsed;
        const char* text;
    } cases[] = {
        {-30, "just now"},  // the clock lagging behind a fresh event
        {0, "just now"},
        {44.9, "just now"},
        {45, "1 min ago"},
        {61, "2 min ago"},
        {3599, "60 min ago"},
        {3600, "1 h ago"},
        {7199, "1 h ago"},
        {86399, "23 h ago"},
        {86400, "Jan 14, 2027 at 8:00 AM"},
    };
    // Streaming the elapsed seconds makes a failure name its row.
    for (const auto& c : cases) EXPECT_EQ(SessionViews::age(ago(c.elapsed), now, dates), c.text) << c.elapsed;
}

// A span of 3725 s gives "1h 2m": from an hour on, the leftover 5 seconds are dropped. A span of
// −5 s counts as zero.
TEST(SessionViewsDuration, MinutesAndSecondsBelowAnHourHoursAndMinutesFromIt) {
    const struct {
        double span;
        const char* text;
    } cases[] = {
        {0, "0s"}, {-5, "0s"}, {42, "42s"}, {3599, "59m 59s"}, {3600, "1h"}, {3600 + 125, "1h 2m"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionViews::duration(now, addSeconds(now, c.span)), c.text) << c.span;
}

// Fractions are cut rather than rounded (0.9 → "0s", 3599.9 → "59m 59s"). Seconds vanish from an
// hour on (3659 → "1h"), and hours never roll over into days (90000 → "25h").
TEST(SessionViewsDuration, SecondsInAbbreviatedUnits) {
    struct Row {
        double seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, "0s"},       {-12, "0s"},         {0.9, "0s"},          {59, "59s"},      {60, "1m"},
        {61, "1m 1s"},   {3599, "59m 59s"},   {3599.9, "59m 59s"},  {3600, "1h"},     {3659, "1h"},
        {3660, "1h 1m"}, {7325, "2h 2m"},     {90000, "25h"},
    };
    for (const Row& row : rows) EXPECT_EQ(SessionViews::duration(row.seconds), row.text) << row.seconds;
    // NaN gives the em dash U+2014 rather than a number.
    EXPECT_EQ(SessionViews::duration(std::nan("")), "\u2014");
}

// The arrow and colour appear only for an applied event that has a status after it. Every other
// effect gives its fixed text with no colour, even when a status is passed, as the confirmed and
// outOfOrder rows show.
TEST(SessionViewsEffect, OnlyAnAppliedEventWithAStatusShowsTheArrow) {
    using S = SessionStatus;
    using E = EventEffect;
    const struct {
        E effect;
        std::optional<S> after;
        SessionViews::EffectText expected;
    } cases[] = {
        {E::applied, S::needsAttention, {"\u2192 Needs Attention", S::needsAttention}},
        {E::applied, S::stale, {"\u2192 Stale", S::stale}},
        {E::applied, std::nullopt, {"Applied", std::nullopt}},
        {E::confirmed, S::working, {"Confirms current status", std::nullopt}},
        {E::ignored, S::working, {"No status change", std::nullopt}},
        {E::duplicate, std::nullopt, {"Duplicate (ignored)", std::nullopt}},
        {E::outOfOrder, S::completed, {"Out of order (ignored)", std::nullopt}},
        {E::noSession, std::nullopt, {"No session ID", std::nullopt}},
    };
    // rawValue of the effect labels a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(SessionViews::effectText(c.effect, c.after), c.expected) << rawValue(c.effect);
}

TEST(SessionViewsTexts, CountsAndCategoryLines) {
    EXPECT_EQ(SessionViews::sessionCount(0), "0 sessions");
    EXPECT_EQ(SessionViews::sessionCount(1), "1 session");
    EXPECT_EQ(SessionViews::sessionCount(1234), "1234 sessions");  // no grouping

    EXPECT_EQ(SessionViews::activitySubtitle(0, false), "0 stored events");
    EXPECT_EQ(SessionViews::activitySubtitle(1, false), "1 stored event");
    // A demo swaps "stored" for "sample" and keeps the same singular and plural rule.
    EXPECT_EQ(SessionViews::activitySubtitle(36, true), "36 sample events");
    EXPECT_EQ(SessionViews::activitySubtitle(1, true), "1 sample event");

    EXPECT_EQ(SessionViews::categoryLine(EventCategory::sessionStarted, EventChannel::hook),
              "Session started \u00B7 via hook");
    EXPECT_EQ(SessionViews::categoryLine(EventCategory::turnCompleted, EventChannel::notify),
              "Turn completed \u00B7 via notify");
    EXPECT_EQ(SessionViews::categoryLine(EventCategory::unrecognized, EventChannel::hook),
              "Unrecognized event \u00B7 via hook");
    // Every category has a name of its own.
    std::set<std::string_view> names;
    for (EventCategory c : allCases<EventCategory>()) names.insert(SessionViews::displayName(c));
    EXPECT_EQ(names.size(), allCases<EventCategory>().size());
}

// With minimums of 340 and 360, the shown width is the stored one capped at total − 360 and
// floored at 340. At 760 the cap is 400, which is below 420, so 400 is shown. At 600 the cap would
// be 240, so the floor of 340 wins. At 1000, a stored 900 is capped to 640.
TEST(SessionViewsSplit, TheListKeepsItsMinimumAndLeavesTheDetailItsShare) {
    const struct {
        double total, stored, shown;
    } cases[] = {
        {780, 420, 420},   // a fresh install at the default width
        {1200, 420, 420},
        {760, 420, 400},   // narrower: the detail keeps its 360
        {700, 420, 340},   // down to the list's minimum
        {600, 420, 340},   // below both minimums the list keeps 340
        {1000, 200, 340},  // a stored width below the minimum
        {1000, 900, 640},  // wider than the window allows
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionViews::splitWidth(c.total, c.stored, 340, 360), c.shown) << c.total << " " << c.stored;
}

// Surrounding spaces are accepted, but trailing text ("500px", "1,2") is not. "1e400" overflows to
// infinity and so falls back to the default. "200" is returned as it is, because the minimum is
// splitWidth's job.
TEST(SessionViewsSplit, AStoredWidthThatIsNoFiniteNumberGivesTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<std::string> text;
        double width;
    } cases[] = {
        {std::nullopt, 420}, {"512", 512},   {"512.5", 512.5}, {" 600 ", 600}, {"200", 200},
        {"nan", 420},        {"NaN", 420},   {"inf", 420},     {"-inf", 420},  {"infinity", 420},
        {"1e400", 420},      {"", 420},      {"wide", 420},    {"500px", 420}, {"1,2", 420},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionViews::storedWidth(c.text, 420), c.width) << c.text.value_or("<none>");
    // What a drag writes reads back the same.
    for (double width : {340.0, 421.75, 640.0 / 3}) {
        EXPECT_EQ(SessionViews::storedWidth(SessionViews::widthText(width), 420), width);
    }
    // The split itself never gets a width that is not finite.
    EXPECT_TRUE(std::isfinite(SessionViews::splitWidth(1000, SessionViews::storedWidth("nan", 420), 340, 360)));
    // An infinite stored width hits the cap: 1000 − 360 = 640.
    EXPECT_EQ(SessionViews::splitWidth(1000, inf, 340, 360), 640);
}

TEST(SessionViewsEmptyState, FollowsTheAgentsSetUpUntilASessionExists) {
    using P = Provider;
    // Builds a health lookup from a table; a provider missing from the table answers
    // notApplicable.
    auto health = [](std::map<P, IntegrationHealth> table) {
        return [table](P p) {
            auto it = table.find(p);
            return it == table.end() ? IntegrationHealth::notApplicable() : it->second;
        };
    };
    const auto none = health({});

    // Once any session exists, the filter message wins whatever the providers' states are, and it
    // offers no actions.
    auto hidden = SessionViews::sessionListEmptyState(true, {P::claudeCode}, {P::codexCLI}, none, now, dates);
    EXPECT_EQ(hidden, (SessionViews::EmptyState{"No Matching Sessions", "waveform.path.ecg",
                                                 "Change the filters or search to see more sessions.", false}));

    auto first = SessionViews::sessionListEmptyState(false, {}, {}, none, now, dates);
    EXPECT_EQ(first.title, "No Sessions Yet");
    EXPECT_TRUE(first.offersActions);
    EXPECT_EQ(first.description,
              "Set up Claude Code or Codex in Integrations, and their sessions appear here as they run. To look "
              "around first, explore the demo data.");

    auto silent = SessionViews::sessionListEmptyState(
        false, {P::claudeCode}, {}, health({{P::claudeCode, IntegrationHealth::silent(ago(20 * 60))}}), now, dates);
    EXPECT_EQ(silent.description,
              "No events from Claude Code since it was set up, 20 min ago. Integrations lists what to check.");

    // With two waiting providers, only the first one is named.
    auto waiting = SessionViews::sessionListEmptyState(false, {}, {P::claudeCode, P::codexCLI}, none, now, dates);
    EXPECT_EQ(waiting.description,
              "Claude Code is set up. Start a session in a folder you trust, and it appears here.");
    auto codex = SessionViews::sessionListEmptyState(false, {}, {P::codexCLI}, none, now, dates);
    EXPECT_EQ(codex.description,
              "Codex is set up. Trust its hooks with /hooks in Codex, then start a session, and it appears here.");

    // A silent provider whose health says otherwise falls through to the next rule.
    auto mismatch = SessionViews::sessionListEmptyState(
        false, {P::claudeCode}, {P::codexCLI}, health({{P::claudeCode, IntegrationHealth::receiving(now)}}), now, dates);
    EXPECT_EQ(mismatch.description, codex.description);
}

// firstSeen is 6000 s before 08:00 (06:20:00) and lastSeen is 5280 s before it (06:32:00), which
// gives a span of 720 s, shown as "12m". Whether the session ended is left for each test to set.
SessionSnapshot sampleSession() {
    SessionSnapshot s;
    s.key = SessionKey(Provider::codexCLI, "0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96");
    s.cwd = "/Users/demo/Developer/billing-service";
    s.tty = "pts/4";
    s.firstSeenAt = ago(6000);
    s.lastSeenAt = ago(5280);
    s.lastEventType = "SessionEnd";
    s.promptCount = 1;
    s.eventCount = 5;
    return s;
}

TEST(SessionViewsDetail, FactsInTheirOrderWithDatesSpanAndEnd) {
    SessionSnapshot s = sampleSession();
    s.sessionEnded = true;
    s.endReason = "other";
    const SessionViews::DetailFacts facts = SessionViews::detailFacts(s, dates);
    EXPECT_EQ(facts.sessionID, "0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96");
    EXPECT_EQ(facts.cwd, "/Users/demo/Developer/billing-service");
    EXPECT_EQ(facts.tty, "pts/4");
    EXPECT_EQ(facts.firstSeen, "Jan 15, 2027 at 6:20:00 AM");
    EXPECT_EQ(facts.lastSeen, "Jan 15, 2027 at 6:32:00 AM");
    EXPECT_EQ(facts.span, "12m");
    EXPECT_EQ(facts.lastEvent, "SessionEnd");
    EXPECT_EQ(facts.session, "Ended (other) \u2014 turn completion and session end are tracked separately");
    EXPECT_EQ(facts.prompts, "1");
    EXPECT_EQ(facts.events, "5");

    // Without a reason, the parentheses go too, and the fixed tail stays.
    s.endReason.reset();
    EXPECT_EQ(SessionViews::detailFacts(s, dates).session,
              "Ended \u2014 turn completion and session end are tracked separately");
    s.sessionEnded = false;
    s.cwd.reset();
    s.tty.reset();
    // The last moment falls 10 s before the first, which must still give "0s".
    s.lastSeenAt = s.firstSeenAt - 10s;  // clocks disagreeing never give a negative span
    const SessionViews::DetailFacts open = SessionViews::detailFacts(s, dates);
    EXPECT_EQ(open.session, "Open (no session-end event observed)");
    EXPECT_FALSE(open.cwd);
    EXPECT_FALSE(open.tty);
    EXPECT_EQ(open.span, "0s");
}

// The order is fixed by field, not by when a field was set: notificationType comes before
// toolName, and endReason comes before errorType.
TEST(SessionViewsEvents, DetailTextKeepsTheFieldOrderAndFolderNamesTheLastComponent) {
    EventDetail detail;
    EXPECT_EQ(SessionViews::detailText(detail), std::nullopt);
    detail.toolName = "Bash";
    EXPECT_EQ(SessionViews::detailText(detail), "Bash");
    detail.notificationType = "permission_prompt";
    EXPECT_EQ(SessionViews::detailText(detail), "permission_prompt \u00B7 Bash");
    detail = {};
    detail.endReason = "logout";
    detail.errorType = "rate_limit";
    EXPECT_EQ(SessionViews::detailText(detail), "logout \u00B7 rate_limit");

    EXPECT_EQ(SessionViews::folderName(std::nullopt), "Project unavailable");
    // A bare root is kept as "/", a trailing slash is ignored, and markup such as "<i>" stays
    // literal text.
    EXPECT_EQ(SessionViews::folderName("/"), "/");
    EXPECT_EQ(SessionViews::folderName("/work/shop/"), "shop");
    EXPECT_EQ(SessionViews::folderName("/work/<i>x"), "<i>x");
    // Outside text: controls that would reorder it are dropped, right-to-left names isolated.
    EXPECT_EQ(SessionViews::folderName("/work/evil\u202Egnp.exe"), "evilgnp.exe");
    // Right-to-left text is wrapped in U+2068 and U+2069 (first strong isolate and pop directional
    // isolate).
    EXPECT_EQ(SessionViews::folderName("/work/\u05D0\u05D1"), "\u2068\u05D0\u05D1\u2069");

    // 3 h 55 s before 08:00:00 is 04:59:05.
    EXPECT_EQ(SessionViews::eventTime(ago(3 * 3600 + 55), dates), "4:59:05 AM");
    EXPECT_EQ(SessionViews::eventDateTime(ago(86400), dates), "Jan 14, 2027 at 8:00:00 AM");
}

TEST(SessionViewsEvents, DiagnosticFieldsListWhatIsPresentInTheirOrder) {
    StoredEvent stored;
    stored.event.id = *Uuid::parse("0f5c1a9e-3b7d-4e2a-9c8f-1a2b3c4d5e6f");
    stored.event.sessionID = "s1";
    stored.event.turnID = "t1";
    stored.event.channel = EventChannel::notify;
    stored.event.origin = EventOrigin::test;
    stored.event.attention = AttentionKind::permission;
    stored.event.cwd = "/work/shop";
    // Detail fields in aggregate order: notificationType, toolName, sessionSource, endReason,
    // errorType, matching their order in the list below.
    stored.event.detail = {"permission_prompt", "Bash", "startup", "other", "rate_limit"};
    stored.event.adapterVersion = "0.1.0";
    stored.effect = EventEffect::applied;
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(SessionViews::diagnosticFields(stored),
              (Fields{{"id", "0F5C1A9E-3B7D-4E2A-9C8F-1A2B3C4D5E6F"},
                      {"sessionID", "s1"},
                      {"turnID", "t1"},
                      {"channel", "notify"},
                      {"origin", "test"},
                      {"attention", "permission"},
                      {"cwd", "/work/shop"},
                      {"notificationType", "permission_prompt"},
                      {"toolName", "Bash"},
                      {"sessionSource", "startup"},
                      {"endReason", "other"},
                      {"errorType", "rate_limit"},
                      {"adapterVersion", "0.1.0"},
                      {"effect", "applied"}}));

    stored.event.cwd = "/work/evil\u202Egnp.exe";
    // Index 6 is cwd because the six fields before it are all present. The override character is
    // dropped here too.
    EXPECT_EQ(SessionViews::diagnosticFields(stored)[6], (std::pair<std::string, std::string>{"cwd", "/work/evilgnp.exe"}));

    // An event without a session: only the fields that are always there.
    StoredEvent bare;
    bare.event.id = stored.event.id;
    bare.event.adapterVersion = "0.1.0";
    bare.effect = EventEffect::noSession;
    EXPECT_EQ(SessionViews::diagnosticFields(bare),
              (Fields{{"id", "0F5C1A9E-3B7D-4E2A-9C8F-1A2B3C4D5E6F"},
                      {"channel", "hook"},
                      {"origin", "live"},
                      {"adapterVersion", "0.1.0"},
                      {"effect", "noSession"}}));
}

}  // namespace
}  // namespace harkwell
