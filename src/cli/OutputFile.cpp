#include "cli/OutputFile.h"

#include "cli/Failure.h"

#include <cerrno>
#include <sys/stat.h>

namespace dexorin::cli {

TOutput::TOutput(const std::string& path, const std::string& inputPath)
{
    // Descriptor 1 leads nowhere once plug-in output is kept apart, and so does /dev/stdout.
    if (path.empty() || path == "-" || path == "/dev/stdout") {
        (void)m_file.OpenStandardOutput();
        m_standardOutput = true;
        return;
    }
    RefuseOutputOverInput(path, inputPath);
    if (Status s = m_file.Open(path); !s) Fail("cannot write '" + path + "': " + s.message());
}

TOutput::TBuffer::int_type TOutput::TBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    m_file.Write(&byte, 1);
    return c;
}

std::streamsize TOutput::TBuffer::xsputn(const char* data, std::streamsize size)
{
    m_file.Write(data, static_cast<std::size_t>(size));
    return size;
}

void TOutput::Commit()
{
    m_stream.flush();
    const Status s = m_file.Commit();
    // A reader of standard output that went away (a closed pipe) wanted no more: no failure.
    if (!s && !(m_standardOutput && m_file.WriteError() == EPIPE))
        Fail(s.message()); // names the output and the reason
}

void RefuseOutputOverInput(const std::string& output, const std::string& input)
{
    struct stat out {};
    struct stat in {};
    if (output.empty() || output == "-" || ::stat(output.c_str(), &out) != 0 ||
        ::stat(input.c_str(), &in) != 0)
        return;
    if (out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        Fail("'" + output + "' is the catalog being read; write the output to another file");
}

} // namespace dexorin::cli
