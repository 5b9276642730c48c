// tests/platform/ProfileTest.cpp
#include "platform/Profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnv.h"

// Checks that settings written through a profile store come back unchanged from an INI-like file,
// and that damage, concurrent threads or a killed process do not cost the user's data. A store
// answers reads from memory and writes changes to the file in the background; Flush or the end of
// the store's life completes the writing. Many tests therefore write in an inner block and only
// then read the file or open a second store. ProfileTest works on stores of its own, while
// AppProfileTest drives the process-wide one, which has to be reset while its temporary home still
// exists. The kill test starts this same binary as a child and passes it the file's path through
// the environment declared here.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Each test gets a home of its own because gtest builds a new fixture for each. The fixture
// creates neither the folder nor the file; a test that needs them beforehand calls Plant.
class ProfileTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_home.ConfigHome() + "/Rinza"; }
    std::string File() const { return Folder() + "/Tatebon.ini"; }
    // Returned by pointer so that a test decides when the store ends, which is also when its
    // pending changes must have reached the file. A call whose result is dropped opens and closes
    // the store within one statement.
    std::unique_ptr<CProfileStore> Open() const { return std::make_unique<CProfileStore>(File()); }
    // A profile file written by hand, as a user or a crash might leave it.
    void Plant(std::string_view bytes) const {
        // Does nothing when the folder is already there, so a test can plant one file after
        // another.
        std::filesystem::create_directories(Folder());
        WriteBytes(File(), bytes);
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        // A directory iterator returns names in no particular order. Sorting also puts the profile
        // ahead of names that merely begin with its name.
        std::sort(names.begin(), names.end());
        return names;
    }

    CTempHome m_home;
};

// A default is only an answer and is never stored: reading the absent entry with 100 and then with
// 110 gives each caller its own number. Once 120 is written, both defaults lose.
TEST_F(ProfileTest, AbsentEntryGivesTheDefaultOfEachCallSite) {
    auto pStore = Open();
    pStore->WriteInt(u"FONT", u"RUBY", 60);
    // The same absent entry read with two defaults, in an absent and a present section.
    EXPECT_EQ(pStore->GetInt(u"FONT", u"BODY", 100), 100);
    EXPECT_EQ(pStore->GetInt(u"FONT", u"BODY", 110), 110);
    EXPECT_EQ(pStore->GetInt(u"Siori", u"book.txt", -1), -1);
    EXPECT_EQ(pStore->GetString(u"FONT", u"NAME", u"Tahoma"), u"Tahoma");
    EXPECT_EQ(pStore->GetString(u"FOLDER", u"LAST", u""), u"");
    pStore->WriteInt(u"FONT", u"BODY", 120);
    EXPECT_EQ(pStore->GetInt(u"FONT", u"BODY", 100), 120);
    EXPECT_EQ(pStore->GetInt(u"FONT", u"BODY", 110), 120);
}

TEST_F(ProfileTest, IntegersSurviveTheFileIncludingNegatives) {
    const int values[] = {INT_MIN, -100, -1, 0, 1, 0xFFFFFF, INT_MAX};
    {
        // The inner block destroys the store, so the values read below have to come from the file
        // and not from this store's memory.
        auto pStore = Open();
        for (int n : values)
            pStore->WriteInt(u"Ints", U16(std::to_string(n)), n);
    }
    auto pStore = Open();
    // The default 7 is not among the values, so an entry lost on the way cannot pass for one that
    // was read.
    for (int n : values)
        EXPECT_EQ(pStore->GetInt(u"Ints", U16(std::to_string(n)), 7), n);
}

TEST_F(ProfileTest, OrdinaryNamesStayReadableInTheFile) {
    {
        auto pStore = Open();
        pStore->WriteInt(u"RUBI", u"DISP", 1);
        pStore->WriteInt(u"Cur", U16("吾輩は猫である.txt"), 12);
        pStore->WriteString(u"FONT", u"NAME", U16("IPAex明朝"));
        pStore->WriteString(u"FOLDER", u"LAST", u"/home/me/books");
    }
    // Sections come out in sorted order, not in the order they were written, with one blank line
    // between them and none after the last. Names and values that need no escaping appear as plain
    // UTF-8.
    EXPECT_EQ(ReadBytes(File()),
              "[Cur]\n吾輩は猫である.txt=12\n\n"
              "[FOLDER]\nLAST=/home/me/books\n\n"
              "[FONT]\nNAME=IPAex明朝\n\n"
              "[RUBI]\nDISP=1\n");
}

