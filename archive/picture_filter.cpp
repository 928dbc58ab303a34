/*
 * Compiles a filter text into a small tree of nodes and evaluates that tree against the fields of
 * one picture at a time. Parse runs a FilterParser, which reads one token ahead, descends from
 * "or" through "and" and "not" to single comparisons, and appends nodes to the filter so that
 * operands stand before the node that uses them. Matches then walks the tree from root_. The first
 * mistake ends parsing with a FilterError. When UsesDataHeader is true, the header must be read
 * into the fields before Matches, or conditions on it count as not met.
 */
#include "picture_filter.h"

#include "archive_messages.h"

#include <limits>
#include <optional>

namespace kavelo {

namespace {

// Parentheses and "not" nest at most this deep: the parser and the
// evaluation recurse once per level, and a hostile text must not exhaust
// the stack.
constexpr int kMaxDepth = 100;

// These tests compare plain char values, so the bytes of a multibyte character, negative where
// char is signed, fall into none of the classes. The <cctype> functions would need a cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// In UTF-8 the second and later bytes of a character have the form 10xxxxxx; skipping them makes a
// count of bytes a count of characters.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The field a comparison gives its value.
constexpr std::string_view kStatusField = "status";

// Only text is folded, so word must be given in lower case. That holds for the words of a
// FilterStatus too.
bool EqualsWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The text is a view into the filter text, so a token is valid only as long as that text. A fresh
// token is an End token.
struct Token {
    enum class Kind { Name, Number, Operator, Range, Open, Close, End } kind = Kind::End;
    std::string_view text;
    std::size_t position = 0;
    std::int64_t value = 0;  // numbers
};

std::string Describe(const Token& token) {
    if (token.kind == Token::Kind::End) return MessageText(ArchiveMessage::FilterFoundEnd);
    return MessageText(ArchiveMessage::FilterFoundToken, {std::string(token.text)});
}

std::string FieldList() {
    std::string list;
    for (const char* name : kPictureFieldNames) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

}  // namespace

// Recursive descent with token_ as the one token read but not yet consumed. Each Parse method
// expects token_ at the first token of its part and leaves it at the first token behind that part.
// An object serves for a single Run.
class FilterParser {
public:
    // The first token is read here, so a text that starts with a bad character throws before Run
    // is called.
    FilterParser(std::string_view text, const FilterStatus* status) : text_(text), status_(status) { Advance(); }

    // The nodes go into a local filter through filter_, which is therefore usable only while Run
    // is active.
    PictureFilter Run() {
        PictureFilter filter;
        filter.status_ = status_;
        filter_ = &filter;
        filter.root_ = ParseOr(0);
        // Catches what no rule consumed, such as the closing parenthesis in "width=1)".
        if (token_.kind != Token::Kind::End)
            Fail(ArchiveMessage::FilterExpectedEnd, {Describe(token_)}, token_.position);
        return filter;
    }

private:
    using Node = PictureFilter::Node;

    // Position counts bytes from 0, column characters from 1: behind two three-byte characters the
    // position is 6 and the column 3.
    [[noreturn]] void Fail(ArchiveMessage code, const std::vector<std::string>& args, std::size_t position) const {
        std::size_t column = 1;
        for (std::size_t i = 0; i < position && i < text_.size(); ++i)
            if (!IsContinuationByte(text_[i])) ++column;
        throw FilterError(MessageText(code, args), position, column);
    }

    // ---- Tokens ----

    void Advance() {
        std::size_t at = next_;
        while (at < text_.size() && IsSpace(text_[at])) ++at;
        token_ = Token{};
        token_.position = at;
        // At the end next_ stays put, so further calls keep giving End.
        if (at >= text_.size()) {
            next_ = at;
            return;
        }
        const char c = text_[at];
        std::size_t end = at + 1;
        if (IsNameStart(c)) {
            while (end < text_.size() && IsNameChar(text_[end])) ++end;
            token_.kind = Token::Kind::Name;
        } else if (IsDigit(c) || (c == '-' && at + 1 < text_.size() && IsDigit(text_[at + 1]))) {
            // A minus is taken only together with a following digit, as the language has no
            // subtraction. A lone "-" ends up as an unexpected character.
            end = LexNumber(at);
            token_.kind = Token::Kind::Number;
        } else if (c == '=' || c == '<' || c == '>' || c == '!') {
            // "=" is never extended, so "width==5" gives two operators and fails where the number
            // is expected.
            if (end < text_.size() && text_[end] == '=' && c != '=') ++end;
            if (c == '!' && end == at + 1) Fail(ArchiveMessage::FilterBangAlone, {}, at);
            token_.kind = Token::Kind::Operator;
        } else if (c == '.' && end < text_.size() && text_[end] == '.') {
            ++end;
            token_.kind = Token::Kind::Range;
        } else if (c == '(') {
            token_.kind = Token::Kind::Open;
        } else if (c == ')') {
            token_.kind = Token::Kind::Close;
        } else {
            // The whole character, however many bytes it takes.
            while (end < text_.size() && IsContinuationByte(text_[end])) ++end;
            Fail(ArchiveMessage::FilterUnexpectedCharacter, {std::string(text_.substr(at, end - at))}, at);
        }
        token_.text = text_.substr(at, end - at);
        // Moved only after the token is complete; LexNumber has already stopped in front of a
        // "..".
        next_ = end;
    }

