#pragma once
// Output of export: standard output ("" or "-"), a FIFO or a device written as it comes, or a
// regular file that appears complete or not at all (see util/AtomicFile.h).

#include "core/util/AtomicFile.h"

#include <ostream>
#include <streambuf>
#include <string>

namespace dexorin::cli {

class TOutput {
public:
    // Fails (TFailure) when the output cannot be made, or when it is the file inputPath (the
    // catalog being read), which writing would destroy.
    TOutput(const std::string& path, const std::string& inputPath);
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    [[nodiscard]] std::ostream& Stream() { return m_stream; }
    // Moves the file into place; fails when anything could not be written, except to standard
    // output whose reader went away.
    void Commit();

private:
    class TBuffer : public std::streambuf {
    public:
        explicit TBuffer(TAtomicFile& file) : m_file(file) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;

    private:
        TAtomicFile& m_file;
    };
    TAtomicFile m_file;
    bool m_standardOutput = false;
    TBuffer m_buffer{m_file};
    std::ostream m_stream{&m_buffer};
};

// Fails (TFailure) when output and input name the same file: writing the output would replace
// what is being read.
void RefuseOutputOverInput(const std::string& output, const std::string& input);

} // namespace dexorin::cli
