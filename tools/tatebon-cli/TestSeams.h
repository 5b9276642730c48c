// tools/tatebon-cli/TestSeams.h
#pragma once

class CTatebonDoc;

// Failures that no real book or machine gives on demand, for the command-line tests
// only. They are environment variables, not options, so no user meets them in --help:
//
//   TATEBON_TEST_SEAM_FAIL_THREAD_START=1  the first worker thread cannot be created
//   TATEBON_TEST_SEAM_FAIL_THREAD_START=all  no worker thread can be created
//   TATEBON_TEST_SEAM_PAGE_START=P:OFFSET[:STATE]  check: after pagination, page P's
//                                          recorded start is OFFSET (in state STATE, 0
//                                          when left out)
//
// A malformed value is ignored.

// At start-up, before any command runs.
void ApplyStartupTestSeams();
// Between pagination and the comparison of check.
void ApplyPageStartTestSeam(CTatebonDoc& doc);
