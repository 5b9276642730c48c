// platform/Power.cpp
// FIXME: skeleton; the sysfs reader is being written.
#include "platform/Power.h"

CSysfsPowerSource::CSysfsPowerSource(std::string strRoot) : m_strRoot(std::move(strRoot)) {}
std::optional<PowerStatus> CSysfsPowerSource::Read() {
    return PowerStatus{};
}
