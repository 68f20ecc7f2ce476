/*
 * Tests ExtractFileInformation, which picks a reader by a file's extension, stores what it finds
 * as coded info entries on a file object, and raises the audio, video or executable counter of a
 * TSearchStat. Extract runs the step on a fresh object and returns both the info map and the three
 * counters. The cases cover extension routing, scan options that switch readers off, reading
 * through an open folder descriptor after the folder is renamed, and names that are not regular
 * files. They also check the duration and extension-list helpers of InfoValues.
 */
#include "core/scan/info/FileInformation.h"

#include "core/scan/info/InfoValues.h"
#include "tests/core/scan/info/InfoTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {
namespace {

using Values = std::map<std::string, std::string>;

// The three TSearchStat counters the step may raise. The defaulted == lets a case compare all
// three at once.
struct Counts {
    int Audio = 0, Video = 0, Executable = 0;
    bool operator==(const Counts&) const = default;
};

struct Extracted {
    Values Info;
    Counts Counted;
};

// Each call uses a new object and a new TSearchStat, so nothing carries over between calls. The
// file is given either as a path or as a folder descriptor plus name.
Extracted Extract(const TFileAt& file, const TScanOptions& options = {})
{
    auto object = test::NewFile();
    TSearchStat stats;
    ExtractFileInformation(file, *object, options, stats);
    // The counters are read in the same order as the Counts fields: audio, video, executable.
    return {test::InfoMap(*object), {stats.AudioCount, stats.VideoCount, stats.ExecutableCount}};
}

TEST(FileInformation, EachStepByExtensionWithItsCount)
{
    test::TempFolder folder;
    struct Case {
        const char* Fixture;
        const char* Name;
        Values Info;
        Counts Counted;
    };
    // Fixtures are copied under new names so the extension alone picks the reader. Values "004"
    // and "013" are taken from a direct run on the fixture, so only routing is pinned for them.
    // The 2.5 s tone gives "00:00:02" because durations round half to even.
    const std::vector<Case> cases = {
        {"mixed-tags.mp3",
         "Song.MP3",
         {{"001", "Mono"},
          {"002", "8000"},
          {"003", "00:00:01"},
          {"004", Extract(test::InfoFixture("mixed-tags.mp3")).Info["004"]},
          {"005", "Version Two Title"},
          {"006", "Version One Artist"},
          {"009", "Jazz"}},
         {1, 0, 0}},
        {"tone-2.5s.wav", "tone.wav", {{"001", "Mono"}, {"002", "4000"}, {"003", "00:00:02"}}, {1, 0, 0}},
        // "MP" is inside the audio list text, but no reader takes that extension.
        {"mixed-tags.mp3", "song.mp", {}, {0, 0, 0}},
        {"ninety-minutes.avi",
         "film.avi",
         {{"011", "01:30:00"},
          {"012", "DivX;-) MPEG4 v3"},
          {"014", "16"},
          {"015", "16"},
          {"013", Extract(test::InfoFixture("ninety-minutes.avi")).Info["013"]}},
         {0, 1, 0}},
        // MPEG program streams are read now; one without a video stream is still no video.
        {"tagged.m4a", "sound.mpg", {}, {0, 0, 0}},
        {"pe32-version.exe",
         "tool.exe",
         {{"017", "Hollowmere Test Works"},
          {"018", "Fixture for version strings"},
          {"019", "1.2.3.4"},
          {"020", "Dexorin Fixtures \xC3\xA9t\xC3\xA9"},
          {"021", "1.2"},
          {"022", "Built from version.rc"}},
         {0, 0, 1}},
        {"no-version.dll", "plain.dll", {}, {0, 0, 1}},
        {"screen.gif", "not-an-exe.exe", {}, {0, 0, 0}},
        {"exif-big.jpg",
         "photo.jpeg",
         {{"023", "8"},
          {"024", "6"},
          {"025", "A red square"},
          {"026", "Hollowmere"},
          {"027", "HX-1"},
          {"028", "2026:12:14 06:30:00"},
          {"029", "An ASCII comment"},
          {"030", "exiftool"},
          {"031", "Fixture Maker"}},
         {0, 0, 0}},
        {"screen.gif", "screen.GIF", {{"023", "320"}, {"024", "200"}}, {0, 0, 0}},
        // THM has a JPEG reader but is not in the image list; EMF is in the list without a reader.
        {"exif-big.jpg", "photo.thm", {}, {0, 0, 0}},
        {"small.bmp", "drawing.emf", {}, {0, 0, 0}},
        {"small.bmp", "no-extension", {}, {0, 0, 0}},
    };
    // Empty Info with zero counts means no reader took the file. "plain.dll" is counted with no
    // values, while "not-an-exe.exe" (GIF bytes) is not counted. Images raise no counter at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // CopyAs overwrites, so one fixture can be copied several times into the same folder.
        const auto got = Extract(folder.CopyAs(c.Fixture, c.Name));
        EXPECT_EQ(got.Info, c.Info);
        EXPECT_EQ(got.Counted, c.Counted);
    }
}

