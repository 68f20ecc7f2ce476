// Content plug-ins with the test plug-ins built beside the tests (plugins/testcontent.c): the
// table, every field type as stored text, and the catalog's plug-in list.

#include "core/scan/archive/ContentPlugins.h"

#include "core/util/Format.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::ScratchDir;

std::string InstallTestPlugins(const ScratchDir& dir, const std::vector<std::string>& names)
{
    // Symlinks to the built plug-ins stand in an installed Plugins/WDX folder, and that folder is
    // what Prepare scans.
    const std::string folder = dir.MakeDir("Plugins/WDX");
    for (const std::string& name : names)
        std::filesystem::create_symlink(test::TestPluginDir("wdx") + "/" + name, folder + "/" + name);
    return folder;
}

std::string Key(const char* plugin, const char* field)
{
    return std::string(plugin) + kPluginKeySeparator + field;
}

// The Info lines of a file run through plugins, as "key=value" with the separator shown as '|'.
std::string Values(const TContentPlugins& plugins, const std::string& path)
{
    PFileObject file = test::MakeFileObject("f");
    plugins.ExtractPluginValues(path, *file);
    std::string text;
    for (const TInfoValue& v : file->Info()) {
        std::string key = v.Key;
        // Swapping the separator for '|' keeps the expected strings readable; entries are joined
        // with "; " in Info order.
        std::replace(key.begin(), key.end(), kPluginKeySeparator, '|');
        text += (text.empty() ? "" : "; ") + key + "=" + v.Value;
    }
    // The object from MakeFileObject has to be freed here, because only the text leaves the
    // function.
    FreeObjectTree(file);
    return text;
}

TEST(ContentPlugins, ExtensionListOfDetectionStrings)
{
    // Each pair is a detection string and the extension list expected from it: every extension is
    // upper-cased and followed by '|', e.g. EXT="ogg" gives "OGG|".
    const std::pair<const char*, const char*> cases[] = {
        {"EXT=\"MP3\" | EXT=\"ogg\"", "MP3|OGG|"},
        {"(EXT=\"TAR.GZ\" | EXT=\"a_b-c\") & SIZE>0", "TAR.GZ|A_B-C|"},
        {"ext=\"mp3\"", ""},                     // the term is upper case
        {"EXT=\"bad ext\" | EXT=\"OK\"", "OK|"}, // a blank is no extension character
        {"EXT=\"\"", ""},
        {"EXT=\"UNCLOSED", ""},
        {"FIND(\"x\")", ""},
    };
    for (const auto& [detect, list] : cases)
        EXPECT_EQ(ExtensionListOf(detect), list) << detect;
}

TEST(ContentPlugins, TableFromTheFolder)
{
    ScratchDir dir;
    const std::string folder = InstallTestPlugins(
        dir, {"allfiles.wdx", "nodetect.wdx", "noterms.wdx", "novalue.wdx", "testcontent.wdx"});
    dir.Write("Plugins/WDX/broken.wdx", "no library");
    TContentPlugins plugins;
    plugins.Prepare(TScanOptions{}, {folder});
    std::vector<std::string> lines;
    for (const auto& line : plugins.Table())
        lines.push_back(line.FileName + "=" + line.Extensions);
    // nodetect.wdx lacks ContentGetDetectString; noterms.wdx names no extension; broken.wdx does not load.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"allfiles.wdx=0", "novalue.wdx=TCV|", "testcontent.wdx=TCV|TC2|"}));

    // A second Prepare with PluginsDescription off leaves an empty table, so Prepare does not keep
    // the entries of an earlier call.
    TScanOptions off;
    off.PluginsDescription = false;
    plugins.Prepare(off, {folder});
    EXPECT_TRUE(plugins.Table().empty());
}

