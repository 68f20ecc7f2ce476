#pragma once
// A file named by the folder it was found in: the folder's open descriptor and the entry's name,
// so that a step opening the file does not make the kernel look up the whole path again. The full
// path stays at hand for messages and for the steps that only take a path.

#include <fcntl.h>
#include <string>

namespace dexorin {

class TFileAt {
public:
    // A file known only by its path (given directly, or by a caller without a folder open).
    TFileAt(const std::string& path) : m_path(path) {}
    // name is the entry in the folder open as dirFd; both must outlive this handle.
    TFileAt(int dirFd, const char* name, const std::string& path) : m_dirFd(dirFd), m_name(name), m_path(path)
    {}

    [[nodiscard]] const std::string& Path() const { return m_path; }
    // The steps that take a path keep working with the handle.
    operator const std::string&() const { return m_path; }

    // Opens the file with flags (as open takes them): relative to the folder when one is known,
    // otherwise by path. Gives -1 with errno set.
    [[nodiscard]] int Open(int flags) const
    {
        return m_name ? ::openat(m_dirFd, m_name, flags) : ::open(m_path.c_str(), flags);
    }

private:
    int m_dirFd = AT_FDCWD;
    const char* m_name = nullptr;
    const std::string& m_path;
};

} // namespace dexorin
