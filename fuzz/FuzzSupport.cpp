// fuzz/FuzzSupport.cpp
#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzing {

// Gives fuzz targets a throwaway environment and ways to stop hard when something fails. The first
// call to Folder creates the directory, points the environment variables into it and registers its
// removal; later calls return the same path. Setup errors abort, since a run without its folder or
// files would prove nothing.
void InvariantFailed(const char* szCond, std::string_view what, const char* szFile, int nLine) {
    std::fprintf(stderr, "%s:%d: invariant failed: %.*s (%s)\n", szFile, nLine,
                 static_cast<int>(what.size()), what.data(), szCond);
    // abort runs no atexit handlers, so RemoveFolder is not called on this path.
    std::abort();
}

namespace {

std::string MakeFolder() {
    struct stat st {};
    const std::string strBase =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string strTemplate = strBase + "/tatebon-fuzz-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so strTemplate holds the real name afterwards.
    if (!mkdtemp(strTemplate.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    return strTemplate;
}

void SetUpEnvironment(const std::string& strFolder) {
    // Parents come before children, because mkdir creates a single level.
    for (const char* sz : {"/.config", "/.local", "/.local/share", "/Documents", "/run"}) {
        const std::string strPath = strFolder + sz;
        if (mkdir(strPath.c_str(), 0700) != 0) {
            std::perror("fuzz: mkdir");
            std::abort();
        }
    }
    setenv("HOME", strFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (strFolder + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (strFolder + "/.local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (strFolder + "/Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (strFolder + "/run").c_str(), 1);
    setenv("TMPDIR", strFolder.c_str(), 1);
    setenv("FONTCONFIG_FILE", TATEBON_SOURCE_DIR "/tests/fonts/fonts.conf", 0);
}

// Never deleted, so the string still exists when RemoveFolder runs during exit.
std::string* g_pFolder = nullptr;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(*g_pFolder, ec);
}

}  // namespace

const std::string& Folder() {
    // No lock guards this first call, so it must finish before other threads use Folder.
    if (!g_pFolder) {
        g_pFolder = new std::string(MakeFolder());
        SetUpEnvironment(*g_pFolder);
        std::atexit(RemoveFolder);
    }
    return *g_pFolder;
}

void WriteFileOrDie(const std::string& strPath, std::string_view bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches late write errors.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", strPath.c_str());
        std::abort();
    }
}

}  // namespace fuzzing
