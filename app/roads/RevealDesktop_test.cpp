// "Reveal in Files" and "Show in Files" on a desktop where nothing can show a
// folder: no file manager on the bus, and a handler for folders that
// complains and fails as xdg-open does without one. Each button then says,
// right under itself, that no program could open the folder.
#include <QDir>

#include <gtest/gtest.h>

#include "app/model/Desktop.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/platform/DesktopActions.h"
#include "app/roads/WindowDesktopSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class RevealDesktopTest : public ::testing::Test, protected WindowFixture {
protected:
    // xdg-open's answer where no program opens folders.
    std::string noFolderHandler() {
        const std::string path = dir.filePath("xdg-open-without-file-manager").toStdString();
        writeProgram(path, "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3");
        return path;
    }

    void startWithoutFileManager(std::vector<std::string> arguments = {}) {
        start(std::move(arguments), "welcomeSeen=true\n", [this](HarkwellAppOptions& o) {
            o.model.desktopActions = makeDesktopActions(desktopFolderOpener(noFolderHandler()));
        });
    }

    // Clicks the button named `button` and expects the note right under it.
    void revealAndExpectTheNote(const QString& button) {
        SCOPED_TRACE(button.toStdString());
        ASSERT_TRUE(click(button));
        QQuickItem* note = nullptr;
        ASSERT_TRUE(waitFor([&] { return (note = item("missedReveal")) != nullptr; }))
            << "nothing said; see " << keep(button.toStdString());
        EXPECT_EQ(note->property("text").toString().toStdString(), "No program could open the folder.");
        // Where both stand once the layout has made room for the note.
        const QRect under = settledGlobalRect(note);
        const QRect above = settledGlobalRect(item(button));
        EXPECT_GE(under.top(), above.bottom()) << "not under the button; see " << keep(button.toStdString());
        EXPECT_TRUE(inView(note)) << keep(button.toStdString());
    }
};

TEST_F(RevealDesktopTest, EachButtonSaysUnderItselfThatNoProgramCouldOpenTheFolder) {
    // A backup is made of an existing settings file.
    writeText(home + "/.claude/settings.json", "{}\n");
    // A folder with right-to-left letters: the note compares the folder
    // itself, not its shown form (which isolates such text).
    const QString project = dir.filePath(QString::fromUtf8("project-\u05E4\u05E8\u05D5\u05D9\u05E7\u05D8"));
    QDir().mkpath(project);
    startWithoutFileManager();

    openSection("settings");
    revealAndExpectTheNote("revealDataFolder");

    spoolAt("reveal", EventCategory::promptSubmitted, 60, std::nullopt, project.toStdString());
    ingest(app->model());
    openSection("overview");
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(SessionKey{Provider::claudeCode, "reveal"}.storageID())));
    // Another button's reveal is not this one's.
    ASSERT_TRUE(waitFor([&] { return item("revealButton") && item("revealButton")->isEnabled(); }));
    EXPECT_FALSE(item("missedReveal"));
    revealAndExpectTheNote("revealButton");

    openSection("integrations");
    ASSERT_TRUE(click("setupAction-setUp"));
    ASSERT_TRUE(click("sheetButton-apply"));
    ASSERT_TRUE(waitForItem("showBackup"));
    revealAndExpectTheNote("showBackup");
}

TEST_F(RevealDesktopTest, TheFailedReviewsShowFileInFilesSaysSoToo) {
    // A settings file that can't be read safely fails the review, which
    // offers to show the file.
    writeText(home + "/.claude/settings.json", "{ not json\n");
    startWithoutFileManager({"--dev-review", "claude-code:set-up"});
    ASSERT_TRUE(waitForItem("sheetButton-showFile"));
    revealAndExpectTheNote("sheetButton-showFile");
}

}  // namespace
}  // namespace harkwell
