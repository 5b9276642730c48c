// document/Document.h
#pragma once
#include <string>

// The part of a document that the application framework would provide: the path of
// the open file and the title derived from it. Paths stay native (bytes) for file
// operations; the title is the file name as UTF-16, for display and profile keys.
class CDocument {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    virtual ~CDocument() = default;

    // A new, untitled document: forgets the path and the title.
    virtual bool OnNewDocument();
    // Loads the file; on success the caller records the path with SetPathName.
    virtual bool OnOpenDocument(const std::string& strPath) = 0;

    // Opens a file as the framework does: OnOpenDocument, then the path on success.
    bool OpenDocumentFile(const std::string& strPath);

    void SetPathName(const std::string& strPath);
    const std::string& GetPathName() const { return m_strPathName; }
    // The file's name without its folder, decoded from UTF-8; empty while untitled.
    const std::u16string& GetTitle() const { return m_strTitle; }
    // The title a document opened from strPath has.
    static std::u16string TitleOf(const std::string& strPath);

private:
    std::string m_strPathName;
    std::u16string m_strTitle;
};
