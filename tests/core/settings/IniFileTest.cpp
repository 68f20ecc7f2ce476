/*
 * Tests for TIniFile, an INI document kept as its original lines. FromText parses text, the Read
 * calls look sections and keys up ignoring case, the Write, DeleteKey and EraseSection calls edit
 * lines in place, and ToText returns the text. Many tests write, then parse the ToText output
 * again, to check that what is saved reads back to the same values. The file tests use TempFolder
 * for a private directory and ReadAll to compare the bytes on disk with ToText. They cover missing
 * files, created folders, permissions, symbolic links and a failed save.
 */
#include "core/settings/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace dexorin;

namespace {

// Reads the whole file in binary mode, so carriage returns and line feeds reach the comparison
// exactly as stored.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns a fresh directory under the system temporary folder for one test, and deletes it with
// everything inside when the test ends.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable
        // buffer; pattern.data() gives that non-const buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "dexorin-ini-XXXXXX").string();
        // The returned pointer is the same buffer, now holding the name of the directory that was
        // created.
        m_path = ::mkdtemp(pattern.data());
    }
    // remove_all deletes recursively, so it also removes the files, symbolic links and subfolders
    // the test made inside.
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

// The input mixes a leading byte sequence, CRLF line ends, a comment line, blanks around keys and
// values, and the same section repeated with different case and padding.
TEST(IniFile, LooksUpSectionsAndKeysIgnoringCaseAndBlanks)
{
    const auto ini = TIniFile::FromText("\xEF\xBB\xBF; comment\r\n[General]\r\n  ShowHints = 0 \r\n"
                                        "Path=C:\\a b\\c.lng\r\n[ general ]\r\nShowHints=1\r\n");
    // Section lookup ignores case, and the value is trimmed: "  ShowHints = 0 " reads as "0".
    EXPECT_TRUE(ini.SectionExists("GENERAL"));
    EXPECT_EQ(ini.ReadString("general", "SHOWHINTS", "x"), "0"); // first of a repeated section wins
    EXPECT_EQ(ini.ReadString("General", "path", ""), "C:\\a b\\c.lng");
    EXPECT_EQ(ini.ReadString("General", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nothing", "Path", "dflt"), "dflt");
    // Sections reports the two General headers once, under the spelling of the first.
    EXPECT_EQ(ini.Sections(), std::vector<std::string>{"General"});
}

// Each case is parsed from its own one-key document, so one bad value cannot affect another. The
// default of -99 marks a value that was rejected.
TEST(IniFile, NumbersAndBooleansFallBackToTheDefaultWhenInvalid)
{
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // Decimal takes an optional sign. Hex with a 0x or $ prefix is read as a 32-bit pattern, so
    // $FFFFFFFF wraps to -1. Values past the int32 range, partial numbers, empty text or extra
    // characters all give the default.
    const Case cases[] = {
        {"42", 42},
        {"-2147483643", -2147483643},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"+7", 7},
        {"0x1FFFFFFF", 536870911},
        {"$FFFFFFFF", -1},
        {"2147483648", -99}, // out of range
        {"99999999999999999999", -99},
        {"12abc", -99},
        {"", -99},
        {"-", -99},
        {"0x", -99},
        {"0x123456789", -99}, // more than 32 bits
        {"1 2", -99},
        {"yes", -99},
    };
    for (const Case& c : cases) {
        const auto ini = TIniFile::FromText(std::string("[S]\nK=") + c.value + "\n");
        // The value is echoed in the failure message so that a failing case can be identified.
        EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.expected) << '"' << c.value << '"';
    }
    // ReadBool reads the value as an integer: 0 is false, any other integer is true, and anything
    // that is not an integer, including an empty value, returns the default.
    const auto ini = TIniFile::FromText("[S]\nOne=1\nTwo=2\nZero=0\nJunk=true\nEmpty=\n");
    EXPECT_TRUE(ini.ReadBool("S", "One", false));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false)); // any integer other than 0
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    // Junk=true is not an integer, so the result follows whichever default is passed.
    EXPECT_TRUE(ini.ReadBool("S", "Junk", true));
    EXPECT_FALSE(ini.ReadBool("S", "Junk", false));
    EXPECT_TRUE(ini.ReadBool("S", "Empty", true));
    EXPECT_TRUE(ini.ReadBool("S", "Absent", true));
}