TEST(FileInformation, OptionsSwitchStepsOff)
{
    test::TempFolder folder;
    const std::vector<std::string> paths = {
        folder.CopyAs("mixed-tags.mp3", "a.mp3"), folder.CopyAs("ninety-minutes.avi", "a.avi"),
        folder.CopyAs("pe32-version.exe", "a.exe"), folder.CopyAs("screen.gif", "a.gif")};
    // Member pointers listed in the same order as paths, so switch i turns off the reader that
    // paths[i] needs.
    const std::vector<bool TScanOptions::*> switches = {&TScanOptions::Audio, &TScanOptions::Video,
                                                        &TScanOptions::Executables, &TScanOptions::Images};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        TScanOptions off;
        off.*switches[i] = false;
        EXPECT_EQ(Extract(paths[i], off).Info, Values{}) << paths[i];
        EXPECT_EQ(Extract(paths[i], off).Counted, Counts{}) << paths[i];
        // Default options must give values for the same file, so the empty result above comes from
        // the switch and not from the file.
        EXPECT_NE(Extract(paths[i]).Info, Values{}) << paths[i];
    }
    TScanOptions inactive;
    // This one flag silences every reader even with all type switches left on.
    inactive.DescActive = false;
    for (const auto& path : paths)
        EXPECT_EQ(Extract(path, inactive).Info, Values{}) << path;
}

