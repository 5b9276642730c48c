// platform/HeadlessHost.cpp
// FIXME: skeleton; the in-memory window is being written.
#include "platform/DC.h"
#include "platform/ViewHost.h"

CHeadlessHost::CHeadlessHost(int nWidth, int nHeight, Clock clock)
    : m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_clock(clock),
      m_start(std::chrono::steady_clock::now()) {
    (void)m_surface.Create(nWidth, nHeight);
}
CHeadlessHost::~CHeadlessHost() = default;
void CHeadlessHost::Attach(IViewWindow* pWindow) {
    m_pWindow = pWindow;
}
CRect CHeadlessHost::GetClientRect() const {
    return {0, 0, m_nWidth, m_nHeight};
}
CRect CHeadlessHost::GetWindowRect() const {
    return {0, 0, m_nWidth, m_nHeight};
}
CRect CHeadlessHost::GetWorkArea() const {
    return {0, 0, m_nWidth, m_nHeight};
}
std::unique_ptr<CDC> CHeadlessHost::GetWindowDC() {
    auto pDC = std::make_unique<CDC>();
    pDC->CreateCompatibleDC(nullptr);
    pDC->SelectObject(&m_surface);
    return pDC;
}
void CHeadlessHost::Present(const CRect&) {}
void CHeadlessHost::Invalidate(std::optional<CRect>) {}
void CHeadlessHost::PostMessage(unsigned, uintptr_t, intptr_t) {}
void CHeadlessHost::PostCommand(unsigned) {}
void CHeadlessHost::SetTimer(unsigned, unsigned) {}
void CHeadlessHost::KillTimer(unsigned) {}
void CHeadlessHost::Sleep(int) {}
CLocalTime CHeadlessHost::GetLocalTime() const {
    return m_localTime;
}
void CHeadlessHost::ShowTitlePopup(std::u16string_view, const CRect&) {}
void CHeadlessHost::RunTimedMessage(std::u16string_view) {}
int CHeadlessHost::MessageBox(std::u16string_view, unsigned) {
    return IDNO;
}
void CHeadlessHost::PumpMessages() {}
void CHeadlessHost::AdvanceClock(int64_t) {}
int64_t CHeadlessHost::Now() const {
    return m_nManualNow;
}
void CHeadlessHost::SetLocalTime(const CLocalTime& t) {
    m_localTime = t;
}
void CHeadlessHost::QueueBoxAnswer(int) {}
void CHeadlessHost::SetPaintListener(std::function<void(const CRect&)> fn) {
    m_paintListener = std::move(fn);
}
void CHeadlessHost::SetCommandHandler(std::function<void(unsigned)> fn) {
    m_commandHandler = std::move(fn);
}
void CHeadlessHost::Resize(int nWidth, int nHeight) {
    m_nWidth = nWidth;
    m_nHeight = nHeight;
}
