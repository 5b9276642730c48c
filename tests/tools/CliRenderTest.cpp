// tests/tools/CliRenderTest.cpp
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "tests/platform/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"

namespace {

std::string Sample() {
    return Quote(SourceDir() + "/samples/sample.txt");
}

std::string LastLine(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

TEST(CliRenderTest, WritesTextAreaSizedPagesAndReportsTheGrid) {
    CTempHome home;
    RunResult r = RunCli("render " + Sample() + " --layout-only --pages 0-1 --out " +
                         Quote(home.File("page-%d.png")));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut.rfind("grid w=", 0), 0u) << r.strOut;
    EXPECT_NE(r.strOut.find(" right=640\n"), std::string::npos) << r.strOut;  // turned: 640 wide
    EXPECT_EQ(LastLine(r.strErr).rfind("rendered 2 pages in ", 0), 0u) << r.strErr;
    for (int p : {0, 1}) {
        CBitmap page;
        ASSERT_TRUE(ReadPng(home.File("page-" + std::to_string(p) + ".png"), &page));
        EXPECT_EQ(page.Width(), 640);
        EXPECT_EQ(page.Height(), 480);
    }
}

std::string UserProfile(const CTempHome& home) {
    return home.ConfigHome() + "/Rinza/Tatebon.ini";
}

// The "w=" of the grid line.
int GridWidth(const std::string& strOut) {
    const size_t n = strOut.find("grid w=");
    return n == std::string::npos ? -1 : std::stoi(strOut.substr(n + 7));
}

const char* const kSets =
    " --set ZOOM/COLOR=255 --set VIEW/ROTATION=0 --set ZOOM/PARAM=45 "
    "--set 'FONT/NAME=IPAexMincho'";

TEST(CliRenderTest, SettingsApplyToTheRunAndLeaveTheUserProfileAlone) {
    // Both the user who has a profile and the one who has none yet.
    for (const bool bPlanted : {true, false}) {
        SCOPED_TRACE(bPlanted ? "planted" : "absent");
        CTempHome home;
        const std::string planted = "; mine\n[Cur]\nsample.txt=3\n[ZOOM]\nPARAM=30\n";
        if (bPlanted) {
            std::filesystem::create_directories(home.ConfigHome() + "/Rinza");
            WriteBytes(UserProfile(home), planted);
        }
        RunResult r = RunCli("render " + Sample() + " --pages 9999 --client 200x300 --out " +
                             Quote(home.File("blank.png")) + kSets);
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
        CBitmap page;
        ASSERT_TRUE(ReadPng(home.File("blank.png"), &page));
        ASSERT_EQ(page.Width(), 200);  // ROTATION=0 and the view's image size 30 applied
        ASSERT_EQ(page.Height(), 300);
        // A page past the end is the background but for its status line at the foot:
        // ZOOM/COLOR applied.
        for (int y = 0; y < 250; y += 7)
            for (int x = 0; x < 200; x += 7)
                ASSERT_EQ(page.GetPixel(x, y), 255u) << x << "," << y;
        if (bPlanted)
            EXPECT_EQ(ReadBytes(UserProfile(home)), planted);
        else
            EXPECT_FALSE(std::filesystem::exists(home.ConfigHome() + "/Rinza"));
    }
}

TEST(CliRenderTest, WriteProfileKeepsTheSettingsAndWhatTheViewStored) {
    CTempHome home;
    RunResult r = RunCli("render " + Sample() + " --pages 9999 --client 200x300" + kSets +
                         " --write-profile");
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CProfileStore profile(UserProfile(home), false);
    EXPECT_EQ(profile.GetInt(u"ZOOM", u"PARAM", 0), 30);  // the view's own write wins
    EXPECT_EQ(profile.GetInt(u"ZOOM", u"COLOR", 0), 255);
    EXPECT_EQ(profile.GetInt(u"VIEW", u"ROTATION", 1), 0);
    EXPECT_EQ(profile.GetString(u"FONT", u"NAME", u""), u"IPAexMincho");
}

TEST(CliRenderTest, ProfileFileIsReadAndWrittenOnlyWhenAsked) {
    CTempHome home;
    const std::string own = home.File("own.ini");
    const std::string bigFont = "[FONT]\nBODY=200\nNAME=IPAexMincho\n";
    WriteBytes(own, bigFont);
    const std::string render = "render " + Sample() + " --pages 9999";

    RunResult plain = RunCli(render);
    RunResult big = RunCli(render + " --profile " + Quote(own));
    ASSERT_EQ(plain.nStatus, 0) << plain.strErr;
    ASSERT_EQ(big.nStatus, 0) << big.strErr;
    EXPECT_GT(GridWidth(big.strOut), GridWidth(plain.strOut)) << big.strOut << plain.strOut;
    EXPECT_EQ(ReadBytes(own), bigFont);

    ASSERT_EQ(RunCli(render + " --profile " + Quote(own) + " --write-profile").nStatus, 0);
    CProfileStore written(own, false);
    EXPECT_EQ(written.GetInt(u"FONT", u"BODY", 0), 200);
    EXPECT_EQ(written.GetInt(u"ZOOM", u"PARAM", 0), 30);

    // A missing file is an empty profile, made only by --write-profile.
    const std::string none = home.File("none.ini");
    ASSERT_EQ(RunCli(render + " --profile " + Quote(none)).nStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    ASSERT_EQ(RunCli(render + " --profile " + Quote(none) + " --write-profile").nStatus, 0);
    // The page asked for is beyond any page start: its offset is not known.
    EXPECT_EQ(ReadBytes(none),
              "[Cur]\nsample.txt=9999\n\n[CurPos]\nsample.txt=-1\n\n[ZOOM]\nPARAM=30\n");
    EXPECT_FALSE(std::filesystem::exists(UserProfile(home)));
}

TEST(CliRenderTest, ProfileThatCannotBeWrittenFailsTheRun) {
    CTempHome home;
    const std::string render = "render " + Sample() + " --pages 9999 --profile " +
                               Quote(home.Path()) + " --set FONT/BODY=120";
    // A folder cannot be read as a profile: the run goes on from the defaults.
    EXPECT_EQ(RunCli(render).nStatus, 0);
    RunResult r = RunCli(render + " --write-profile");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.strErr.find("was not written"), std::string::npos) << r.strErr;
}

TEST(CliRenderTest, BadArgumentsExitWithStatusTwo) {
    CTempHome home;
    const std::vector<std::string> cases = {"--pages 2-1",
                                            "--pages x",
                                            "--pages 0-1 --out " + Quote(home.File("one.png")),
                                            "--pages 0 --out " + Quote(home.File("%d-%d.png")),
                                            "--pages 0 --out " + Quote(home.File("%s.png")),
                                            "--pages 0 --client 0x10",
                                            "--pages 0 --set NOSLASH=1",
                                            "--pages 0 --set A/=1",
                                            "--pages 0 --set /E=1",
                                            "--pages 0 --profile",
                                            "--client 10x10"};
    for (const std::string& args : cases) {
        RunResult r = RunCli("render " + Sample() + " " + args);
        EXPECT_EQ(r.nStatus, 2) << args;
        EXPECT_FALSE(std::filesystem::exists(home.File("one.png")));
    }
    EXPECT_EQ(RunCli("render " + Quote(home.File("none.txt")) + " --pages 0").nStatus, 1);
}

}  // namespace

