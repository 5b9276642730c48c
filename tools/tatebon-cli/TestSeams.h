// tools/tatebon-cli/TestSeams.h
#pragma once

// Failures that no real book or machine gives on demand, for the command-line tests
// only. They are environment variables, not options, so no user meets them in --help:
//
//   TATEBON_TEST_SEAM_FAIL_THREAD_START=1  the first worker thread cannot be created
//
// A malformed value is ignored.

// At start-up, before any command runs.
void ApplyStartupTestSeams();
