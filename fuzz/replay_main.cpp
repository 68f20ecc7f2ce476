// Runs a fuzz target's LLVMFuzzerTestOneInput once on each file of its corpus, without libFuzzer:
// the committed corpora become ordinary tests of a sanitizer build (gcc included). Each argument
// is a file or a folder of files (not searched below). Exit status 0 when every file ran; a fault
// is reported by the sanitizer, which ends the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
bool RunOne(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
    // A heap copy of exactly the input's length, never null (as libFuzzer passes it), so reading
    // past its end is caught.
    const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    (void)LLVMFuzzerTestOneInput(input.get(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::size_t ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            ok = RunOne(path) && ok;
            ++ran;
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), error.message().c_str());
            ok = false;
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            ok = RunOne(file) && ok;
        ran += files.size();
    }
    std::fprintf(stderr, "%zu inputs run\n", ran);
    return ok && ran > 0 ? 0 : 1;
}
