#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "widgets/number_spin.h"

namespace kavelo::widgets {
namespace {

class NumberSpinTest : public ::testing::Test {
protected:
    void SetUp() override { spin.show(); }
    std::string Text() const { return spin.text().toStdString(); }

    NumberSpin spin;
    QSignalSpy steps{&spin, &NumberSpin::stepped};
};

TEST_F(NumberSpinTest, StepsWrapAtBothEndsWriteTheDigitsAndAreAllReported) {
    const struct {
        std::int32_t lowest, highest, start;
        int steps;
        std::int32_t expected;
    } cases[] = {
        {0, 3, 2, +1, 3},
        {0, 3, 3, +1, 0},  // past the top: the bottom
        {0, 3, 0, -1, 3},  // past the bottom: the top
        {0, 0, 0, +1, 0},  // a one-value range stays, and is still reported
        {0, 200000, 99999, +1, 100000},  // 32-bit values, no thousands separators
        {-5, 5, -5, -1, 5},
    };
    for (const auto& c : cases) {
        spin.SetRange(c.lowest, c.highest);
        spin.SetValue(c.start);
        steps.clear();
        spin.stepBy(c.steps);
        EXPECT_EQ(spin.value(), c.expected) << c.lowest << ".." << c.highest << " from " << c.start;
        EXPECT_EQ(Text(), std::to_string(c.expected));
        ASSERT_EQ(steps.size(), 1);
        EXPECT_EQ(steps[0][0].toInt(), c.expected);
    }
}

TEST_F(NumberSpinTest, ValueKeepsInsideTheRangeAndTypedNumbersAreTakenUp) {
    spin.SetRange(0, 7);
    spin.SetValue(99);
    EXPECT_EQ(spin.value(), 7);
    EXPECT_EQ(Text(), "7");
    const struct {
        const char* typed;
        std::int32_t before, after;  // the value before a step up, and after it
    } cases[] = {
        {"5", 5, 6},
        {"", 0, 1},             // an empty box reads as 0
        {"99", 2, 3},           // out of range: the box keeps its own value
        {"4294967296", 2, 3},   // beyond 32 bits too, and the text stays for the page to judge
    };
    for (const auto& c : cases) {
        spin.SetValue(2);
        spin.SetText(c.typed);
        EXPECT_EQ(Text(), c.typed);
        EXPECT_EQ(spin.value(), c.before) << c.typed;
        spin.stepBy(+1);
        EXPECT_EQ(spin.value(), c.after) << c.typed;
    }
}

TEST_F(NumberSpinTest, UpAndDownStepTypingTakesDigitsOnlyAndPageKeysTravelOn) {
    spin.SetRange(0, 9);
    spin.SetValue(4);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(Text(), "5");
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(Text(), "3");
    EXPECT_EQ(steps.size(), 3);
    QKeyEvent page(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(&spin, &page);
    EXPECT_FALSE(page.isAccepted());
    EXPECT_EQ(Text(), "3");
    spin.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&spin, "1x-2");
    EXPECT_EQ(Text(), "12");
}

}  // namespace
}  // namespace kavelo::widgets
