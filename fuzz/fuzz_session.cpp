// fuzz/fuzz_session.cpp: any bytes as a `tatebon-cli session` script on the sample
// book (a script that begins with "# with the wipe" runs with the page-turn wipe, the
// others without; one with a "/" or waiting over a minute in all is not run). The run ends with
// status 0, 1 or 2, never a crash or a hang; status 2 comes with "session: line N:" for the first
// line that cannot run, and only then.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/FuzzSupport.h"
#include "tools/tatebon-cli/Commands.h"
#include "tools/tatebon-cli/SessionScript.h"

namespace {

std::string g_strBookBytes;

// A quarter of the device's size each way: every line kind behaves as on the full
// window, and a run costs a sixth of the time (drawing and surfaces shrink).
constexpr int kClientW = 120, kClientH = 160;
const std::string kClient = std::to_string(kClientW) + "x" + std::to_string(kClientH);

// Upright pages (no rotation of each rendered page) in a large font (few glyphs to a
// page): what a run costs is rendering, and the exit status depends on neither.
constexpr const char* kProfile = "[VIEW]\nROTATION=0\n[FONT]\nBODY=240\n";
constexpr const char* kProfileNoWipe =
    "[VIEW]\nROTATION=0\n[FONT]\nBODY=240\n[PAGE]\nNO_ACTION=1\n";

// What a script holds as the script's reader sees it: the first line that must stop
// the run (1-based; one that does not parse, or a tap outside the window; 0 for none)
// and the clock time its waits before that line add up to.
struct ScriptShape {
    int nBadLine = 0;
    int64_t nWaitMs = 0;
};

ScriptShape ReadShape(const std::string& strScript) {
    ScriptShape shape;
    std::istringstream in(strScript);
    std::string strLine;
    for (int nLine = 1; std::getline(in, strLine); ++nLine) {
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        std::string strError;
        const auto line = ParseSessionLine(strLine, &strError);
        if (!strError.empty()) {
            shape.nBadLine = nLine;
            break;
        }
        if (const auto* pTap = line ? std::get_if<TapLine>(&*line) : nullptr) {
            if (pTap->nX >= kClientW || pTap->nY >= kClientH) {
                shape.nBadLine = nLine;
                break;
            }
        } else if (const auto* pWait = line ? std::get_if<WaitLine>(&*line) : nullptr) {
            shape.nWaitMs += std::min<int64_t>(pWait->nMs, INT64_MAX / 2);
        }
    }
    return shape;
}

// Every timer of the window fires well within a minute (the clock's too), and each
// further tick only draws the status line again: a script that waits longer in all
// is not run, as a longer input is not.
constexpr int64_t kMaxWaitMs = 60'000;

// Runs the script with stdout and stderr caught; the exit status.
int RunCaught(const std::string& strScript, std::string& strErr) {
    std::ostringstream out, err;
    std::streambuf* pOldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* pOldErr = std::cerr.rdbuf(err.rdbuf());
    std::istringstream in(strScript);
    const int nStatus = RunSessionScript(fuzzing::Folder() + "/book.txt", in, kClient);
    std::cout.rdbuf(pOldOut);
    std::cerr.rdbuf(pOldErr);
    strErr = err.str();
    return nStatus;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::ifstream in(TATEBON_SOURCE_DIR "/samples/sample.txt", std::ios::binary);
    g_strBookBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (g_strBookBytes.empty()) {
        std::cerr << "fuzz_session: cannot read samples/sample.txt\n";
        std::abort();
    }
    const std::string strRinza = fuzzing::Folder() + "/.config/Rinza";
    if (mkdir(strRinza.c_str(), 0700) != 0) std::abort();
    // Relative paths in shots and answers land in the private folder, and a script
    // with a "/" is not run: nothing outside the folder is ever written or opened.
    if (chdir(fuzzing::Folder().c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string strScript(reinterpret_cast<const char*>(data), size);
    if (strScript.find('/') != std::string::npos) return 0;
    const ScriptShape shape = ReadShape(strScript);
    if (shape.nWaitMs > kMaxWaitMs) return 0;
    // A book the run moved or changed is put back.
    fuzzing::WriteFileOrDie(fuzzing::Folder() + "/book.txt", g_strBookBytes);
    // The page-turn wipe draws line by line and would take most of every run: only a
    // script that begins with this comment turns pages with it (a bare "#" was too
    // common among mutated scripts, which are often comments).
    static constexpr std::string_view kWipeMark = "# with the wipe";
    const bool bWipe = strScript.starts_with(kWipeMark);
    fuzzing::WriteFileOrDie(fuzzing::Folder() + "/.config/Rinza/Tatebon.ini",
                            bWipe ? kProfile : kProfileNoWipe);

    std::string strErr;
    const int nStatus = RunCaught(strScript, strErr);
    FUZZ_CHECK(nStatus >= 0 && nStatus <= 2, "a session ends with status 0, 1 or 2");
    const int nBad = shape.nBadLine;
    if (nStatus == 2) {
        // The run stops at the bad line: its message is the last line on stderr. (The
        // message quotes the line, which may itself hold "session: line ".)
        const std::string strMark = "session: line " + std::to_string(nBad) + ": ";
        FUZZ_CHECK(nBad > 0, "status 2 only for a bad line");
        FUZZ_CHECK(!strErr.empty() && strErr.back() == '\n', "status 2 says why");
        const size_t nPrev =
            strErr.size() < 2 ? std::string::npos : strErr.rfind('\n', strErr.size() - 2);
        const size_t nLast = nPrev == std::string::npos ? 0 : nPrev + 1;
        FUZZ_CHECK(strErr.compare(nLast, strMark.size(), strMark) == 0,
                   "status 2 names the bad line, last");
    }
    return 0;
}
