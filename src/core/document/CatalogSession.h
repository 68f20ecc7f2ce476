#pragma once
// One catalog file open in a program: the catalog and its tree (a TBrowseModel the caller keeps),
// the file they came from and the access granted to it. The desktop program's document and the
// command-line tool open, save and close every catalog through a session; how a password is asked
// for, and how a refusal is worded, stays with each of them.
//
// Access. A session opened for writing holds an exclusive lock on the file (TFileLock) from before
// the file is read until it is closed, so no other Dexorin program saves the file between this
// program's read and its save. The stamp of the file as read is kept, and a save to the same file
// fails when the file changed on disk meanwhile (another program that ignores the lock replaced
// it); a file that was removed meanwhile is simply written again. A protected catalog opened for
// writing asks for its password once: without it, or with a wrong one, the catalog is read-only.
// Read-only means the catalog's own file is not written; Save As to another file is allowed and
// takes the protection along.
//
// Saving writes beside the target and renames last (TCatalog::SaveToFile), so a failed save leaves
// the file on disk as it was. The save replaces the file (a new inode): the lock is taken again on
// the new file at once.
//
// Password-encrypted files (".zkp"). Reading one needs its password whatever the access: it is
// asked from FilePassword before anything of the catalog is there, and without it, or with one that
// does not open the file, nothing is opened. A program that can ask again (a window) sets
// RetryWrongFilePassword and is asked until the file opens or it gives up. Save As to a ".zkp"
// always asks for a new password, which is how the password is changed; Save to the catalog's own
// ".zkp" uses the key kept from the open or the last save, and asks only when there is none (a new
// catalog).

#include "core/browse/BrowseModel.h"
#include "core/catalog/Catalog.h"
#include "core/util/FileLock.h"

#include <functional>
#include <optional>
#include <string>

namespace dexorin {

enum class TAccess {
    Read,  // nothing locked, no password asked: read-only
    Write, // the lock and, for a protected catalog, the password are required; Open fails without
    // The lock and the password are tried; without either the catalog opens read-only (the
    // desktop program).
    WriteIfPossible,
};

// Why an open did not give everything that was asked.
enum class TOpenProblem {
    None,
    Unreadable,    // missing, a folder, unreadable or not a catalog (Reason says why; may be empty)
    InUse,         // another program holds the file's lock (Reason: the lock's message)
    NoPassword,    // the catalog is protected and no password was given
    WrongPassword, // the catalog is protected and the password given is not its own
    // The file is encrypted with a password: none was given (or the question was cancelled), or
    // the one given does not open it (or the file is damaged). Nothing is opened.
    NoFilePassword,
    WrongFilePassword,
};

struct TOpenResult {
    TOpenProblem Problem = TOpenProblem::None;
    std::string Reason;
    // The catalog was read: always with Problem None; read-only with a problem of access under
    // WriteIfPossible. When false the session holds an empty untitled catalog, its modified flag
    // as it was before the open.
    bool Opened = false;
};

enum class TSaveProblem {
    None,
    Changed,       // the catalog's file changed on disk since it was read or last saved
    MadeMeanwhile, // a file appeared at the path of a new catalog since the catalog was started
    InUse,         // another program holds the lock of the file to be replaced (Reason: its message)
    ReadOnly,      // Save in read-only mode: the catalog's own file is not written
    NoPassword,    // a ".zkp" file needs a new password and none was given
    Failed,        // the file could not be written (Reason says why; may be empty)
};

// After any problem the file on disk is as it was and the catalog still modified.
struct TSaveResult {
    TSaveProblem Problem = TSaveProblem::None;
    std::string Reason;
    explicit operator bool() const { return Problem == TSaveProblem::None; }
};

enum class TProgressMode { Load, Save };

// What a program sees of an open or a save while it runs; every member may be left empty.
struct TSessionHooks {
    // Runs work (reading the file and building the tree, or writing the file) and gives its
    // result; a window shows progress meanwhile, the stages arriving through the catalog's
    // OnProgress. Empty: work simply runs.
    std::function<bool(TProgressMode mode, const std::function<bool()>& work)> Run;
    // The tree is about to be built from the catalog just read.
    std::function<void()> BuildingTree;
    // The catalog was read and its tree built; a password, when needed, is asked after this.
    std::function<void()> Loaded;
};

// Gives the password of a protected catalog, or nullopt when none is given (a cancelled dialog,
// no terminal). Called at most once per open.
using TPasswordSource = std::function<std::optional<std::string>()>;

// What the password of an encrypted catalog file is asked for.
struct TFilePasswordQuestion {
    enum TKind {
        Open, // "Password of the encrypted catalog ...": the password that opens Path
        New,  // a new password for Path (a front end asks for it twice)
    };
    TKind Kind = Open;
    std::string Path;
    bool AfterWrong = false; // Open: the password given last did not open the file
};
// Gives the password asked for, or nullopt when none is given (cancelled, no terminal).
using TFilePasswordSource = std::function<std::optional<TSecret>(const TFilePasswordQuestion&)>;

class TCatalogSession {
public:
    // model must outlive the session.
    explicit TCatalogSession(TBrowseModel& model);
    TCatalogSession(const TCatalogSession&) = delete;
    TCatalogSession& operator=(const TCatalogSession&) = delete;

