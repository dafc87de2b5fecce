#include "codec/file_access.h"
#include "codec/file_access_testing.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

class FileAccessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    void Create(const std::string& name, const std::string& content) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }

    std::string Content(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    // The names in the folder, so that a left-over temporary file shows.
    std::vector<std::string> FolderNames() const { return scratch_.Names(); }

    const testing::ScratchFolder scratch_ { "ramivex-codec" };
    const fs::path folder_ = scratch_.Path();
};

using NameList = std::vector<std::string>;

TEST_F(FileAccessTest, ReadsAllBytesOfARegularFile)
{
    const std::string content("axiom F\r\n\0\xFF", 11);
    Create("a.rvl", content);
    std::string bytes;
    ASSERT_EQ(ReadFileBytes(PathOf("a.rvl"), bytes).error, "");
    EXPECT_EQ(bytes, content);

    Create("empty.rvl", "");
    bytes = "old";
    ASSERT_EQ(ReadFileBytes(PathOf("empty.rvl"), bytes).error, "");
    EXPECT_EQ(bytes, "");
}

TEST_F(FileAccessTest, ReadsAFileOfExactlyTheLimit)
{
    Create("ten.rvl", "0123456789");
    std::string bytes;
    ASSERT_EQ(ReadFileBytes(PathOf("ten.rvl"), bytes, 10).error, "");
    EXPECT_EQ(bytes, "0123456789");
}

