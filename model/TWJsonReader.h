#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads one JSON text value by value, without building a tree: the caller, who knows the
// shape it expects, asks for an object, its keys, an array, its elements, a string or a
// number in turn. Strict RFC 8259 JSON; strings are decoded to raw bytes, with each escape
// \udc80 to \udcff that stands alone (not the second half of a surrogate pair) turned back
// into the byte it stands for, as jsonStringForBytes writes them.
//
// The first fault stops the reader: every call after it returns false, and error(), line()
// and column() tell what was expected where. Nesting deeper than 256 levels is refused.
class TWJsonReader {
public:
    enum class Type { none, object, array, string, number, boolean, null };

    explicit TWJsonReader(std::string_view text) : text_(text) {}

    // The type of the next value, after white space; none at the end or after a fault.
    Type peek();
    // Consumes "{"; then nextKey() until it returns false.
    bool beginObject();
    // Reads the next key and the colon after it; false (and the "}" consumed) when the
    // object ends, or on a fault.
    bool nextKey(std::string& key);
    // Consumes "["; then nextElement() until it returns false.
    bool beginArray();
    // Whether another element follows (the comma before it consumed); false (and the "]"
    // consumed) when the array ends, or on a fault.
    bool nextElement();

    bool readString(std::string& bytes);
    // An integer without fraction or exponent that fits the type.
    bool readUnsigned(std::uint64_t& value);
    bool readSigned(std::int64_t& value);
    bool readBool(bool& value);
    // Reads past one value of any kind.
    bool skipValue();
    // Whether only white space is left.
    bool atEnd();

    // Records a fault found by the caller (a value of the wrong kind, a key missing) at the
    // current place; returns false.
    bool fail(std::string expected);
    bool failed() const { return failed_; }
    // What was expected, as "a string" or "\",\" or \"}\"".
    const std::string& error() const { return error_; }
    // Where the fault is: the 1-based line and the 1-based column in bytes.
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    void skipWhiteSpace();
    bool expect(char c, const char* expected);
    // Before a value inside an array or object: consumes nothing; refuses too deep nesting.
    bool enter();
    bool readNumberText(std::string_view& number);
    template <typename Integer> bool readInteger(Integer& value, const char* expected);
    bool readHex4(unsigned& value);

    std::string_view text_;
    std::size_t position_ = 0;
    // For each open container, whether its first element or key is still to come.
    std::vector<bool> firstPending_;
    bool failed_ = false;
    std::string error_;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};
