// tests/platform/FilesTest.cpp
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestEnv.h"

namespace {

// Runs the file helpers against real files: reading, creating, appending, finding the documents
// folder and splitting paths. The tests that touch the disk each build their own CTempHome and
// check results with the support helpers WriteBytes and ReadBytes, not with the function under
// test alone.
TEST(ReadWholeFileTest, ReadsEveryByte) {
    CTempHome home;
    // The length is explicit because a constructor taking only the pointer would stop at the zero
    // byte after a.
    std::string bytes("a\0b\r\n\xFF", 6);
    WriteBytes(home.File("book.txt"), bytes);
    auto got = ReadWholeFile(home.File("book.txt"));
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got->begin(), got->end()), bytes);
}

TEST(ReadWholeFileTest, NamesWhyAPathCannotBeRead) {
    CTempHome home;
    WriteBytes(home.File("secret.txt"), "x");
    chmod(home.File("secret.txt").c_str(), 0);
    struct Case {
        std::string path;
        bool bSkip;
    };
    // The second case is a folder: it exists, yet must be refused like a missing file.
    const Case cases[] = {{home.File("missing.txt"), false},
                          {home.Path(), false},
                          // root reads anything: the permission case only means something
                          // for an ordinary user.
                          {home.File("secret.txt"), geteuid() == 0}};
    for (const Case& c : cases) {
        if (c.bSkip) continue;
        // Made anew for each case, so a reason left by the previous one cannot satisfy the checks.
        FileError error;
        EXPECT_FALSE(ReadWholeFile(c.path, &error)) << c.path;
        EXPECT_EQ(error.strPath, c.path);
        EXPECT_FALSE(error.strReason.empty());
    }
}

TEST(CreateFileWithTest, CreatesOnlyOnceAndAppendNeverCreates) {
    CTempHome home;
    const std::string path = home.File("log");
    EXPECT_FALSE(AppendToFile(path, "x"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(CreateFileWith(path, "head\r\n"));
    EXPECT_FALSE(CreateFileWith(path, "again\r\n"));
    EXPECT_TRUE(AppendToFile(path, "line\r\n"));
    // The missing "again" also shows that the refused second create left the contents alone.
    EXPECT_EQ(ReadBytes(path), "head\r\nline\r\n");
}

TEST(DocumentsFolderTest, FollowsEnvironmentThenUserDirsThenHome) {
    CTempHome home;
    EXPECT_EQ(DocumentsFolder(), home.Documents());

    unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::create_directories(home.File("Docs"));
    WriteBytes(home.ConfigHome() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(DocumentsFolder(), home.File("Docs"));

    std::filesystem::remove(home.ConfigHome() + "/user-dirs.dirs");
    EXPECT_EQ(DocumentsFolder(), home.Documents());

    // With neither a setting nor a Documents folder, the home folder itself is the answer.
    std::filesystem::remove(home.Documents());
    EXPECT_EQ(DocumentsFolder(), home.Path());
}

TEST(FileNameOfTest, TakesTheLastComponent) {
    EXPECT_EQ(FileNameOf("/a/b/羅生門.txt"), "羅生門.txt");
    EXPECT_EQ(FileNameOf("book.txt"), "book.txt");
    EXPECT_EQ(FileNameOf("/a/b/"), "b");
}

}  // namespace
