// reader/Resources.cpp
// FIXME: skeleton; the menu and accelerator tables are being written.
#include "reader/Resources.h"

std::optional<CKeyStroke> ParseKeyName(std::string_view) {
    return std::nullopt;
}
CMenu MainMenu() {
    return {128, {}};
}
CMenu PageControlMenu() {
    return {132, {}};
}
CMenu F5Menu() {
    return {140, {}};
}
std::optional<unsigned> LookupAccelerator(const CKeyStroke&) {
    return std::nullopt;
}
