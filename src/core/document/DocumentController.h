#pragma once
// The open catalog as a document: New, Open, Save, Save As, the recent catalogs, the backup copy,
// the question before unsaved changes are dropped, closing, and the password check that decides
// read-only mode. The window drives it and answers its questions through TDocumentUi; tests run
// it without any window.
//
// States: new and untouched (start-up), new and modified (after New), open from a file and
// unchanged, open and changed. A load that fails leaves an empty untitled catalog, never the
// objects read before the error, so a later Save asks for a name instead of overwriting the file
// that could not be read.
//
// The file itself is handled by a TCatalogSession: while a catalog is open with full access its
// file is locked against other Dexorin programs, and a file another program replaced meanwhile is
// not overwritten. A file another program holds opens read-only.

#include "core/browse/BrowseModel.h"
#include "core/catalog/Catalog.h"
#include "core/document/CatalogSession.h"
#include "core/settings/RecentCatalogs.h"

#include <functional>
#include <optional>
#include <string>

namespace dexorin {

enum class TSaveAnswer { Yes, No, Cancel };

// Messages the document shows; the window takes their texts from the message table.
enum class TDocumentMessage {
    UnableOpen,        // "STR_UNABLEOPEN": the file could not be read
    UnableSave,        // "STR_UNABLESAVE": the file could not be written
    FileNotFound,      // "STR_FILENOTFOUND" with the path: a recent catalog is gone
    InvalidPassword,   // "STR_INVALIDPASSWORD": the password typed for full access was wrong
    InUse,             // another Dexorin program changes the file: it opens read-only
    WrongFilePassword, // an encrypted file did not open: a wrong password, or the file is damaged
};

// What the document asks of the window. Every question may be answered "cancel".
class TDocumentUi {
public:
    virtual ~TDocumentUi() = default;
    // "Current catalog has been modified. Do you want to save changes?"
    virtual TSaveAnswer AskSaveChanges() = 0;
    // The open dialog; nullopt when cancelled.
    virtual std::optional<std::string> ChooseOpenFile() = 0;
    // The save dialog (with the extension of the chosen filter added to a bare name); nullopt
    // when cancelled.
    virtual std::optional<std::string> ChooseSaveFile() = 0;
    // The password for full access to a protected catalog; nullopt when cancelled.
    virtual std::optional<std::string> AskPassword() = 0;
    // The password of an encrypted catalog file: the one that opens it ("Password of the
    // encrypted catalog ...", asked again, with a word that the last one was wrong, until the
    // file opens or this is cancelled), or a new one for a Save As (typed twice). nullopt when
    // cancelled; without it nothing is opened or saved.
    virtual std::optional<TSecret> AskFilePassword(const TFilePasswordQuestion& /*question*/)
    {
        return std::nullopt;
    }
    // detail: the path for FileNotFound, the reason of a failure otherwise (may be empty).
    virtual void ShowMessage(TDocumentMessage message, const std::string& detail) = 0;
    // Runs a load or a save (work) while progress shows; the stages arrive through the catalog's
    // OnProgress, which the window may set for the duration. Gives work's result.
    virtual bool RunWithProgress(TProgressMode /*mode*/, const std::function<bool()>& work) { return work(); }
    // The tree is built from a catalog just loaded ("Building objects tree...").
    virtual void BuildingTree() {}
    // The tree is about to be replaced (New, Open): views let go of nodes and objects, a running
    // search stops, the history and the search results are emptied.
    virtual void CatalogReplacing() {}
    // The tree was replaced (New, Open, also a failed open): views show the new one.
    virtual void CatalogReplaced() {}
    // The file name, the modified flag or the read-only mode changed (caption, recent menu,
    // command states).
    virtual void DocumentChanged() {}
};

struct TDocumentOptions {
    bool CreateBackup = false; // copy the file to "<name>.bak" before opening it
};

class TDocumentController {
public:
    // model is the catalog and its tree; recent the list of recent catalogs (kept by the caller,
    // who stores it); ui answers the questions. All three must outlive the controller.
    TDocumentController(TBrowseModel& model, TRecentCatalogs& recent, TDocumentUi& ui);