// The text is a string_view so that it can hold a zero character; such an entry passes its length
// explicitly. The name serves as the label in failure messages and as the entry name when the text
// is used as a value.
struct AwkwardText {
    const char* szName;
    std::string_view text;
};

// Texts that would break a naive INI line, each used as a section name, an entry name
// and a value.
const AwkwardText kAwkward[] = {
    {"Spaces", "a b  c"},
    {"JapaneseWithDots", "吾輩は猫である.第一巻.txt"},
    {"Equals", "a=b"},
    {"OnlyEquals", "="},
    {"Brackets", "[x]"},
    {"OpenBracket", "["},
    {"CloseBracket", "]"},
    {"Semicolon", ";not a comment"},
    {"Hash", "#not a comment"},
    {"LeadingSpace", " lead"},
    {"TrailingSpace", "trail "},
    {"OnlySpaces", "   "},
    {"Empty", ""},
    {"Backslash", "\\"},
    {"TrailingBackslash", "end\\"},
    {"EscapeLookalikes", "\\n\\s\\=\\["},
    {"WindowsPath", "C:\\dir\\new.txt"},
    {"LineBreaks", "a\nb\r\nc\r"},
    {"Tabs", "\tx\t"},
    {"OutsideTheBmp", "𠮷野家"},
    {"Nul", std::string_view("a\0b", 3)},
};

TEST_F(ProfileTest, AwkwardNamesAndValuesSurviveTheFile) {
    {
        auto pStore = Open();
        // Each text is used in three places because each has its own pitfalls: a bracket matters
        // in a section line, an equals sign in an entry name, and a line break in all three.
        for (const AwkwardText& c : kAwkward) {
            pStore->WriteInt(U16(c.text), u"e", 1);
            pStore->WriteInt(u"Entries", U16(c.text), 2);
            pStore->WriteString(u"Values", U16(c.szName), U16(c.text));
        }
    }
    testing::internal::CaptureStderr();
    auto pStore = Open();
    // Opening a damaged file prints a message, so silence means that every escaped line was
    // accepted.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const AwkwardText& c : kAwkward) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(pStore->GetInt(U16(c.text), u"e", 0), 1);
        EXPECT_EQ(pStore->GetInt(u"Entries", U16(c.text), 0), 2);
        // The default differs from every text in the table, so the empty value is seen to be
        // stored and not merely missing.
        EXPECT_EQ(pStore->GetString(u"Values", U16(c.szName), u"absent"), U16(c.text));
    }
}

// The store keeps text only. An integer is written as its decimal digits and parsed again when
// read, so either kind of read works on either kind of write.
TEST_F(ProfileTest, IntsAndStringsReadEachOther) {
    auto pStore = Open();
    pStore->WriteInt(u"A", u"int", -12);
    EXPECT_EQ(pStore->GetString(u"A", u"int", u""), u"-12");
    pStore->WriteString(u"A", u"text", u"42");
    EXPECT_EQ(pStore->GetInt(u"A", u"text", 0), 42);

    struct Case {
        const char* szText;
        int nExpected;  // read with default 5
    };
    // The whole value has to be a number that fits an int, otherwise the caller's default comes
    // back. "12abc" is not cut down to 12 and "1.5" not to 1, and 2147483648, one above INT_MAX,
    // is neither clamped nor wrapped.
    const Case cases[] = {
        {"-0", 0},
        {"007", 7},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"", 5},
        {"abc", 5},
        {"12abc", 5},
        {" 5", 5},
        {"5 ", 5},
        {"+5", 5},
        {"-", 5},
        {"1.5", 5},
        {"0x10", 5},
        {"１２", 5},
        {"2147483648", 5},
        {"-2147483649", 5},
        {"99999999999999999999", 5},
    };
    for (const Case& c : cases) {
        pStore->WriteString(u"A", u"n", U16(c.szText));
        EXPECT_EQ(pStore->GetInt(u"A", u"n", 5), c.nExpected) << '"' << c.szText << '"';
    }
}

