#pragma once
// Advisory locks on a file that is read, changed and written back as a whole, and a stamp that
// tells whether a file changed on disk since it was read.
//
// Dexorin's programs take an exclusive lock on a catalog for the whole of a change (read, modify,
// write) and fail at once when another holds it; readers need no lock, since a save replaces the
// file in one rename and a reader sees either the old or the new file. Because a save replaces the
// file (a new inode), a lock taken on a path is checked, after locking, still to be the file at
// that path; a lock left on a replaced file is dropped and taken again on the new one.
//
// The locks are flock(2) locks: released when the holder ends, by whatever means, and understood
// by every Dexorin process; other programs are not bound by them.

#include "core/util/Status.h"

#include <cstdint>
#include <string>

namespace dexorin {

// What identifies one version of a file: the inode it is, its size and its modification time.
struct TFileStamp {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;

    // The stamp of path now (symbolic links followed); Exists is false when there is no file.
    static TFileStamp Of(const std::string& path);
};

class TFileLock {
public:
    enum TKind { Shared, Exclusive };

    TFileLock() = default;
    ~TFileLock() { Release(); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Locks the file at path without waiting. Fails with a message naming the file when another
    // process holds a conflicting lock, or when path is not a regular file (never waits on a
    // FIFO). A file system without locks (some FUSE and network mounts) is accepted unlocked:
    // Held() is then false.
    Status Lock(const std::string& path, TKind kind);
    // Drops the lock (also done by the destructor).
    void Release();
    // True while a lock is held.
    [[nodiscard]] bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace dexorin
