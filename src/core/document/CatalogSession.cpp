#include "core/document/CatalogSession.h"

#include "core/browse/CatalogTree.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace dexorin {

namespace {
// Why path cannot be read as a catalog before anything is tried, or "".
std::string ReasonNotReadable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    return {};
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

TCatalogSession::TCatalogSession(TBrowseModel& model) : m_model(model) {}

void TCatalogSession::Reset(bool modified)
{
    m_lock.Release();
    m_stamp = {};
    m_model.Removed.FreeAll();
    m_model.Catalog.New();
    AttachNewRoot(m_model);
    m_model.Catalog.Modified = modified;
    m_readOnly = false;
    m_mayLock = true;
}

void TCatalogSession::Close()
{
    Reset(false);
}

void TCatalogSession::New()
{
    Reset(true);
}

void TCatalogSession::New(const std::string& path)
{
    New();
    m_model.Catalog.FileName = path;
    m_stamp = TFileStamp::Of(path);
}

bool TCatalogSession::Run(TProgressMode mode, const std::function<bool()>& work) const
{
    return Hooks.Run ? Hooks.Run(mode, work) : work();
}

Status TCatalogSession::Load(const std::string& path)
{
    TCatalog& catalog = m_model.Catalog;
    Status loaded;
    (void)Run(TProgressMode::Load, [&] {
        loaded = catalog.LoadFromFile(path);
        if (loaded && !catalog.Objects.empty() && !catalog.Root()->IsContainer())
            loaded = Status::Fail("its first object is not a catalog");
        if (!loaded) return false;
        if (Hooks.BuildingTree) Hooks.BuildingTree();
        // A file without object records opens as an empty catalog.
        if (!AttachLoadedCatalog(m_model)) AttachNewRoot(m_model);
        return true;
    });
    return loaded;
}

TOpenResult TCatalogSession::LoadAsking(const std::string& path)
{
    TCatalog& catalog = m_model.Catalog;
    TFilePasswordQuestion question{TFilePasswordQuestion::Open, path, false};
    for (;;) {
        const Status loaded = Load(path);
        if (loaded) return {TOpenProblem::None, {}, true};
        switch (loaded.code()) {
        case StatusCode::NeedsPassword:
            break;
        case StatusCode::WrongPassword:
            if (!RetryWrongFilePassword) return {TOpenProblem::WrongFilePassword, loaded.message(), false};
            question.AfterWrong = true;
            break;
        default:
            return {TOpenProblem::Unreadable, loaded.message(), false};
        }
        std::optional<TSecret> given = FilePassword ? FilePassword(question) : std::nullopt;
        if (!given) return {TOpenProblem::NoFilePassword, kNeedsPasswordMessage, false};
        if (given->empty()) { // opens nothing: no file has an empty password
            if (!RetryWrongFilePassword)
                return {TOpenProblem::WrongFilePassword, kWrongPasswordMessage, false};
            question.AfterWrong = true;
            continue;
        }
        catalog.SetFilePassword(std::move(*given));
    }
}

TOpenProblem TCatalogSession::CheckPassword(const TPasswordSource& password) const
{
    std::optional<std::string> given = password ? password() : std::nullopt;
    if (!given) return TOpenProblem::NoPassword;
    const bool matches = m_model.Catalog.PasswordMatches(*given);
    Wipe(*given);
    return matches ? TOpenProblem::None : TOpenProblem::WrongPassword;
}

TOpenResult TCatalogSession::Open(const std::string& path, TAccess access, const TPasswordSource& password)
{
    const bool wasModified = m_model.Catalog.Modified;
    m_lock.Release();
    m_stamp = {};
    m_model.Removed.FreeAll();
    // What went wrong leaves the empty untitled catalog, never the objects read before an error,
    // so a later Save asks for a name instead of overwriting the file that could not be read.
    const auto fail = [&](TOpenProblem problem, std::string reason) {
        Reset(wasModified);
        return TOpenResult{problem, std::move(reason), false};
    };
    if (std::string reason = ReasonNotReadable(path); !reason.empty())
        return fail(TOpenProblem::Unreadable, std::move(reason));
    Status locked;
    // Locked before reading, so no other program saves between the read and the stamp.
    if (access != TAccess::Read) {
        locked = m_lock.Lock(path, TFileLock::Exclusive);
        if (!locked && access == TAccess::Write) return fail(TOpenProblem::InUse, locked.message());
    }
    m_stamp = TFileStamp::Of(path);
    if (TOpenResult loaded = LoadAsking(path); !loaded.Opened)
        return fail(loaded.Problem, std::move(loaded.Reason));
    m_model.Catalog.Modified = false;
    m_readOnly = access == TAccess::Read;
    m_mayLock = !m_readOnly;
    if (Hooks.Loaded) Hooks.Loaded();

    TOpenResult result{TOpenProblem::None, {}, true};
    if (m_model.Catalog.Protected && !m_readOnly) result.Problem = CheckPassword(password);
    if (result.Problem == TOpenProblem::None && !locked && !m_readOnly)
        result = {TOpenProblem::InUse, locked.message(), true};
    if (result.Problem != TOpenProblem::None) {
        if (access == TAccess::Write) return fail(result.Problem, result.Reason);
        m_readOnly = true;
        m_mayLock = false;
    }
    if (m_readOnly) m_lock.Release();
    return result;
}

TSaveResult TCatalogSession::Save()
{
    if (m_readOnly) return {TSaveProblem::ReadOnly, "the catalog is open read-only"};
    if (FileName().empty()) return {TSaveProblem::Failed, "the catalog has no file name"};
    return SaveTo(FileName(), false);
}

TSaveResult TCatalogSession::SaveAs(const std::string& path)
{
    return SaveTo(path, true);
}

TSaveResult TCatalogSession::SaveTo(const std::string& path, bool newFilePassword)
{
    TCatalog& catalog = m_model.Catalog;
    const bool ownFile = path == catalog.FileName;
    // A file that is gone meanwhile is simply written again: there is nothing left to overwrite.
    if (const TFileStamp now = TFileStamp::Of(path); ownFile && now.Exists && now != m_stamp)
        return {m_stamp.Exists ? TSaveProblem::Changed : TSaveProblem::MadeMeanwhile, {}};
    // Another file, or the own one while this session holds no lock on it, is replaced only while
    // no other Dexorin program is changing it.
    TFileLock target;
    if (!(ownFile && m_lock.Held()) && IsRegularFile(path))
        if (Status st = target.Lock(path, TFileLock::Exclusive); !st)
            return {TSaveProblem::InUse, st.message()};
    const PFileObject root = catalog.Root();
    if (!root) return {TSaveProblem::Failed, "the catalog has no root"};
    // The new password is asked once the target may be written, and
    // goes with this save only (the save wipes it, whether it succeeds or not).
    if (CatalogKindForFileName(path) == TCatalogKind::PasswordEncrypted &&
        (newFilePassword || !catalog.HasFileKey())) {
        std::optional<TSecret> given =
            FilePassword ? FilePassword({TFilePasswordQuestion::New, path, false}) : std::nullopt;
        if (!given || given->empty()) return {TSaveProblem::NoPassword, kNeedsPasswordMessage};
        catalog.SetFilePassword(std::move(*given));
    }
    Status saved;
    const bool ok = Run(TProgressMode::Save, [&] {
        saved = catalog.SaveToFile(path, *root, m_model.Tree.NodeCount());
        return saved.ok();
    });
    if (!ok) return {TSaveProblem::Failed, saved.message()};
    catalog.Modified = false;
    // The save replaced the file: the lock held on the old one is taken again on the new one.
    target.Release();
    m_lock.Release();
    if (m_mayLock) (void)m_lock.Lock(path, TFileLock::Exclusive);
    m_stamp = TFileStamp::Of(path);
    return {};
}

} // namespace dexorin
