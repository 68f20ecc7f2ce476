#pragma once
// Output of export and report: standard output, or a file that appears complete or not at all
// (written beside its target and renamed over it when everything was written).

#include <fstream>
#include <iostream>
#include <string>

namespace dexorin::cli {

class TOutput {
public:
    // path "" or "-" writes to standard output. Fails (TFailure) when the file cannot be made.
    explicit TOutput(const std::string& path);
    ~TOutput(); // removes an uncommitted temporary file
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    [[nodiscard]] std::ostream& Stream() { return m_toFile ? static_cast<std::ostream&>(m_file) : std::cout; }
    // Flushes and moves the file into place; fails when anything could not be written.
    void Commit();

private:
    std::string m_path;
    std::string m_tempPath;
    std::ofstream m_file;
    bool m_toFile = false;
    bool m_committed = false;
};

} // namespace dexorin::cli