TEST_F(ProfileTest, ReadsHandWrittenFiles) {
    struct Case {
        const char* szName;
        std::string_view file;
        std::u16string_view strSection, strEntry;
        std::string_view expected;
    };
    // A line is split at its first equals sign with no trimming, so "x = 1" is the entry "x " with
    // the value " 1". A repeated section continues the earlier one, and a later entry replaces an
    // earlier one of the same name. A backslash that starts no known escape stays as it is, which
    // keeps a hand-typed Windows path intact.
    const Case cases[] = {
        {"CommentsBlanksAndCrlf", "; settings\r\n# more\r\n\r\n  \t\r\n[FONT]\r\nBODY=120\r\n",
         u"FONT", u"BODY", "120"},
        {"NoFinalLineBreak", "[A]\nx=1", u"A", u"x", "1"},
        {"LaterEntryWins", "[A]\nx=1\n[B]\n[A]\nx=2\n", u"A", u"x", "2"},
        {"EqualsInValue", "[A]\nx=a=b\n", u"A", u"x", "a=b"},
        {"SpacesAreKept", "[A]\nx = 1\n", u"A", u"x ", " 1"},
        {"UnknownEscapeIsLiteral", "[FOLDER]\nLAST=C:\\dir\\book\n", u"FOLDER", u"LAST",
         "C:\\dir\\book"},
        {"SectionWithBracketInside", "[a]b]\nx=1\n", u"a]b", u"x", "1"},
        {"EmptyNames", "[]\n=v\n", u"", u"", "v"},
        // Saved by an editor that marks UTF-8 files.
        {"ByteOrderMark", "\xEF\xBB\xBF[FONT]\r\nBODY=120\r\n", u"FONT", u"BODY", "120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Plant(c.file);
        testing::internal::CaptureStderr();
        auto pStore = Open();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(pStore->GetString(c.strSection, c.strEntry, u"absent"), U16(c.expected));
        EXPECT_EQ(ReadBytes(File()), c.file);  // reading never rewrites
    }
}

// One bad line rejects the whole file. In LineWithoutEquals the valid x=1 stands before the stray
// words, yet x reads as absent. The old bytes survive under another name, and the store carries on
// with an empty profile that it can write.
TEST_F(ProfileTest, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    struct Case {
        const char* szName;
        std::string_view file;
    };
    const Case cases[] = {
        {"InvalidByte", "[A]\nx=\xFF\n"},
        {"OverlongUtf8", "[A]\nx=\xC0\xAF\n"},
        {"EncodedSurrogate", "[A]\nx=\xED\xA0\x80\n"},
        {"TornCharacterAtEnd", "[A]\nx=\xE5\x90"},
        {"LineWithoutEquals", "[A]\nx=1\nstray words\n"},
        {"EntryBeforeAnySection", "x=1\n[A]\n"},
        {"UnclosedSection", "[A\nx=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Clears what the previous case left, so that the count of two entries below covers this
        // case alone.
        std::filesystem::remove_all(Folder());
        Plant(c.file);
        testing::internal::CaptureStderr();
        {
            auto pStore = Open();
            EXPECT_EQ(pStore->GetString(u"A", u"x", u"absent"), u"absent");
            pStore->WriteInt(u"A", u"y", 3);
            EXPECT_EQ(pStore->GetInt(u"A", u"y", 0), 3);
            EXPECT_TRUE(pStore->Flush());
        }
        // The capture ends after the store is gone, so the single line counted below covers
        // loading, writing and closing together.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(File()), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        const std::vector<std::string> names = FolderEntries();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "Tatebon.ini");
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix. The rest of the name is left open.
        EXPECT_EQ(names[1].rfind("Tatebon.ini.broken-", 0), 0u) << names[1];
        EXPECT_EQ(ReadBytes(Folder() + "/" + names[1]), c.file);
        EXPECT_EQ(ReadBytes(File()), "[A]\ny=3\n");
    }
}

TEST_F(ProfileTest, DamagedFilesNeverReplaceEachOther) {
    // Both usually land in the same second, so the second needs a name of its own.
    Plant("first damaged\n");
    testing::internal::CaptureStderr();
    Open();
    Plant("second damaged\n");
    // The first damaged file has already been moved away, so this one is found under the usual
    // name and must be moved to a name that is still free.
    Open();
    testing::internal::GetCapturedStderr();
    std::vector<std::string> contents;
    for (const std::string& name : FolderEntries())
        contents.push_back(ReadBytes(Folder() + "/" + name));
    std::sort(contents.begin(), contents.end());
    // These are the contents of every file in the folder, so the comparison also shows that a
    // store without any writes created no new profile.
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged\n", "second damaged\n"}));
}

TEST_F(ProfileTest, DamagedFileThatCannotBeMovedIsNeverWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write to a read-only folder";
    Plant("damaged\n");
    // Renaming a file needs write permission on its folder. Without it the damaged file can still
    // be read but not moved aside.
    chmod(Folder().c_str(), 0500);
    testing::internal::CaptureStderr();
    {
        auto pStore = Open();
        pStore->WriteInt(u"A", u"x", 1);
        EXPECT_EQ(pStore->GetInt(u"A", u"x", 0), 1);  // the session still has its settings
        // Writing now would replace the only copy of the damaged file, so Flush has to refuse and
        // report failure.
        EXPECT_FALSE(pStore->Flush());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Write permission is put back before the checks, so that the folder's contents can be deleted
    // again afterwards.
    chmod(Folder().c_str(), 0700);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tatebon.ini"});
    EXPECT_EQ(ReadBytes(File()), "damaged\n");
}

// A store that does not write: a tool's run changes nothing of the user's.
TEST_F(ProfileTest, StoreThatDoesNotWriteKeepsChangesInMemoryOnly) {
    // A comment and an order of its own: any rewrite would show.
    const std::string file = "; mine\n[FONT]\nBODY=120\n[Cur]\nbook.txt=7\n";
    Plant(file);
    struct stat before {};
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    {
        // The second argument turns writing off. Reads still load the file, and changes go no
        // further than this store's memory.
        CProfileStore store(File(), false);
        EXPECT_FALSE(store.Writes());
        EXPECT_EQ(store.GetInt(u"FONT", u"BODY", 100), 120);
        store.WriteInt(u"FONT", u"BODY", 130);
        store.WriteInt(u"Cur", u"book.txt", 8);
        store.WriteString(u"ZOOM", u"PARAM", u"30");
        EXPECT_EQ(store.GetInt(u"FONT", u"BODY", 100), 130);
        EXPECT_EQ(store.GetInt(u"Cur", u"book.txt", -1), 8);
        EXPECT_EQ(store.GetInt(u"ZOOM", u"PARAM", 22), 30);
        // With writing turned off, Flush has nothing to do and counts as a success, unlike the
        // refusal over a damaged file.
        EXPECT_TRUE(store.Flush());
    }
    struct stat after {};
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(File()), file);
    // Replacing the file by renaming another over it would change the inode, and writing it in
    // place would change the time, so the two checks together cover both ways.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tatebon.ini"});

    // A missing file stays missing, and so does its folder.
    std::filesystem::remove_all(Folder());
    {
        CProfileStore store(File(), false);
        store.WriteInt(u"A", u"x", 1);
        EXPECT_EQ(store.GetInt(u"A", u"x", 0), 1);
        EXPECT_TRUE(store.Flush());
    }
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

// Moving the file aside would itself be a change on disk, so here the damage is only reported. The
// store still starts empty, as the default 5 shows, and keeps its own writes in memory.
TEST_F(ProfileTest, StoreThatDoesNotWriteLeavesADamagedFileWhereItIs) {
    Plant("damaged\n");
    testing::internal::CaptureStderr();
    {
        CProfileStore store(File(), false);
        EXPECT_EQ(store.GetInt(u"A", u"x", 5), 5);
        store.WriteInt(u"A", u"x", 1);
        EXPECT_EQ(store.GetInt(u"A", u"x", 5), 1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(File()), std::string::npos) << err;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tatebon.ini"});
    EXPECT_EQ(ReadBytes(File()), "damaged\n");
}

TEST_F(ProfileTest, WriteThatChangesNothingLeavesTheFileAlone) {
    {
        auto pStore = Open();
        pStore->WriteInt(u"RUBI", u"DISP", 1);
        pStore->WriteString(u"FONT", u"NAME", U16("IPAex明朝"));
    }
    struct stat before {};
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    {
        // The values equal those just loaded, so Flush succeeds without replacing the file: the
        // same inode and modification time are expected afterwards.
        auto pStore = Open();
        pStore->WriteInt(u"RUBI", u"DISP", 1);
        pStore->WriteString(u"FONT", u"NAME", U16("IPAex明朝"));
        EXPECT_TRUE(pStore->Flush());
    }
    struct stat after {};
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tatebon.ini"});  // no temporary left
}

TEST_F(ProfileTest, WriteReachesTheFileWhileTheStoreLives) {
    auto pStore = Open();
    pStore->WriteInt(u"Cur", u"book.txt", 42);
    // A generous deadline only so that a broken flusher fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(File())) bytes = ReadBytes(File());
        // The first bytes seen are compared in full below, so a file that became visible half
        // written would fail the test.
        if (!bytes.empty()) break;
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(bytes, "[Cur]\nbook.txt=42\n");
}

TEST_F(ProfileTest, WriteIsSeenByTheNextReadOnAnotherThread) {
    // Two threads take turns: each waits for the other's value and answers with the
    // next one. A write that is not seen at once stops the game.
    auto pStore = Open();
    constexpr int kRounds = 1000;
    std::atomic<bool> bStuck{false};
    // Even values are answered by the player with parity 0 and odd ones by the other: 0 becomes 1
    // on this thread, 1 becomes 2 on the second, and so on. Only one player may write at a time,
    // so the count ends at exactly 1000. The deadline is looked at only while waiting for the
    // other side.
    auto play = [&](int nParity) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            const int n = pStore->GetInt(u"Cur", u"turn", 0);
            if (n >= kRounds) return;
            if (n % 2 == nParity) {
                pStore->WriteInt(u"Cur", u"turn", n + 1);
            } else if (std::chrono::steady_clock::now() > deadline) {
                bStuck = true;
                return;
            }
        }
    };
    std::thread other(play, 1);
    play(0);
    // The other thread uses the store and the local variables by reference, so it has to finish
    // before they go away.
    other.join();
    EXPECT_FALSE(bStuck);
    EXPECT_EQ(pStore->GetInt(u"Cur", u"turn", 0), kRounds);
}

TEST_F(ProfileTest, TwoThreadsWritingAtOnceLoseNothing) {
    constexpr int kEntries = 300;
    {
        auto pStore = Open();
        // Both threads run this with names of their own. In the shared section the thread's name
        // is part of the entry name, "a0" beside "b0", so neither overwrites the other and a
        // missing entry can only be a lost write.
        auto write = [&](const std::string& strName) {
            for (int i = 0; i < kEntries; ++i) {
                // Own section and a shared one, with reads in between, as the renderer
                // and the user-interface thread do.
                pStore->WriteInt(U16(strName), U16(std::to_string(i)), i);
                pStore->WriteInt(u"Shared", U16(strName + std::to_string(i)), -i);
                EXPECT_EQ(pStore->GetInt(U16(strName), U16(std::to_string(i)), -1), i);
            }
        };
        std::thread other(write, "b");
        write("a");
        // Joined inside the block, so the store is destroyed, and the file completed, only after
        // both threads are done.
        other.join();
    }
    auto pStore = Open();
    for (const std::string name : {"a", "b"}) {
        for (int i = 0; i < kEntries; ++i) {
            EXPECT_EQ(pStore->GetInt(U16(name), U16(std::to_string(i)), -1), i) << name << i;
            // The values here run from 0 down to -299, so the default 1 cannot be mistaken for one
            // of them.
            EXPECT_EQ(pStore->GetInt(u"Shared", U16(name + std::to_string(i)), 1), -i);
        }
    }
}

// The padding of the child's profile: large enough that a torn write would show.
std::u16string KillTestText() {
    // Each piece is 11 code units plus the digits of its number, 1290 in all. Line breaks, equals
    // signs, brackets and semicolons make the text pass through the escaping too. It is the same
    // on every call, so the parent can compare what the child wrote.
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += U16("行" + std::to_string(i) + "\r\n= [x] ;\n");
    return text;
}
constexpr int kKillTestEntries = 40;

// Only the child of KillAtAnyMomentLeavesAWholeProfile runs this: it writes the
// profile until it is killed.
TEST(ProfileChildProcess, WritesUntilKilled) {
    // The variable is both the switch and the argument: without it an ordinary run skips this
    // test, which would otherwise never end.
    const char* szPath = std::getenv("TATEBON_PROFILE_CHILD");
    if (!szPath) GTEST_SKIP() << "the writer of the kill test; runs only as its child";
    CProfileStore store(szPath);
    store.WriteString(u"Text", u"padding", KillTestText());
    // The loop has no exit; the parent's SIGKILL ends it. Each pass gives all 40 entries a new
    // number, so there is always something to write.
    for (int n = 0;; ++n) {
        for (int i = 0; i < kKillTestEntries; ++i)
            store.WriteInt(u"Loop", U16("entry " + std::to_string(i)), n);
        (void)store.Flush();  // keeps replaces coming back to back
    }
}

// Runs this binary again with a filter that selects only the writer, and returns the child's
// process id or -1. The caller has to kill the child and wait for it.
pid_t SpawnWriter(const std::string& strPath) {
    std::vector<std::string> env = {"TATEBON_PROFILE_CHILD=" + strPath};
    for (char** p = environ; *p; ++p)
        env.emplace_back(*p);
    // The pointers are collected only once the list of strings is complete, since growing that
    // list could move the strings and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // The link is resolved in the child, which is still the same program until the new image is
    // loaded, so the test needs no knowledge of its own path. Both are strings, not literals,
    // because argv takes pointers to writable characters.
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=ProfileChildProcess.*";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Drops the child's gtest output, which would otherwise mix with the parent's. Its standard
    // error stays connected.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno, so anything
    // but 0 means that no child was started.
    return rc == 0 ? pid : -1;
}

TEST_F(ProfileTest, KillAtAnyMomentLeavesAWholeProfile) {
    // A fixed seed repeats the same series of delays on every run with the same standard library.
    // The moment of the kill still varies with the scheduler.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> delayMs(0, 80);
    for (int nRound = 0; nRound < 8; ++nRound) {
        SCOPED_TRACE(nRound);
        const pid_t pid = SpawnWriter(File());
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Only the first round really waits here. Later rounds find the file of the round before,
        // so the kill may also hit a child that is still starting or loading.
        while (!std::filesystem::exists(File()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting removes the dead child from the process table and ensures that it no longer
        // touches the file when the parent opens it.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that ended by itself, for example by skipping its test, would prove nothing, so
        // the cause of death is checked as well.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        testing::internal::CaptureStderr();
        CProfileStore store(File());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // not taken for damaged
        EXPECT_EQ(store.GetString(u"Text", u"padding", u""), KillTestText());
        // The entries may come from different passes, so no exact number can be expected. The
        // default -1 reveals an entry that is missing.
        for (int i = 0; i < kKillTestEntries; ++i)
            EXPECT_GE(store.GetInt(u"Loop", U16("entry " + std::to_string(i)), -1), 0) << i;
    }
}

// SetUp runs after the home is constructed and TearDown before it is destroyed, so the shared
// store is reset at both ends of the home's life.
class AppProfileTest : public ::testing::Test {
protected:
    // The process-wide store must never outlive the temporary home it was opened in.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override {
        // The company key is shared by the whole process as well, so a test that changed it must
        // not leave it changed for the next one.
        SetRegistryKey(kProfileCompany);
        ResetAppProfile();
    }
    CTempHome m_home;
};

TEST_F(AppProfileTest, PathFollowsXdgConfigHome) {
    struct Case {
        const char* szName;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::string home = m_home.Path();
    // An empty or relative value counts as unset, and the path then falls back to .config in the
    // home. No value at all stands for removing the variable.
    const Case cases[] = {
        {"Set", home + "/conf", home + "/conf/Rinza/Tatebon.ini"},
        {"Unset", std::nullopt, home + "/.config/Rinza/Tatebon.ini"},
        {"Empty", "", home + "/.config/Rinza/Tatebon.ini"},
        {"Relative", "conf", home + "/.config/Rinza/Tatebon.ini"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(ProfilePath(kProfileCompany, kProfileApplication), c.expected) << c.szName;
    }
}

TEST_F(AppProfileTest, FreeFunctionsUseTheFileOfTheCurrentHome) {
    WriteProfileInt(u"RUBI", u"DISP", 0);
    WriteProfileString(u"FONT", u"NAME", u"Mincho");
    EXPECT_EQ(GetProfileInt(u"RUBI", u"DISP", 1), 0);
    EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u"Tahoma"), u"Mincho");
    // Closes the shared store, which brings its writes to the file before the bytes are compared.
    ResetAppProfile();
    EXPECT_EQ(ReadBytes(m_home.ConfigHome() + "/Rinza/Tatebon.ini"),
              "[FONT]\nNAME=Mincho\n\n[RUBI]\nDISP=0\n");

    // A new configuration folder, not there yet, and a new company key.
    setenv("XDG_CONFIG_HOME", (m_home.Path() + "/new/conf").c_str(), 1);
    SetRegistryKey(u"Other");
    // The default 1 comes back, not the 0 stored earlier, because the new folder and key lead to a
    // file that does not exist yet.
    EXPECT_EQ(GetProfileInt(u"RUBI", u"DISP", 1), 1);
    WriteProfileInt(u"RUBI", u"DISP", 2);
    ResetAppProfile();
    EXPECT_EQ(ReadBytes(m_home.Path() + "/new/conf/Other/Tatebon.ini"), "[RUBI]\nDISP=2\n");
}

TEST_F(AppProfileTest, UseAppProfileChoosesTheFileAndWhetherItIsWritten) {
    const std::string strUser = m_home.ConfigHome() + "/Rinza/Tatebon.ini";
    const std::string strOwn = m_home.File("own.ini");
    WriteBytes(strOwn, "[FONT]\nBODY=120\n");

    // Read, not written: the run's writes stay in memory.
    UseAppProfile(strOwn, false);
    EXPECT_EQ(AppProfile().Path(), strOwn);
    EXPECT_EQ(GetProfileInt(u"FONT", u"BODY", 100), 120);
    WriteProfileInt(u"FONT", u"BODY", 130);
    EXPECT_EQ(GetProfileInt(u"FONT", u"BODY", 100), 130);
    SetRegistryKey(u"Other");  // reopens the same file, still without writing
    EXPECT_EQ(AppProfile().Path(), strOwn);
    // Reopening drops what was held in memory: the 130 set before is gone and the file's 120 is
    // back.
    EXPECT_EQ(GetProfileInt(u"FONT", u"BODY", 100), 120);
    WriteProfileInt(u"ZOOM", u"PARAM", 30);
    // The key is put back before the next step, where it forms part of the user's path that the
    // test expects.
    SetRegistryKey(kProfileCompany);
    EXPECT_EQ(ReadBytes(strOwn), "[FONT]\nBODY=120\n");

    // The user's file, read but not written.
    UseAppProfile("", false);
    // An empty path stands for the user's own file under the configuration folder.
    EXPECT_EQ(AppProfile().Path(), strUser);
    WriteProfileInt(u"ZOOM", u"PARAM", 30);
    ResetAppProfile();
    EXPECT_FALSE(std::filesystem::exists(strUser));

    // Written when asked.
    UseAppProfile(strOwn, true);
    WriteProfileInt(u"ZOOM", u"PARAM", 30);
    EXPECT_TRUE(AppProfile().Flush());
    // BODY is still 120, so none of the changes made while writing was off has leaked into the
    // file.
    EXPECT_EQ(ReadBytes(strOwn), "[FONT]\nBODY=120\n\n[ZOOM]\nPARAM=30\n");

    // ResetAppProfile goes back to the user's file, written.
    ResetAppProfile();
    EXPECT_EQ(AppProfile().Path(), strUser);
    WriteProfileInt(u"RUBI", u"DISP", 0);
    ResetAppProfile();
    EXPECT_EQ(ReadBytes(strUser), "[RUBI]\nDISP=0\n");
}

// Whether the profile counts as kept normally follows the writing flag given to UseAppProfile.
// SetAppProfileKept overrides that without opening another store, and ResetAppProfile drops the
// override together with the chosen file.
TEST_F(AppProfileTest, WhetherTheProfileIsKeptFollowsTheStoreAndCanBeSaidOtherwise) {
    EXPECT_TRUE(IsAppProfileKept());
    UseAppProfile(m_home.File("own.ini"), false);
    EXPECT_FALSE(IsAppProfileKept());
    SetRegistryKey(u"Other");  // reopening keeps what was said
    EXPECT_FALSE(IsAppProfileKept());
    UseAppProfile(m_home.File("own.ini"), true);
    EXPECT_TRUE(IsAppProfileKept());
    // The store is still one that writes; only the answer about keeping changes.
    SetAppProfileKept(false);  // a copy that goes with the run
    EXPECT_FALSE(IsAppProfileKept());
    ResetAppProfile();
    EXPECT_TRUE(IsAppProfileKept());
}

}  // namespace
