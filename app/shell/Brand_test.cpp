// The brand pieces: the mark's measures, the lockup's spacing and its accent
// that follows the appearance at once, and the primary action style.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app/qml/types/Appearance.h"
#include "app/qml/types/QmlFiles.h"
#include "app/shell/HarkwellApp.h"
#include "app/shell/ShellTestSupport.h"
#include "app/style/Style.h"

namespace harkwell {
namespace {

// With side 14 the outline would be 0.012 x 14 = 0.168, so the floor of 0.5 applies; with side 56
// it is 0.012 x 56 = 0.672.
TEST(BrandMark, MeasuresOfTheRegularAndTheBoldMark) {
    auto small = style::brandMarkMetrics(14, 0.27, true);
    EXPECT_DOUBLE_EQ(small.outlineWidth, 0.5);  // 0.012 x 14 is below the floor
    EXPECT_DOUBLE_EQ(style::brandMarkMetrics(56, 0.27, false).outlineWidth, 0.672);

    auto regular = style::brandMarkMetrics(100, 0.27, false), bold = style::brandMarkMetrics(100, 0.27, true);
    // At side 100 the regular glyph takes 0.64 of the side and the bold one 0.74.
    EXPECT_DOUBLE_EQ(regular.glyphSide, 64);
    EXPECT_DOUBLE_EQ(bold.glyphSide, 74);
    EXPECT_GT(bold.lineWidth, regular.lineWidth);
    EXPECT_GT(bold.dotDiameter, regular.dotDiameter);
    // The dot's x offset is 0.42 of the regular glyph and 0.4 of the bold one.
    EXPECT_DOUBLE_EQ(regular.dotOffsetX, 64 * 0.42);
    EXPECT_DOUBLE_EQ(bold.dotOffsetX, 74 * 0.4);
    // The corner radius is the second argument times the side: 0.27 x 100 = 27.
    EXPECT_DOUBLE_EQ(regular.cornerRadius, 27);
    // The dot sits on the glyph's baseline (0.56 of the glyph box).
    EXPECT_DOUBLE_EQ(regular.glyphInset + regular.glyphSide / 2 + regular.dotOffsetY,
                     regular.glyphInset + regular.glyphSide * 0.56);
}

TEST(BrandMark, PulseGlyphIsAnOpenLineThroughSixPoints) {
    // Six elements means one move and five line segments with no closing element; the first point
    // (10, 48) lies at 20 + 0.56 x 50, the glyph's baseline.
    QPainterPath path = style::pulseGlyph(QRectF(10, 20, 100, 50));
    ASSERT_EQ(path.elementCount(), 6);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(10, 48));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(60, 62));
    EXPECT_EQ(QPointF(path.elementAt(5)), QPointF(76, 48));
}

class BrandViewTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it and outlives every binding the
    // engine holds to it.
    Appearance appearance{QGuiApplication::palette()};
    QQmlEngine engine;
    void SetUp() override {
        // The Controls style has to be chosen before any QML loads; chooseControlsStyle does this
        // once per process.
        chooseControlsStyle();
        QmlFiles::addImportPath(engine);
        // Binding before any component is made lets the QML in make() find the appearance.
        Appearance::bind(engine, appearance);
    }
    std::unique_ptr<QQuickItem> make(const QByteArray& qml) {
        QQmlComponent component(&engine);
        // The URL under components/ is a base for resolving relative names only, so the QML text
        // works as if it were a file in that folder.
        component.setData(qml, QmlFiles::url("components/test.qml"));
        // The test owns the created root, and qobject_cast gives null when it is not a QQuickItem;
        // callers ASSERT on the result.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }
    QQuickItem* textItem(QQuickItem* root, const QString& text) {
        // A std::function lets the lambda call itself; the search is depth first and returns the
        // first item in child order whose "text" matches.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
            if (item->property("text").toString() == text) return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* hit = find(child)) return hit;
            return nullptr;
        };
        return find(root);
    }
};

TEST_F(BrandViewTest, LockupSpacingAndTheAccentFollowingTheAppearance) {
    auto lockup = make("import QtQuick\nimport Harkwell\nBrandLockup { markSize: 26 }");
    ASSERT_TRUE(lockup);
    // Spacing is the mark size times 0.36: 26 x 0.36 = 9.36.
    EXPECT_DOUBLE_EQ(lockup->property("spacing").toDouble(), 26 * 0.36);
    QQuickItem* well = textItem(lockup.get(), "well");
    ASSERT_TRUE(well);
    EXPECT_EQ(well->property("font").value<QFont>().pixelSize(), 17);  // 26 x 0.64, rounded
    EXPECT_FALSE(well->property("truncated").toBool());

    // The colour is read right after apply with no settling, so the binding follows the appearance
    // at once.
    appearance.apply(AppearanceMode::dark);
    EXPECT_EQ(well->property("color").value<QColor>().rgb(), style::accentTextDark.rgb());
    appearance.apply(AppearanceMode::light);
    EXPECT_EQ(well->property("color").value<QColor>().rgb(), style::accentTextLight.rgb());
    // Putting back automatic restores the desktop palette for the tests that follow in this
    // process.
    appearance.apply(AppearanceMode::automatic);
}

TEST_F(BrandViewTest, PrimaryActionIsTheStylesProminentButton) {
    auto button = make("import QtQuick\nimport Harkwell\nPrimaryActionButton { text: \"Set Up\" }");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->property("highlighted").toBool());
    EXPECT_EQ(button->property("text").toString(), "Set Up");
}

}  // namespace
}  // namespace harkwell
