// tests/platform/GoldenImage.h
#pragma once
#include <string>

class CBitmap;

// Compares a bitmap with tests/golden/<strName>.png, pixel by pixel (stride padding
// is not compared), and fails the current test when more than nTolerance pixels
// differ or the sizes do not match. On a failure it writes <strName>.actual.png and
// <strName>.diff.png (differing pixels red, the rest faded) into golden-out/ of the
// build folder. With TATEBON_UPDATE_GOLDEN=1 in the environment it rewrites the golden
// file instead, for review in the commit.
void ExpectMatchesGolden(const CBitmap& actual, const std::string& strName, int nTolerance);