// Sizes in bytes need all 64 bits: 5 GiB must read back whole, not as its low 32 bits.
TEST(IniFile, SixtyFourBitNumbersReadBackWhole)
{
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    // Hex is taken as a 64-bit pattern, so 0xFFFFFFFFFFFFFFFF wraps to -1 and $100000000 is 2^32 =
    // 4294967296. A seventeenth hex digit or a unit suffix gives the default.
    const Case cases[] = {
        {"5368709120", 5368709120LL},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", -99}, // out of range
        {"-9223372036854775809", -99},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"$100000000", 4294967296LL},
        {"0x10000000000000000", -99}, // more than 64 bits
        {"5G", -99},
        {"", -99},
    };
    for (const Case& c : cases) {
        const auto ini = TIniFile::FromText(std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInt64("S", "K", -99), c.expected) << '"' << c.value << '"';
    }
    // Writing to an empty document creates the section. The value is then read back through ToText
    // and a fresh parse, so the written text itself must hold all 64 bits.
    TIniFile ini;
    ASSERT_TRUE(ini.WriteInt64("S", "Big", 6442450944LL));
    EXPECT_EQ(TIniFile::FromText(ini.ToText()).ReadInt64("S", "Big", 0), 6442450944LL);
    EXPECT_EQ(ini.ReadInteger("S", "Big", -1), -1); // too big for 32 bits: never cut
}

// Only the written lines change. Lines that are not key=value pairs, comments, blanks and text
// before the first section keep their exact bytes.
TEST(IniFile, WritingKeepsForeignLinesCaseAndOrder)
{
    auto ini = TIniFile::FromText("top comment\n"
                                  "[General]\n"
                                  "ShowHints=1\n"
                                  "Foreign = kept as is \n"
                                  "junk line\n"
                                  "\n"
                                  "[Other]\n"
                                  "; note\n"
                                  "X=1\n");
    EXPECT_TRUE(ini.WriteBool("GENERAL", "showhints", false));      // replaced in place, spelling kept
    EXPECT_TRUE(ini.WriteInteger("general", "Width", -2147483643)); // appended before the blank line
    // The key ends at the first equals sign, so A=b=c reads back with the value b=c.
    EXPECT_TRUE(ini.WriteString("New", "A", "b=c"));                // new section at the end
    EXPECT_EQ(ini.ToText(), "top comment\n"
                            "[General]\n"
                            "ShowHints=0\n"
                            "Foreign = kept as is \n"
                            "junk line\n"
                            "Width=-2147483643\n"
                            "\n"
                            "[Other]\n"
                            "; note\n"
                            "X=1\n"
                            "[New]\n"
                            "A=b=c\n");
    EXPECT_EQ(ini.ReadString("New", "a", ""), "b=c");
    // Keys lists only key=value lines, in file order and with their stored spelling; "junk line"
    // has no equals sign and is left out.
    EXPECT_EQ(ini.Keys("General"), (std::vector<std::string>{"ShowHints", "Foreign", "Width"}));
}

// Parsing and then printing without edits must reproduce CRLF endings, padding, comments, empty
// values and a leading byte sequence exactly.
TEST(IniFile, UntouchedTextRoundTripsByteForByte)
{
    for (const std::string text : {"[A]\r\nKey = Value\r\n;c\r\n\r\n[B]\r\nx=\r\n", "\xEF\xBB\xBF[A]\nk=v\n"})
        EXPECT_EQ(TIniFile::FromText(text).ToText(), text);
}

