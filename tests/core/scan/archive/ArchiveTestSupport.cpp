/*
 * Shared helpers for the archive tests. ScratchDir makes a unique temporary folder with mkdtemp,
 * writes files and folders under it and deletes the whole tree when destroyed. Run forks and
 * executes a tool inside such a folder with its standard streams sent to /dev/null. TreeText and
 * Find read the TFileObject trees that a scan builds. The remaining functions locate the plug-in
 * folders and read a file back.
 */
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace dexorin::test {

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "dexorin-archive-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern holds the created
    // folder; when it fails, m_root stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) m_root = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_root.empty()) fs::remove_all(m_root, ec);
}

std::string ScratchDir::Path(std::string_view relative) const
{
    return m_root + "/" + std::string(relative);
}

std::string ScratchDir::Write(std::string_view relative, std::string_view contents, long mtime) const
{
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (mtime >= 0) {
        // Both access and modification time get the same value, e.g. 1000000000; a negative mtime,
        // the default, keeps the time of writing.
        utimbuf times{mtime, mtime};
        utime(path.c_str(), &times);
    }
    return path;
}

std::string ScratchDir::MakeDir(std::string_view relative) const
{
    const std::string path = Path(relative);
    fs::create_directories(path);
    return path;
}

bool HaveTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    // PATH entries are split at ':' and empty entries are skipped; a match needs only execute
    // permission on folder/name.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

bool Run(const std::vector<std::string>& argv, const std::string& folder)
{
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Exit code 127 from the child makes the parent return false when the folder or the
        // program cannot be entered.
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // waitpid is repeated until it reports the child, so a signal arriving during the wait does
    // not lose the exit status.
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TreeText(const TFileObject& object)
{
    std::string text;
    // An object without a Children list gives "", and an empty folder inside the tree gives
    // "name/{}".
    if (!object.Children) return text;
    for (const PFileObject child : *object.Children) {
        if (!text.empty()) text += ' ';
        text += std::string(child->Name());
        if (child->Children) {
            text += "/{" + TreeText(*child) + "}";
        } else {
            text += ":" + std::to_string(child->Size);
        }
    }
    return text;
}

const TFileObject* Find(const TFileObject& root, std::string_view path)
{
    const TFileObject* current = &root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const TFileObject* next = nullptr;
        if (current->Children)
            for (const PFileObject child : *current->Children)
                if (child->Name() == name) next = child;
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current;
}

PFileObject MakeFileObject(std::string_view name)
{
    PFileObject file = NewObject(name, okFile, false);
    file->Size = 1234;
    return file;
}

std::string TestPluginDir(std::string_view kind)
{
    return std::string(DEXORIN_TEST_PLUGIN_DIR) + "/" + std::string(kind);
}

std::string DoubleCmdPluginDir()
{
    const std::string dir = DEXORIN_DOUBLECMD_PLUGIN_DIR;
    struct stat st {};
    // An empty build setting or a path that stat cannot reach both give "", which is what the
    // skipping tests check.
    return !dir.empty() && stat(dir.c_str(), &st) == 0 ? dir : std::string();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace dexorin::test

// The Free Pascal plug-ins of doublecmd-plugins open iconv converters when loaded and keep them in
// their own heap, which LeakSanitizer does not scan: those are theirs, and not leaks at all.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:gconv\n";
}
