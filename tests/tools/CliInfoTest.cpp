// tests/tools/CliInfoTest.cpp
// Runs the real tatebon-cli program, as a script would.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>

#include "platform/Codec.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"

namespace {

TEST(CliInfoTest, PrintsTitleAuthorAndLengthAsOneJsonLine) {
    CTempHome home;
    // The expected length of 19 counts the whole text, line ends included: 2 for the blank first
    // line, 3 + 2 for the title line, 6 + 2 for the author line and 2 + 2 for the body. The blank
    // line is passed over when the title is looked for, and the quotes around 名 must come out
    // escaped in the JSON.
    WriteBytes(home.File("b.txt"), Sjis("\r\n「題」\r\n著者 \"名\"\r\n本文\r\n"));
    RunResult r = RunCli("info " + Quote(home.File("b.txt")));
    EXPECT_EQ(r.nStatus, 0);
    EXPECT_EQ(r.strOut, "{\"title\":\"「題」\",\"author\":\"著者 \\\"名\\\"\",\"length\":19}\n");
}

TEST(CliInfoTest, UnreadablePathIsNamedWithExitStatusOne) {
    CTempHome home;
    // Two kinds of failure are covered: a path that does not exist, and one that exists but is a
    // folder.
    for (const std::string& path : {home.File("missing.txt"), home.Path()}) {
        RunResult r = RunCli("info " + Quote(path));
        const std::string& err = r.strErr;
        EXPECT_EQ(r.nStatus, 1) << path;
        EXPECT_EQ(r.strOut, "");
        EXPECT_NE(err.find(path), std::string::npos) << err;
        // Exactly one line feed means the error is a single line, which a script can read as one
        // record.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(CliInfoTest, BadArgumentsExitWithStatusTwo) {
    // Status 2 stands for wrong usage, here a missing path and an unknown command, and stays
    // distinct from the 1 given for an unreadable book.
    EXPECT_EQ(RunCli("info").nStatus, 2);
    EXPECT_EQ(RunCli("nosuchcommand x").nStatus, 2);
}

TEST(CliInfoTest, SampleBookHasItsTitleAndAuthor) {
    RunResult r = RunCli("info " + Quote(SourceDir() + "/samples/sample.txt"));
    EXPECT_EQ(r.nStatus, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test. The length is
    // left open, and the sample's body can change without breaking it.
    EXPECT_EQ(r.strOut.rfind("{\"title\":\"縦書きの春\",\"author\":\"立野紬\",\"length\":", 0), 0u)
        << r.strOut;
}

// Expected values are the first two non-blank lines as the corpus notes give them, with
// the title's ruby reading removed.
TEST(CliInfoTest, CorpusBooksGiveTheirTitleAndAuthor) {
    const std::string dir = CorpusDir();
    // GTEST_SKIP returns from the test, so a checkout without the corpus reports a skip, not a
    // failure.
    if (dir.empty()) GTEST_SKIP() << "../shared/corpus is absent";
    struct Case {
        const char* szFile;
        const char* szTitle;
        const char* szAuthor;
    };
    // The author is simply whatever the second non-blank line holds: for
    // takeda_kojiki_gendaigoyaku.txt that is a subtitle, and for suzuki_hokuetsu_seppu.txt the
    // name keeps its 編撰 suffix. Annotation marks such as ［※１］ stay in the title.
    const Case cases[] = {
        {"akutagawa_rashomon.txt", "羅生門", "芥川龍之介"},
        {"dazai_hashire_merosu.txt", "走れメロス", "太宰治"},
        {"miyazawa_gingatetsudono_yoru.txt", "銀河鉄道の夜", "宮沢賢治"},
        {"miyazawa_indrano_ami_CR.txt", "インドラ［※１］の網", "宮沢賢治"},
        {"natsume_gubijinso.txt", "虞美人草", "夏目漱石"},
        {"yumeno_dogura_magura.txt", "ドグラ・マグラ", "夢野久作"},
        {"mori_izawa_ranken.txt", "伊沢蘭軒", "森鴎外"},
        {"toyabe_meiji_jinbutsu_getsutan.txt", "明治人物月旦（抄）", "鳥谷部春汀"},
        {"tomonaga_kaigi_shicho.txt", "懷疑思潮に付て", "朝永三十郎"},
        {"hozumi_hoso_yawa.txt", "法窓夜話", "穂積陳重"},
        {"fujino_kohaku_kushu.txt", "藤野古白句集", "藤野古白"},
        {"terada_kakino_tane.txt", "柿の種", "寺田寅彦"},
        {"oguri_shitsurakuen_satsujin_jiken.txt", "失楽園殺人事件", "小栗虫太郎"},
        {"osaka_tomurai_kikansha.txt", "とむらい機関車", "大阪圭吉"},
        {"kuwabara_shinajin_shokujinniku.txt", "支那人間に於ける食人肉の風習", "桑原隲藏"},
        {"suzuki_hokuetsu_seppu.txt", "北越雪譜", "鈴木牧之編撰"},
        {"nakaya_yuki.txt", "雪", "中谷宇吉郎"},
        {"sakaki_konin_no_baishaku.txt", "婚姻の媒酌", "榊亮三郎"},
        {"dostoevsky_tsumito_batsu_LF.txt", "罪と罰",
         "フョードル・ミハイロヴィッチ・ドストエフスキー"},
        {"takeda_kojiki_gendaigoyaku.txt", "古事記", "現代語譯　古事記"},
        {"aozora_chukiichiran_kinyurei.txt", "「注記一覧」記載例文", "青空文庫"},
    };
    for (const Case& c : cases) {
        RunResult r = RunCli("info " + Quote(dir + "/" + c.szFile));
        EXPECT_EQ(r.nStatus, 0) << c.szFile;
        // Titles and authors are pasted in unescaped, so a new case containing a double quote or a
        // backslash would need its JSON escapes written out in the table.
        const std::string head = std::string("{\"title\":\"") + c.szTitle + "\",\"author\":\"" +
                                 c.szAuthor + "\",\"length\":";
        EXPECT_EQ(r.strOut.rfind(head, 0), 0u) << c.szFile << ": " << r.strOut;
    }
}

// The one corpus file that is not valid CP932 (bytes EB 81 between 、 and ア) loads
// whole: one U+30FB for the pair, everything after it intact.
TEST(CliInfoTest, UndecodableBytesBecomeOneDotAndTheRestLoads) {
    const std::string dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "../shared/corpus is absent";
    RunResult r = RunCli("info " + Quote(dir + "/hozumi_hoso_yawa.txt"));
    EXPECT_EQ(r.nStatus, 0);
    // The exact total checks both halves of the claim: two replacement characters for the pair
    // would give 150474, and text lost after it would give less. The closing brace keeps a longer
    // number that starts with the same digits from matching.
    EXPECT_NE(r.strOut.find("\"length\":150473}"), std::string::npos) << r.strOut;
}

}  // namespace
