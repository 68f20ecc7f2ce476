/*
 * Checks the text helpers against fixed inputs and expected outputs: trimming only the named
 * characters, filling "%s" placeholders without reading values or unknown codes as formats, UTF-8
 * validation, Base64 both ways and escaping of line breaks. Most tests are a table of cases run in
 * a loop, and a failing row prints its input so it can be found. The UTF-8 test prints that input
 * through Base64Encode, so it also depends on the encoder being right.
 */
#include "core/util/Text.h"

#include "core/util/Unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace dexorin;

TEST(Text, TrimRemovesOnlyTheGivenBlanks)
{
    // Blanks is the set of characters stripped from both ends. The cases expect inner runs, as in
    // "in  side", to stay as they are.
    const struct {
        std::string_view Text, Blanks, Trimmed;
    } cases[] = {
        {" \tvalue \t", " \t", "value"},
        {"in  side", " \t", "in  side"},
        {" \t ", " \t", ""},
        {"", " \t", ""},
        {"value\r", " \t", "value\r"}, // a carriage return is kept unless named
        {" value\r\n", " \t\r\n", "value"},
        {"\tTab ", " ", "\tTab"},
    };
    // The input is printed in quotes, so a row made only of spaces and tabs can still be told
    // apart in the failure output.
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.Text, c.Blanks), c.Trimmed) << '"' << c.Text << '"';
    EXPECT_EQ(Trim("  x\t"), "x"); // spaces and tabs by default
}

TEST(Text, MessagesAreFilledNeverFormatted)
{
    // In FillMessage "%s" takes the values in order and "%%" becomes one "%", so "100%%" turns
    // into "100%".
    EXPECT_EQ(FillMessage("%s of %d: 100%%", {"1", "2"}), "1 of 2: 100%");
    // Trace: "%n" and "%x" are copied as they are, the first "%s" takes "a", and the second "%s"
    // has no value left and becomes empty, which gives "%n%x a ".
    EXPECT_EQ(FillMessage("%n%x %s %s", {"a"}), "%n%x a "); // unknown and missing placeholders
    // The filled value is inserted as text and never scanned again, so its own "%s%%" comes out
    // unchanged.
    EXPECT_EQ(FillMessage("%s", {"%s%%"}), "%s%%");         // values are not read again
}

TEST(Text, PlaceholdersAreFilledInOrderAndTheRestIsKept)
{
    // FillPlaceholders differs from FillMessage: a "%s" with no value left stays in the text, "%%"
    // keeps both characters, and "%d" is filled only when StringsAndNumbers is passed.
    EXPECT_EQ(FillPlaceholders("Found %s object(s) - Search Failed: %s", {"1,024", "bad %s"}),
              "Found 1,024 object(s) - Search Failed: bad %s");
    EXPECT_EQ(FillPlaceholders("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(FillPlaceholders("100%% %d %s", {"x"}), "100%% %d x"); // "%d" is not a string
    EXPECT_EQ(FillPlaceholders("Selected %d of %s", {"3"}, TPlaceholders::StringsAndNumbers),
              "Selected 3 of %s");
    // An empty value still uses up its placeholder, so the second "%s" becomes nothing rather than
    // staying.
    EXPECT_EQ(FillPlaceholders("%s Gb (%s Bytes)", {"1.50", ""}, TPlaceholders::StringsAndNumbers),
              "1.50 Gb ( Bytes)");
    EXPECT_EQ(FillPlaceholders("no placeholder", {"x"}), "no placeholder");
    // A lone "%" at the end has no code after it and is copied as it is.
    EXPECT_EQ(FillPlaceholders("ends in %", {"x"}), "ends in %");
}

TEST(Text, Utf8CheckRejectsEveryMalformedForm)
{
    const struct {
        std::string Text;
        bool Valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA4", true},
        {"\xF0\x9F\x98\x80", true},                     // U+1F600
        {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", true}, // ü € 😀
        {"\xFF", false},
        {"\xC3", false},                // cut short
        {"\xC0\xAF", false},            // overlong '/'
        {"\xE0\x80\xAF", false},        // overlong, three bytes
        {"\xED\xA0\x80", false},        // surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\xA4", false},                // lone continuation byte
        {"\xE2\x82", false},            // cut short, three bytes
        {"ok\xE2\x82", false},          // cut at the end
        {std::string("a\0b", 3), true}, // NUL is a character
    };
    // A failing row is printed as Base64 because raw invalid bytes may not show in the test
    // output.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << Base64Encode(c.Text);
}

TEST(Text, Base64MatchesTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE", "//4="},
        {"Man", "TWFu"}, {"Ma", "TWE="},       {"M", "TQ=="},
    };
    // Every pair is checked in both directions, so the encoder's "=" padding and the decoder's
    // reading of it must match.
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Base64Encode(in), out);
        EXPECT_EQ(Base64Decode(out), in);
    }
    EXPECT_EQ(Base64Decode("TW E=\n"), "Ma"); // characters outside the alphabet are skipped
}

TEST(Text, LineEscapes)
{
    // EscapeLine also doubles the backslash already in the input, so the two characters "\n" come
    // out as "\\n" and cannot be mistaken for an escaped line break.
    EXPECT_EQ(EscapeLine("a\r\nb\\n"), "a\\r\\nb\\\\n");
    EXPECT_EQ(EscapeLineBreaks("a\r\nb\\n"), "a\\r\\nb\\n"); // backslashes stay
    EXPECT_EQ(EscapeLine("plain"), "plain");
}
