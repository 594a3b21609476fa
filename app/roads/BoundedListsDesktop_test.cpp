// The activity list and the session timeline with what agents really send,
// resized and scrolled on the real window: every layout pass ends, and the
// rows a list makes stay bounded.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/roads/WindowDesktopSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class BoundedListsDesktopTest : public ::testing::Test, protected WindowFixture {};

// The rows a list builds while the test drives it, how many of them still
// exist, and those whose height changed after the list had placed them at
// an unchanged width. A list lays its rows out again whenever one of them
// changes height; a row that only reaches its height after the list placed
// it, at the top edge of the list's cache, was dropped and built again
// without end, inside one layout pass that never came back to the event
// loop, where nothing of the test would run again. So past `limit` rows in
// one step the census ends the test itself, saying so, instead of leaving it
// hung.
class RowCensus {
public:
    RowCensus(QQuickItem* list, const char* rowType, int limit)
        : list_(list), content_(list->property("contentItem").value<QQuickItem*>()), rowType_(rowType), limit_(limit) {
        QObject::connect(content_, &QQuickItem::childrenChanged, &receiver_, [this] { look(); });
        look();
    }

    void startStep(const std::string& step) {
        look();
        step_ = step;
        builtInStep_ = 0;
        lateHeights_.clear();
    }
    int builtInStep() const { return builtInStep_; }
    int alive() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::string>& lateHeights() const { return lateHeights_; }

    // The smallest height of the rows the list shows now.
    double smallestHeight() const {
        double smallest = std::numeric_limits<double>::max();
        for (QQuickItem* child : content_->childItems())
            if (isRow(child)) smallest = std::min(smallest, std::max(1.0, child->height()));
        return smallest;
    }

private:
    // A row's width and height where the list first placed it; the list
    // measured it just before. A new width changes a row's height anyway:
    // the row is then no longer watched.
    struct Placed {
        double width = 0;
        double height = 0;
        bool watched = false;
        bool placed = false;
        double listWidth = 0;  // when the list made the row
    };

    bool isRow(const QObject* item) const { return QByteArray(item->metaObject()->className()).startsWith(rowType_); }

    void look() {
        for (QQuickItem* child : content_->childItems()) {
            if (!isRow(child) || rows_.count(child)) continue;
            rows_[child] = {.listWidth = list_->width()};
            ++builtInStep_;
            QObject::connect(child, &QQuickItem::yChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                if (!first.placed) first = {child->width(), child->height(), true, true, first.listWidth};
            });
            // Given a new width by the list's own before the list placed it,
            // the row passes through the heights its texts take one after
            // another: not what the list measured.
            QObject::connect(child, &QQuickItem::widthChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                if (!first.placed && list_->width() != first.listWidth) first.placed = true;
            });
            QObject::connect(child, &QQuickItem::heightChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                // The list moves a row as its height changes; then it was
                // placed at that height.
                if (!first.watched || child->height() == first.height) return;
                first.watched = false;
                if (child->width() == first.width && lateHeights_.size() < 10)
                    lateHeights_.push_back(child->objectName().toStdString() + " (" +
                                           child->property("eventType").toString().toStdString() + ") placed " +
                                           std::to_string(qRound(first.height)) + " high, then " +
                                           std::to_string(qRound(child->height())) + " at its width of " +
                                           std::to_string(qRound(child->width())));
            });
            QObject::connect(child, &QObject::destroyed, &receiver_, [this, child] { rows_.erase(child); });
            if (builtInStep_ > limit_) {
                std::fprintf(stderr,
                             "%s: the list's layout pass did not end: it built %d %s rows in one step (%s), %zu "
                             "of them not yet freed\n",
                             ::testing::UnitTest::GetInstance()->current_test_info()->name(), builtInStep_,
                             rowType_.constData(), step_.c_str(), rows_.size());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    QQuickItem* list_;
    QQuickItem* content_;
    QByteArray rowType_;
    int limit_;
    QObject receiver_;
    std::map<const QObject*, Placed> rows_;
    std::string step_;
    int builtInStep_ = 0;
    std::vector<std::string> lateHeights_;
};

