// reader/RecentFileList.cpp
// FIXME: skeleton; the recent-file list is being written.
#include "reader/RecentFileList.h"

void CRecentFileList::Load() {}
void CRecentFileList::Add(const std::string&) {}
void CRecentFileList::Remove(int) {}
void CRecentFileList::Save() const {}