TEST_F(FileAccessTest, RefusesWhatIsNotAReadableRegularFile)
{
    Create("eleven.rvl", "0123456789a");
    fs::create_directory(PathOf("folder.rvl"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.rvl").c_str(), 0600), 0);
    {
        // Sparse, so the test costs no disk space.
        std::ofstream(PathOf("huge.rvl"));
        fs::resize_file(PathOf("huge.rvl"), kMaxDefinitionFileBytes + 1);
    }

    struct Case {
        std::string path;
        std::size_t maxBytes;
        std::string error;
    };

    const Case cases[] = {
        { PathOf("missing.rvl"), kMaxDefinitionFileBytes, "No such file or directory" },
        { PathOf("missing/a.rvl"), kMaxDefinitionFileBytes, "No such file or directory" },
        { PathOf("folder.rvl"), kMaxDefinitionFileBytes, "Is a directory" },
        // A named pipe without a writer: opening must not wait for one.
        { PathOf("pipe.rvl"), kMaxDefinitionFileBytes, "Not a regular file" },
        { "/dev/null", kMaxDefinitionFileBytes, "Not a regular file" },
        { PathOf("huge.rvl"), kMaxDefinitionFileBytes, "The file is larger than 16 MB" },
        { PathOf("eleven.rvl"), 10, "The file is larger than 10 bytes" },
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(ReadFileBytes(c.path, bytes, c.maxBytes).error, c.error) << c.path;
        EXPECT_EQ(bytes, "") << c.path;
    }
}

TEST_F(FileAccessTest, CreatesANewFileWithTheUmaskPermissions)
{
    const mode_t previous = ::umask(027);
    const FileResult result = WriteFileAtomically(PathOf("new.rvl"), "axiom F\r\n");
    ::umask(previous);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(Content("new.rvl"), "axiom F\r\n");
    EXPECT_EQ(fs::status(PathOf("new.rvl")).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(), NameList { "new.rvl" });
}

TEST_F(FileAccessTest, ReplacesAFileKeepingItsPermissions)
{
    Create("a.rvl", "old content that is longer");
    fs::permissions(PathOf("a.rvl"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(WriteFileAtomically(PathOf("a.rvl"), "new").error, "");
    EXPECT_EQ(Content("a.rvl"), "new");
    EXPECT_EQ(
        fs::status(PathOf("a.rvl")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FolderNames(), NameList { "a.rvl" });
}

TEST_F(FileAccessTest, WritesThroughASymbolicLink)
{
    Create("real.rvl", "old");
    fs::create_symlink("real.rvl", PathOf("link.rvl"));
    ASSERT_EQ(WriteFileAtomically(PathOf("link.rvl"), "new").error, "");
    EXPECT_TRUE(fs::is_symlink(PathOf("link.rvl")));
    EXPECT_EQ(Content("real.rvl"), "new");
    EXPECT_EQ(FolderNames(), (NameList { "link.rvl", "real.rvl" }));
}

TEST_F(FileAccessTest, RefusesTargetsThatAreNotRegularFiles)
{
    fs::create_directory(PathOf("folder.rvl"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.rvl").c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::string error;
    };

    const Case cases[] = {
        { PathOf("folder.rvl"), "Is a directory" },
        { PathOf("folder.rvl") + "/", "Is a directory" },
        { PathOf("pipe.rvl"), "Not a regular file" },
        { PathOf("missing/a.rvl"), "No such file or directory" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteFileAtomically(c.path, "new").error, c.error) << c.path;
    EXPECT_TRUE(fs::is_directory(PathOf("folder.rvl")));
    EXPECT_TRUE(fs::is_fifo(PathOf("pipe.rvl")));
    EXPECT_EQ(FolderNames(), (NameList { "folder.rvl", "pipe.rvl" }));
}

// A read-only folder, or a read-only file in a writable one, is refused as a shell redirect
// would refuse it; the rename could replace the file, but its owner asked for it to be kept.
TEST_F(FileAccessTest, KeepsAFileThatMayNotBeWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files and folders";

    struct Case {
        const char* name;
        fs::perms folder;
        fs::perms file;
    };

    const fs::perms readable = fs::perms::owner_read;
    const Case cases[] = {
        { "read-only folder", fs::perms::owner_read | fs::perms::owner_exec,
            readable | fs::perms::owner_write },
        { "read-only file", fs::perms::owner_all, readable | fs::perms::group_read },
    };
    for (const Case& c : cases) {
        Create("a.rvl", "old");
        fs::permissions(PathOf("a.rvl"), c.file);
        fs::permissions(folder_, c.folder);
        EXPECT_EQ(WriteFileAtomically(PathOf("a.rvl"), "new").error, "Permission denied") << c.name;
        fs::permissions(folder_, fs::perms::owner_all);
        EXPECT_EQ(Content("a.rvl"), "old") << c.name;
        EXPECT_EQ(fs::status(PathOf("a.rvl")).permissions(), c.file) << c.name;
        EXPECT_EQ(FolderNames(), NameList { "a.rvl" }) << c.name;
        fs::remove(PathOf("a.rvl"));
    }
}

// A write that fails halfway, here at a file size limit that holds for root as well, leaves
// the old file and no temporary one.
TEST_F(FileAccessTest, KeepsTheOldFileWhenWritingFails)
{
    Create("a.rvl", "old");
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileResult result = WriteFileAtomically(PathOf("a.rvl"), std::string(65536, 'F'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.error, "File too large");
    EXPECT_EQ(Content("a.rvl"), "old");
    EXPECT_EQ(FolderNames(), NameList { "a.rvl" });
}

// What the hook saw of the temporary file.
std::string seenTemporaryPath;
std::string seenTemporaryContent;

std::string InterruptBeforeRename(const std::string& temporaryPath)
{
    seenTemporaryPath = temporaryPath;
    std::ifstream in(temporaryPath, std::ios::binary);
    seenTemporaryContent.assign(std::istreambuf_iterator<char>(in), {});
    return "Interrupted";
}

TEST_F(FileAccessTest, InterruptionBeforeTheRenameKeepsTheOldFile)
{
    Create("a.rvl", "old");
    const BeforeRenameHook previous = SetBeforeRenameHookForTesting(InterruptBeforeRename);
    const FileResult result = WriteFileAtomically(PathOf("a.rvl"), "new content");
    SetBeforeRenameHookForTesting(previous);

    EXPECT_EQ(result.error, "Interrupted");
    // The temporary file was complete, hidden and beside the target.
    EXPECT_EQ(fs::path(seenTemporaryPath).parent_path(), folder_);
    EXPECT_TRUE(fs::path(seenTemporaryPath).filename().string().starts_with(".a.rvl."));
    EXPECT_EQ(seenTemporaryContent, "new content");
    EXPECT_EQ(Content("a.rvl"), "old");
    EXPECT_EQ(FolderNames(), NameList { "a.rvl" });
}

TEST_F(FileAccessTest, WritesAFileWithTheLongestName)
{
    const std::string name(255, 'n');
    ASSERT_EQ(WriteFileAtomically(PathOf(name), "x").error, "");
    EXPECT_EQ(Content(name), "x");
    EXPECT_EQ(FolderNames(), NameList { name });
}

} // namespace
} // namespace ramivex
