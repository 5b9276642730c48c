// fuzz/fuzz_mimeapps.cpp: any bytes as mimeapps.list (none at all: the file is
// missing). Associating the reader and undoing it gives the file back byte for byte,
// both through the pure edits and through the files; a file the edits refuse is left
// untouched, and so is one whose text/plain line is ours already.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "fuzz/FuzzSupport.h"
#include "platform/MimeApps.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "/usr/local/bin/tatebon";

std::optional<std::string> ReadIfThere(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The edits over bytes: a refusal agrees with Check; an association is a file Check
// takes, holds our line, is ours when associated again, and undoes to the input.
void CheckEdits(const std::string& strInput, bool bExists) {
    const auto associated = mimeapps::Associate(strInput, bExists);
    if (const auto* pRefusal = std::get_if<mimeapps::Refusal>(&associated)) {
        FUZZ_CHECK(bExists && mimeapps::Check(strInput) == *pRefusal,
                   "a refused file is one Check refuses, for the same line and reason");
        return;
    }
    const auto& a = std::get<mimeapps::Associated>(associated);
    FUZZ_CHECK(!mimeapps::Check(a.strBytes), "an associated file is well formed");
    const auto again = mimeapps::Associate(a.strBytes, true);
    FUZZ_CHECK(std::holds_alternative<mimeapps::Associated>(again) &&
                   std::get<mimeapps::Associated>(again).bAlreadyOurs &&
                   std::get<mimeapps::Associated>(again).strBytes == a.strBytes,
               "associating twice changes nothing");
    if (a.bAlreadyOurs) {
        FUZZ_CHECK(a.strBytes == strInput, "a file that is ours already stays as it is");
        return;
    }
    FUZZ_CHECK(a.strBytes.find(mimeapps::kOurLine) != std::string::npos, "it holds our line");
    const auto undone = mimeapps::Undo(a.strBytes, a.strPrevious, a.nMade);
    FUZZ_CHECK(std::holds_alternative<mimeapps::Undone>(undone), "our own file undoes");
    const auto& u = std::get<mimeapps::Undone>(undone);
    FUZZ_CHECK(u.bRemoveFile == !bExists, "only a file the association made goes");
    if (bExists) FUZZ_CHECK(u.strBytes == strInput, "undo gives the input back byte for byte");
}

// The same through the files, as the reader's command does it.
void CheckFiles(const std::string& strInput, bool bExists) {
    const std::string strList = mimeapps::MimeAppsPath(), strEntry = mimeapps::DesktopEntryPath();
    fs::remove(strEntry);
    fs::remove(strList);
    if (bExists) fuzzing::WriteFileOrDie(strList, strInput);
    const std::optional<std::string> before = bExists ? std::optional(strInput) : std::nullopt;

    const auto planned = mimeapps::PlanAssociate(kProgram);
    if (std::holds_alternative<mimeapps::Failure>(planned)) {
        FUZZ_CHECK(ReadIfThere(strList) == before && !fs::exists(strEntry),
                   "a refused file is untouched");
        return;
    }
    const auto& plan = std::get<mimeapps::Plan>(planned);
    std::string strWhy;
    FUZZ_CHECK(mimeapps::Apply(plan, strWhy), "the association is written");
    FUZZ_CHECK(fs::exists(strEntry), "the desktop entry is written");
    if (!plan.strPrevLine) {
        FUZZ_CHECK(ReadIfThere(strList) == before, "a file that is ours already is not written");
        return;
    }
    const auto undo =
        mimeapps::PlanUndo(kProgram, plan.strPrevEntry.value_or(""), *plan.strPrevLine, plan.nMade);
    FUZZ_CHECK(std::holds_alternative<mimeapps::Plan>(undo), "our own files undo");
    FUZZ_CHECK(mimeapps::Apply(std::get<mimeapps::Plan>(undo), strWhy), "the undo is written");
    FUZZ_CHECK(ReadIfThere(strList) == before, "undo gives the file back byte for byte");
    FUZZ_CHECK(!fs::exists(strEntry), "undo takes our desktop entry away");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(fuzzing::Folder() + "/.local/share/applications");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    const bool bExists = size > 0;
    CheckEdits(strInput, bExists);
    CheckFiles(strInput, bExists);
    return 0;
}
