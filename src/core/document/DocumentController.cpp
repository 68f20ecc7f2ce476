/*
 * Turns the File commands into calls on a TCatalogSession, which holds the file and the loaded
 * catalog, and asks TDocumentUi for every decision while telling it about each change. New, Open
 * and OpenRecent first go through AskToSave, then Replace empties the catalog, and OpenCatalog
 * loads the chosen path. Save, SaveAs and MayClose go through SaveTo or AskToSave. The constructor
 * binds the session's progress, tree-building, load and file-password hooks to the window once.
 */
#include "core/document/DocumentController.h"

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
    // The error_code overload keeps a path that cannot be made absolute as it was given, instead
    // of throwing. Otherwise the path is normalised: "a/../b.zkc" run from "/home/u" becomes
    // "/home/u/b.zkc".
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool IsRegularFile(const std::string& path)
{
    // Without the error_code, a path that cannot be examined would throw; here it counts as no
    // file, as an empty path does.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
} // namespace

std::string WithFilterExtension(const std::string& path, std::string_view filter)
{
    const std::size_t open = filter.find("(*.");
    if (open == std::string_view::npos || fs::path(path).has_extension()) return path;
    // Example: the filter "Dexorin Catalog (*.zkc)" and the path "cat" give "cat.zkc", because
    // open + 2 is the dot and the copy runs up to the ")". With several patterns, such as
    // "(*.zkc;*.zke)", the first pattern's extension is used. When no ";", ")" or space follows,
    // substr clamps and takes the rest of the filter.
    const std::size_t end = filter.find_first_of(";) ", open + 2);
    return path + std::string(filter.substr(open + 2, end - open - 2));
}

std::string BackupPath(const std::string& path)
{
    // replace_extension also adds ".bak" to a name without an extension: "cat.zkc" gives
    // "cat.bak", and "cat" also gives "cat.bak".
    return fs::path(path).replace_extension(".bak").string();
}

