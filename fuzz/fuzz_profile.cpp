// fuzz/fuzz_profile.cpp: any bytes as the profile file. A file that loads is written
// back by the store (after one change) and loads again with every section and entry
// equal; a file that loads unchanged is never rewritten; a file refused as damaged is
// moved aside byte for byte and never written, and the store starts empty.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    return files;
}

bool OnlyBlanksAndComments(std::string_view text) {
    // The store reads past a UTF-8 byte order mark, so a file of one is empty.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (size_t nPos = 0; nPos < text.size();) {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        const std::string_view line = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        const size_t nFirst = line.find_first_not_of(" \t\r");
        if (nFirst != std::string_view::npos && line[0] != ';' && line[0] != '#') return false;
    }
    return true;
}

// A section and entry no hand-made file is likely to have; its value is changed to
// make the store write.
constexpr std::u16string_view kSentinel = u"\x7F fuzz \x7F";

void CheckDamaged(const fs::path& folder, const std::string& strInput, CProfileStore& store) {
    const std::vector<fs::path> files = FilesIn(folder);
    FUZZ_CHECK(
        files.size() == 1 && files[0].filename().string().rfind("Tatebon.ini.broken-", 0) == 0,
        "a damaged file is moved aside");
    FUZZ_CHECK(ReadAll(files[0]) == strInput, "the file moved aside is the file as it was");
    FUZZ_CHECK(store.Contents().empty(), "a store over a damaged file starts empty");
    store.WriteString(kSentinel, kSentinel, u"1");
    FUZZ_CHECK(store.Flush(), "the store writes a new file");
    FUZZ_CHECK(ReadAll(files[0]) == strInput, "the damaged file is never written");
}

void CheckRoundTrip(const std::string& strPath, const std::string& strInput, CProfileStore& store) {
    CProfileStore::Sections sections = store.Contents();
    // A file that loads with nothing in it has nothing but blank lines and comments,
    // so a damaged file the store kept where it is cannot pass for an empty one.
    if (sections.empty()) FUZZ_CHECK(OnlyBlanksAndComments(strInput), "a kept file loads");
    FUZZ_CHECK(store.Flush() && ReadAll(strPath) == strInput, "a file loaded unchanged stays");
    std::u16string& strValue = sections[std::u16string(kSentinel)][std::u16string(kSentinel)];
    strValue += u"x";
    store.WriteString(kSentinel, kSentinel, strValue);
    FUZZ_CHECK(store.Flush(), "the store writes its file");

    CProfileStore again(strPath, false);
    FUZZ_CHECK(again.Contents() == sections, "what was written loads again equal");
    for (const auto& [strSection, entries] : sections)
        for (const auto& [strEntry, strText] : entries)
            FUZZ_CHECK(again.GetString(strSection, strEntry, u"\x7F none") == strText,
                       "every entry reads back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = fs::path(fuzzing::Folder()) / "profile";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string strPath = (folder / "Tatebon.ini").string();
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    fuzzing::WriteFileOrDie(strPath, strInput);

    CProfileStore store(strPath, true);
    if (fs::exists(strPath))
        CheckRoundTrip(strPath, strInput, store);
    else
        CheckDamaged(folder, strInput, store);
    return 0;
}
