// tests/support/TestMain.cpp: the main of every GoogleTest program. CTest cannot hand a
// discovered test more than one environment variable, and a test program run by hand
// has none, so the variables the tests rely on get their defaults here: the project's
// folders and its own font configuration, so that font results never depend on what
// else the machine has installed. A variable already set is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string strSource = TATEBON_DEFAULT_SOURCE_DIR;
    setenv("TATEBON_SOURCE_DIR", strSource.c_str(), 0);
    setenv("TATEBON_BINARY_DIR", TATEBON_DEFAULT_BINARY_DIR, 0);
    setenv("FONTCONFIG_FILE", (strSource + "/tests/fonts/fonts.conf").c_str(), 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
