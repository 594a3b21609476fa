/*
 * Tests the status sentences. A table of snapshots covers each status and its optional details,
 * and each row is checked through both SessionSnapshot::explanation and statusExplanation. Further
 * tests check the stale boundary for working sessions and that agent-supplied text is inserted
 * verbatim. The formatter prints offsets from the reference instant, so each expected sentence
 * shows whether statusSince (T100), lastSeenAt (T200) or endedAt (T150) was used.
 */
#include "core/sessions/StatusExplanation.h"

#include <gtest/gtest.h>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

// Renders times as seconds after the reference instant, so each sentence shows which date it used.
std::string formatOffset(Date date) {
    // The cast truncates toward zero. For example, at(100) renders as "T100".
    return "T" + std::to_string(static_cast<long long>(secondsBetween(baseDate(), date)));
}

// statusSince and lastSeenAt are set 100 s apart so the stale sentence, which uses lastSeenAt, can
// be told from the others.
SessionSnapshot snapshot(SessionStatus status, EventCategory category, const char* eventType) {
    SessionSnapshot s;
    s.key = SessionKey(Provider::claudeCode, "s1");
    s.status = status;
    s.statusCategory = category;
    s.statusEventType = eventType;
    s.statusSince = at(100);
    s.lastSeenAt = at(200);
    return s;
}

TEST(StatusExplanation, SentencePerStatus) {
    struct Row {
        const char* name;
        SessionSnapshot s;
        std::string expected;
    };
    std::vector<Row> rows;

    rows.push_back({"prompt", snapshot(SessionStatus::working, EventCategory::promptSubmitted, "UserPromptSubmit"),
                    "A prompt was submitted at T100. No completion event has been observed yet."});
    rows.push_back({"activity", snapshot(SessionStatus::working, EventCategory::activity, "PostToolUse"),
                    "Activity resumed at T100 after an attention request (PostToolUse)."});
    {
        SessionSnapshot s = snapshot(SessionStatus::needsAttention, EventCategory::attentionRequested, "Notification");
        s.attention = AttentionKind::input;
        rows.push_back({"input", s, "The agent asked for your input at T100 (Notification). Respond in Claude Code."});
        // Only the provider changes, which shows the display name comes from the session key.
        s.key.provider = Provider::codexCLI;
        rows.push_back({"input codex", s, "The agent asked for your input at T100 (Notification). Respond in Codex CLI."});
    }
    {
        SessionSnapshot s = snapshot(SessionStatus::needsAttention, EventCategory::attentionRequested, "PermissionRequest");
        s.attention = AttentionKind::permission;
        rows.push_back({"permission", s,
                        "A permission request was observed at T100 (PermissionRequest). Approve or deny it in "
                        "Claude Code; Harkwell never answers it."});
        s.statusDetail.toolName = "Bash";
        rows.push_back({"permission tool", s,
                        "A permission request for Bash was observed at T100 (PermissionRequest). Approve or deny "
                        "it in Claude Code; Harkwell never answers it."});
        s.attention.reset();  // only possible for data read from outside the reducer
        // A missing attention value still yields the permission sentence, because only input is
        // special-cased.
        rows.push_back({"attention absent", s,
                        "A permission request for Bash was observed at T100 (PermissionRequest). Approve or deny "
                        "it in Claude Code; Harkwell never answers it."});
    }
    {
        SessionSnapshot s = snapshot(SessionStatus::completed, EventCategory::turnCompleted, "Stop");
        rows.push_back({"turn done", s, "The last turn finished at T100 (Stop). The session is still open."});
        s.sessionEnded = true;
        s.endedAt = at(150);
        rows.push_back({"ended", s, "The session ended at T150."});
        s.endReason = "logout";
        // A differing statusDetail.endReason shows the sentence reads the snapshot's endReason
        // instead.
        s.statusDetail.endReason = "ignored";
        rows.push_back({"ended reason", s, "The session ended at T150 (reason: logout)."});
        s.endedAt.reset();
        // With endedAt cleared, the time falls back to statusSince, giving T100.
        rows.push_back({"ended no date", s, "The session ended at T100 (reason: logout)."});
    }
    {
        SessionSnapshot s = snapshot(SessionStatus::failed, EventCategory::turnFailed, "StopFailure");
        rows.push_back({"failed", s, "The last turn failed at T100."});
        s.statusDetail.errorType = "rate_limit";
        rows.push_back({"failed type", s, "The last turn failed at T100 (rate_limit)."});
    }
    rows.push_back({"interrupted", snapshot(SessionStatus::interrupted, EventCategory::turnInterrupted, "TurnAborted"),
                    "The turn was interrupted at T100 (TurnAborted)."});
    // A stored stale status uses lastSeenAt (T200) whatever its category.
    rows.push_back({"stored stale", snapshot(SessionStatus::stale, EventCategory::activity, "PostToolUse"),
                    "No recent event since T200. The agent may still be working, or it stopped without reporting "
                    "(for example after an interrupt)."});
    {
        SessionSnapshot s = snapshot(SessionStatus::unknown, EventCategory::sessionStarted, "SessionStart");
        rows.push_back({"started", s, "Session seen at T100 (SessionStart). No prompt has been observed yet."});
        s.statusDetail.sessionSource = "startup";
        rows.push_back({"started source", s, "Session seen at T100 (SessionStart: startup). No prompt has been observed yet."});
        s.statusCategory = EventCategory::informational;
        // Only the sessionStarted category gets the start sentence; informational falls to the
        // generic text.
        rows.push_back({"unknown", s, "Session seen at T100, but no event has established its status yet."});
    }

    for (const Row& row : rows) {
        // At T300 with a 900 s threshold, working rows stay working, since staleness begins only
        // after T200 + 900 = T1100.
        EXPECT_EQ(row.s.explanation(at(300), 900, formatOffset), row.expected) << row.name;
        EXPECT_EQ(statusExplanation(row.s, at(300), 900, formatOffset), row.expected) << row.name;
    }
}