    TDocumentOptions Options;

    // The designed empty catalog of start-up: root "My Catalog", not modified, no file.
    void Start();

    // Gives No at once for an unmodified catalog. Otherwise asks; Yes saves, and gives Yes only
    // when that save succeeded: a failed or cancelled save gives Cancel, so no caller drops the
    // changes after it.
    TSaveAnswer AskToSave();

    // The File commands. Each gives true when it did what it was asked; false when the user
    // cancelled or it failed (a message has then been shown).
    bool New();  // asks to save, then an empty catalog (modified), full access
    bool Open(); // asks to save, the open dialog, New, OpenCatalog
    // Opens path in place of the current catalog without asking (start-up, command line): a path
    // that does not exist opens nothing, silently (false). A file that cannot be read shows
    // UnableOpen and leaves an empty untitled catalog.
    bool OpenCatalog(const std::string& path);
    // A recent entry: a file that is gone shows FileNotFound and leaves the list; otherwise asks
    // to save, New, OpenCatalog.
    bool OpenRecent(const std::string& path);
    // Saves to the catalog's file, asking for a name when it has none. In read-only mode the
    // catalog's own file is not written: Save offers Save As instead.
    bool Save();
    // Asks for a name and saves there (also in read-only mode; the protection goes along).
    bool SaveAs();
    // Before the window closes: false when it must stay open (Cancel, or a save that failed).
    bool MayClose();

    [[nodiscard]] bool ReadOnly() const { return m_session.ReadOnly(); }
    [[nodiscard]] bool Modified() const { return m_model.Catalog.Modified; }
    [[nodiscard]] const std::string& FileName() const { return m_model.Catalog.FileName; }
    // Save is enabled while the catalog is modified and not read-only.
    [[nodiscard]] bool CanSave() const { return Modified() && !ReadOnly(); }

private:
    void Replace(); // New's work, without asking
    // Save As to path; Save (to the catalog's own file, with the key at hand) when asNew is false.
    bool SaveTo(const std::string& path, bool asNew = true);

    TBrowseModel& m_model;
    TRecentCatalogs& m_recent;
    TDocumentUi& m_ui;
    TCatalogSession m_session;
};

// One filter of the file dialogs: the message key of its title and its patterns. A dialog shows
// it as "title (patterns)", e.g. "Dexorin Catalog (*.zkc)".
struct TFileFilter {
    const char* TitleKey;
    const char* Patterns;
};
inline constexpr TFileFilter kOpenFilters[] = {{"STR_FILTERALL", "*.zkc;*.zke;*.zkp"},
                                               {"STR_FILTERPLAIN", "*.zkc"},
                                               {"STR_FILTERSCRAMBLED", "*.zke"},
                                               {"STR_FILTERPASSWORD", "*.zkp"}};
inline constexpr TFileFilter kSaveFilters[] = {
    {"STR_FILTERPLAIN", "*.zkc"}, {"STR_FILTERSCRAMBLED", "*.zke"}, {"STR_FILTERPASSWORD", "*.zkp"}};
// A name chosen in the save dialog without an extension receives the extension of the chosen
// filter ("(*.zke)" gives ".zke"); a name that has one keeps it.
[[nodiscard]] std::string WithFilterExtension(const std::string& path, std::string_view filter);

// Where the backup copy of a catalog file goes: the same path with the extension ".bak".
[[nodiscard]] std::string BackupPath(const std::string& path);
// Copies path to its backup through a temporary file, replacing an older copy. Does nothing when
// the catalog is itself the backup (a file named "*.bak"), so no copy can destroy the original.
Status WriteBackup(const std::string& path);

} // namespace dexorin