    // A decimal or 0x hexadecimal integer, maybe negative; returns where it ends.
    std::size_t LexNumber(std::size_t at) {
        std::size_t i = at;
        const bool negative = text_[i] == '-';
        if (negative) ++i;
        const bool hex = i + 1 < text_.size() && text_[i] == '0' && (text_[i + 1] == 'x' || text_[i + 1] == 'X');
        if (hex) i += 2;
        const std::size_t digitsStart = i;
        const std::uint64_t base = hex ? 16 : 10;
        std::uint64_t magnitude = 0;
        bool tooLarge = false;
        while (i < text_.size() && (hex ? IsHexDigit(text_[i]) : IsDigit(text_[i]))) {
            const char d = text_[i];
            // Setting bit 0x20 turns an upper case hex letter into its lower case form: F becomes
            // f and gives 15.
            const std::uint64_t digit = IsDigit(d) ? static_cast<std::uint64_t>(d - '0')
                                                   : static_cast<std::uint64_t>((d | 0x20) - 'a' + 10);
            // Tested before multiplying, since the product would wrap unnoticed. With
            // 1844674407370955161 read so far, a next digit 6 gives the bound 1844674407370955160
            // and is too large. The loop still runs on so that the message can quote the whole
            // number.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) tooLarge = true;
            magnitude = magnitude * base + digit;
            ++i;
        }
        // Whatever sticks to the digits makes the whole word no number:
        // 12abc, 0x, 1.5 (but 1..5 is a range).
        std::size_t end = i;
        // In "1..5" the first dot is followed by another, so the number ends at 1. In "1.5" the
        // dot and the 5 join the word, which is then refused.
        while (end < text_.size() &&
               (IsNameChar(text_[end]) || (text_[end] == '.' && !(end + 1 < text_.size() && text_[end + 1] == '.') &&
                                           !(end > 0 && text_[end - 1] == '.'))))
            ++end;
        // The second test catches "0x" with nothing behind it, where no stray character moved the
        // end.
        if (end != i || i == digitsStart) Fail(ArchiveMessage::FilterNotWholeNumber, {std::string(text_.substr(at, end - at))}, at);
        // The negative side reaches one further: -9223372036854775808 is accepted,
        // 9223372036854775808 is not.
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (tooLarge || magnitude > limit) Fail(ArchiveMessage::FilterNumberTooLarge, {std::string(text_.substr(at, end - at))}, at);
        // Negated while still unsigned, because the lowest 64-bit value has no positive
        // counterpart and negating it as a signed number would overflow.
        token_.value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
        return end;
    }

    // The words "and", "or" and "not" are ordinary Name tokens to Advance; only the grammar
    // methods tell them apart.
    bool AtWord(std::string_view word) const { return token_.kind == Token::Kind::Name && EqualsWord(token_.text, word); }

    // ---- Grammar ----

    std::int32_t Add(Node node) {
        // Nodes refer to each other by index because a growing vector moves its elements, which
        // would leave pointers dangling.
        filter_->nodes_.push_back(node);
        return static_cast<std::int32_t>(filter_->nodes_.size() - 1);
    }

    // One node for a whole chain of "and" (or "or"): the evaluation then
    // recurses by nesting only, never by the length of a chain.
    std::int32_t Chain(Node::Kind kind, const std::vector<std::int32_t>& operands) {
        // A single operand needs no chain node, so "width=5" becomes one Compare node and nothing
        // else.
        if (operands.size() == 1) return operands.front();
        Node node{};
        node.kind = kind;
        // The operands of a chain must lie in one unbroken run. They are collected by the caller
        // and appended only here, after inner chains have stored theirs. For "width=1 and
        // (height=2 or height=3)" the Or is node 3 with operands_ 0 and 1 naming nodes 1 and 2,
        // and the And is node 4 with operands_ 2 and 3 naming nodes 0 and 3.
        node.first = static_cast<std::int32_t>(filter_->operands_.size());
        node.count = static_cast<std::int32_t>(operands.size());
        filter_->operands_.insert(filter_->operands_.end(), operands.begin(), operands.end());
        return Add(node);
    }

