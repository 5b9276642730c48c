// fuzz/FuzzSupport.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares, under libFuzzer and under the plain replay driver
// (fuzz/Replay.cpp) alike.

// Each target defines these; the replay driver calls them as libFuzzer would.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An invariant of the code under test. A failure names the invariant and where it was
// checked on stderr and aborts, which libFuzzer reports as a crash and saves the input;
// the replay driver fails with it.
#define FUZZ_CHECK(cond, what)                                                  \
    do {                                                                        \
        if (!(cond)) fuzzing::InvariantFailed(#cond, what, __FILE__, __LINE__); \
    } while (0)

namespace fuzzing {

[[noreturn]] void InvariantFailed(const char* szCond, std::string_view what, const char* szFile,
                                  int nLine);

// A private folder for the process (under /dev/shm when it exists, so that file
// writes and fsync cost little), made on first use; HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_DOCUMENTS_DIR, XDG_RUNTIME_DIR and TMPDIR point into it, so that no
// target touches the user's profile, documents or desktop files. FONTCONFIG_FILE is
// the project's (the IPAex fonts only) unless already set. Removed at exit.
const std::string& Folder();

// Writes bytes to a file, replacing it; aborts when it cannot (the run could test
// nothing).
void WriteFileOrDie(const std::string& strPath, std::string_view bytes);

// Reads the first bytes of the input as settings, one at a time: a byte that is not
// there reads as 0, so every input is a valid choice.
class CByteReader {
public:
    CByteReader(const uint8_t* pData, size_t nSize) : m_p(pData), m_pEnd(pData + nSize) {}
    uint8_t Byte() { return m_p == m_pEnd ? 0 : *m_p++; }
    // lo..hi, both included.
    int Range(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    const uint8_t* Rest() const { return m_p; }
    size_t RestSize() const { return static_cast<size_t>(m_pEnd - m_p); }

private:
    const uint8_t* m_p;
    const uint8_t* m_pEnd;
};

}  // namespace fuzzing