// The rule checked is stability: after one pass through FromText and ToText, a second pass must
// return the text unchanged, even if the first pass altered it.
TEST(IniFile, WrittenTextReadsBackTheSame)
{
    // Found by fuzzing: stray carriage returns and a doubled byte-order mark changed meaning when
    // the saved text was read again.
    for (const std::string text :
         {"[A]\nk=v\r\r\nj=w\r\n", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=v\n", "x\r\r\n[A]\r\n"}) {
        const std::string once = TIniFile::FromText(text).ToText();
        EXPECT_EQ(TIniFile::FromText(once).ToText(), once) << testing::PrintToString(text);
    }
    // A key line ending in two carriage returns and a line feed still yields the value without the
    // stray carriage return.
    EXPECT_EQ(TIniFile::FromText("[A]\nk=v\r\r\n").ReadString("A", "k", ""), "v");
}

// Each rejected write returns false and leaves the document untouched, as the empty ToText at the
// end confirms. Refused are keys that are empty or blank, hold "=", or start with "[" or ";";
// section names with "]"; and any line break in a key or value.
TEST(IniFile, RefusesWritesThatWouldNotReadBack)
{
    TIniFile ini;
    EXPECT_FALSE(ini.WriteString("S", "", "v"));
    EXPECT_FALSE(ini.WriteString("S", " ", "v"));
    EXPECT_FALSE(ini.WriteString("S", "a=b", "v"));
    EXPECT_FALSE(ini.WriteString("S", "[x", "v"));
    EXPECT_FALSE(ini.WriteString("S", ";x", "v"));
    EXPECT_FALSE(ini.WriteString("S]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("S", "k\n[Evil]", "v"));
    EXPECT_FALSE(ini.WriteString("Recent", "0", "/home/a\nInjected=1")); // file names may hold line feeds
    EXPECT_EQ(ini.ToText(), "");
}

// Erasing removes only the first matching section, here Recent with both its keys; the later
// recent survives and then serves lookups. Deleting a key leaves its section header in place, and
// a second delete of the same key returns false.
TEST(IniFile, EraseSectionAndDeleteKey)
{
    auto ini = TIniFile::FromText("[Recent]\n0=a\n1=b\n[Keep]\nk=v\n[recent]\n0=dup\n");
    EXPECT_TRUE(ini.EraseSection("RECENT"));
    EXPECT_TRUE(ini.DeleteKey("keep", "K"));
    EXPECT_FALSE(ini.DeleteKey("keep", "K"));
    EXPECT_FALSE(ini.EraseSection("Absent"));
    EXPECT_EQ(ini.ToText(), "[Keep]\n[recent]\n0=dup\n");
    EXPECT_EQ(ini.ReadString("Recent", "0", ""), "dup");
}

// Values lists a section's pairs once per key, ignoring case and keeping the first spelling and
// value, so b.wdx=0 wins over B.WDX=1. Lines with no equals sign or with an empty key are skipped,
// while an empty value is kept.
TEST(IniFile, ValuesListEachKeyOnceInFileOrder)
{
    const auto ini = TIniFile::FromText("[P]\nb.wdx=0\nA.WCX=\nB.WDX=1\nnoequals\n=novalue\n");
    const auto values = ini.Values("p");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (TIniFile::TKeyValue{"b.wdx", "0"}));
    EXPECT_EQ(values[1], (TIniFile::TKeyValue{"A.WCX", ""}));
}

// Loading replaces the current content. A missing path succeeds with an empty document, while a
// path that exists but is a directory fails.
TEST(IniFile, MissingFileIsAnEmptyDocument)
{
    TempFolder folder;
    TIniFile ini = TIniFile::FromText("[X]\nk=v\n");
    EXPECT_TRUE(ini.LoadFromFile((folder.path() / "absent.ini").string()).ok());
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_FALSE(ini.LoadFromFile(folder.path().string()).ok()); // a folder is not a file
}

// SaveToFile creates the missing parent folders, and after the save the ini file is the only entry
// in its folder.
TEST(IniFile, SaveCreatesFoldersReplacesAtomicallyAndFollowsLinks)
{
    TempFolder folder;
    const auto path = folder.path() / "HOLLOWMERE" / "Dexorin" / "Dexorin.ini";
    auto ini = TIniFile::FromText("[General]\nForeign=1\n");
    ASSERT_TRUE(ini.WriteBool("General", "ShowHints", true));
    ASSERT_TRUE(ini.SaveToFile(path.string()).ok());
    EXPECT_EQ(ReadAll(path), "[General]\nForeign=1\nShowHints=1\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

    TIniFile reread;
    ASSERT_TRUE(reread.LoadFromFile(path.string()).ok());
    EXPECT_EQ(reread.ToText(), ini.ToText());

    // The replacement keeps the permissions of the file it replaces.
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(ini.SaveToFile(path.string()).ok());
    // Masking st_mode with 0777 keeps only the permission bits and drops the file-type bits.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Saving through a symbolic link must change the file it points to and leave the link itself a
    // link.
    const auto link = folder.path() / "link.ini";
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(reread.WriteInteger("General", "State", 2));
    ASSERT_TRUE(reread.SaveToFile(link.string()).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TIniFile::FromText(ReadAll(path)).ReadInteger("General", "State", 0), 2);
}

TEST(IniFile, SaveFailureLeavesTheOldFile)
{
    TempFolder folder;
    // The target is a non-empty folder: the rename fails and nothing else may change.
    const auto target = folder.path() / "Dexorin.ini";
    std::filesystem::create_directories(target / "inside");
    const auto ini = TIniFile::FromText("[A]\nk=v\n");
    // A failed save must return a status that carries a message and must leave the target folder
    // and its contents as they were.
    const Status saved = ini.SaveToFile(target.string());
    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(saved.message().empty());
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // A count of one means the target is still the only entry, so no temporary file remains after
    // the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}