Status WriteBackup(const std::string& path)
{
    const std::string backup = BackupPath(path);
    std::error_code ec;
    // When the backup does not exist yet, equivalent fails through ec and gives false, so the copy
    // goes ahead. Equal paths, or one file reached by two paths, give Ok without touching
    // anything.
    if (backup == path || fs::equivalent(path, backup, ec)) return Status::Ok();
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return Status::Fail(reason);
    TAtomicFile out;
    Status st = out.Open(backup);
    char buffer[1 << 16];
    // The loop ends at end of file (ReadSome gives 0) or on a read error, which turns st into a
    // failure. It does not run at all when the temporary file could not be opened.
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
    : m_model(model), m_recent(recent), m_ui(ui), m_session(model)
{
    // The load and the tree building, and every save, run inside the progress window; the views
    // show the catalog read before its password is asked.
    m_session.Hooks.Run = [this](TProgressMode mode, const std::function<bool()>& work) {
        return m_ui.RunWithProgress(mode, work);
    };
    m_session.Hooks.BuildingTree = [this] { m_ui.BuildingTree(); };
    m_session.Hooks.Loaded = [this] { m_ui.CatalogReplaced(); };
    // The window asks again for the password of an encrypted file until it opens or is cancelled.
    m_session.FilePassword = [this](const TFilePasswordQuestion& q) { return m_ui.AskFilePassword(q); };
    m_session.RetryWrongFilePassword = true;
}

void TDocumentController::Start()
{
    // Replace has already reported the change while the new catalog was still marked modified.
    // Clearing the flag and reporting again makes the start-up catalog show as unmodified, unlike
    // one made by New.
    Replace();
    m_model.Catalog.Modified = false;
    m_ui.DocumentChanged();
}

void TDocumentController::Replace()
{
    // CatalogReplacing comes before the session's New, so views let go of nodes and objects before
    // the tree is replaced. CatalogReplaced and DocumentChanged follow once the empty catalog is
    // in place.
    m_ui.CatalogReplacing();
    m_session.New();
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
    // Replace runs before the load, so a file that fails to open leaves the empty untitled catalog
    // rather than the previous one.
    Replace();
    return OpenCatalog(*path);
}

bool TDocumentController::OpenRecent(const std::string& path)
{
    // The file is checked before AskToSave, so a vanished entry is dropped without asking about
    // unsaved changes. DocumentChanged then lets the recent menu refresh.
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
    // A missing path returns before CatalogReplacing, so the views and the recent list stay as
    // they were.
    if (!IsRegularFile(given)) return false;
    const std::string path = AbsolutePath(given);
    // The path joins the recent list before the open is tried, so it stays listed even when the
    // open fails.
    m_recent.Add(path);
    m_ui.CatalogReplacing();
    // The copy is taken before the session opens the file, so it holds the file as it was before
    // this session could write to it.
    if (Options.CreateBackup) (void)WriteBackup(path); // a failed copy does not keep the file shut
    // One try per opening: a wrong or cancelled password leaves the catalog open read-only.
    const TOpenResult opened =
        m_session.Open(path, TAccess::WriteIfPossible, [this] { return m_ui.AskPassword(); });
    // Only the outcomes that end without a loaded catalog call CatalogReplaced here. NoPassword
    // and WrongPassword still open the catalog read-only, and InUse also opens it read-only.
    switch (opened.Problem) {
    case TOpenProblem::None:
    case TOpenProblem::NoPassword:
        break;
    case TOpenProblem::Unreadable:
        m_ui.ShowMessage(TDocumentMessage::UnableOpen, opened.Reason);
        m_ui.CatalogReplaced();
        break;
    case TOpenProblem::NoFilePassword: // cancelled: nothing to say
        m_ui.CatalogReplaced();
        break;
    case TOpenProblem::WrongFilePassword:
        m_ui.ShowMessage(TDocumentMessage::WrongFilePassword, opened.Reason);
        m_ui.CatalogReplaced();
        break;
    case TOpenProblem::WrongPassword:
        m_ui.ShowMessage(TDocumentMessage::InvalidPassword, {});
        break;
    case TOpenProblem::InUse:
        m_ui.ShowMessage(TDocumentMessage::InUse, opened.Reason);
        break;
    }
    m_ui.DocumentChanged();
    // The result comes from Opened rather than Problem, so a catalog opened read-only after a
    // password problem can still count as opened.
    return opened.Opened;
}

bool TDocumentController::Save()
{
    if (ReadOnly()) return SaveAs();
    // With a file name, the session writes its own file; SaveTo ignores the path it is given when
    // asNew is false.
    if (!FileName().empty()) return SaveTo(FileName(), false);
    const std::optional<std::string> path = m_ui.ChooseSaveFile();
    return path && SaveTo(*path);
}

bool TDocumentController::SaveAs()
{
    const std::optional<std::string> path = m_ui.ChooseSaveFile();
    return path && SaveTo(*path);
}

bool TDocumentController::SaveTo(const std::string& given, bool asNew)
{
    // Only Save As makes the given path absolute; Save keeps the file the session already holds.
    const TSaveResult saved = asNew ? m_session.SaveAs(AbsolutePath(given)) : m_session.Save();
    if (saved.Problem == TSaveProblem::NoPassword) return false; // the question was cancelled
    // Changed and MadeMeanwhile get a fixed explanation in place of the session's reason. Every
    // other failure shows that reason, which may be empty.
    if (!saved) {
        m_ui.ShowMessage(TDocumentMessage::UnableSave,
                         saved.Problem == TSaveProblem::Changed ||
                                 saved.Problem == TSaveProblem::MadeMeanwhile
                             ? "the file was changed on disk by another program since it was opened"
                             : saved.Reason);
        return false;
    }
    // Success refreshes the caption and command states, because the file name and the modified
    // flag may have changed. A failure leaves them untouched.
    m_ui.DocumentChanged();
    return true;
}

bool TDocumentController::MayClose()
{
    return AskToSave() != TSaveAnswer::Cancel;
}

} // namespace dexorin
