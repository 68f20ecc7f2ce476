#pragma once
// Keeping what plug-ins print out of a program's own output.
//
// Packer and content plug-ins are foreign code in our process, and some print to standard output
// (the plug-ins of Debian's doublecmd-plugins report their code pages when loaded, and again from
// their run-time library when the process ends, long after any call returned). A program whose
// standard output carries data (JSON, CSV, listings) therefore moves its own output off
// descriptor 1 once at start-up, before any plug-in is loaded: descriptor 1 then leads to
// /dev/null for everyone in the process, and the program writes its output to the descriptor
// this gives, which is the standard output it was started with.

#include <array>
#include <streambuf>

namespace dexorin {

// Does the move on its first call and gives the descriptor of the program's own output (close-on-
// exec); later calls, from any thread, give the same descriptor. When the move cannot be made
// (descriptor 1 was closed at start, no descriptors left) descriptor 1 stays as it was and is
// given back.
[[nodiscard]] int SeparateStandardOutput();

// The descriptor of the program's own output: the one SeparateStandardOutput gave, or 1 when it
// was never called.
[[nodiscard]] int ProgramOutputDescriptor();

// A stream buffer writing to a descriptor, for std::cout after the move. A failed or short write
// makes overflow and sync report failure, so the stream's state shows it, and Error() tells why.
class TDescriptorStreamBuf final : public std::streambuf {
public:
    explicit TDescriptorStreamBuf(int fd);
    ~TDescriptorStreamBuf() override;
    TDescriptorStreamBuf(const TDescriptorStreamBuf&) = delete;
    TDescriptorStreamBuf& operator=(const TDescriptorStreamBuf&) = delete;

    // The error of the first write that failed (ENOSPC for one that wrote nothing), or 0.
    [[nodiscard]] int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    bool Flush();
    bool WriteAll(const char* text, std::size_t count);

    int m_fd;
    int m_error = 0;
    std::array<char, 8192> m_buffer{};
};

} // namespace dexorin
