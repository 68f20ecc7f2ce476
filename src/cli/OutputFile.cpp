#include "OutputFile.h"

#include "Failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin::cli {

TOutput::TOutput(const std::string& path) : m_path(path)
{
    if (path.empty() || path == "-") return;
    m_toFile = true;
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fail("cannot write '" + path + "': " + std::strerror(errno));
    ::close(fd);
    m_tempPath = pattern;
    m_file.open(m_tempPath, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        ::unlink(m_tempPath.c_str());
        Fail("cannot write '" + path + "'");
    }
}

TOutput::~TOutput()
{
    if (m_toFile && !m_committed) ::unlink(m_tempPath.c_str());
}

void TOutput::Commit()
{
    if (!m_toFile) {
        std::cout.flush();
        if (!std::cout) Fail("cannot write to standard output");
        return;
    }
    m_file.flush();
    const bool written = static_cast<bool>(m_file);
    m_file.close();
    if (!written) Fail("cannot write '" + m_path + "': the disk may be full");
    // mkstemp made the file private; give it the permissions a new file normally gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_tempPath.c_str(), 0666 & ~mask);
    if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        Fail("cannot write '" + m_path + "': " + std::strerror(errno));
    m_committed = true;
}

} // namespace dexorin::cli
