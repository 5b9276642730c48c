// platform/Power.h
#pragma once
#include <memory>
#include <optional>
#include <string>

// The power state as the status indicator reads it. 255 in either field means the
// system cannot tell, as on a desktop without a battery.
struct PowerStatus {
    int nACLineStatus = 255;    // 1 on mains, 0 on battery, 255 unknown
    int nBatteryPercent = 255;  // 0..100, 255 unknown
    friend bool operator==(const PowerStatus&, const PowerStatus&) = default;
};

// Where the power state comes from; replaceable so the indicator can be tested.
class IPowerSource {
public:
    virtual ~IPowerSource() = default;
    // Fresh values, or nullopt when they cannot be read now (that tick is skipped).
    virtual std::optional<PowerStatus> Read() = 0;
};

// The power supplies under a sysfs folder (/sys/class/power_supply by default).
// Batteries are the supplies whose "type" is Battery, leaving out "scope" Device
// (a mouse's or a pen's) and "present" 0. With no battery (also a missing or empty
// folder): mains 255 and charge 255. Otherwise mains is 1 when a supply of another type
// is "online" 1, else 0; the charge is the "capacity" of the first battery by name,
// else 255. Only an I/O error on a file that exists is a failed read.
class CSysfsPowerSource : public IPowerSource {
public:
    explicit CSysfsPowerSource(std::string strRoot = "/sys/class/power_supply");
    std::optional<PowerStatus> Read() override;

private:
    std::string m_strRoot;
};

// Always the same answer; for headless runs and tests.
class CFixedPowerSource : public IPowerSource {
public:
    explicit CFixedPowerSource(std::optional<PowerStatus> status = PowerStatus{})
        : m_status(status) {}
    std::optional<PowerStatus> Read() override { return m_status; }
    void Set(std::optional<PowerStatus> status) { m_status = status; }

private:
    std::optional<PowerStatus> m_status;
};