    TSessionHooks Hooks;
    // Passwords of encrypted catalog files (see above); empty: none is ever given.
    TFilePasswordSource FilePassword;
    // Open asks again after a password that does not open the file, until one does or none is
    // given; otherwise it fails with WrongFilePassword at once.
    bool RetryWrongFilePassword = false;

    // Lets go of the file (the lock is released) and of the catalog: an empty untitled catalog
    // (root "My Catalog"), not modified, with full access.
    void Close();
    // Close, and the empty catalog counts as modified, as a new catalog does.
    void New();
    // New, with path as the catalog's file: Save writes there, and fails when a file appears at
    // path meanwhile (or the one there changes). Nothing is locked before the save.
    void New(const std::string& path);

    // Reads the catalog at path in place of the current one (closed first). Read access asks
    // for nothing but the password of an encrypted file; Write fails with InUse before reading when the lock
    // is held elsewhere, and with NoPassword or WrongPassword for a protected catalog; WriteIfPossible then
    // opens read-only and says why. password is asked only for a protected catalog opened for writing.
    TOpenResult Open(const std::string& path, TAccess access, const TPasswordSource& password = {});

    // Writes the catalog to its own file. Fails in read-only mode, without a file name, and when
    // the file changed on disk since it was read (see above).
    TSaveResult Save();
    // Writes the catalog to path, which becomes its file. To its own file as Save does; another
    // file is replaced only while no other Dexorin program holds its lock. Allowed in read-only
    // mode (the session stays read-only).
    TSaveResult SaveAs(const std::string& path);

    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    // True while the session holds the lock of its file.
    [[nodiscard]] bool Locked() const { return m_lock.Held(); }
    [[nodiscard]] const std::string& FileName() const { return m_model.Catalog.FileName; }
    [[nodiscard]] bool Modified() const { return m_model.Catalog.Modified; }

private:
    void Reset(bool modified);
    [[nodiscard]] bool Run(TProgressMode mode, const std::function<bool()>& work) const;
    [[nodiscard]] Status Load(const std::string& path);
    // Load, asking for the password of an encrypted file as long as needed (see above).
    [[nodiscard]] TOpenResult LoadAsking(const std::string& path);
    [[nodiscard]] TSaveResult SaveTo(const std::string& path, bool newFilePassword);
    [[nodiscard]] TOpenProblem CheckPassword(const TPasswordSource& password) const;

    TBrowseModel& m_model;
    TFileLock m_lock;
    TFileStamp m_stamp; // the file as read or last saved; absent for a new catalog's path
    bool m_readOnly = false;
    bool m_mayLock = true; // the session writes its file: the lock follows a save
};

} // namespace dexorin