// A scan hands the readers the file by its folder's open descriptor: what they read must come
// from that folder, even once its path names something else (the folder renamed mid-scan).
TEST(FileInformation, ReadsTheFileThroughItsFolderDescriptor)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"mixed-tags.mp3", "a.mp3"}, {"tagged.m4a", "a.m4a"},       {"ninety-minutes.avi", "a.avi"},
        {"h264-aac.mp4", "a.mp4"},   {"pe32-version.exe", "a.exe"}, {"exif-big.jpg", "a.jpg"}};
    for (const auto& [fixture, name] : files)
        (void)folder.CopyAs(fixture, "sub/" + name);
    // The descriptor keeps referring to the folder after the rename below.
    const int dirFd = ::open((folder.Path() / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::filesystem::rename(folder.Path() / "sub", folder.Path() / "moved");
    for (const auto& [fixture, name] : files) {
        SCOPED_TRACE(name);
        const std::string oldPath = (folder.Path() / "sub" / name).string();
        // oldPath no longer exists after the rename. Matching results show the read went through
        // dirFd and the name.
        const auto viaFolder = Extract(TFileAt(dirFd, name.c_str(), oldPath));
        const auto viaNewPath = Extract((folder.Path() / "moved" / name).string());
        EXPECT_NE(viaNewPath.Info, Values{});
        EXPECT_EQ(viaFolder.Info, viaNewPath.Info);
        EXPECT_EQ(viaFolder.Counted, viaNewPath.Counted);
        // The path alone no longer leads to the file.
        EXPECT_EQ(Extract(oldPath).Info, Values{});
    }
    ::close(dirFd);
}

TEST(FileInformation, WhatIsNotARegularFileGetsNothingAndDoesNotBlock)
{
    test::TempFolder folder;
    // Opening a FIFO for reading would wait for a writer forever.
    const std::string fifo = (folder.Path() / "pipe.mp3").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoAvi = (folder.Path() / "pipe.avi").string();
    ASSERT_EQ(::mkfifo(fifoAvi.c_str(), 0600), 0);
    // A folder named like an image, to check that a directory is not read as one.
    std::filesystem::create_directory(folder.Path() / "folder.jpg");
    const int dirFd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // "missing.exe" does not exist at all. Each name is tried both by path and through the folder
    // descriptor, and the test can only finish if no FIFO is opened in a way that waits.
    for (const std::string name : {"pipe.mp3", "pipe.avi", "folder.jpg", "missing.exe"}) {
        const std::string path = (folder.Path() / name).string();
        for (const auto& got : {Extract(path), Extract(TFileAt(dirFd, name.c_str(), path))}) {
            EXPECT_EQ(got.Info, Values{}) << name;
            EXPECT_EQ(got.Counted, Counts{}) << name;
        }
    }
    ::close(dirFd);
}

TEST(InfoValues, DurationsAndExtensionLists)
{
    // Rounding is half to even (0.5 → 0, 1.5 → 2, 2.5 → 2) and negatives give zero. Hours are not
    // capped at 99. 1e300 saturates at 1193046:28:15, which is 4294967295 s.
    const std::vector<std::pair<double, std::string>> durations = {
        {0.0, "00:00:00"},       {0.5, "00:00:00"},   {1.5, "00:00:02"},
        {2.5, "00:00:02"},       {59.51, "00:01:00"}, {5400.0, "01:30:00"},
        {360000.0, "100:00:00"}, {-3.0, "00:00:00"},  {1e300, "1193046:28:15"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(DurationText(seconds), text) << seconds;
    EXPECT_FALSE(ExtensionInList("", kAudioExtensions));
    EXPECT_FALSE(ExtensionInList("THM", kImageExtensions));
    // The dot belongs to the folder name, so only the last path component is searched for an
    // extension.
    EXPECT_EQ(UpperExtension("dir.x/file"), "");
    EXPECT_EQ(UpperExtension("dir/File.Mp3"), "MP3");
    EXPECT_EQ(InfoCodeLabel("028"), "Date/Time");
    // "032" has no label, so an empty string comes back.
    EXPECT_EQ(InfoCodeLabel("032"), "");
}

// An extension belongs to a list only as one whole entry: parts of entries ("C" in "OCX", "LL" in
// "DLL") would send every C source and object file to the executable reader.
TEST(InfoValues, ExtensionsMatchWholeListEntriesIgnoringCase)
{
    // "TAR.GZ" contains a dot itself, so matching cannot rely on taking the text after the last
    // dot.
    constexpr std::string_view kPacked = "ZIP|TAR.GZ|7Z";
    const struct {
        std::string_view Name;
        std::string_view List;
        bool Listed;
    } cases[] = {
        {"main.c", kExecutableExtensions, false},
        {"main.o", kExecutableExtensions, false},
        {"build.pl", kExecutableExtensions, false},
        {"lib.ll", kExecutableExtensions, false},
        {"a.ex", kExecutableExtensions, false},
        {"a.exee", kExecutableExtensions, false},
        {"song.mp", kAudioExtensions, false},
        {"clip.peg", kVideoExtensions, false},
        {"tool.ocx", kExecutableExtensions, true},
        {"TOOL.Dll", kExecutableExtensions, true},
        {"Song.MP3", kAudioExtensions, true},
        {"a.aif", kAudioExtensions, true},
        {"a.aiff", kAudioExtensions, true},
        {"photo.jpeg", kImageExtensions, true},
        {"dir.exe/readme", kExecutableExtensions, false},
        {"exe", kExecutableExtensions, false},
        {"backup.tar.gz", kPacked, true},
        {"backup.TAR.GZ", kPacked, true},
        {"notes.gz", kPacked, false},
        {"backup.star.gz", kPacked, false},
        {"backup.tar", kPacked, false},
        {"x.7z", kPacked, true},
        {"x.z", kPacked, false},
        {"x.zip|7z", kPacked, false},
    };
    // A name matches only when a dot is followed by one whole entry at its end. "star.gz" does not
    // match TAR.GZ, a bare "exe" does not match, and "zip|7z" does not span two entries.
    for (const auto& c : cases)
        EXPECT_EQ(NameHasListedExtension(c.Name, c.List), c.Listed) << c.Name << " in " << c.List;
    // The extension alone, as the readers' own tables take it, follows the same rule.
    EXPECT_TRUE(ExtensionInList("ocx", kExecutableExtensions));
    EXPECT_TRUE(ExtensionInList("TAR.GZ", kPacked));
    // Separators, partial entries and several entries together are not entries themselves.
    for (std::string_view part : {"C", "O", "PL", "LL", "EX", "|", "EXE|DLL"})
        EXPECT_FALSE(ExtensionInList(part, kExecutableExtensions)) << part;
    EXPECT_FALSE(ExtensionInList("GZ", kPacked));
    EXPECT_FALSE(ExtensionInList("MP", kAudioExtensions));
}

} // namespace
} // namespace dexorin
