// platform/ViewHost.h
#pragma once
#include "platform/Types.h"

// What the reader's view asks of the window it lives in. The desktop shell implements
// it over a real window; CHeadlessHost implements it in memory for tests and the
// command-line tool. The view calls it on the user-interface thread only.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    // The view's drawing area in device pixels; left = top = 0.
    virtual CRect GetClientRect() const = 0;
};

// A window that exists only in memory: a client area of a chosen size.
class CHeadlessHost : public IViewHost {
public:
    explicit CHeadlessHost(int nWidth = 480, int nHeight = 640)
        : m_nWidth(nWidth), m_nHeight(nHeight) {}

    CRect GetClientRect() const override { return {0, 0, m_nWidth, m_nHeight}; }

    void Resize(int nWidth, int nHeight) {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }

private:
    int m_nWidth, m_nHeight;
};
