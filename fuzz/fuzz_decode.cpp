// fuzz/fuzz_decode.cpp: any bytes as a book file. Decoding never fails and accounts
// for every byte, the title and author are single trimmed lines, and the document
// opens the file with the same text.
#include <span>
#include <string>

#include "document/TatebonDoc.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Codec.h"

namespace {

bool IsTrimmedSpace(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\v' || ch == u'\f' ||
           ch == u'\u3000';
}

void CheckLine(const std::u16string& s, const char* szWhat) {
    FUZZ_CHECK(s.find_first_of(u"\r\n") == std::u16string::npos, szWhat);
    FUZZ_CHECK(s.empty() || (!IsTrimmedSpace(s.front()) && !IsTrimmedSpace(s.back())), szWhat);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<std::u16string> text = DecodeCp932(std::span(data, size));
    FUZZ_CHECK(text.has_value(), "decoding fails only without a converter");
    // A character takes one or two bytes, and so does a unit without one.
    FUZZ_CHECK(text->size() <= size, "at most one code unit per byte");
    FUZZ_CHECK(2 * text->size() >= size, "no byte dropped");

    std::u16string strTitle, strAuthor;
    ExtractTitleAndAuthor(*text, strTitle, strAuthor);
    CheckLine(strTitle, "the title is one trimmed line");
    CheckLine(strAuthor, "the author is one trimmed line");
    FUZZ_CHECK(strTitle.find_first_of(u"《》") == std::u16string::npos,
               "the title has no ruby brackets");

    const std::string strPath = fuzzing::Folder() + "/book.txt";
    fuzzing::WriteFileOrDie(strPath, std::string_view(reinterpret_cast<const char*>(data), size));
    CTatebonDoc doc;
    FUZZ_CHECK(doc.OnOpenDocument(strPath), "any file that can be read opens");
    FUZZ_CHECK(doc.GetText()->Text() == *text, "the document holds the decoded text");
    FUZZ_CHECK(doc.GetBookTitle() == strTitle && doc.GetBookAuthor() == strAuthor,
               "the document's title and author are the text's");
    FUZZ_CHECK(doc.GetText()->Data()[text->size()] == u'\0', "the text is terminated");
    return 0;
}
