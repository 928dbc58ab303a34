#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive_messages.h"
#include "picture_fields.h"

namespace kavelo {

// A mistake in a filter, in the language of the messages, with where it is: position counts bytes from the
// start of the text, column characters from 1.
class FilterError : public std::runtime_error {
public:
    FilterError(const std::string& message, std::size_t position, std::size_t column)
        : std::runtime_error(MessageText(ArchiveMessage::FilterAtColumn, {message, std::to_string(column)})),
          message_(message),
          position_(position),
          column_(column) {}
    // The message without its column.
    const std::string& message() const { return message_; }
    std::size_t position() const { return position_; }
    std::size_t column() const { return column_; }

private:
    std::string message_;
    std::size_t position_;
    std::size_t column_;
};

// The value of the field "status" of a picture: how it stands against
// another installation. Only a comparison knows it, so whoever compares
// gives it to the filter; without one, "status" is a mistake.
class FilterStatus {
public:
    virtual ~FilterStatus() = default;
    // The status of the picture of that physical number.
    virtual std::int64_t Status(std::int32_t index) const = 0;
    // The words the field takes as values: word k stands for the value k.
    virtual std::span<const char* const> Words() const = 0;
};

// A condition on the fields of a picture, in the one filter language of the
// listing, the exports and the window:
//
//   filter := or-term ("or" or-term)*
//   or-term := and-term ("and" and-term)*
//   and-term := "not" and-term | "(" filter ")" | FIELD OP VALUE | FIELD "=" VALUE ".." VALUE
//
// OP is =, !=, <, <=, > or >=; A..B is an inclusive range (with "!=", a value
// outside it). Fields are the listing's field names, and they and the words
// and, or, not match without regard to case. Values are decimal integers,
// negative allowed, or hexadecimal after 0x. With a FilterStatus there is
// one more field, "status", whose values may also be given as its words.
class PictureFilter {
public:
    // Throws FilterError for a text that is not a filter. Whitespace alone
    // is one too: a filter that means "all" is no filter. The status, when
    // given, must outlive the filter.
    static PictureFilter Parse(std::string_view text, const FilterStatus* status = nullptr);

    bool Matches(const PictureFields& fields) const;
    // True when a field of the data header is used: the caller must read it.
    bool UsesDataHeader() const { return usesHeader_; }

private:
    struct Node {
        enum class Kind : std::uint8_t { Compare, Range, And, Or, Not } kind;
        enum class Op : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual } op = Op::Equal;
        PictureField field = PictureField::Index;
        bool status = false;    // the field is "status", not field
        std::int64_t low = 0;   // the value, or the range's lower end
        std::int64_t high = 0;  // the range's upper end
        std::int32_t operand = -1;  // Not: the node it negates
        std::int32_t first = 0;     // And, Or: their operands in operands_
        std::int32_t count = 0;
    };
    friend class FilterParser;

    bool Evaluate(std::int32_t node, const PictureFields& fields) const;
    std::int64_t Value(const Node& node, const PictureFields& fields) const;

    std::vector<Node> nodes_;
    std::vector<std::int32_t> operands_;
    std::int32_t root_ = -1;
    bool usesHeader_ = false;
    const FilterStatus* status_ = nullptr;
};

}  // namespace kavelo