namespace {

// The sample book's first pages at the default settings, as a reader first sees it.
// Reviewed when checked in; TATEBON_UPDATE_GOLDEN=1 rewrites them.
TEST(CliRenderTest, SampleBookFirstPagesLookAsReviewed) {
    CTempHome home;
    RunResult r = RunCli("render " + Sample() + " --layout-only --pages 0-2 --out " +
                         Quote(home.File("page-%d.png")));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    for (int p = 0; p <= 2; ++p) {
        CBitmap page;
        ASSERT_TRUE(ReadPng(home.File("page-" + std::to_string(p) + ".png"), &page));
        // A page holds about 1,000 glyphs; a different FreeType may move a few pixels.
        ExpectMatchesGolden(page, "sample/page-" + std::to_string(p), 400);
    }
}

}  // namespace

namespace {

// The same pages as the screen shows them: status line, turned into the portrait
// device image. The run's last page is the reading position it leaves behind.
TEST(CliRenderTest, ScreenPagesOfTheSampleLookAsReviewed) {
    CTempHome home;
    RunResult r = RunCli("render " + Sample() + " --pages 0-2 --write-profile --out " +
                         Quote(home.File("page-%d.png")));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    for (int p = 0; p <= 2; ++p) {
        CBitmap page;
        ASSERT_TRUE(ReadPng(home.File("page-" + std::to_string(p) + ".png"), &page));
        ASSERT_EQ(page.Width(), 480);
        ASSERT_EQ(page.Height(), 640);
        ExpectMatchesGolden(page, "device/sample-page-" + std::to_string(p), 400);
    }
    CProfileStore profile(UserProfile(home), false);
    EXPECT_EQ(profile.GetInt(u"Cur", u"sample.txt", -1), 2);
}

}  // namespace

namespace {

// Rich typesetting of a real book: the page of nakaya_yuki.txt that begins with 序 (its
// indents and the author's line raised from the bottom), at the defaults. Reviewed when
// checked in; TATEBON_UPDATE_GOLDEN=1 rewrites it. Skipped without the corpus.
TEST(CliRenderTest, RichPageOfARealBookLooksAsReviewed) {
    const std::string dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "../shared/corpus is absent";
    CTempHome home;
    RunResult r = RunCli("render " + Quote(dir + "/nakaya_yuki.txt") + " --rich --pages 12 --out " +
                         Quote(home.File("jo.png")));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CBitmap page;
    ASSERT_TRUE(ReadPng(home.File("jo.png"), &page));
    ExpectMatchesGolden(page, "rich/nakaya_yuki_jo", 400);
}

}  // namespace