    // Depth counts the parentheses and "not" words around the current token: with 99 of them it
    // passes, with 100 it is refused.
    void Deeper(int depth) const {
        if (depth >= kMaxDepth) Fail(ArchiveMessage::FilterTooDeep, {}, token_.position);
    }

    // Binds loosest, so "width=1 or width=2 and height=3" groups the last two comparisons. The
    // depth is passed on unchanged because a longer chain nests no deeper.
    std::int32_t ParseOr(int depth) {
        std::vector<std::int32_t> operands{ParseAnd(depth)};
        while (AtWord("or")) {
            Advance();
            operands.push_back(ParseAnd(depth));
        }
        return Chain(Node::Kind::Or, operands);
    }

    std::int32_t ParseAnd(int depth) {
        std::vector<std::int32_t> operands{ParseUnary(depth)};
        while (AtWord("and")) {
            Advance();
            operands.push_back(ParseUnary(depth));
        }
        return Chain(Node::Kind::And, operands);
    }

    // "not" takes just the next unit: "not width=1 and height=2" negates the width comparison
    // alone.
    std::int32_t ParseUnary(int depth) {
        Deeper(depth);
        if (AtWord("not")) {
            Advance();
            Node node{};
            node.kind = Node::Kind::Not;
            node.operand = ParseUnary(depth + 1);
            return Add(node);
        }
        if (token_.kind == Token::Kind::Open) {
            const std::size_t open = token_.position;
            Advance();
            // Parentheses leave no node of their own; the inner expression's index is handed up as
            // it is.
            const std::int32_t node = ParseOr(depth + 1);
            // The error stands where the closing parenthesis was expected, while its message names
            // the column of the opening one.
            if (token_.kind != Token::Kind::Close) {
                std::size_t column = 1;
                for (std::size_t i = 0; i < open; ++i)
                    if (!IsContinuationByte(text_[i])) ++column;
                Fail(ArchiveMessage::FilterUnclosedParenthesis, {std::to_string(column), Describe(token_)},
                     token_.position);
            }
            Advance();
            return node;
        }
        return ParseTerm();
    }

    std::int32_t ParseTerm() {
        // "and" and "or" are turned away here so that they are reported as a missing field, not an
        // unknown one. "not" cannot arrive, as ParseUnary consumes it.
        if (token_.kind != Token::Kind::Name || AtWord("and") || AtWord("or"))
            Fail(ArchiveMessage::FilterExpectedField, {Describe(token_)}, token_.position);
        // A copy, because Advance overwrites token_ while the name is still needed for later
        // messages.
        const Token name = token_;
        const bool status = EqualsWord(name.text, kStatusField);
        if (status && status_ == nullptr) Fail(ArchiveMessage::FilterStatusWithoutComparison, {}, name.position);
        // For "status" the Index field only fills the optional; node.status is what makes Value
        // ask the FilterStatus.
        const auto field = status ? std::optional<PictureField>(PictureField::Index) : FindPictureField(name.text);
        if (!field) Fail(ArchiveMessage::FilterUnknownField, {std::string(name.text), FieldList()}, name.position);
        Advance();

        if (token_.kind != Token::Kind::Operator)
            Fail(ArchiveMessage::FilterExpectedOperator, {std::string(name.text), Describe(token_)}, token_.position);
        const Token op = token_;
        Advance();
        const std::int64_t value = status ? ExpectStatus(op) : ExpectNumber(op);

        Node node{};
        node.field = *field;
        node.status = status;
        node.low = value;
        node.op = OpOf(op.text);
        node.kind = Node::Kind::Compare;
        // "width=10..20" first reads like "width=10"; the range token then turns the node into a
        // Range with low 10 and high 20.
        if (token_.kind == Token::Kind::Range) {
            const Token range = token_;
            if (node.op != Node::Op::Equal && node.op != Node::Op::NotEqual)
                Fail(ArchiveMessage::FilterRangeOperator, {std::string(op.text)}, op.position);
            const std::size_t lowPosition = op.position + op.text.size();
            Advance();
            node.high = status ? ExpectStatus(range) : ExpectNumber(range);
            // Equal ends are allowed, so 5..5 matches just 5, while 6..5 is refused. By now token_
            // is past the range, hence the position kept from behind the operator.
            if (node.low > node.high)
                Fail(ArchiveMessage::FilterEmptyRange, {std::to_string(node.low), std::to_string(node.high)},
                     lowPosition);
            node.kind = Node::Kind::Range;
        }
        // One such comparison anywhere sets this for the whole filter, even if evaluation often
        // stops before reaching it.
        if (!status && IsHeaderField(*field)) filter_->usesHeader_ = true;
        return Add(node);
    }

