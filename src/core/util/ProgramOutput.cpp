/*
 * Separates the program's own output from anything else written to standard output.
 * SeparateStandardOutput moves the original descriptor 1 to a new close-on-exec descriptor and
 * points descriptor 1 at /dev/null, so later writes to 1 are discarded. ProgramOutputDescriptor
 * gives that moved descriptor, or 1 before the move or when it failed. TDescriptorStreamBuf
 * buffers stream output for such a descriptor, writes it with WriteFull and keeps the first error.
 */
#include "core/util/ProgramOutput.h"

#include "core/util/FileIo.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dexorin {

namespace {
std::atomic<int> g_programOutput{STDOUT_FILENO};

int MoveStandardOutput()
{
    // Whatever the C library buffered for descriptor 1 belongs to the program: write it first.
    std::fflush(stdout);
    // The duplicate is at least 3, so it never takes the place of standard input, output or error.
    const int own = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return STDOUT_FILENO;
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // On any failure the duplicate is closed again and output stays on descriptor 1.
    if (sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0) {
        if (sink >= 0) ::close(sink);
        ::close(own);
        return STDOUT_FILENO;
    }
    ::close(sink);
    return own;
}
} // namespace

int SeparateStandardOutput()
{
    // The initialiser runs once, even with several threads calling, so the move happens only once
    // and every caller gets the same descriptor.
    static const int own = [] {
        const int fd = MoveStandardOutput();
        g_programOutput.store(fd);
        return fd;
    }();
    return own;
}

int ProgramOutputDescriptor()
{
    return g_programOutput.load();
}

TDescriptorStreamBuf::TDescriptorStreamBuf(int fd) : m_fd(fd)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

TDescriptorStreamBuf::~TDescriptorStreamBuf()
{
    Flush();
}

bool TDescriptorStreamBuf::WriteAll(const char* text, std::size_t count)
{
    const TTransfer written = WriteFull(m_fd, text, count);
    if (written.Error == 0) return true;
    // Only the first error is kept; later ones do not overwrite it.
    if (m_error == 0) m_error = written.Error;
    return false;
}

bool TDescriptorStreamBuf::Flush()
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = WriteAll(pbase(), pending);
    // The buffer is emptied even after a failed write, so the bytes that were not written are
    // dropped.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return ok;
}

TDescriptorStreamBuf::int_type TDescriptorStreamBuf::overflow(int_type c)
{
    if (!Flush()) return traits_type::eof();
    // An eof argument is only a request to flush, so after flushing there is nothing to store.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int TDescriptorStreamBuf::sync()
{
    return Flush() ? 0 : -1;
}

std::streamsize TDescriptorStreamBuf::xsputn(const char* text, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    // Text that fits the remaining space is only copied into the buffer. Larger text bypasses the
    // buffer, keeping the output in order.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    // Larger than what is left: write what is buffered, then the text itself.
    if (!Flush() || !WriteAll(text, size)) return 0;
    return count;
}

} // namespace dexorin
