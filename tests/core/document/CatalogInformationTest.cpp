/*
 * Checks the catalog information helpers: how TotalSizeText formats byte counts around each unit
 * boundary, what DescribeCatalog reports for a new empty catalog, and how CheckCatalogInformation
 * and ApplyCatalogInformation handle protection, the read-only flag and a password that contains a
 * line break.
 */
#include "core/document/CatalogInformation.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

TEST(CatalogInformation, TotalSizeTakesTheUnitItsSizeCallsFor)
{
    // Exact powers of 1,024 print as grouped byte counts. One byte more, or a larger multiple,
    // switches to two decimals of Kb, Mb or Gb. For example, 1,025 gives "1.00 Kb" and 3,145,728
    // gives "3.00 Mb".
    const struct {
        std::int64_t size;
        const char* text;
    } cases[] = {
        {1'023, "1023 bytes"},      {1'024, "1,024"},       {1'025, "1.00 Kb"},
        {1'048'576, "1,048,576"},   {3'145'728, "3.00 Mb"}, {1'073'741'824, "1,073,741,824"},
        {2'147'483'648, "2.00 Gb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TotalSizeText(c.size), c.text) << c.size;
    TCatalog empty;
    empty.New();
    const TCatalogInformation info = DescribeCatalog(empty);
    EXPECT_EQ(info.TotalSize, "0");
    EXPECT_EQ(info.Files, "0");
    EXPECT_FALSE(info.Created.empty());
}

TEST(CatalogInformation, UncheckingProtectionRemovesItAndReadOnlyChangesNothing)
{
    TCatalog catalog;
    catalog.New();
    ASSERT_TRUE(catalog.SetProtection(true, "old"));
    catalog.Modified = false;
    const TCatalogInformationEdit off{"Ann", false, "old", ""};
    ASSERT_EQ(CheckCatalogInformation(off, nullptr), TInformationCheck::Ok);
    // With the last argument true, the edit is ignored: Protected stays set and Modified stays
    // false. The call with false is the one that applies it.
    ApplyCatalogInformation(catalog, off, true);
    EXPECT_TRUE(catalog.Protected);
    EXPECT_FALSE(catalog.Modified);
    ApplyCatalogInformation(catalog, off, false);
    EXPECT_FALSE(catalog.Protected);
    EXPECT_EQ(catalog.Author, "Ann");
    EXPECT_TRUE(catalog.Modified);
    std::string reason;
    EXPECT_EQ(CheckCatalogInformation({"", true, "a\nb", "a\nb"}, &reason), TInformationCheck::Refused);
    EXPECT_FALSE(reason.empty());
}

} // namespace
} // namespace dexorin
