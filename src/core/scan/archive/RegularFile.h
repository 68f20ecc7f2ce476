#pragma once
// Opening a file that a reader or a plug-in is about to read, so that a FIFO, a device or a
// socket named like an archive can never stop a scan: the file is opened without blocking, the
// opened descriptor is checked to be a regular file, and only then is it handed on.

#include "core/scan/FileAt.h"

#include <string>

namespace dexorin {

class TRegularFile {
public:
    // Opens the file read-only (relative to its folder when the handle has one); IsOpen() is
    // false for anything but a regular file (or a link to one). The descriptor reads blocking
    // again once checked.
    explicit TRegularFile(const TFileAt& file);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// Whether path names a regular file, decided on the opened file as above (for plug-ins, which
// take a path: the check runs right before the call).
[[nodiscard]] bool IsRegularFile(const std::string& path);

} // namespace dexorin