    // The token in front is passed along only so that the message can say what the number should
    // have followed.
    std::int64_t ExpectNumber(const Token& after) {
        if (token_.kind != Token::Kind::Number)
            Fail(ArchiveMessage::FilterExpectedNumber, {std::string(after.text), Describe(token_)}, token_.position);
        const std::int64_t value = token_.value;
        Advance();
        return value;
    }

    // A number, or one of the status words.
    std::int64_t ExpectStatus(const Token& after) {
        // A name is either one of the status words or a mistake; it never falls through to the
        // number case.
        if (token_.kind == Token::Kind::Name) {
            const auto words = status_->Words();
            for (std::size_t k = 0; k < words.size(); ++k) {
                if (!EqualsWord(token_.text, words[k])) continue;
                Advance();
                return static_cast<std::int64_t>(k);
            }
            std::string list;
            for (const char* word : words) list += (list.empty() ? "" : ", ") + std::string(word);
            Fail(ArchiveMessage::FilterUnknownStatus, {std::string(token_.text), list}, token_.position);
        }
        // A number is taken as it is, without a check against the count of words.
        return ExpectNumber(after);
    }

    // Advance produces just six operator texts, so whatever is left at the end is "=".
    static Node::Op OpOf(std::string_view text) {
        if (text == "!=") return Node::Op::NotEqual;
        if (text == "<") return Node::Op::Less;
        if (text == "<=") return Node::Op::LessEqual;
        if (text == ">") return Node::Op::Greater;
        if (text == ">=") return Node::Op::GreaterEqual;
        return Node::Op::Equal;
    }

    std::string_view text_;
    std::size_t next_ = 0;  // where the token after token_ starts
    Token token_;
    PictureFilter* filter_ = nullptr;
    const FilterStatus* status_;
};

// The result keeps no view of the text, which may go away afterwards, but it does keep the status
// pointer.
PictureFilter PictureFilter::Parse(std::string_view text, const FilterStatus* status) {
    return FilterParser(text, status).Run();
}

bool PictureFilter::Matches(const PictureFields& fields) const { return Evaluate(root_, fields); }

std::int64_t PictureFilter::Value(const Node& node, const PictureFields& fields) const {
    // Asked anew at each evaluation, by the picture's physical number; nothing is cached here.
    if (node.status) return status_->Status(static_cast<std::int32_t>(fields[PictureField::Index]));
    return fields[node.field];
}

bool PictureFilter::Evaluate(std::int32_t index, const PictureFields& fields) const {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    switch (node.kind) {
        case Node::Kind::And:
        case Node::Kind::Or: {
            // "and" stops at the first false operand, "or" at the first true.
            const bool stopAt = node.kind == Node::Kind::Or;
            for (std::int32_t k = 0; k < node.count; ++k)
                if (Evaluate(operands_[static_cast<std::size_t>(node.first + k)], fields) == stopAt) return stopAt;
            // No operand stopped the loop, so "and" gives true and "or" gives false.
            return !stopAt;
        }
        case Node::Kind::Not: return !Evaluate(node.operand, fields);
        case Node::Kind::Range: {
            // A field without a value (an unreadable data header) meets no
            // condition; "not" turns that round.
            if (!node.status && !fields.Has(node.field)) return false;
            const std::int64_t value = Value(node, fields);
            const bool inside = value >= node.low && value <= node.high;
            // Only Equal and NotEqual reach a Range, as ParseTerm refuses other operators before
            // "..".
            return node.op == Node::Op::Equal ? inside : !inside;
        }
        case Node::Kind::Compare: break;
    }
    // With an unreadable header "version=1" and "version!=1" are both false, whereas "not
    // version=1" is true.
    if (!node.status && !fields.Has(node.field)) return false;
    const std::int64_t value = Value(node, fields);
    switch (node.op) {
        case Node::Op::Equal: return value == node.low;
        case Node::Op::NotEqual: return value != node.low;
        case Node::Op::Less: return value < node.low;
        case Node::Op::LessEqual: return value <= node.low;
        case Node::Op::Greater: return value > node.low;
        case Node::Op::GreaterEqual: return value >= node.low;
    }
    return false;
}

}  // namespace kavelo
