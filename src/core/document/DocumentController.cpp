#include "core/document/DocumentController.h"

#include "core/browse/CatalogTree.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace dexorin {

namespace fs = std::filesystem;

namespace {
// Recent entries, the caption and the last catalog keep full paths, so they still name the file
// when the program is started from another folder.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
} // namespace

std::string WithFilterExtension(const std::string& path, std::string_view filter)
{
    const std::size_t open = filter.find("(*.");
    if (open == std::string_view::npos || fs::path(path).has_extension()) return path;
    const std::size_t end = filter.find_first_of(";) ", open + 2);
    return path + std::string(filter.substr(open + 2, end - open - 2));
}

std::string BackupPath(const std::string& path)
{
    return fs::path(path).replace_extension(".bak").string();
}

Status WriteBackup(const std::string& path)
{
    const std::string backup = BackupPath(path);
    std::error_code ec;
    if (backup == path || fs::equivalent(path, backup, ec)) return Status::Ok();
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return Status::Fail(reason);
    TAtomicFile out;
    Status st = out.Open(backup);
    char buffer[1 << 16];
    while (st) {
        const ssize_t got = ReadSome(fd, buffer, sizeof buffer);
        if (got < 0) st = Status::Fail(path + ": " + std::strerror(errno));
        if (got <= 0) break;
        out.Write(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Only a complete copy replaces the older one.
    return st ? out.Commit() : st;
}

TDocumentController::TDocumentController(TBrowseModel& model, TRecentCatalogs& recent, TDocumentUi& ui)
    : m_model(model), m_recent(recent), m_ui(ui)
{}

void TDocumentController::Start()
{
    Replace();
    m_model.Catalog.Modified = false;
    m_ui.DocumentChanged();
}

void TDocumentController::Replace()
{
    m_ui.CatalogReplacing();
    m_lock.Release();
    m_stamp = {};
    m_model.Removed.FreeAll();
    m_model.Catalog.New();
    AttachNewRoot(m_model);
    m_readOnly = false;
    m_ui.CatalogReplaced();
    m_ui.DocumentChanged();
}

TSaveAnswer TDocumentController::AskToSave()
{
    if (!Modified()) return TSaveAnswer::No;
    const TSaveAnswer answer = m_ui.AskSaveChanges();
    if (answer != TSaveAnswer::Yes) return answer;
    return Save() ? TSaveAnswer::Yes : TSaveAnswer::Cancel;
}

bool TDocumentController::New()
{
    if (AskToSave() == TSaveAnswer::Cancel) return false;
    Replace();
    return true;
}

bool TDocumentController::Open()
{
    if (AskToSave() == TSaveAnswer::Cancel) return false;
    const std::optional<std::string> path = m_ui.ChooseOpenFile();
    if (!path) return false;
    Replace();
    return OpenCatalog(*path);
}

bool TDocumentController::OpenRecent(const std::string& path)
{
    if (!IsRegularFile(path)) {
        m_ui.ShowMessage(TDocumentMessage::FileNotFound, path);
        m_recent.Remove(path);
        m_ui.DocumentChanged();
        return false;
    }
    if (AskToSave() == TSaveAnswer::Cancel) return false;
    Replace();
    return OpenCatalog(path);
}

bool TDocumentController::OpenCatalog(const std::string& given)
{
    if (!IsRegularFile(given)) return false;
    const std::string path = AbsolutePath(given);
    m_recent.Add(path);
    m_ui.CatalogReplacing();
    m_model.Removed.FreeAll();
    m_lock.Release();
    if (Options.CreateBackup) (void)WriteBackup(path); // a failed copy does not keep the file shut
    // Locked before reading, so no other program saves between the read and the stamp.
    const Status locked = m_lock.Lock(path, TFileLock::Exclusive);
    m_stamp = TFileStamp::Of(path);
    if (!LoadWithProgress(path)) {
        m_lock.Release();
        m_stamp = {};
        m_ui.CatalogReplaced();
        m_ui.DocumentChanged();
        return false;
    }
    m_model.Catalog.FileName = path;
    m_model.Catalog.Modified = false;
    m_readOnly = false;
    m_ui.CatalogReplaced();
    if (m_model.Catalog.Protected) CheckFullAccess();
    if (!locked && !m_readOnly) {
        m_ui.ShowMessage(TDocumentMessage::InUse, locked.message());
        m_readOnly = true;
    }
    if (m_readOnly) m_lock.Release();
    m_ui.DocumentChanged();
    return true;
}

// The load and the tree building run inside the progress window. A failed load frees whatever it
// read and leaves the empty untitled catalog.
bool TDocumentController::LoadWithProgress(const std::string& path)
{
    TCatalog& catalog = m_model.Catalog;
    const bool wasModified = catalog.Modified;
    Status loaded;
    const bool ok = m_ui.RunWithProgress(TProgressMode::Load, [&] {
        loaded = catalog.LoadFromFile(path);
        if (loaded && !catalog.Objects.empty() && !catalog.Root()->IsContainer())
            loaded = Status::Fail("its first object is not a catalog");
        if (!loaded) return false;
        m_ui.BuildingTree();
        // A file without object records opens as an empty catalog.
        if (!AttachLoadedCatalog(m_model)) AttachNewRoot(m_model);
        return true;
    });
    if (ok) return true;
    catalog.New();
    AttachNewRoot(m_model);
    catalog.Modified = wasModified;
    m_readOnly = false;
    m_ui.ShowMessage(TDocumentMessage::UnableOpen, loaded.message());
    return false;
}

// One try per opening: a wrong or cancelled password leaves the catalog open read-only.
void TDocumentController::CheckFullAccess()
{
    const std::optional<std::string> typed = m_ui.AskPassword();
    if (typed && m_model.Catalog.PasswordMatches(*typed)) return;
    if (typed) m_ui.ShowMessage(TDocumentMessage::InvalidPassword, {});
    m_readOnly = true;
}

bool TDocumentController::Save()
{
    if (m_readOnly) return SaveAs();
    std::optional<std::string> path = FileName();
    if (path->empty()) path = m_ui.ChooseSaveFile();
    return path && SaveTo(*path);
}

bool TDocumentController::SaveAs()
{
    const std::optional<std::string> path = m_ui.ChooseSaveFile();
    return path && SaveTo(*path);
}

bool TDocumentController::SaveTo(const std::string& given)
{
    const std::string path = AbsolutePath(given);
    TCatalog& catalog = m_model.Catalog;
    const bool ownFile = path == catalog.FileName && m_lock.Held();
    // A file that is gone meanwhile is simply written again: there is nothing left to overwrite.
    if (const TFileStamp now = TFileStamp::Of(path);
        path == catalog.FileName && now.Exists && now != m_stamp) {
        m_ui.ShowMessage(TDocumentMessage::UnableSave,
                         "the file was changed on disk by another program since it was opened");
        return false;
    }
    // Another file is replaced only while no other Dexorin program is changing it.
    TFileLock target;
    if (!ownFile && IsRegularFile(path))
        if (Status st = target.Lock(path, TFileLock::Exclusive); !st) {
            m_ui.ShowMessage(TDocumentMessage::UnableSave, st.message());
            return false;
        }
    const PFileObject root = catalog.Root();
    Status saved = root ? Status::Ok() : Status::Fail("the catalog has no root");
    const bool ok = root && m_ui.RunWithProgress(TProgressMode::Save, [&] {
        saved = catalog.SaveToFile(path, *root, m_model.Tree.NodeCount());
        return saved.ok();
    });
    if (!ok) {
        m_ui.ShowMessage(TDocumentMessage::UnableSave, saved.message());
        return false;
    }
    catalog.Modified = false;
    // The save replaced the file: the lock held on the old one is taken again on the new one.
    target.Release();
    m_lock.Release();
    if (!m_readOnly) (void)m_lock.Lock(path, TFileLock::Exclusive);
    m_stamp = TFileStamp::Of(path);
    m_ui.DocumentChanged();
    return true;
}

bool TDocumentController::MayClose()
{
    return AskToSave() != TSaveAnswer::Cancel;
}

} // namespace dexorin
