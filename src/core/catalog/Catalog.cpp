/*
 * Keeps a catalog's statistics in step with its object trees, and resets or protects the document
 * as a whole. CountObject adds or removes one object's share, AccumulateStats applies that share
 * over a subtree, and RecomputeStats rebuilds Stats from zero over every root.
 */
#include "core/catalog/Catalog.h"

#include "core/util/Dates.h"
#include "core/util/Format.h"
#include "core/util/Saturating.h"

namespace dexorin {

void CountObject(TCatalogStats& stats, const TFileObject& o, int sign)
{
    switch (o.Kind) {
    case okDisk:
        // A sign of -1 cast to uint32 is 2^32 - 1, and unsigned addition wraps, so adding it
        // subtracts one.
        stats.DiskCount += static_cast<std::uint32_t>(sign);
        break;
    case okFolder:
        stats.FolderCount += static_cast<std::uint32_t>(sign);
        break;
    case okArchive:
    case okFile:
        stats.FileCount += static_cast<std::uint32_t>(sign);
        // Saturating: sizes come from files, and two hostile ones must not overflow the sum.
        stats.TotalSize =
            sign < 0 ? SaturatingSubtract(stats.TotalSize, o.Size) : SaturatingAdd(stats.TotalSize, o.Size);
        break;
    default:
        break;
    }
}

void AccumulateStats(TCatalogStats& stats, const TFileObject& object, int sign)
{
    // An explicit stack keeps a deep tree from exhausting the call stack, and the visiting order
    // does not matter because only sums are built.
    std::vector<const TFileObject*> pending{&object};
    while (!pending.empty()) {
        const TFileObject* o = pending.back();
        pending.pop_back();
        CountObject(stats, *o, sign);
        if (o->Children) pending.insert(pending.end(), o->Children->begin(), o->Children->end());
    }
}

TCatalog::TCatalog() = default;

TCatalog::~TCatalog()
{
    FreeRoots();
}

void TCatalog::FreeRoots()
{
    FreeObjects(Objects);
}

void TCatalog::New()
{
    FreeRoots();
    FileName.clear();
    Author = CurrentUserName();
    Created = NowAsDate();
    Protected = false;
    Password.clear();
    // Also wipes the kept key, so saving the new catalog to ".zkp" needs a new password.
    ForgetFilePassword();
    Bookmarks.clear();
    PluginList.clear();
    Stats = {};
    Modified = true;
}

Status TCatalog::SetProtection(bool protect, std::string_view password)
{
    if (!protect) {
        Protected = false;
        Password.clear();
        return Status::Ok();
    }
    if (password.empty()) return Status::Fail("a protected catalog needs a password");
    if (password.size() > kMaxPasswordLength)
        return Status::Fail("the password is longer than " + std::to_string(kMaxPasswordLength) + " bytes");
    // A password prompt reads one line: a line break could never be typed again.
    if (password.find_first_of("\r\n") != std::string_view::npos)
        return Status::Fail("a password cannot contain a line break");
    Protected = true;
    Password.assign(password);
    return Status::Ok();
}

void TCatalog::RecomputeStats()
{
    // Zeroed first so that the totals are not added onto earlier ones.
    Stats = {};
    for (PFileObject o : Objects)
        AccumulateStats(Stats, *o, +1);
}

} // namespace dexorin
