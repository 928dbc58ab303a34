// The filter language: what matches, and every mistake with its place.
#include <gtest/gtest.h>

#include <string>

#include "language.h"
#include "picture_fields.h"
#include "picture_filter.h"

namespace kavelo {
namespace {

// A picture with every field distinct: index 150, 64 × 30, map number
// 12000, offsets negative, passable 0, version 3 with a 768-byte palette.
PictureFields Sample() {
    // Value initialisation zeroes the record, so a member not assigned below holds 0 and not an
    // arbitrary value that could differ from run to run.
    PictureInfo info{};
    info.number = 7;
    info.dataOffset = 0x1000;
    info.dataLength = 900;
    info.offsetX = -32;
    info.offsetY = -5;
    info.width = 64;
    info.height = 30;
    info.footprintEast = 2;
    info.footprintSouth = -1;
    info.passable = 0;
    info.mapNumber = 12000;
    // The index is passed beside the record because it is not a member of it. Version and palette
    // length are not among the members set above either, so they are put into the value array by
    // hand, and headerRead marks those two as known. Without that flag, conditions on them would
    // not hold.
    PictureFields fields = FieldsOfRecord(150, info);
    fields.values[static_cast<std::size_t>(PictureField::Version)] = 3;
    fields.values[static_cast<std::size_t>(PictureField::PaletteLength)] = 768;
    fields.headerRead = true;
    return fields;
}

// Runs each filter against the one sample picture. A row gives the filter and the answer worked
// out by hand from the values in Sample(); a failing row prints its filter, and the rows after it
// still run.
TEST(PictureFilterTest, Matches) {
    struct Case {
        const char* filter;
        bool matches;
    };
    // Hexadecimal rows restate sample values: 0x2EE0 is 8192 + 3584 + 224 = 12000, and -0x20 is
    // -32. The precedence rows are chosen so that another grouping would change the answer.
    // "width=1 and height=1 or mapNumber=12000" is (false and false) or true, hence true; read as
    // false and (false or true) it would be false. Likewise "not width=64 or height=30" is false
    // or true, while a loosely binding "not" would negate the whole and give false.
    const Case cases[] = {
        // The examples of the help text.
        {"mapNumber=12000", true},
        {"width>=64 and height<32", true},
        {"index=100..199 or paletteLength>0", true},
        {"not passable=0", false},
        // Each operator on both sides of its edge.
        {"width=64", true}, {"width=63", false},
        {"width!=64", false}, {"width!=63", true},
        {"width<64", false}, {"width<65", true},
        {"width<=64", true}, {"width<=63", false},
        {"width>64", false}, {"width>63", true},
        {"width>=64", true}, {"width>=65", false},
        // Ranges are inclusive at both ends; != means outside.
        {"index=150..150", true}, {"index=100..150", true}, {"index=150..200", true},
        {"index=151..200", false}, {"index=0..149", false},
        {"index!=100..199", false}, {"index!=151..199", true},
        // Negative values, in ranges too; hexadecimal in either case.
        {"offsetX=-32", true}, {"offsetX>-33 and offsetX<-31", true},
        {"offsetY=-10..-1", true}, {"footprintSouth=-1", true},
        {"dataOffset=0x1000", true}, {"dataOffset=0X1000", true}, {"dataOffset=0x0FFF..0x1001", true},
        {"mapNumber=0x2EE0", true}, {"mapNumber=0x2ee1", false}, {"offsetX=-0x20", true},
        // Field names and the words without regard to case; no spaces needed.
        {"WIDTH=64 AND MapNumber=12000", true},
        {"Not(width=63)", true}, {"(width=64)and(height=30)", true},
        {"  width = 64  ", true}, {"width=64\tand\nheight=30", true},
        // "and" binds tighter than "or"; "not" tighter than both.
        {"width=1 and height=1 or mapNumber=12000", true},
        {"width=1 and (height=1 or mapNumber=12000)", false},
        {"mapNumber=12000 or width=1 and height=1", true},
        {"(mapNumber=12000 or width=1) and height=1", false},
        {"not width=1 and height=30", true},
        {"not (width=64 and height=30)", false},
        {"not not width=64", true},
        {"not width=64 or height=30", true},
        // Long chains.
        {"width=1 or width=2 or width=3 or width=64", true},
        {"width=64 and height=30 and number=7 and passable=0 and version=3", true},
        // Every field by its listing name.
        {"number=7 and dataLength=900 and footprintEast=2 and version=3 and paletteLength=768", true},
    };
    const PictureFields fields = Sample();
    for (const auto& c : cases) {
        const PictureFilter filter = PictureFilter::Parse(c.filter);
        EXPECT_EQ(filter.Matches(fields), c.matches) << c.filter;
    }
}

// A picture whose data header could not be read has no version and no
// palette length: no condition on them holds, and "not" turns that round.
TEST(PictureFilterTest, FieldsWithoutValueMeetNoCondition) {
    // Only the flag is cleared. The values 3 and 768 from Sample() stay in the array, so
    // "version=3" can be false only because the flag is consulted before the stored value.
    PictureFields fields = Sample();
    fields.headerRead = false;
    fields.error = "数据头超出文件末尾";
    struct Case {
        const char* filter;
        bool matches;
        bool usesHeader;
    };
    // Even "version!=3" and the range 0..0xFFFFFFFF fail, since a missing value is neither equal,
    // unequal, inside nor outside. In "not paletteLength>0" the inner condition is false for the
    // same reason, and "not" makes it true.
    const Case cases[] = {
        {"version=3", false, true},
        {"version!=3", false, true},
        {"paletteLength=0..0xFFFFFFFF", false, true},
        {"not paletteLength>0", true, true},
        {"width=64 or version=1", true, true},
        {"width=64", true, false},
    };
    for (const auto& c : cases) {
        const PictureFilter filter = PictureFilter::Parse(c.filter);
        EXPECT_EQ(filter.Matches(fields), c.matches) << c.filter;
        // This is a property of the filter, not of the picture: "width=64 or version=1" needs the
        // header although the width alone already decides the match here.
        EXPECT_EQ(filter.UsesDataHeader(), c.usesHeader) << c.filter;
    }
}

TEST(PictureFilterTest, ValuesAtTheLimitsOfSixtyFourBits) {
    PictureFields fields = Sample();
    // The smallest 64-bit value has no positive counterpart, so it exercises both the reading of
    // numbers and the comparison.
    fields.values[static_cast<std::size_t>(PictureField::Number)] = INT64_MIN;
    // The digits after the minus sign are 2^63, one more than the largest positive value. The sign
    // therefore has to be taken into account before the number is judged too large.
    EXPECT_TRUE(PictureFilter::Parse("number=-9223372036854775808").Matches(fields));
    EXPECT_TRUE(PictureFilter::Parse("number=-0x8000000000000000").Matches(fields));
    // The two values lie as far apart as 64 bits allow; a comparison made by subtracting one from
    // the other would overflow.
    EXPECT_TRUE(PictureFilter::Parse("number<9223372036854775807").Matches(fields));
    EXPECT_TRUE(PictureFilter::Parse("number<0x7FFFFFFFFFFFFFFF").Matches(fields));
}

// The mistakes compared here are the English ones; the Chinese texts come
// from the same codes.
class FilterMistakes : public ::testing::Test {
protected:
    // The chosen language outlasts a single test, so it is set before each test of this fixture
    // and put back to Chinese afterwards, also when an assertion has ended the test early.
    void SetUp() override { SetLanguage(Language::English); }
    void TearDown() override { SetLanguage(Language::SimplifiedChinese); }
};

TEST_F(FilterMistakes, EveryMistakeSaysWhatAndWhere) {
    struct Case {
        const char* filter;
        const char* message;
        std::size_t column;
    };
    // The list that follows every "unknown field" message, kept in one place so that the rows
    // below state only the part that varies. A field added to the language or moved in its order
    // has to be changed here too.
    const std::string fields =
        " (fields: index, number, dataOffset, dataLength, offsetX, offsetY, width, height, footprintEast, "
        "footprintSouth, passable, mapNumber, version, paletteLength)";
    // Columns start at 1, and a missing token is placed one past the last character: "width" has
    // five characters, so its operator is missed at column 6. A range with a wrong operator is
    // reported at the operator, an empty range at its first number. A number takes the letters
    // that touch it, which is why "64and" is one wrong number and not 64 followed by a word.
    const Case cases[] = {
        {"", "expected a field name, 'not' or '(' but found the end of the filter", 1},
        {"   ", "expected a field name, 'not' or '(' but found the end of the filter", 4},
        {"wdth=3", "unknown field 'wdth'", 1},
        {"width=3 and heigth<2", "unknown field 'heigth'", 13},
        {"width", "expected =, !=, <, <=, > or >= after 'width' but found the end of the filter", 6},
        {"width 64", "expected =, !=, <, <=, > or >= after 'width' but found '64'", 7},
        {"width==64", "expected a number after '=' but found '='", 7},
        {"width=", "expected a number after '=' but found the end of the filter", 7},
        {"width>=abc", "expected a number after '>=' but found 'abc'", 8},
        {"width!64", "unexpected character '!' (for 'not equal' write !=)", 6},
        {"width=12abc", "'12abc' is not a whole number", 7},
        {"width=1.5", "'1.5' is not a whole number", 7},
        {"width=64and height=1", "'64and' is not a whole number", 7},
        {"width=0x", "'0x' is not a whole number", 7},
        {"width=0xG1", "'0xG1' is not a whole number", 7},
        {"width=99999999999999999999", "'99999999999999999999' is too large", 7},
        {"width=9223372036854775808", "'9223372036854775808' is too large", 7},
        {"width=-9223372036854775809", "'-9223372036854775809' is too large", 7},
        {"width=0x10000000000000000", "'0x10000000000000000' is too large", 7},
        {"width=- 3", "unexpected character '-'", 7},
        {"width=3..", "expected a number after '..' but found the end of the filter", 10},
        {"width=3..x", "expected a number after '..' but found 'x'", 10},
        {"width<3..5", "a range A..B goes with = or !=, not '<'", 6},
        {"width>=3..5", "a range A..B goes with = or !=, not '>='", 6},
        {"width=5..3", "empty range: 5 is greater than 3", 7},
        {"width=-1..-2", "empty range: -1 is greater than -2", 7},
        {"width=1 height=2", "expected 'and', 'or' or the end of the filter but found 'height'", 9},
        {"width=1 and", "expected a field name, 'not' or '(' but found the end of the filter", 12},
        {"width=1 or or height=2", "expected a field name, 'not' or '(' but found 'or'", 12},
        {"and width=1", "expected a field name, 'not' or '(' but found 'and'", 1},
        {"not", "expected a field name, 'not' or '(' but found the end of the filter", 4},
        {"(width=1", "expected ')' to close the '(' at column 1 but found the end of the filter", 9},
        {"((width=1) or (height=2)", "expected ')' to close the '(' at column 1 but found the end of the filter", 25},
        {"width=1)", "expected 'and', 'or' or the end of the filter but found ')'", 8},
        {"()", "expected a field name, 'not' or '(' but found ')'", 2},
        {"width=1 & height=2", "unexpected character '&'", 9},
        {"width=1 && height=2", "unexpected character '&'", 9},
        {"width='3'", "unexpected character '''", 7},
        {"width.=3", "unexpected character '.'", 6},
        // Columns count characters, not bytes.
        {"宽度=3", "unexpected character '宽'", 1},
        {"width=3 和 height=2", "unexpected character '和'", 9},
        {"width＝3", "unexpected character '＝'", 6},
    };
    for (const auto& c : cases) {
        try {
            PictureFilter::Parse(c.filter);
            // A non-fatal failure, so that one filter wrongly accepted does not hide the rows
            // after it.
            ADD_FAILURE() << "accepted: " << c.filter;
        } catch (const FilterError& error) {
            std::string expected = c.message;
            // A search that may only match at position 0, in other words a test for how the
            // message begins.
            if (expected.rfind("unknown field", 0) == 0) expected += fields;
            EXPECT_EQ(error.message(), expected) << c.filter;
            EXPECT_EQ(error.column(), c.column) << c.filter;
            // The full text is the message and the column joined, so all three views of the error
            // have to agree.
            EXPECT_EQ(std::string(error.what()), expected + " at column " + std::to_string(c.column)) << c.filter;
        }
    }
}

TEST_F(FilterMistakes, ChineseTextsNameTheSamePlaces) {
    // SetUp() has already chosen English, so the language is switched again before anything is
    // parsed. TearDown() leaves Chinese set in either case.
    SetLanguage(Language::SimplifiedChinese);
    const struct {
        const char* filter;
        const char* what;
    } cases[] = {
        {"width=1 and", "应为字段名、'not' 或 '('，却是筛选条件的结尾（第 12 列）"},
        {"heigth<3", "未知字段 'heigth'（字段：index, number, dataOffset, dataLength, offsetX, offsetY, width, height, "
                     "footprintEast, footprintSouth, passable, mapNumber, version, paletteLength）（第 1 列）"},
        {"width=5..3", "空范围：5 大于 3（第 7 列）"},
        {"width>=abc", "'>=' 之后应为数字，却是 'abc'（第 8 列）"},
    };
    for (const auto& c : cases) {
        try {
            PictureFilter::Parse(c.filter);
            ADD_FAILURE() << "accepted: " << c.filter;
        } catch (const FilterError& error) {
            // Only the joined text is compared: in Chinese the place follows in full-width
            // brackets, as in （第 12 列）, the same column that the English row for "width=1 and"
            // expects.
            EXPECT_EQ(std::string(error.what()), c.what) << c.filter;
        }
    }
}

// Only numbers are compared, so this test needs no language and does without the fixture.
TEST(PictureFilterTest, PositionsCountBytesAndColumnsCharacters) {
    try {
        PictureFilter::Parse("width=3 和 wdth=2");
        FAIL();
    } catch (const FilterError& error) {
        // Positions are byte offsets from 0, columns are characters from 1. What precedes the
        // refused character is ASCII in both filters, so the column is the position plus one: here
        // "width=3 " takes bytes 0 to 7.
        EXPECT_EQ(error.position(), 8u);
        EXPECT_EQ(error.column(), 9u);
    }
    try {
        PictureFilter::Parse("(width=3) or 高=1");
        FAIL();
    } catch (const FilterError& error) {
        EXPECT_EQ(error.position(), 13u);
        EXPECT_EQ(error.column(), 14u);
    }
}

// Nesting is bounded, so a hostile filter cannot exhaust the stack; long
// chains of "and" and "or" are not nesting and have no such bound.
TEST_F(FilterMistakes, DeepNestingIsRefusedAndLongChainsAreNot) {
    const PictureFields fields = Sample();
    std::string nested;
    // 99 levels are the most that this test expects to be accepted; the string of 100 brackets
    // below is the first depth refused.
    for (int i = 0; i < 99; ++i) nested += "(";
    nested += "width=64";
    for (int i = 0; i < 99; ++i) nested += ")";
    EXPECT_TRUE(PictureFilter::Parse(nested).Matches(fields));

    // Built by append: g++ 12 takes the concatenation of temporaries for an
    // out-of-bounds copy (a false -Warray-bounds) under the ci preset.
    std::string parenthesised(100, '(');
    parenthesised.append("width=64").append(100, ')');
    // Two ways to nest: 100 brackets, and 100,000 times "not", which opens a level each time
    // although it has no closing sign. The second is far deeper, so the parser has to stop at its
    // bound and not after descending.
    for (const std::string& deep : {parenthesised,
                                    [] {
                                        std::string text;
                                        for (int i = 0; i < 100000; ++i) text += "not ";
                                        return text + "width=64";
                                    }()}) {
        try {
            PictureFilter::Parse(deep);
            // Prints the length, since the text itself can be 400,000 characters long.
            ADD_FAILURE() << "accepted nesting " << deep.size();
        } catch (const FilterError& error) {
            EXPECT_EQ(error.message(), "the filter is nested too deeply");
        }
    }

    // The chain holds 199,999 conditions, width=1 to width=199999, and the sample's width of 64
    // meets one of them. Parsing and matching both have to cope with this length.
    std::string chain = "width=1";
    for (int i = 2; i < 200000; ++i) chain += " or width=" + std::to_string(i);
    EXPECT_TRUE(PictureFilter::Parse(chain).Matches(fields));
    // The same chain inside one pair of brackets counts as a single level. It is true, but the
    // height is 30, so the "and" makes the whole false.
    EXPECT_FALSE(PictureFilter::Parse("(" + chain + ") and height=1").Matches(fields));
}

}  // namespace
}  // namespace kavelo
