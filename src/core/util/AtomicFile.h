#pragma once
// Writes a file so that readers only ever see the old or the complete new content: the bytes go
// to a uniquely named temporary file beside the target, which is flushed to disk and renamed
// over the target by Commit. A writer destroyed without Commit removes its temporary file and
// leaves the target untouched. An existing target's permission bits are kept.

#include "util/Status.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace dexorin {

class TAtomicFile {
public:
    TAtomicFile() = default;
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file beside target.
    Status Open(const std::string& target);
    // Buffered write; a failure is remembered and reported by Commit.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Flushes, syncs, renames over the target and syncs the folder.
    Status Commit();
    // Removes the temporary file (also done by the destructor).
    void Discard();

    [[nodiscard]] const std::string& TemporaryPath() const { return m_tempPath; }
    [[nodiscard]] std::size_t BytesWritten() const { return m_written; }

private:
    bool Flush();
    bool WriteAll(const char* data, std::size_t size);
    std::string m_target;
    std::string m_tempPath;
    std::string m_buffer;
    std::string m_error;
    std::size_t m_written = 0;
    int m_fd = -1;
};

// Writes bytes to path atomically (see TAtomicFile).
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; fails with a reason when it cannot be opened or read, or is larger than
// maxSize bytes.
Status ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize = SIZE_MAX);

} // namespace dexorin