// What agents really send (MCP tool names of 31 to 120 characters, a long
// hook event name, folder names of 70 and more characters, events a few
// tenths of a second apart) in the activity list and the session timeline,
// resized between the minimum, default and a large size and scrolled with
// the wheel to the end and back: each layout pass ends, the window draws
// each resize and each turn of the wheel, the rows a list builds stay within
// what fits in its view and cache, and every row has its height when the
// list places it. A row that only grew after it was placed, at the top edge
// of the list's cache, was dropped and made again there without end.
TEST_F(BoundedListsDesktopTest, LongTextsLeaveEveryResizeAndScrollOfTheListsBounded) {
    const std::string tool31 = "mcp__github__merge_pull_request";
    const std::string tool45 = longName("mcp__linear__create_issue_with_labels", 45);
    const std::string tool64 = longName("mcp__github_enterprise__create_pull_request_review_comment", 64);
    const std::string tool92 = longName("mcp__review__resolve_review_threads_and_checks", 92);
    const std::string tool120 = longName("mcp__internal_documentation_search__find_related_design_documents", 120);
    const std::string type60 = longName("SubagentToolApprovalRequestedWithAnUnusuallyLongName", 60);
    const std::string folder1 = "/work/" + longName("a-project-folder-whose-name-goes-on-and-on-and-on", 72);
    const std::string folder2 = "/work/" + longName("another-very-long-project-folder-name-for-testing", 75);

    int tenthsAgo = 300;
    auto add = [&](Provider provider, const std::string& session, const std::string& cwd, EventCategory category,
                   const std::string& type, std::optional<std::string> tool = std::nullopt,
                   EventOrigin origin = EventOrigin::live) {
        AgentEvent e = hookEvent(session, category, testNow - std::chrono::milliseconds(100 * tenthsAgo), std::nullopt,
                                 origin);
        e.provider = provider;
        e.cwd = cwd;
        e.eventType = type;
        e.detail.toolName = std::move(tool);
        if (category == EventCategory::attentionRequested) e.attention = AttentionKind::permission;
        spool(e);
        tenthsAgo -= 3;
    };
    const Provider claude = Provider::claudeCode;
    const Provider codex = Provider::codexCLI;
    using C = EventCategory;
    add(claude, "bash", "/work/app", C::promptSubmitted, "UserPromptSubmit");
    add(claude, "bash", "/work/app", C::activity, "PreToolUse", "Bash");
    add(claude, "bash", "/work/app", C::activity, "PostToolUse", "Bash");
    add(claude, "read", "/work/lib", C::activity, "PostToolUse", "Read");
    add(claude, "long", folder1, C::promptSubmitted, "UserPromptSubmit");
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool31);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool31);
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool64);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool64);
    add(codex, "long-test", folder2, C::promptSubmitted, "UserPromptSubmit", std::nullopt, EventOrigin::test);
    add(codex, "long-test", folder2, C::attentionRequested, "PermissionRequest", tool92, EventOrigin::test);
    add(codex, "long-test", folder2, C::activity, "PostToolUse", tool92, EventOrigin::test);
    add(codex, "long-test", folder2, C::activity, "PostToolUse", tool45, EventOrigin::test);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool120);
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool120);
    add(claude, "long", folder1, C::unrecognized, type60);
    {
        AgentEvent prompt = hookEvent("long", C::attentionRequested,
                                      testNow - std::chrono::milliseconds(100 * tenthsAgo), AttentionKind::permission);
        prompt.cwd = folder1;
        prompt.detail.notificationType = "permission_prompt";
        spool(prompt);
        tenthsAgo -= 3;
    }
    add(codex, "svc", "/work/svc", C::promptSubmitted, "UserPromptSubmit");
    add(codex, "svc", "/work/svc", C::attentionRequested, "PermissionRequest", tool92);
    add(codex, "svc", "/work/svc", C::activity, "PostToolUse", tool120);
    add(claude, "read", "/work/lib", C::activity, "PostToolUse", tool45);
    add(claude, "bash", "/work/app", C::turnCompleted, "Stop");
    add(codex, "svc", "/work/svc", C::activity, "PostToolUse", "Bash");
    add(claude, "long", folder1, C::activity, "PostToolUse", tool64);

    start();
    const int defaultWidth = window->width();
    const int defaultHeight = window->height();
    const int minimumWidth = window->minimumWidth();
    const int minimumHeight = window->minimumHeight();
    ingest(app->model());
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(SessionKey{claude, "long"}.storageID())));

    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    auto drawn = [&](int before, const std::string& what) {
        EXPECT_TRUE(waitFor([&] { return frames > before; })) << "the window drew nothing " << what;
    };

    // The wheel turned over the list a few clicks at a time, quickly, as a
    // person scrolls, until the list reaches its end or its top.
    auto scroll = [&](QQuickItem* list, RowCensus& census, bool down, const std::string& step) {
        const char* end = down ? "atYEnd" : "atYBeginning";
        const QPoint over = settledGlobalRect(list).center();
        const double cache = list->property("cacheBuffer").toDouble();
        int turns = 0;
        for (; turns < 40 && !list->property(end).toBool(); ++turns) {
            const double before = list->property("contentY").toDouble();
            const int framesBefore = frames;
            windowDesktop().run({"xdotool", "mousemove", std::to_string(over.x()), std::to_string(over.y()), "click",
                                 "--repeat", "3", "--delay", "15", down ? "5" : "4"});
            ASSERT_TRUE(waitFor([&] {
                return list->property("contentY").toDouble() != before && !list->property("moving").toBool();
            })) << "the list did not move " << step;
            drawn(framesBefore, step + " after a turn of the wheel");
            // At most the rows that fit in the view and its cache at the
            // smallest row height, the list's current row and one at each end.
            const int fit = static_cast<int>(std::ceil((list->height() + 2 * cache) / census.smallestHeight())) + 3;
            EXPECT_LE(census.alive(), fit) << step;
        }
        EXPECT_TRUE(list->property(end).toBool()) << step << ": not at the list's " << (down ? "end" : "top");
    };

    struct Step {
        int width;
        int height;
        bool down;
    };
    const std::vector<Step> steps = {
        {defaultWidth, defaultHeight, true}, {minimumWidth, minimumHeight, false}, {minimumWidth, minimumHeight, true},
        {defaultWidth, defaultHeight, false}, {1260, 800, true}, {minimumWidth, minimumHeight, false},
    };
    struct ListUnder {
        QString section;
        QString list;
        const char* rowType;
        bool withFields = false;  // the activity rows' raw fields shown
    };
    for (const ListUnder& under : {ListUnder{"activity", "activityList", "ActivityRow"},
                                   ListUnder{"activity", "activityList", "ActivityRow", true},
                                   ListUnder{"overview", "sessionTimeline", "TimelineRow"}}) {
        openSection(under.section);
        if (under.withFields) {
            ASSERT_TRUE(click("showDiagnosticFields"));
            ASSERT_TRUE(waitFor([&] { return item("diagnosticFields") != nullptr; }));
        }
        QQuickItem* list = waitForItem(under.list);
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitFor([&] { return list->property("count").toInt() >= 10; }));
        const int count = list->property("count").toInt();
        RowCensus census(list, under.rowType, 40 * count);
        for (const Step& s : steps) {
            const std::string step = under.list.toStdString() + (under.withFields ? " with its raw fields" : "") +
                                     " at " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                                     (s.down ? ", down" : ", up");
            SCOPED_TRACE(step);
            census.startStep(step);
            const int framesBefore = frames;
            const bool resized = window->width() != s.width || window->height() != s.height;
            ASSERT_TRUE(resize(s.width, s.height));
            if (resized) drawn(framesBefore, "after the resize to " + step);
            scroll(list, census, s.down, step);
            keep("bounded " + step);
            // Each row made at most once a step, give or take the rows at the cache's edges.
            EXPECT_LE(census.builtInStep(), count + 4) << step;
            std::string late;
            for (const std::string& row : census.lateHeights()) late += "\n  " + row;
            EXPECT_TRUE(census.lateHeights().empty()) << "rows that changed height after the list placed them:" << late;
        }
    }
}

}  // namespace
}  // namespace harkwell
