// The first rows of a list (the tray panel's three longest-waiting sessions)
// stay the first rows of the list as rows enter, leave and move, one by one.
#include <QAbstractItemModelTester>
#include <QStringListModel>

#include <gtest/gtest.h>

#include "app/qml/types/FirstRows.h"

namespace harkwell {
namespace {

// Joins the column-0 text of every row the proxy shows, in order and separated by spaces.
std::string shown(const FirstRows& rows) {
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row) texts << rows.data(rows.index(row, 0)).toString();
    return texts.join(' ').toStdString();
}

TEST(FirstRowsTest, TheFirstRowsFollowRowsEnteringLeavingAndMoving) {
    struct Case {
        const char* name;
        std::function<void(QStringListModel&)> change;
        std::string first;
    };
    // Each case starts from rows a to e with a limit of 3; moving row 3 to 0 gives d a b c e, and
    // moving row 0 before 5 gives b c d e a, hence the expected first three.
    const std::vector<Case> cases = {
        {"a row enters first", [](QStringListModel& m) { m.insertRows(0, 1); m.setData(m.index(0), "n"); },
         "n a b"},
        {"a row enters past them", [](QStringListModel& m) { m.insertRows(4, 1); }, "a b c"},
        {"the first leaves", [](QStringListModel& m) { m.removeRows(0, 1); }, "b c d"},
        {"a later one moves first", [](QStringListModel& m) { m.moveRows({}, 3, 1, {}, 0); }, "d a b"},
        {"the first moves past them", [](QStringListModel& m) { m.moveRows({}, 0, 1, {}, 5); }, "b c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringListModel source({"a", "b", "c", "d", "e"});
        FirstRows rows;
        rows.setSourceModel(&source);
        rows.setLimit(3);
        // In Fatal mode the tester aborts on any signal or row count that does not fit the proxy's
        // data, so each change must be announced correctly.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(shown(rows), "a b c");
        c.change(source);
        EXPECT_EQ(shown(rows), c.first);
        // The count stays 3 because the source keeps at least three rows in every case.
        EXPECT_EQ(rows.count(), 3);
    }
}

}  // namespace
}  // namespace harkwell
