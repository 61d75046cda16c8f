/*
 * Reads a JSON text forward in one pass, with the caller steering. beginObject/nextKey and
 * beginArray/nextElement keep a stack of flags, one per open container, that says whether a comma
 * is due before the next member. The read calls consume single values. Every call skips white
 * space first and stops at once once failed_ is set, so only the first fault is kept, with its
 * line and column; atEnd() is asked last to check that nothing follows the top value.
 */
#include "model/TWJsonReader.h"

#include "platform/TWDisplayText.h"

#include <charconv>

namespace {

// Open containers allowed at once; enter() refuses the one that would be the 257th, which also
// bounds the recursion of skipValue.
constexpr std::size_t kDeepestNesting = 256;

// Encodes a code point as one to four UTF-8 bytes by its range; 0xE9 gives 0xC3 0xA9. Callers pass
// only code points below 0x110000 that are not surrogates.
void appendUtf8(std::string& bytes, std::uint32_t code) {
    if (code < 0x80) {
        bytes.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The length a lead byte announces; a continuation byte 0x80 to 0xBF gives 1, which readString
// refuses.
std::size_t utf8Length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool TWJsonReader::fail(std::string expected) {
    if (failed_)
        return false;
    failed_ = true;
    error_ = std::move(expected);
    line_ = 1;
    column_ = 1;
    for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    return false;
}

void TWJsonReader::skipWhiteSpace() {
    while (position_ < text_.size()) {
        const char c = text_[position_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++position_;
    }
}

bool TWJsonReader::expect(char c, const char* expected) {
    if (failed_)
        return false;
    skipWhiteSpace();
    if (position_ >= text_.size() || text_[position_] != c)
        return fail(expected);
    ++position_;
    return true;
}

// Judges by the first byte alone; the rest of a literal or number is checked only when it is read.
TWJsonReader::Type TWJsonReader::peek() {
    if (failed_)
        return Type::none;
    skipWhiteSpace();
    if (position_ >= text_.size())
        return Type::none;
    switch (text_[position_]) {
    case '{':
        return Type::object;
    case '[':
        return Type::array;
    case '"':
        return Type::string;
    case 't':
    case 'f':
        return Type::boolean;
    case 'n':
        return Type::null;
    default:
        return text_[position_] == '-' || isDigit(text_[position_]) ? Type::number : Type::none;
    }
}

// Checks the depth before the container's flag is pushed, so a refusal leaves position_ before the
// opening bracket.
bool TWJsonReader::enter() {
    if (firstPending_.size() >= kDeepestNesting)
        return fail("no deeper nesting");
    return true;
}

bool TWJsonReader::beginObject() {
    if (!enter() || !expect('{', "an object"))
        return false;
    firstPending_.push_back(true);
    return true;
}

bool TWJsonReader::beginArray() {
    if (!enter() || !expect('[', "an array"))
        return false;
    firstPending_.push_back(true);
    return true;
}

// The "}" is looked for before the comma, so "{}" ends at once, while {"a":1,} consumes the comma
// and then fails wanting a key in quotes. Returning false at "}" pops the flag, so the enclosing
// container's state is current again.
bool TWJsonReader::nextKey(std::string& key) {
    if (failed_ || firstPending_.empty())
        return false;
    skipWhiteSpace();
    if (position_ < text_.size() && text_[position_] == '}') {
        ++position_;
        firstPending_.pop_back();
        return false;
    }
    if (!firstPending_.back() && !expect(',', "\",\" or \"}\""))
        return false;
    firstPending_.back() = false;
    skipWhiteSpace();
    if (position_ >= text_.size() || text_[position_] != '"')
        return fail("a key in quotes");
    return readString(key) && expect(':', "\":\"");
}

// As nextKey: "]" closes the array and pops its flag; otherwise a comma is required before every
// element but the first, and the element is left for the caller to read.
bool TWJsonReader::nextElement() {
    if (failed_ || firstPending_.empty())
        return false;
    skipWhiteSpace();
    if (position_ < text_.size() && text_[position_] == ']') {
        ++position_;
        firstPending_.pop_back();
        return false;
    }
    if (!firstPending_.back() && !expect(',', "\",\" or \"]\""))
        return false;
    firstPending_.back() = false;
    return true;
}

// Four hex digits of either case, high digit first: "00e9" gives 0xE9. position_ moves past each
// digit read, even when a later one fails.
bool TWJsonReader::readHex4(unsigned& value) {
    if (position_ + 4 > text_.size())
        return fail("four hexadecimal digits");
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text_[position_++];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return fail("four hexadecimal digits");
    }
    return true;
}

bool TWJsonReader::readString(std::string& bytes) {
    bytes.clear();
    if (!expect('"', "a string"))
        return false;
    while (true) {
        if (position_ >= text_.size())
            return fail("the end of the string");
        const auto c = static_cast<unsigned char>(text_[position_]);
        if (c == '"') {
            ++position_;
            return true;
        }
        if (c < 0x20)
            return fail("no control character inside a string");
        // A stray continuation byte or a sequence cut off by the end of the text fails; a whole
        // sequence is copied only after isValidUtf8 accepts it.
        if (c >= 0x80) {
            const std::size_t length = utf8Length(c);
            if (length == 1 || position_ + length > text_.size() ||
                !isValidUtf8(text_.substr(position_, length)))
                return fail("valid UTF-8");
            bytes.append(text_.substr(position_, length));
            position_ += length;
            continue;
        }
        ++position_;
        if (c != '\\') {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        if (position_ >= text_.size())
            return fail("an escape");
        const char escape = text_[position_++];
        switch (escape) {
        case '"':
            bytes.push_back('"');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        case '/':
            bytes.push_back('/');
            break;
        case 'b':
            bytes.push_back('\b');
            break;
        case 'f':
            bytes.push_back('\f');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'u': {
            unsigned code = 0;
            if (!readHex4(code))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                unsigned low = 0;
                if (text_.substr(position_, 2) != "\\u")
                    return fail("the second half of a surrogate pair");
                position_ += 2;
                if (!readHex4(low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail("the second half of a surrogate pair");
                appendUtf8(bytes, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            } else if (code >= 0xDC80 && code <= 0xDCFF) {
                bytes.push_back(static_cast<char>(code - 0xDC00)); // a byte that is no UTF-8
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return fail("no lone surrogate below \\udc80");
            } else {
                appendUtf8(bytes, code);
            }
            break;
        }
        default:
            // Steps back so the fault points at the unknown escape letter.
            --position_;
            return fail("an escape");
        }
    }
}

// Matches the JSON number grammar without converting: optional minus, a single 0 or a run of
// digits, optional fraction, optional exponent. After a leading 0 no more digits are taken, so
// "012" yields "0" and leaves "12".
bool TWJsonReader::readNumberText(std::string_view& number) {
    if (failed_)
        return false;
    skipWhiteSpace();
    const std::size_t start = position_;
    auto digits = [&] {
        const std::size_t first = position_;
        while (position_ < text_.size() && isDigit(text_[position_]))
            ++position_;
        return position_ > first;
    };
    if (position_ < text_.size() && text_[position_] == '-')
        ++position_;
    if (position_ < text_.size() && text_[position_] == '0') {
        ++position_;
    } else if (!digits()) {
        // Reset so the fault points where the number should start, also after a lone "-".
        position_ = start;
        return fail("a number");
    }
    if (position_ < text_.size() && text_[position_] == '.') {
        ++position_;
        if (!digits())
            return fail("digits after the decimal point");
    }
    if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
        ++position_;
        if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-'))
            ++position_;
        if (!digits())
            return fail("digits of the exponent");
    }
    number = text_.substr(start, position_ - start);
    return true;
}

template <typename Integer> bool TWJsonReader::readInteger(Integer& value, const char* expected) {
    // White space is skipped first so that `start` is the number's first byte, where a failed
    // conversion is reported.
    const std::size_t start = (skipWhiteSpace(), position_);
    std::string_view number;
    if (!readNumberText(number))
        return false;
    // from_chars must use the whole text: "1.5" and "1e3" stop after "1" and fail, as does a
    // number the type cannot hold, such as "-1" for the unsigned reader or 2^64.
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
        position_ = start;
        return fail(expected);
    }
    return true;
}

bool TWJsonReader::readUnsigned(std::uint64_t& value) {
    return readInteger(value, "a whole number from 0 to 18446744073709551615");
}

bool TWJsonReader::readSigned(std::int64_t& value) {
    return readInteger(value, "a whole number that fits in 64 bits");
}

bool TWJsonReader::readBool(bool& value) {
    if (failed_)
        return false;
    skipWhiteSpace();
    if (text_.substr(position_, 4) == "true") {
        position_ += 4;
        value = true;
        return true;
    }
    if (text_.substr(position_, 5) == "false") {
        position_ += 5;
        value = false;
        return true;
    }
    return fail("true or false");
}

// Reads past any value with the same calls a caller would make, recursing into containers.
bool TWJsonReader::skipValue() {
    std::string scratch;
    switch (peek()) {
    case Type::object:
        if (!beginObject())
            return false;
        while (nextKey(scratch))
            if (!skipValue())
                return false;
        // nextKey returns false both at "}" and on a fault, so failed_ tells which.
        return !failed_;
    case Type::array:
        if (!beginArray())
            return false;
        while (nextElement())
            if (!skipValue())
                return false;
        return !failed_;
    case Type::string:
        return readString(scratch);
    case Type::number: {
        std::string_view number;
        return readNumberText(number);
    }
    case Type::boolean: {
        bool ignored = false;
        return readBool(ignored);
    }
    case Type::null:
        if (text_.substr(position_, 4) != "null")
            return fail("a value");
        position_ += 4;
        return true;
    case Type::none:
        return fail("a value");
    }
    return false;
}

// False after a fault, so a broken text never counts as read through.
bool TWJsonReader::atEnd() {
    if (failed_)
        return false;
    skipWhiteSpace();
    return position_ == text_.size();
}
