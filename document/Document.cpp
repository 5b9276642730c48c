// document/Document.cpp
#include "document/Document.h"

#include "platform/Codec.h"
#include "platform/Files.h"

// Keeps path and title in step, clearing or setting both together.
bool CDocument::OnNewDocument() {
    m_strPathName.clear();
    m_strTitle.clear();
    return true;
}

bool CDocument::OpenDocumentFile(const std::string& strPath) {
    // A failed load returns before SetPathName, so the previous path and title stay in place.
    if (!OnOpenDocument(strPath)) return false;
    SetPathName(strPath);
    return true;
}

void CDocument::SetPathName(const std::string& strPath) {
    m_strPathName = strPath;
    m_strTitle = TitleOf(strPath);
}

std::u16string CDocument::TitleOf(const std::string& strPath) {
    return Utf8ToUtf16(FileNameOf(strPath));
}
