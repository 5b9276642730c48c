// fuzz/Replay.cpp: runs a fuzz target's function over saved inputs without libFuzzer,
// so that the ordinary build and its tests keep every input that once failed fixed.
//
//   <target>_replay FILE|FOLDER...   each file, and each file in each folder, once
//
// Exit status 0 when every input ran; an input that breaks an invariant aborts (its
// name is printed first), and a path that cannot be read is status 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    bool bOk = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(path, ec))
                if (e.is_regular_file()) files.push_back(std::filesystem::absolute(e.path()));
        } else if (std::filesystem::exists(path, ec)) {
            files.push_back(std::filesystem::absolute(path));
        } else {
            std::fprintf(stderr, "replay: no such file or folder %s\n", argv[i]);
            bOk = false;
        }
    }
    std::sort(files.begin(), files.end());
    // After the paths are found: a target may change the working folder.
    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& f : files)
        bOk = RunFile(f) && bOk;
    std::fprintf(stderr, "replay: %zu inputs\n", files.size());
    return bOk ? 0 : 1;
}
