// bench/GeneratedBook.cpp
#include "bench/GeneratedBook.h"

#include <random>
#include <string_view>

#include "platform/Codec.h"

// The seed is fixed and rng is reduced with % instead of a library distribution, whose results can
// differ between standard libraries, so the draws are the same everywhere. Each draw shifts the
// later ones: adding or reordering a call changes the book.
std::string GenerateAozoraBookSjis(size_t nBytes) {
    static constexpr std::u16string_view kKana =
        u"あいうえおかきくけこさしすせそたちつてとなにぬねの";
    static constexpr std::u16string_view kKanji = u"春夏秋冬山川空海花鳥風月人心手紙本読書町坂道";
    std::mt19937 rng(12345);
    // Each character of both sets is one UTF-16 unit, so an index never splits one.
    auto pick = [&](std::u16string_view set) { return set[rng() % set.size()]; };
    std::u16string text = u"生成された本\r\n作者不詳\r\n\r\n";
    std::string sjis;
    // The size is tested only between paragraphs, so the result ends on a whole one, at or
    // somewhat over nBytes; 0 gives an empty string.
    while (sjis.size() < nBytes) {
        std::u16string para = u"　";
        int nSentences = 1 + static_cast<int>(rng() % 6);
        for (int s = 0; s < nSentences; ++s) {
            int nWords = 3 + static_cast<int>(rng() % 8);
            for (int w = 0; w < nWords; ++w) {
                // Cases 0 to 3 get about one word in ten each; the other six in ten are three
                // plain characters, roughly two thirds of them kana.
                switch (rng() % 10) {
                    case 0:
                        para += pick(kKanji);
                        para += pick(kKanji);
                        para += u"《";
                        para += pick(kKana);
                        para += pick(kKana);
                        para += u"》";
                        break;
                    case 1:
                        para += u"｜カタカナ《かたかな》";
                        break;
                    case 2:
                        para += u"「";
                        para += pick(kKana);
                        para += pick(kKanji);
                        para += u"」";
                        break;
                    case 3:
                        para += pick(kKanji);
                        para += u"［＃「";
                        para += para[para.size() - 1];
                        para += u"」に傍点］";
                        break;
                    default:
                        for (int i = 0; i < 3; ++i)
                            para += pick(rng() % 3 ? kKana : kKanji);
                }
                para += rng() % 4 ? u"" : u"、";
            }
            para += u"。";
        }
        para += rng() % 5 ? u"\r\n" : u"\r\n\r\n";
        sjis += EncodeCp932(para);
    }
    return sjis;
}
