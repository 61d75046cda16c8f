// Reading JSON value by value, and the round trip of raw bytes through JSON strings.
#include "model/TWJsonReader.h"
#include "model/TWJsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonReaderTest, EveryByteSurvivesTheRoundTripThroughAString) {
    std::string allBytes;
    for (int byte = 1; byte < 256; ++byte)
        allBytes.push_back(static_cast<char>(byte));
    const std::string samples[] = {
        allBytes,
        "plain/path with spaces.txt",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7", // valid UTF-8 of two, three and four bytes
        "not\xff\xfeutf8\x80",                       // bytes that are no UTF-8
        "\xed\xa0\x80",                              // a surrogate written as UTF-8
        "\xc3",                                      // a sequence cut short
        "quote\" backslash\\ tab\t newline\n \x01\x1f",
        "",
    };
    for (const std::string& bytes : samples) {
        const std::string json = jsonStringForBytes(bytes);
        SCOPED_TRACE(json);
        TWJsonReader reader(json);
        std::string back;
        ASSERT_TRUE(reader.readString(back)) << reader.error();
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(JsonReaderTest, EscapesDecodeAsJsonDefinesThem) {
    struct Case {
        const char* json;
        std::string bytes;
    };
    const Case cases[] = {
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\u20AC")", "\xe2\x82\xac"},
        {R"("\ud83d\udcf7")", "\xf0\x9f\x93\xb7"}, // a pair: one character, not two bytes
        {R"("\udc80\udcff")", "\x80\xff"},         // lone low halves: the bytes they stand for
        {R"("\/\b\f\n\r\t")", "/\b\f\n\r\t"},
        {R"("\u0000")", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TWJsonReader reader(c.json);
        std::string bytes;
        ASSERT_TRUE(reader.readString(bytes)) << reader.error();
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(JsonReaderTest, StructureIsReadInTurn) {
    TWJsonReader reader(R"( {"a": [1, -2, 18446744073709551615], "b": {"c": true, "d": null},
                            "e": 1.5e3, "f": "x"} )");
    std::string key;
    ASSERT_TRUE(reader.beginObject());
    ASSERT_TRUE(reader.nextKey(key));
    EXPECT_EQ(key, "a");
    ASSERT_TRUE(reader.beginArray());
    std::uint64_t u = 0;
    std::int64_t s = 0;
    ASSERT_TRUE(reader.nextElement() && reader.readUnsigned(u));
    EXPECT_EQ(u, 1u);
    ASSERT_TRUE(reader.nextElement() && reader.readSigned(s));
    EXPECT_EQ(s, -2);
    ASSERT_TRUE(reader.nextElement() && reader.readUnsigned(u));
    EXPECT_EQ(u, 18446744073709551615u);
    EXPECT_FALSE(reader.nextElement());
    ASSERT_TRUE(reader.nextKey(key));
    EXPECT_EQ(key, "b");
    EXPECT_EQ(reader.peek(), TWJsonReader::Type::object);
    ASSERT_TRUE(reader.skipValue());
    ASSERT_TRUE(reader.nextKey(key));
    EXPECT_EQ(reader.peek(), TWJsonReader::Type::number);
    ASSERT_TRUE(reader.skipValue());
    ASSERT_TRUE(reader.nextKey(key));
    std::string text;
    ASSERT_TRUE(reader.readString(text));
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(reader.nextKey(key));
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(reader.atEnd());
}

// Each text is read as one value with skipValue() followed by atEnd(), or, for the number
// cases, with readUnsigned()/readSigned().
TEST(JsonReaderTest, FaultsAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"{\"a\": 1,}", 1, 9}, // a trailing comma
        {"[1 2]", 1, 4},
        {"{\"a\" 1}", 1, 6},
        {"{a: 1}", 1, 2},
        {"\"open", 1, 6},
        {"\"tab\there\"", 1, 5}, // a raw control character
        {"\"\\x41\"", 1, 3},
        {"\"\\ud800\"", 1, 8}, // a lone high half
        {"\"\\udc41\"", 1, 8}, // a lone low half below \udc80 stands for no byte
        {"\"\xff\"", 1, 2},    // no UTF-8 in the text itself
        {"01", 1, 2},
        {"-", 1, 1},
        {"1.", 1, 3},
        {"tru", 1, 1},
        {"[1]\n  x", 2, 3},
        {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TWJsonReader reader(c.json);
        const bool read = reader.skipValue() && reader.atEnd();
        EXPECT_FALSE(read && !reader.failed());
        if (!reader.failed())
            reader.fail("the end");
        EXPECT_EQ(reader.line(), c.line) << reader.error();
        EXPECT_EQ(reader.column(), c.column) << reader.error();
        // After the first fault every call says no.
        std::string key;
        EXPECT_FALSE(reader.beginObject());
        EXPECT_FALSE(reader.nextKey(key));
    }

    std::uint64_t u = 0;
    std::int64_t s = 0;
    EXPECT_FALSE(TWJsonReader("-1").readUnsigned(u));
    EXPECT_FALSE(TWJsonReader("18446744073709551616").readUnsigned(u));
    EXPECT_FALSE(TWJsonReader("1.0").readUnsigned(u));
    EXPECT_FALSE(TWJsonReader("1e3").readSigned(s));
    EXPECT_FALSE(TWJsonReader("9223372036854775808").readSigned(s));
    EXPECT_TRUE(TWJsonReader("-9223372036854775808").readSigned(s));
}

TEST(JsonReaderTest, DeepNestingIsRefused) {
    std::string deep(300, '[');
    deep += std::string(300, ']');
    TWJsonReader reader(deep);
    EXPECT_FALSE(reader.skipValue());
    EXPECT_EQ(reader.error(), "no deeper nesting");
}

} // namespace
