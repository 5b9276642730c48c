// tests/platform/GoldenImage.cpp
#include "tests/platform/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/Bitmap.h"
#include "platform/Png.h"
#include "tests/support/TestEnv.h"

namespace {

// Run directly rather than through ctest, the drawing tests still see only the
// project's fonts. Set before anything asks fontconfig.
[[maybe_unused]] const bool g_bFontsPinned = [] {
    const std::string strConf = SourceDir() + "/tests/fonts/fonts.conf";
    // The final 0 keeps a value that is already set, so a configuration chosen by the caller wins.
    // setenv reports success in that case too.
    return setenv("FONTCONFIG_FILE", strConf.c_str(), 0) == 0;
}();

bool UpdateRequested() {
    const char* p = std::getenv("TATEBON_UPDATE_GOLDEN");
    // Only the exact value 1 counts; an unset variable, or one such as "true", means an ordinary
    // comparison.
    return p && std::string_view(p) == "1";
}

// Differing pixels red; equal ones as a faded copy of the image.
void WriteDiff(const CBitmap& actual, const CBitmap& golden, const std::string& strPath) {
    // Both images must have the same size, which the caller has checked.
    CBitmap diff;
    if (!diff.Create(actual.Width(), actual.Height())) return;
    // Maps 0..255 to 128..255, so black turns mid-grey, 200 becomes 228 and white stays white.
    // Equal areas remain recognisable but pale next to the red.
    auto fade = [](int c) { return 128 + c / 2; };
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            const COLORREF cr = actual.GetPixel(x, y);
            diff.SetPixel(x, y,
                          cr == golden.GetPixel(x, y)
                              ? RGB(fade(GetRValue(cr)), fade(GetGValue(cr)), fade(GetBValue(cr)))
                              : RGB(255, 0, 0));
        }
    }
    WritePng(diff, strPath);
}

int CountDifferences(const CBitmap& a, const CBitmap& b) {
    // Loops over the size of a alone, so b must be as large; a differing pixel counts once,
    // however far apart its colours are.
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

}  // namespace

void ExpectMatchesGolden(const CBitmap& actual, const std::string& strName, int nTolerance) {
    const std::string strGolden = SourceDir() + "/tests/golden/" + strName + ".png";
    // Nothing is compared in this mode, so the test passes if the file can be written.
    if (UpdateRequested()) {
        std::filesystem::create_directories(std::filesystem::path(strGolden).parent_path());
        ASSERT_TRUE(WritePng(actual, strGolden)) << strGolden;
        std::cout << "rewrote " << strGolden << "\n";
        return;
    }
    CBitmap golden;
    const bool bRead = ReadPng(strGolden, &golden);
    const bool bSameSize =
        bRead && golden.Width() == actual.Width() && golden.Height() == actual.Height();
    // The -1 is never taken for a match, because bSameSize is tested first below.
    const int nDiffering = bSameSize ? CountDifferences(actual, golden) : -1;
    if (bSameSize && nDiffering <= nTolerance) return;
    const std::string strOut = BinaryDir() + "/golden-out";
    // Taking the parent of the whole path also creates subfolders when strName contains a slash.
    std::filesystem::create_directories(
        std::filesystem::path(strOut + "/" + strName).parent_path());
    // Written even without a readable golden, so there is still an image to look at. The golden
    // copy and the diff need two images of equal size.
    WritePng(actual, strOut + "/" + strName + ".actual.png");
    if (bSameSize) WritePng(golden, strOut + "/" + strName + ".golden.png");
    if (bSameSize) WriteDiff(actual, golden, strOut + "/" + strName + ".diff.png");
    ADD_FAILURE() << strName << ": "
                  << (!bRead       ? "no readable golden " + strGolden
                      : !bSameSize ? std::string("size differs from the golden")
                                   : std::to_string(nDiffering) + " pixels differ, tolerance " +
                                         std::to_string(nTolerance))
                  << "; actual and diff in " << strOut
                  << " (TATEBON_UPDATE_GOLDEN=1 rewrites the golden)";
}
