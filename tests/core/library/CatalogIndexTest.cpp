// The name index against the search engine: for random catalogs, masks and conditions both find
// the same objects in the same order, and a damaged index is refused.
#include "core/library/CatalogIndex.h"

#include "core/search/SearchEngine.h"
#include "core/util/FileLock.h"
#include "tests/core/search/CatalogFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dexorin {
namespace {

using test::TreeBuilder;

// Every query passes this as its short date format, and it matches the "YYYY-MM-DD" strings given
// to DateCondition. A string that does not parse this way, such as a thirteenth month, sends the
// query to the catalog.
constexpr const char* kDateFormat = "%Y-%m-%d";

// Names as a real disk has them, and the awkward ones: non-ASCII bytes, mixed case, wildcard
// characters, brackets, very short names.
const std::vector<std::string> kNames = {
    "holiday.jpg",
    "Holiday 2024.JPG",
    "report-2024-q1.pdf",
    "REPORT_final_2024.PDF",
    "song.mp3",
    "Song.MP3",
    "notes.txt",
    "a",
    "ab",
    "abc",
    "Übersicht.mp3",
    "übersicht.txt",
    "日本語.pdf",
    "café holiday.png",
    "x*y.mp3",
    "star*.mp3",
    "[draft] report",
    "q?.txt",
    "report2024.pdf.bak",
    "HOLIDAYS",
    "readme",
    "Makefile",
    "report 2023.pdf",
    "mp3",
    ".mp3",
};

// This mix covers empty masks, bare words with no wildcard, lists split by ';' or '|', a leading
// separator, character ranges, negated classes and an unclosed bracket. The main test does not
// hard-code which masks are valid; it asks IsValidMask, so this list can grow freely.
const std::vector<std::string> kMasks = {
    "*.mp3",
    "*holiday*",
    "report*2024*.pdf",
    "*",
    "",
    "HOL",
    "ab",
    "a",
    "*.MP3;*.pdf",
    "übe",
    "Übe*",
    "*.*",
    "x*y.mp3",
    "star*.mp3",
    "[dr]*",
    "[!a]*",
    "report?2024*",
    "q?.txt",
    "*2024",
    "日本",
    "[draft",
    "*oli*ay*",
    "rep",
    ";*.txt",
    "a?c",
    "readme|*.jpg",
    "*.mp3*",
    "[a-c]*",
};

// Builds one random tree from the shared generator, so a fixed seed always rebuilds the same tree.
// The root gets a display name in 30% of trees. The top level draws 0 to 6 children and deeper
// levels draw 0 to 4.
struct TRandomCatalog {
    TreeBuilder Builder;
    explicit TRandomCatalog(std::mt19937& rng)
    {
        std::uniform_int_distribution<int> pick(0, static_cast<int>(kNames.size()) - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<std::int64_t> size(0, 5'000'000);
        std::uniform_real_distribution<double> date(43000.0, 46000.0);
        const auto name = [&] { return kNames[static_cast<std::size_t>(pick(rng))]; };
        if (percent(rng) < 30) Builder.Root()->SetDisplayName(name());
        // This generic lambda takes itself as its first argument, which lets it recurse without a
        // std::function.
        const auto fill = [&](auto& self, PFileObject parent, int depth, bool inArchive) -> void {
            const int children = std::uniform_int_distribution<int>(0, depth == 0 ? 6 : 4)(rng);
            for (int i = 0; i < children; ++i) {
                const int r = percent(rng);
                TObjectKind kind = okFile;
                // The ranges overlap, so the order of the tests decides the kind. For example, r =
                // 20 at depth 2 outside an archive is not a group (depth is not 0) and not a disk
                // (depth is above 1), but it is below 50 at depth under 4, so it becomes a folder.
                // Inside archives no groups, disks or nested archives appear.
                if (!inArchive && depth == 0 && r < 15)
                    kind = okGroup;
                else if (!inArchive && depth <= 1 && r < 30)
                    kind = okDisk;
                else if (r < 50 && depth < 4)
                    kind = okFolder;
                else if (!inArchive && r < 60 && depth < 4)
                    kind = okArchive;
                PFileObject o = TreeBuilder::Add(parent, name(), kind, size(rng));
                o->Date = date(rng);
                o->InArchive = inArchive;
                o->Attributes = static_cast<std::uint16_t>(percent(rng) < 20 ? faHidden : 0);
                // Gives about one object in ten a caption that differs from its stored name, so
                // both sides must report the display name.
                if (percent(rng) < 10) o->SetDisplayName(name() + " renamed");
                // Recursion only enters objects that TreeBuilder::Add gave a Children list. The
                // flag passed down marks everything beneath an archive as InArchive.
                if (o->Children) self(self, o, depth + 1, inArchive || kind == okArchive);
            }
        };
        fill(fill, Builder.Root(), 0, false);
    }
};

// This is the unit both sides are compared by. The defaulted == compares path, caption and size,
// so comparing vectors also checks the order of results.
struct TFound {
    std::string Path, Caption;
    std::int64_t Size;
    friend bool operator==(const TFound&, const TFound&) = default;
};

// Lets gtest print each differing result as path, caption and size when two lists do not match.
std::ostream& operator<<(std::ostream& os, const TFound& f)
{
    return os << f.Path << '\\' << f.Caption << ' ' << f.Size;
}

TSearchCondition SizeCondition(std::int32_t relation, std::int64_t value)
{
    TSearchCondition c;
    c.Kind = ckFileSize;
    c.Relation = relation;
    c.Value = value;
    return c;
}

TSearchCondition DateCondition(std::string from, std::string to)
{
    TSearchCondition c;
    c.Kind = ckFileDate;
    c.DateFrom = std::move(from);
    c.DateTo = std::move(to);
    return c;
}

// Runs the full search engine over the tree from the root, with the root's caption as its starting
// path. The result is the reference the index must reproduce. A run that does not end Complete is
// flagged, so a cut-short search cannot pass as a match.
std::vector<TFound> EngineFinds(PFileObject root, const TIndexQuery& q)
{
    TSearchEngine engine(q.Params, q.Conditions, q.ShortDateFormat);
    const TSearchOutcome out = engine.Run({root, std::string(ObjectCaption(*root)), 1});
    EXPECT_EQ(out.End, TSearchEnd::Complete);
    std::vector<TFound> found;
    for (std::size_t i = 0; i < out.Results.size(); ++i) {
        const TFileObject& o = *out.Results.Object(i);
        found.push_back({out.Results.PathOf(i), std::string(ObjectCaption(o)), o.Size});
    }
    return found;
}

// What the index finds; nullopt when it leaves the query to the catalog.
std::optional<std::vector<TFound>> IndexFinds(const TCatalogIndex& index, const TIndexQuery& q)
{
    // The index reports each hit as an object id, and the container path, caption and size are
    // then read back from the index itself.
    std::vector<TFound> found;
    const TIndexAnswer answer = index.Search(q, [&](std::uint32_t id) {
        found.push_back({index.ContainerPath(id), std::string(index.Caption(id)), index.Size(id)});
        return true;
    });
    // Any hits gathered before the index declines are thrown away, since only a full answer is
    // compared.
    if (answer == TIndexAnswer::NeedsCatalog) return std::nullopt;
    return found;
}

TEST(CatalogIndex, FindsWhatTheEngineFindsForRandomCatalogsMasksAndConditions)
{
    // The seed is fixed, so any failure replays exactly. The test runs 60 catalogs with 25 queries
    // each, 1,500 queries in all.
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> maskPick(0, static_cast<int>(kMasks.size()) - 1);
    std::size_t found = 0;
    for (int round = 0; round < 60; ++round) {
        TRandomCatalog catalog(rng);
        // The index is built from the in-memory tree with an empty catalog stamp and opened
        // straight from the bytes, with no file involved.
        const std::string bytes = BuildCatalogIndex(*catalog.Builder.Root(), {});
        TCatalogIndex index;
        ASSERT_TRUE(index.OpenBytes(bytes).ok());
        for (int query = 0; query < 25; ++query) {
            TIndexQuery q;
            q.ShortDateFormat = kDateFormat;
            std::string field = kMasks[static_cast<std::size_t>(maskPick(rng))];
            // A quarter of the queries join a second mask with ';', for example "*.mp3;rep".
            // MasksOfFilenameField turns the field into the mask list that is checked below.
            if (percent(rng) < 25) field += ";" + kMasks[static_cast<std::size_t>(maskPick(rng))];
            q.Params.Masks = MasksOfFilenameField(field);
            q.Params.Recurse = percent(rng) < 80;
            q.Params.CombineWithOr = percent(rng) < 30;
            q.Params.Kinds = kFindFiles;
            if (percent(rng) < 40) q.Params.Kinds |= KindBit(okFolder);
            if (percent(rng) < 20) q.Params.Kinds |= KindBit(okGroup) | KindBit(okDisk);
            if (percent(rng) < 40)
                q.Conditions.push_back(SizeCondition(percent(rng) % 6, percent(rng) * 50'000));
            if (percent(rng) < 30) q.Conditions.push_back(DateCondition("2020-01-01", "2022-06-30"));
            SCOPED_TRACE("round " + std::to_string(round) + " masks '" + field + "'");
            const std::optional<std::vector<TFound>> fromIndex = IndexFinds(index, q);
            // Only a mask that is not a valid pattern sends these queries to the catalog.
            bool invalid = false;
            for (const std::string& mask : q.Params.Masks)
                invalid |= !IsValidMask(mask);
            // The index must answer every query whose masks are all valid, and must decline every
            // query with an invalid mask, and nothing else.
            ASSERT_EQ(!fromIndex, invalid);
            if (fromIndex) {
                ASSERT_EQ(*fromIndex, EngineFinds(catalog.Builder.Root(), q));
                found += fromIndex->size();
            }
        }
    }
    EXPECT_GT(found, 1000u); // the queries find things, so the comparison is not of empty lists
}

TEST(CatalogIndex, HoldsLargeSizesFarParentsAndManyTrigramsAndKinds)
{
    // Sizes at and past 32 bits, files whose folder lies more than 65,535 objects back, more kinds
    // of object (kind, attributes) than fit the index's table of them, and a name of 300 bytes.
    TreeBuilder b;
    PFileObject big = TreeBuilder::Add(b.Root(), "Big", okFolder);
    PFileObject inner = TreeBuilder::Add(big, "Inner", okFolder);
    // Names spelt in letters hold thousands of distinct trigrams.
    for (int i = 0; i < 70'000; ++i) {
        std::string name = "f";
        for (int v = i; v > 0; v /= 26)
            name += static_cast<char>('a' + v % 26);
        // The attribute i % 1000 yields 1,000 distinct attribute values across the files.
        TreeBuilder::File(inner, name + ".txt", i)->Attributes = static_cast<std::uint16_t>(i % 1000);
    }
    // These sizes sit on both sides of 2^32 − 1, and the list adds a negative size and 2^50.
    const std::vector<std::int64_t> sizes = {0,  4'294'967'294, 4'294'967'295, 4'294'967'296, 5LL << 30,
                                             -1, 1LL << 50};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        TreeBuilder::File(big, (i == 2 ? std::string(300, 'n') : "") + "late" + std::to_string(i) + ".iso",
                          sizes[i]);
    const std::string bytes = BuildCatalogIndex(*b.Root(), {});
    TCatalogIndex index;
    ASSERT_TRUE(index.OpenBytes(bytes).ok());
    // More distinct attributes than a byte can name: the walk numbers the files from 3 on.
    for (std::uint32_t i = 0; i < 70'000; ++i)
        ASSERT_EQ(index.Attributes(3 + i), i % 1000) << i;
    // Three condition lists are tried: none, size above 2^32 − 1, and size at most 0. Each mask is
    // checked under all three against the engine.
    for (const TConditionList& conditions :
         {TConditionList{}, TConditionList{SizeCondition(rlMore, 4'294'967'295)},
          TConditionList{SizeCondition(rlLessOrEqual, 0)}}) {
        for (const char* mask : {"*late*", "*qzx*", "fzz*"}) {
            const TIndexQuery q{{{mask}, false, true, kFindFiles}, conditions, kDateFormat};
            const std::optional<std::vector<TFound>> found = IndexFinds(index, q);
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, EngineFinds(b.Root(), q)) << mask;
            // Without conditions every mask must find something; a condition may leave a mask with
            // no results.
            EXPECT_FALSE(found->empty() && conditions.empty()) << mask;
        }
    }
}

// Covers one query for each way of declining: a mask with an unclosed bracket, a comments
// condition, and a date that cannot be parsed.
TEST(CatalogIndex, LeavesToTheCatalogWhatItCannotAnswer)
{
    TreeBuilder b;
    TreeBuilder::File(b.Root(), "a.txt", 5);
    TCatalogIndex index;
    const std::string bytes = BuildCatalogIndex(*b.Root(), {});
    ASSERT_TRUE(index.OpenBytes(bytes).ok());
    TSearchCondition comment;
    comment.Kind = ckComments;
    comment.Text = "x";
    const std::vector<TIndexQuery> queries = {
        {{{"[abc"}, false, true, kFindFiles}, {}, kDateFormat},
        {{{"*"}, false, true, kFindFiles}, {comment}, kDateFormat},
        {{{"*"}, false, true, kFindFiles}, {DateCondition("2020-13-45", "2021-01-01")}, kDateFormat},
    };
    for (const TIndexQuery& q : queries)
        EXPECT_EQ(index.Search(q, [](std::uint32_t) { return true; }), TIndexAnswer::NeedsCatalog);
}

TEST(CatalogIndex, RefusesAnIndexThatIsTruncatedOrDamaged)
{
    TreeBuilder b;
    PFileObject folder = TreeBuilder::Add(b.Root(), "Music", okFolder);
    for (int i = 0; i < 50; ++i)
        TreeBuilder::File(folder, "track" + std::to_string(i) + ".mp3", i);
    const TFileStamp stamp{true, 1, 2, 3, 4};
    // The stamp is stored in the index and must come back unchanged through Catalog().
    const std::string good = BuildCatalogIndex(*b.Root(), stamp);
    {
        TCatalogIndex index;
        ASSERT_TRUE(index.OpenBytes(good).ok());
        EXPECT_EQ(index.Catalog(), stamp);
        EXPECT_EQ(index.ObjectCount(), 51u);
    }
    // The bad cases are: cut by 8 bytes, only the first 100 bytes, 8 extra bytes appended, and
    // empty.
    std::vector<std::string> bad = {good.substr(0, good.size() - 8), good.substr(0, 100), good + "12345678",
                                    ""};
    // Flips bit 0x20 in one byte near the start, at offset 200, in the middle and in the last
    // byte; each copy must be refused.
    for (std::size_t at : {std::size_t{9}, std::size_t{200}, good.size() / 2, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        bad.push_back(flipped);
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // The bytes must sit 8-aligned like a mapped file.
        std::vector<std::uint64_t> aligned(bad[i].size() / 8 + 1);
        std::memcpy(aligned.data(), bad[i].data(), bad[i].size());
        TCatalogIndex index;
        EXPECT_FALSE(index.OpenBytes({reinterpret_cast<const char*>(aligned.data()), bad[i].size()}).ok())
            << "case " << i;
    }
}

} // namespace
} // namespace dexorin
