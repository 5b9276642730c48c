// typeset/Pagination.h
#pragma once
#include "typeset/CellRules.h"

class CPaginator;
class CTatebonDoc;

// Stops a running pagination pass, resets the document's page starts and starts the
// next pass over the grid: the one way pagination is (re)started. The first call gives
// the paginator its document and starts its thread. Runs on the owner's thread and
// blocks until the previous pass has stopped; returns once the new pass is triggered.
// The cursor is reset too, so no page layout may be running.
//
// False when the paginator's thread is not running and cannot be started: the failure
// is reported (platform/ErrorReport.h), no pass runs and nothing is waited for; the
// page starts are reset all the same, so page layout records its own from page 0.
[[nodiscard]] bool StartPagination(CPaginator& paginator, CTatebonDoc& doc, const WalkGrid& grid);

// Stops a running pass at its next page start and blocks until the thread is idle, so
// that nothing more is written into the document; then marks pagination finished with
// nLastPage as the last page (the owner has just emptied the document). Does nothing
// but the marking when the thread is not running.
void StopPagination(CPaginator& paginator, int nLastPage);

// Blocks until the running pass has finished (CPaginator::m_bFinished): true then.
// False, at once, when the paginator's thread is not running, or as soon as it exits.
[[nodiscard]] bool WaitForPagination(const CPaginator& paginator);