class FieldValues : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With TZ set to UTC, the expected "02/01/2020 03:04:05" of the Stamp field is the same on
        // every machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void SetUp() override
    {
        // The format settings are shared by everything that formats values, so they are saved here
        // and restored in TearDown.
        m_saved = FormatSettings();
        TFormatSettings settings;
        settings.DecimalSeparator = ',';
        // The Stamp value follows ShortDateFormat and LongTimeFormat, while the expected Date and
        // Time texts ("5.3.2004", "7:5:9") do not.
        settings.ShortDateFormat = "%d/%m/%Y";
        settings.LongTimeFormat = "%H:%M:%S";
        SetFormatSettings(settings);
        m_plugins.Prepare(TScanOptions{}, {InstallTestPlugins(m_dir, {"testcontent.wdx"})});
    }
    void TearDown() override { SetFormatSettings(m_saved); }

    ScratchDir m_dir;
    TContentPlugins m_plugins;
    TFormatSettings m_saved;
};

TEST_F(FieldValues, EveryTypeAsStoredText)
{
    PFileObject file = test::MakeFileObject("a.tcv");
    m_plugins.ExtractPluginValues(m_dir.Write("a.tcv", "values"), *file);
    const char* p = "testcontent.wdx";
    EXPECT_EQ(file->InfoValue(Key(p, "Int32")), "42");
    EXPECT_EQ(file->InfoValue(Key(p, "Int64")), "5000000000");
    EXPECT_EQ(file->InfoValue(Key(p, "Float")), "2,5"); // the locale's decimal separator
    EXPECT_EQ(file->InfoValue(Key(p, "Date")), "5.3.2004");
    EXPECT_EQ(file->InfoValue(Key(p, "Time")), "7:5:9");
    EXPECT_EQ(file->InfoValue(Key(p, "Bool")), "True");
    EXPECT_EQ(file->InfoValue(Key(p, "Choice")), "Stereo");
    EXPECT_EQ(file->InfoValue(Key(p, "Text")), "Hello");
    EXPECT_EQ(file->InfoValue(Key(p, "Full")), ""); // full text is never stored
    EXPECT_EQ(file->InfoValue(Key(p, "Stamp")), "02/01/2020 03:04:05");
    EXPECT_EQ(file->InfoValue(Key(p, "Wide")), "W\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Eleven keys are queried above, but Full stores nothing, so ten Info entries remain.
    EXPECT_EQ(file->Info().size(), 10u);
    FreeObjectTree(file);
}

TEST_F(FieldValues, ZeroEmptyAndFailedValues)
{
    // Zero numbers and empty texts store nothing, a false boolean is stored as "False".
    EXPECT_EQ(Values(m_plugins, m_dir.Write("z.tcv", "ZERO")),
              "testcontent.wdx|Date=5.3.2004; testcontent.wdx|Time=7:5:9; testcontent.wdx|Bool=False; "
              "testcontent.wdx|Choice=Stereo; testcontent.wdx|Stamp=02/01/2020 03:04:05; "
              "testcontent.wdx|Wide=W\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Values(m_plugins, m_dir.Write("e.tcv", "EMPTY")), "");
    EXPECT_EQ(Values(m_plugins, m_dir.Write("r.tc2", "ERROR")), "");
}

TEST_F(FieldValues, OnlyListedExtensionsAndEnabledPlugins)
{
    const std::string text = "values";
    // "upper.TC2" gets values although the list holds "TC2", so the extension match ignores case.
    EXPECT_NE(Values(m_plugins, m_dir.Write("upper.TC2", text)), "");
    // A shorter or longer extension, a name without a dot, or ".tcv" before another extension all
    // fail to match.
    for (const char* name : {"a.tc", "a.tcvx", "a.cv", "tcv", "a.tcv.bak"})
        EXPECT_EQ(Values(m_plugins, m_dir.Write(name, text)), "") << name;

    TScanOptions disabled;
    disabled.PluginStates->push_back({"testcontent.wdx", false});
    TContentPlugins off;
    // Same folder as the fixture; only the PluginStates entry differs, and it is enough to switch
    // the plug-in off.
    off.Prepare(disabled, {m_dir.Path("Plugins/WDX")});
    EXPECT_EQ(Values(off, m_dir.Write("b.tcv", text)), "");
}

TEST(ContentPlugins, EmptyDetectionAppliesToEveryFile)
{
    ScratchDir dir;
    TContentPlugins plugins;
    plugins.Prepare(TScanOptions{}, {InstallTestPlugins(dir, {"allfiles.wdx", "novalue.wdx"})});
    EXPECT_EQ(Values(plugins, dir.Write("README", "x")), "allfiles.wdx|Echo=README");
    // novalue.wdx applies to ".tcv" but has no ContentGetValue: it gives nothing.
    EXPECT_EQ(Values(plugins, dir.Write("a.tcv", "x")), "allfiles.wdx|Echo=a.tcv");
}

TEST(ContentPlugins, WideOnlyPluginGetsTheWidePath)
{
    ScratchDir dir;
    TContentPlugins plugins;
    plugins.Prepare(TScanOptions{}, {InstallTestPlugins(dir, {"widecontent.wdx"})});
    // When the scratch path is shorter than 127 bytes, substr keeps it whole.
    const std::string path = dir.Write("caf\xC3\xA9.tcw", "x");
    // The plug-in echoes the UTF-16 path it was given, cut to what 255 bytes of value hold.
    EXPECT_EQ(Values(plugins, path), "widecontent.wdx|Path=" + path.substr(0, 127));
}

TEST(ContentPlugins, HookCallsExtract)
{
    ScratchDir dir;
    TContentPlugins plugins;
    plugins.Prepare(TScanOptions{}, {InstallTestPlugins(dir, {"allfiles.wdx"})});
    PFileObject file = test::MakeFileObject("x");
    // Hook returns a callable taking a path and an object, with the same effect as calling
    // ExtractPluginValues.
    plugins.Hook()(dir.Write("x.y", ""), *file);
    EXPECT_EQ(file->InfoValue(Key("allfiles.wdx", "Echo")), "x.y");
    FreeObjectTree(file);
}

TEST(ContentPlugins, BuildPluginListKeepsColumnTypes)
{
    ScratchDir dir;
    const std::string folder = InstallTestPlugins(dir, {"nodetect.wdx", "testcontent.wdx"});
    dir.Write("Plugins/WDX/broken.wdx", "no library");
    // broken.wdx is skipped here as well, leaving two entries.
    const std::vector<TPluginEntry> list = BuildPluginList(folder);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "nodetect.wdx");
    EXPECT_EQ(list[0].FieldType, kPluginRecordType);
    ASSERT_EQ(list[0].Fields.size(), 2u);
    EXPECT_EQ(list[0].Fields[1].Name, "Title");
    EXPECT_EQ(list[0].Fields[1].Key, Key("nodetect.wdx", "Title"));
    // Field Ids run on across plug-ins: nodetect.wdx uses 0 and 1, so testcontent.wdx starts at 2,
    // as the expected list below shows.
    EXPECT_EQ(list[0].Fields[1].Id, 1);

    std::vector<std::string> fields;
    for (const TPluginEntry& f : list[1].Fields)
        fields.push_back(f.Name + ":" + std::to_string(f.FieldType) + ":" + std::to_string(f.Id));
    // Types 2, 6, 7 and 9 are left out without using a number; UTF-16 text is listed as text.
    EXPECT_EQ(fields, (std::vector<std::string>{"Int32:1:2", "Float:3:3", "Date:4:4", "Time:5:5", "Text:8:6",
                                                "Stamp:10:7", "Wide:8:8"}));
}

TEST(ContentPlugins, LongKeysAreCut)
{
    // A 300-character field name gives a key cut to 255 bytes; a short key keeps the plug-in name,
    // the separator and the field name in full.
    EXPECT_EQ(PluginFieldKey("p.wdx", std::string(300, 'f')).size(), 255u);
    EXPECT_EQ(PluginFieldKey("p.wdx", "f"), std::string("p.wdx\x11"
                                                        "f"));
}

} // namespace
} // namespace dexorin
