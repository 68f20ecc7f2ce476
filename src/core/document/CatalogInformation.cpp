/*
 * Builds the texts the catalog information window shows, checks its OK, and applies the edits to a
 * TCatalog. The check tries the password on a throwaway catalog, so the real one changes only in
 * ApplyCatalogInformation.
 */
#include "core/document/CatalogInformation.h"

#include "core/util/Dates.h"
#include "core/util/Format.h"

namespace dexorin {

namespace {
std::string Count(std::uint32_t count)
{
    // A zero count gives "0" directly instead of going through FormatThousands.
    return count ? FormatThousands(count) : "0";
}
} // namespace

std::string TotalSizeText(std::int64_t size)
{
    // For example, 1,073,741,824 bytes shows in gigabytes, 1,048,576 in megabytes and 1,023 as
    // bytes.
    if (size > 1'073'741'823) return SizeText(suGigabytes, size);
    if (size >= 1'048'576) return SizeText(suMegabytes, size);
    if (size < 1'024) return SizeText(suBytes, size);
    return SizeText(suKilobytes, size);
}

TCatalogInformation DescribeCatalog(const TCatalog& catalog)
{
    TCatalogInformation info;
    info.Author = catalog.Author;
    // A catalog whose Created is 0 shows the current time instead.
    info.Created = FormatDateTime(catalog.Created != 0 ? catalog.Created : NowAsDate(), true);
    info.Disks = Count(catalog.Stats.DiskCount);
    info.Folders = Count(catalog.Stats.FolderCount);
    info.Files = Count(catalog.Stats.FileCount);
    info.TotalSize = catalog.Stats.TotalSize > 0 ? TotalSizeText(catalog.Stats.TotalSize) : "0";
    info.Protected = catalog.Protected;
    if (catalog.Protected) info.Password = catalog.Password;
    return info;
}

TInformationCheck CheckCatalogInformation(const TCatalogInformationEdit& edit, std::string* reason)
{
    if (!edit.Protect) return TInformationCheck::Ok;
    if (edit.Password.empty() || edit.Password != edit.Confirmation)
        return TInformationCheck::InvalidPassword;
    // The catalog refuses what it could not store whole, rather than cutting it.
    TCatalog probe;
    // probe is a fresh catalog, so this test leaves the caller's catalog untouched.
    if (Status st = probe.SetProtection(true, edit.Password); !st) {
        if (reason) *reason = st.message();
        return TInformationCheck::Refused;
    }
    return TInformationCheck::Ok;
}

void ApplyCatalogInformation(TCatalog& catalog, const TCatalogInformationEdit& edit, bool readOnly)
{
    if (readOnly) return;
    // When the protection is refused, the author is not changed either and the catalog is not
    // marked modified.
    if (!catalog.SetProtection(edit.Protect, edit.Password)) return;
    catalog.Author = edit.Author;
    catalog.Modified = true;
}

} // namespace dexorin
