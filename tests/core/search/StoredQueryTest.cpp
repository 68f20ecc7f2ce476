#include "core/search/StoredQueries.h"

#include <gtest/gtest.h>

// Conditions name only the fields a case uses.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace dexorin {
namespace {

TSearchCondition Size(std::int64_t value)
{
    return {"File Size", ckFileSize, rlLess, unMBytes, value};
}
TSearchCondition Date(std::string from, std::string to)
{
    TSearchCondition c{"File Date", ckFileDate};
    c.DateFrom = std::move(from);
    c.DateTo = std::move(to);
    return c;
}
TSearchCondition Words(std::string text)
{
    TSearchCondition c{"A Word Or A Phrase In Comments", ckComments};
    c.Text = std::move(text);
    return c;
}
TSearchCondition Info(std::string code, std::string text)
{
    TSearchCondition c{std::move(code), ckFileInfo, rlNotEqual};
    c.Text = std::move(text);
    return c;
}

TStoredQuery Query(TConditionList conditions)
{
    TStoredQuery q;
    q.Filename = "*.mp3;*.ogg";
    q.Path = "My Catalog\\Disk1";
    q.Recurse = false;
    q.CombineWithOr = true;
    q.Conditions = std::move(conditions);
    return q;
}

TEST(StoredQueryTest, RoundTripWritesTheKeysInOrder)
{
    TIniFile ini;
    const TStoredQuery q =
        Query({Size(3), Date("01/02/2003", "12/31/2004"), Words("live"), Info("004\x11x", "128")});
    ASSERT_TRUE(SaveQuery(ini, "Music", q).ok());
    EXPECT_EQ(ini.ToText(), "[Templates]\n"
                            "Music|Filename=*.mp3;*.ogg\n"
                            "Music|Path=My Catalog\\Disk1\n"
                            "Music|Recurse=0\n"
                            "Music|Combinewith=1\n"
                            "Music|0|0|File Size|Relation=1\n"
                            "Music|0|0|File Size|Units=2\n"
                            "Music|0|0|File Size|Value=3\n"
                            "Music|1|1|File Date|DateFrom=01/02/2003\n"
                            "Music|1|1|File Date|DateTo=12/31/2004\n"
                            "Music|2|2|A Word Or A Phrase In Comments|Text=live\n"
                            "Music|3|3|004\x11x|Relation=3\n"
                            "Music|3|3|004\x11x|Value=128\n");
    // Through the file text too, as the settings file keeps it.
    const TIniFile reread = TIniFile::FromText(ini.ToText());
    EXPECT_EQ(LoadQuery(reread, "Music", "today"), q);
    EXPECT_EQ(LoadQuery(reread, "music", "today"), q); // names match as INI keys do
}

TEST(StoredQueryTest, SavingOverAQueryReplacesItWhole)
{
    TIniFile ini;
    ASSERT_TRUE(SaveQuery(ini, "Q", Query({Size(1), Size(2), Size(3), Words("four"), Words("five")})).ok());
    ASSERT_TRUE(SaveQuery(ini, "B", Query({})).ok());
    ASSERT_TRUE(SaveQuery(ini, "q", Query({Size(10), Size(20), Info("004", "128")})).ok());
    const TStoredQuery q = *LoadQuery(ini, "Q", "");
    EXPECT_EQ(q, Query({Size(10), Size(20), Info("004", "128")}));
    // The query saved again goes to the end of the section, under the name as typed last.
    EXPECT_EQ(StoredQueryNames(ini), (std::vector<std::string>{"B", "q"}));
    EXPECT_EQ(DeleteQuery(ini, "Q"), 12u);
    EXPECT_EQ(StoredQueryNames(ini), (std::vector<std::string>{"B"}));
    DeleteAllQueries(ini);
    EXPECT_TRUE(StoredQueryNames(ini).empty());
}

TEST(StoredQueryTest, NamesAreListedPerRunOfKeys)
{
    // Keys written by hand (or by an older program) may interleave two queries.
    const TIniFile ini = TIniFile::FromText("[Templates]\n"
                                            "A|Filename=*.a\n"
                                            "A|0|2|c|Text=first\n"
                                            "B|Filename=*.b\n"
                                            "A|1|2|c|Text=second\n");
    EXPECT_EQ(StoredQueryNames(ini), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(LoadQuery(ini, "A", "")->Conditions.size(), 2u);
    EXPECT_EQ(StoredQueryFilename(ini, "B"), "*.b");
}

TEST(StoredQueryTest, EdgesOfTheStoredForm)
{
    TIniFile ini;
    // Names that would read back as another name, or not at all, are refused and change nothing.
    for (const char* bad : {"rock|pop", "", "a=b", "two\nlines", "[x", " "})
        EXPECT_FALSE(SaveQuery(ini, bad, Query({})).ok()) << bad;
    EXPECT_FALSE(ini.SectionExists(kTemplatesSection));
    // A value that cannot be stored fails before the older query under the name is removed.
    ASSERT_TRUE(SaveQuery(ini, "keep", Query({Words("old")})).ok());
    EXPECT_FALSE(SaveQuery(ini, "keep", Query({Words("line\nbreak")})).ok());
    EXPECT_EQ(LoadQuery(ini, "keep", "")->Conditions.at(0).Text, "old");

    // Sizes keep all 64 bits, through the file text as well.
    ASSERT_TRUE(SaveQuery(ini, "big",
                          Query({Size(5000000000LL), Size(-2147483649LL), Size(INT64_MAX), Size(INT64_MIN)}))
                    .ok());
    const TStoredQuery big = *LoadQuery(TIniFile::FromText(ini.ToText()), "big", "");
    EXPECT_EQ(big.Conditions[0].Value, 5000000000LL);
    EXPECT_EQ(big.Conditions[1].Value, -2147483649LL);
    EXPECT_EQ(big.Conditions[2].Value, INT64_MAX);
    EXPECT_EQ(big.Conditions[3].Value, INT64_MIN);

    // Keys with one position part make one condition; missing values take their defaults; an
    // unknown kind is skipped; there is no query without the section.
    const TIniFile hand = TIniFile::FromText("[Templates]\n"
                                             "h|0|0|File Size|Relation=2\n"
                                             "h|0|2|x|Text=merged into the size condition\n"
                                             "h|1|1|File Date|DateTo=01/01/2001\n"
                                             "h|2|9|?|Text=skipped\n");
    const TStoredQuery h = *LoadQuery(hand, "h", "06/30/2026");
    ASSERT_EQ(h.Conditions.size(), 2u);
    EXPECT_EQ(h.Conditions[0].Relation, rlEqual);
    EXPECT_EQ(h.Conditions[0].Text, "merged into the size condition");
    EXPECT_EQ(h.Conditions[1].DateFrom, "");
    EXPECT_EQ(h.Conditions[1].DateTo, "01/01/2001");
    EXPECT_TRUE(h.Recurse);
    EXPECT_EQ(h.Path, "My Catalog");
    EXPECT_FALSE(LoadQuery(TIniFile(), "h", "").has_value());
}

TEST(StoredQueryTest, ConditionCaptions)
{
    const TMessageTable messages;
    EXPECT_EQ(ConditionCaption(NewCondition(ckFileSize, messages, "", ""), messages), "File Size");
    TSearchCondition plugin = Info("audioinfo.wdx\x11"
                                   "Bitrate",
                                   "");
    EXPECT_EQ(ConditionCaption(plugin, messages), "audioinfo.wdx - Bitrate");
    EXPECT_EQ(ConditionCaption(Info("", ""), messages), "");
    // Information codes take the captions of the menu entries that make them.
    EXPECT_EQ(ConditionCaption(Info("004", ""), messages), "Audio File Information - Bitrate");
    EXPECT_EQ(ConditionCaption(Info("031", ""), messages), "Image File Information - Author");
    EXPECT_EQ(ConditionCaption(Info("017", ""), messages), "Executable File Information - Company Name");
    std::vector<std::string> translated(31, "?");
    translated[3] = "Audio - Débit";
    EXPECT_EQ(ConditionCaption(Info("004", ""), messages, &translated), "Audio - Débit");
    EXPECT_EQ(ConditionCaption(Info("099", ""), messages), "099"); // no such column: the code
    const TSearchCondition date = NewCondition(ckFileDate, messages, "", "06/30/2026");
    EXPECT_EQ(date.Code, "File Date");
    EXPECT_EQ(date.DateFrom, "06/30/2026");
}

} // namespace
} // namespace dexorin
