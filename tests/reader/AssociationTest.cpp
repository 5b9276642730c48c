// tests/reader/AssociationTest.cpp: 32826, the reader as the desktop's default for
// text files and back.
#include <gtest/gtest.h>

#include "tests/reader/ViewFixture.h"

namespace {}  // namespace
