// The settings steppers QML names by a Range case move within that case's
// bounds, and a number that is no case leaves the value where it is.
#include <gtest/gtest.h>

#include "app/qml/types/SetupViewTexts.h"

namespace harkwell {
namespace {

TEST(SetupViewTextsTest, EachStepperRangeStepsWithinItsOwnBounds) {
    using Range = SetupViewTexts::Range;
    struct Case {
        Range range;
        double value;
        int direction;
        double expected;
        bool canStep;
    };
    const Case cases[] = {
        {Range::Dedupe, 30, +1, 40, true},
        {Range::Dedupe, 10, -1, 10, false},
        {Range::Dedupe, 595, +1, 600, true},
        {Range::Dedupe, 600, +1, 600, false},
        {Range::StaleThreshold, 15, -1, 10, true},
        {Range::StaleThreshold, 5, -1, 5, false},
        {Range::StaleThreshold, 10, -1, 5, true},
        {Range::StaleThreshold, 240, +1, 240, false},
        {static_cast<Range>(7), 30, +1, 30, false},
    };
    const SetupViewTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << static_cast<int>(c.range) << ", value " << c.value
                                        << ", direction " << c.direction);
        EXPECT_EQ(texts.stepped(c.value, c.direction, c.range), c.expected);
        EXPECT_EQ(texts.canStep(c.value, c.direction, c.range), c.canStep);
    }
}

}  // namespace
}  // namespace harkwell
