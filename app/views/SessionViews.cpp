/*
 * Formats the texts of the session views: ages and durations, and names and symbols for
 * categories, statuses and providers. It also writes an event's effect, the list's count, split
 * width and empty state, a session's detail facts, and an event's detail and diagnostic fields.
 * Each function maps model values to strings or small structs, and ages and event times are
 * written through the date writer passed in. The split width goes out through widthText and comes
 * back through storedWidth, which falls back on anything it cannot read.
 */
#include "app/views/SessionViews.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/views/AgeFormatter.h"
#include "core/capture/Utf8.h"

namespace harkwell::SessionViews {

// ---------------------------------------------------------------- shared texts

std::string age(Date from, Date now, const DateWriting& dates) {
    // The formatter falls back to the writer's dateShortTime for dates it does not write as an
    // age.
    return AgeFormatter::string(from, now, dates.dateShortTime);
}

std::string duration(Date from, Date to) { return duration(secondsBetween(from, to)); }

std::string duration(double seconds) {
    // A NaN duration shows an em dash instead of a number.
    if (std::isnan(seconds)) return "\u2014";
    // Whole seconds; past the largest count of hours we could show, clamp.
    const auto total = static_cast<long long>(std::floor(std::clamp(seconds, 0.0, 9.0e15)));
    std::string text;
    auto add = [&](long long count, char unit) {
        if (!text.empty()) text += ' ';
        text += std::to_string(count) + unit;
    };
    // Under an hour it writes minutes and seconds, leaving zero parts out except a lone 0s (0 →
    // "0s", 120 → "2m", 125 → "2m 5s"). From an hour on, seconds are dropped (3725 → "1h 2m", 7200
    // → "2h").
    if (total < 3600) {
        if (total / 60 > 0) add(total / 60, 'm');
        if (total % 60 > 0 || text.empty()) add(total % 60, 's');
    } else {
        add(total / 3600, 'h');
        if ((total % 3600) / 60 > 0) add((total % 3600) / 60, 'm');
    }
    return text;
}

std::string_view displayName(EventCategory category) {
    switch (category) {
        case EventCategory::sessionStarted: return "Session started";
        case EventCategory::promptSubmitted: return "Prompt submitted";
        case EventCategory::attentionRequested: return "Attention requested";
        case EventCategory::activity: return "Activity";
        case EventCategory::turnCompleted: return "Turn completed";
        case EventCategory::turnFailed: return "Turn failed";
        case EventCategory::turnInterrupted: return "Turn interrupted";
        case EventCategory::sessionEnded: return "Session ended";
        case EventCategory::informational: return "Informational";
        case EventCategory::unrecognized: return "Unrecognized event";
    }
    // Reached only for a value outside the listed enumerators.
    return "Unrecognized event";
}

std::string_view symbolName(SessionStatus status) {
    switch (status) {
        case SessionStatus::working: return "arrow.triangle.2.circlepath";
        case SessionStatus::needsAttention: return "exclamationmark.bubble.fill";
        case SessionStatus::completed: return "checkmark.circle.fill";
        case SessionStatus::failed: return "xmark.octagon.fill";
        case SessionStatus::interrupted: return "pause.circle.fill";
        case SessionStatus::stale: return "clock.badge.questionmark";
        case SessionStatus::unknown: return "questionmark.circle";
    }
    return "questionmark.circle";
}

std::string_view badgeName(Provider provider) {
    switch (provider) {
        case Provider::claudeCode: return "Claude";
        case Provider::codexCLI: return "Codex";
    }
    return "Claude";
}

EffectText effectText(EventEffect effect, std::optional<SessionStatus> statusAfter) {
    switch (effect) {
        case EventEffect::applied:
            // An applied event with a known resulting status names it after an arrow and passes
            // the status along; without one it just says Applied.
            if (statusAfter) return {"\u2192 " + std::string(displayName(*statusAfter)), statusAfter};
            return {"Applied", std::nullopt};
        case EventEffect::confirmed: return {"Confirms current status", std::nullopt};
        case EventEffect::ignored: return {"No status change", std::nullopt};
        case EventEffect::duplicate: return {"Duplicate (ignored)", std::nullopt};
        case EventEffect::outOfOrder: return {"Out of order (ignored)", std::nullopt};
        case EventEffect::noSession: return {"No session ID", std::nullopt};
    }
    return {"No status change", std::nullopt};
}

// ---------------------------------------------------------------- overview and list

std::string sessionCount(int64_t count) {
    // Only exactly 1 takes the singular; 0 reads "0 sessions".
    return count == 1 ? std::string("1 session") : std::to_string(count) + " sessions";
}

double splitWidth(double total, double stored, double leadingMinimum, double trailingMinimum) {
    // The stored width is raised to the leading minimum and capped so the trailing side keeps its
    // minimum, but the leading minimum wins when both cannot fit. Total 1000, stored 900 and
    // minimums 250 and 400 give 600; total 500 gives 250.
    return std::min(std::max(leadingMinimum, total - trailingMinimum), std::max(stored, leadingMinimum));
}

double storedWidth(const std::optional<std::string>& text, double fallback) {
    if (!text) return fallback;
    std::string_view value = *text;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    double width = 0;
    // from_chars accepts inf and nan spellings, which is why the finiteness check follows.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
    // The whole trimmed text must parse, so "320px" or an empty string gives the fallback.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) return fallback;
    // A width that is not a finite number would make the list vanish or fill
    // the window; the default serves instead.
    if (!std::isfinite(width)) return fallback;
    return width;
}

std::string widthText(double width) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, so storedWidth
    // restores the exact width; on failure the empty string makes storedWidth return its fallback.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, width);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

EmptyState sessionListEmptyState(bool anySessionShown, const std::vector<Provider>& silentProviders,
                                 const std::vector<Provider>& waitingProviders,
                                 const std::function<IntegrationHealth(Provider)>& health, Date now,
                                 const DateWriting& dates) {
    // With anySessionShown set the text points at filters and search; the last field is false only
    // here.
    if (anySessionShown)
        return {"No Matching Sessions", "waveform.path.ecg", "Change the filters or search to see more sessions.",
                false};
    EmptyState state{"No Sessions Yet", "waveform.path.ecg", "", true};
    // Checks run in order: the first silent provider, only while its health still reports silent,
    // then the first waiting provider, then the general setup text.
    if (!silentProviders.empty()) {
        const Provider provider = silentProviders.front();
        if (const IntegrationHealth h = health(provider); h.kind == IntegrationHealth::Kind::silent) {
            // The health date is written as an age in the sentence, as in "since it was set up, 2
            // h ago."
            state.description = "No events from " + std::string(harkwell::displayName(provider)) +
                                " since it was set up, " + age(h.date, now, dates) +
                                ". Integrations lists what to check.";
            return state;
        }
    }
    if (!waitingProviders.empty()) {
        // Only Codex gets the hooks-trust step; any other first waiting provider gets the Claude
        // Code text.
        state.description = waitingProviders.front() == Provider::codexCLI
                                ? "Codex is set up. Trust its hooks with /hooks in Codex, then start a session, "
                                  "and it appears here."
                                : "Claude Code is set up. Start a session in a folder you trust, and it appears here.";
        return state;
    }
    state.description =
        "Set up Claude Code or Codex in Integrations, and their sessions appear here as they run. To look around "
        "first, explore the demo data.";
    return state;
}

// ---------------------------------------------------------------- detail

std::string sessionState(bool ended, const std::optional<std::string>& endReason) {
    if (!ended) return "Open (no session-end event observed)";
    std::string text = "Ended";
    if (endReason) text += " (" + *endReason + ")";
    return text + " \u2014 turn completion and session end are tracked separately";
}

DetailFacts detailFacts(const SessionSnapshot& session, const DateWriting& dates) {
    DetailFacts facts;
    facts.sessionID = session.key.sessionID;
    facts.cwd = session.cwd;
    facts.tty = session.tty;
    facts.firstSeen = eventDateTime(session.firstSeenAt, dates);
    facts.lastSeen = eventDateTime(session.lastSeenAt, dates);
    // The span runs from first to last seen and uses the same duration format as the other
    // durations.
    facts.span = duration(session.firstSeenAt, session.lastSeenAt);
    facts.lastEvent = session.lastEventType;
    facts.session = sessionState(session.sessionEnded, session.endReason);
    facts.prompts = std::to_string(session.promptCount);
    facts.events = std::to_string(session.eventCount);
    return facts;
}

// ---------------------------------------------------------------- events

std::optional<std::string> detailText(const EventDetail& detail) {
    std::optional<std::string> joined;
    // Present fields are joined in this fixed order with a middle dot; when none is present the
    // result is no text, not an empty string.
    for (const auto* field : {&detail.notificationType, &detail.toolName, &detail.sessionSource, &detail.endReason,
                              &detail.errorType}) {
        if (!*field) continue;
        joined = joined ? *joined + " \u00B7 " + **field : **field;
    }
    return joined;
}

std::string categoryLine(EventCategory category, EventChannel channel) {
    // For example "Attention requested · via hook", as the timeline shows.
    return std::string(displayName(category)) + " \u00B7 via " + std::string(rawValue(channel));
}

std::string folderName(const std::optional<std::string>& cwd) {
    return isolateOutsideText(SessionSnapshot::projectLabelOf(cwd));
}

std::string eventTime(Date date, const DateWriting& dates) { return dates.standardTime(date); }
std::string eventDateTime(Date date, const DateWriting& dates) { return dates.dateStandardTime(date); }

std::string activitySubtitle(int64_t count, bool demo) {
    const std::string noun = demo ? "sample event" : "stored event";
    // The noun tells demo samples from stored events, and anything but 1 takes the plural.
    return count == 1 ? "1 " + noun : std::to_string(count) + " " + noun + "s";
}

std::vector<std::pair<std::string, std::string>> diagnosticFields(const StoredEvent& stored) {
    const AgentEvent& e = stored.event;
    std::vector<std::pair<std::string, std::string>> fields;
    // Absent values add no row, so the rows keep this order but may be fewer.
    auto add = [&](std::string key, const std::optional<std::string>& value) {
        if (value) fields.emplace_back(std::move(key), *value);
    };
    add("id", e.id.string());
    add("sessionID", e.sessionID);
    add("turnID", e.turnID);
    add("channel", std::string(rawValue(e.channel)));
    add("origin", std::string(rawValue(e.origin)));
    if (e.attention) add("attention", std::string(rawValue(*e.attention)));
    // Only the working directory goes through isolateOutsideText here.
    if (e.cwd) add("cwd", isolateOutsideText(*e.cwd));
    add("notificationType", e.detail.notificationType);
    add("toolName", e.detail.toolName);
    add("sessionSource", e.detail.sessionSource);
    add("endReason", e.detail.endReason);
    add("errorType", e.detail.errorType);
    add("adapterVersion", e.adapterVersion);
    add("effect", std::string(rawValue(stored.effect)));
    return fields;
}

}  // namespace harkwell::SessionViews