TEST(StatusExplanation, WorkingTurnsStaleAfterThreshold) {
    const std::string stale =
        "No recent event since T200. The agent may still be working, or it stopped without reporting (for "
        "example after an interrupt).";
    SessionSnapshot s = snapshot(SessionStatus::working, EventCategory::promptSubmitted, "UserPromptSubmit");
    // At T1100, exactly 900 s after lastSeenAt, the working sentence is still returned; 1 ms later
    // the stale one is.
    EXPECT_EQ(s.explanation(at(1100), 900, formatOffset),
              "A prompt was submitted at T100. No completion event has been observed yet.");
    EXPECT_EQ(s.explanation(at(1100.001), 900, formatOffset), stale);
    s.statusCategory = EventCategory::activity;
    s.statusEventType = "PostToolUse";
    EXPECT_EQ(s.explanation(at(1100), 900, formatOffset),
              "Activity resumed at T100 after an attention request (PostToolUse).");
    EXPECT_EQ(s.explanation(at(1101), 900, formatOffset), stale);
    // Other statuses never turn stale.
    s.status = SessionStatus::interrupted;
    // Interrupted status stays un-stale even at T99999, and it reports whatever statusEventType
    // holds, here PostToolUse.
    EXPECT_EQ(s.explanation(at(99999), 900, formatOffset), "The turn was interrupted at T100 (PostToolUse).");
}

TEST(StatusExplanation, AgentTextsAreInsertedVerbatim) {
    // Markup in the event type, and quotes in the tool name, must come back unescaped. The
    // formatter's fixed text is also used as is.
    SessionSnapshot s = snapshot(SessionStatus::needsAttention, EventCategory::attentionRequested, "<b>Perm</b>");
    s.attention = AttentionKind::permission;
    s.statusDetail.toolName = "mcp__x \"y\"";
    EXPECT_EQ(s.explanation(at(0), 900, [](Date) { return std::string("3 Jan, 14:05"); }),
              "A permission request for mcp__x \"y\" was observed at 3 Jan, 14:05 (<b>Perm</b>). Approve or deny "
              "it in Claude Code; Harkwell never answers it.");
}

}  // namespace
}  // namespace harkwell
