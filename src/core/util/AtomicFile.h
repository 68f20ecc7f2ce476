#pragma once
// Writes a file so that readers only ever see the old or the complete new content.
//
// A regular target (or a new one) is written to an unnamed temporary file in the target's folder
// (O_TMPFILE, where the file system has it) or, failing that, to a uniquely named one beside the
// target; Commit flushes it to disk and moves it over the target in one rename. A writer
// destroyed without Commit leaves the target untouched and no file behind, and a named temporary
// file is also removed when the program is ended by SIGINT, SIGTERM or SIGHUP.
//
// A symbolic link as target is followed: the file it points to is replaced and the link stays.
// An existing target keeps its permission bits and, where the writer may set them (root saving
// another user's file), its owner and group.
//
// A target that is a FIFO, a character device (/dev/null, a terminal) or a socket is written
// directly, never replaced; so is standard output (OpenStandardOutput). A folder or a block
// device is refused.

#include "core/util/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

class TAtomicFile {
public:
    TAtomicFile() = default;
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Prepares writing target: a temporary file for a regular target, the target itself for a
    // FIFO or a character device (opening a FIFO waits for its reader).
    Status Open(const std::string& target);
    // Writes to the program's own standard output (ProgramOutputDescriptor), which is left open.
    Status OpenStandardOutput();
    // Buffered write; a failure is remembered and reported by Commit.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Flushes, syncs, moves the file over the target and syncs the folder (for a direct target:
    // flushes and closes it). Fails with the first error met while writing.
    Status Commit();
    // Drops everything written; the target stays as it was (also done by the destructor).
    void Discard();

    // The named temporary file, "" while writing to an unnamed one or directly.
    [[nodiscard]] const std::string& TemporaryPath() const { return m_tempPath; }
    // The system's error of the first write that failed (EPIPE when the reader of a pipe went
    // away), or 0.
    [[nodiscard]] int WriteError() const { return m_writeError; }

private:
    bool Flush();
    bool WriteAll(const char* data, std::size_t size);
    Status OpenTemporary(bool exists, std::uint32_t mode, std::uint32_t uid, std::uint32_t gid);
    Status LinkIntoPlace();
    std::string m_target;
    std::string m_tempPath;
    std::string m_buffer;
    std::string m_error;
    int m_writeError = 0;
    int m_fd = -1;
    bool m_unnamed = false; // m_fd is an O_TMPFILE file, linked into place by Commit
    bool m_direct = false;  // m_fd is the target itself
    bool m_ownsFd = true;   // false for standard output
    int m_signalSlot = -1;  // where m_tempPath is registered for removal on a signal
};

// Writes bytes to path atomically (see TAtomicFile).
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

// path with its symbolic links followed as far as they go (a dangling link gives the path it
// points to); path itself when it is no link. Fails on a loop of links.
Status ResolveSymlinks(const std::string& path, std::string& resolved);

// Checks, without changing anything, that a file can be written at target as TAtomicFile would:
// a temporary file can be made in its folder, and target is not a folder. Lets a long task fail
// before it starts rather than when it is done.
Status CheckCanReplace(const std::string& target);

} // namespace dexorin