namespace {

// Each kind of rich typesetting in a small crafted book, its first page (and for the
// break the next) rendered at the defaults. Reviewed when checked in;
// TATEBON_UPDATE_GOLDEN=1 rewrites them.
TEST(CliRenderTest, RichKindsInCraftedBooksLookAsReviewed) {
    struct Book {
        const char* szName;
        const char16_t* szText;
        int nPages;
        const char* szArgs = "";
    };
    // Groups and gaiji in headings and in the body: in the heading face, at the defaults
    // a face of its own, and with IPAex Gothic for the body the body font's own file (its
    // ink doubled).
    const char16_t* const szHeadingCells =
        u"［＃中見出し］第10［＃「10」は縦中横］章　※［＃「てへん＋贊」、1-85-6］"
        u"［＃中見出し終わり］\r\n"
        u"　本文の10［＃「10」は縦中横］と※［＃「てへん＋贊」、1-85-6］と"
        u"※［＃「か」に半濁点、1-4-87］。\r\n"
        u"［＃３字下げ］第20［＃「20」は縦中横］節［＃「第20節」は小見出し］\r\n"
        u"［＃３字下げ］※［＃「か」に半濁点、1-4-87］の段"
        u"［＃「※［＃「か」に半濁点、1-4-87］の段」は小見出し］\r\n";
    const Book books[] = {
        {"indent",
         u"［＃ここから２字下げ、折り返して４字下げ］\r\n"
         u"二字下げて始まり、折り返した行は四字下げになる段落。長い行が次の列に続くと、その列は"
         u"四字目から始まる。\r\n"
         u"［＃ここで字下げ終わり］\r\n［＃５字下げ］五字下げの一行\r\n　字下げの終わった段落。\r"
         u"\n",
         1},
        {"bottom",
         u"　本文の一行。\r\n［＃地付き］地付きの行\r\n［＃地から３字上げ］地から三字上げの行\r\n"
         u"［＃ここから地から１字上げ］\r\n一字上げの一行目\r\n二行目\r\n［＃ここで字上げ終わり］\r"
         u"\n"
         u"　元に戻った段落。［＃地付き］（大正九年）\r\n",
         1},
        {"break",
         u"　改ページの前の段落。\r\n［＃改ページ］\r\n［＃改ページ］\r\n　次のページの段落。\r\n",
         2},
        {"tatechuyoko",
         u"　昭和20［＃「20」は縦中横］年、1920［＃「20」は縦中横］年、"
         u"ABC［＃「ABC」は縦中横］と１２［＃「１２」は縦中横］。\r\n",
         1},
        {"kunojiten", u"　いよいよ／＼、だん／″＼と、しみ／″＼思う。\r\n", 1},
        {"gaiji",
         u"　※［＃「木＋越」、第3水準1-85-60］と※［＃白ゴマ、1-3-29］と"
         u"※［＃「か」に半濁点、1-4-87］と※［＃「土へん＋奇」、U+57FC］、"
         u"写像の無い※［＃「X」、第3水準1-4-92］。\r\n",
         1},
        {"heading",
         u"［＃３字下げ］序［＃「序」は大見出し］\r\n　本文の段落。\r\n"
         u"［＃ここから中見出し］\r\n第一章　雪\r\n［＃ここで中見出し終わり］\r\n　次の段落。\r\n",
         1},
        {"kaeriten", u"　学［＃一レ］而時習［＃二］之［＃一］、不［＃二］亦説［＃一］乎。\r\n", 1},
        {"heading-cells", szHeadingCells, 1},
        {"heading-cells-gothic", szHeadingCells, 1, " --set FONT/NAME=IPAexGothic"},
    };
    CTempHome home;
    for (const Book& b : books) {
        const std::string book = home.File(std::string(b.szName) + ".txt");
        WriteBytes(book, EncodeCp932(b.szText));
        RunResult r =
            RunCli("render " + Quote(book) + " --rich --pages 0-" + std::to_string(b.nPages - 1) +
                   b.szArgs + " --out " + Quote(home.File(std::string(b.szName) + "-%d.png")));
        ASSERT_EQ(r.nStatus, 0) << b.szName << ": " << r.strErr;
        for (int p = 0; p < b.nPages; ++p) {
            CBitmap page;
            ASSERT_TRUE(ReadPng(home.File(std::string(b.szName) + "-" + std::to_string(p) + ".png"),
                                &page));
            ExpectMatchesGolden(page,
                                "rich/" + std::string(b.szName) +
                                    (b.nPages > 1 ? "-" + std::to_string(p) : std::string()),
                                100);
        }
    }
}

}  // namespace
