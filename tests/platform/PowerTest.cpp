// tests/platform/PowerTest.cpp
#include "platform/Power.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"

namespace {

// A file of a fake power-supply tree: "AC/online" = "1\n". A null text makes a folder
// of that name, which exists but cannot be read as a file.
struct Node {
    // Relative to Root(). The first folder names a supply, as "BAT0" in "BAT0/capacity".
    std::string strPath;
    const char* szText;
};

struct PowerCase {
    const char* szName;
    std::vector<Node> tree;
    // std::nullopt stands for a read that fails, which differs from PowerStatus{255, 255}, the
    // answer when no battery counts.
    std::optional<PowerStatus> expected;
};

class SysfsPowerTest : public ::testing::TestWithParam<PowerCase> {
protected:
    std::string Root() const { return m_home.File("power_supply"); }
    // Creates the root before the loop, so an empty tree still gives an existing, empty folder.
    // Nodes are made in list order.
    void Build(const std::vector<Node>& tree) const {
        std::filesystem::create_directories(Root());
        for (const Node& n : tree) {
            const std::filesystem::path path = Root() + "/" + n.strPath;
            // A file needs just its parent, while a null text makes the path itself a folder.
            // Folders that already exist are accepted, so "AC/type" and "AC/online" can share
            // "AC".
            std::filesystem::create_directories(n.szText ? path.parent_path() : path);
            if (n.szText) WriteBytes(path.string(), n.szText);
        }
    }

    // Built anew with the fixture for each case, so no case sees supplies left by another.
    CTempHome m_home;
};

TEST_P(SysfsPowerTest, ReadsTheSupplies) {
    const PowerCase& c = GetParam();
    Build(c.tree);
    EXPECT_EQ(CSysfsPowerSource(Root()).Read(), c.expected);
}

const std::vector<Node> kMains{{"AC/type", "Mains\n"}, {"AC/online", "1\n"}};
const std::vector<Node> kMainsOff{{"AC/type", "Mains\n"}, {"AC/online", "0\n"}};

// Takes the left list by value, so the shared kMains and kMainsOff stay unchanged when a case
// extends them.
std::vector<Node> operator+(std::vector<Node> a, const std::vector<Node>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Node> Battery(const std::string& strName, const char* szCapacity) {
    std::vector<Node> nodes{{strName + "/type", "Battery\n"}};
    // With a null capacity the entry is left out altogether. UnreadableCapacityFails relies on
    // this: it adds a folder at "BAT0/capacity", where a file must not already stand.
    if (szCapacity) nodes.push_back({strName + "/capacity", szCapacity});
    return nodes;
}

// The first number of PowerStatus is line power, the second the charge. UsbCharging has no mains,
// but "usb/online" is 1 and BAT0 holds 42, so {1, 42} is expected; the same kind of battery with
// no line at all gives 0 first. Where no battery counts, both are 255 even if "AC/online" is 1.
// FirstBatteryByName creates BAT1 before BAT0, so the expected 70 cannot come from creation order.
// The lambda's names must be unique and free of punctuation, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Power, SysfsPowerTest,
    ::testing::Values(
        PowerCase{"OnMains", kMains + Battery("BAT0", "80\n"), PowerStatus{1, 80}},
        PowerCase{"OnBatteryLow", kMainsOff + Battery("BAT0", "15\n"), PowerStatus{0, 15}},
        PowerCase{"UsbCharging",
                  Battery("BAT0", "42\n") +
                      std::vector<Node>{{"usb/type", "USB\n"}, {"usb/online", "1\n"}},
                  PowerStatus{1, 42}},
        PowerCase{"BatteryWithoutAnyLine", Battery("BAT0", "50\n"), PowerStatus{0, 50}},
        PowerCase{"EmptyFolder", {}, PowerStatus{255, 255}},
        PowerCase{"MainsWithoutBatteryTellsNothing", kMains, PowerStatus{255, 255}},
        PowerCase{"DeviceBatteryIsNotOurs",
                  kMainsOff + Battery("hid-mouse", "5\n") +
                      std::vector<Node>{{"hid-mouse/scope", "Device\n"}},
                  PowerStatus{255, 255}},
        PowerCase{"DeviceBatteryLeftOutBeforeOurs",
                  Battery("a-pen", "5\n") + std::vector<Node>{{"a-pen/scope", "Device\n"}} +
                      Battery("BAT1", "60\n"),
                  PowerStatus{0, 60}},
        PowerCase{"EmptyBayIsNoBattery",
                  kMains + Battery("BAT0", "0\n") + std::vector<Node>{{"BAT0/present", "0\n"}},
                  PowerStatus{255, 255}},
        PowerCase{"NoCapacity", kMainsOff + Battery("BAT0", nullptr), PowerStatus{0, 255}},
        PowerCase{"FirstBatteryByName", Battery("BAT1", "30\n") + Battery("BAT0", "70\n"),
                  PowerStatus{0, 70}},
        PowerCase{"UnreadableCapacityFails",
                  kMains + Battery("BAT0", nullptr) + std::vector<Node>{{"BAT0/capacity", nullptr}},
                  std::nullopt},
        PowerCase{"UnreadableOnlineFails",
                  Battery("BAT0", "50\n") +
                      std::vector<Node>{{"AC/type", "Mains\n"}, {"AC/online", nullptr}},
                  std::nullopt}),
    [](const auto& p) { return std::string(p.param.szName); });

// Unlike the cases above, the root itself is absent here. That counts as having no battery, not as
// a failed read.
TEST(SysfsPowerSource, MissingFolderHasNoBattery) {
    CTempHome home;
    EXPECT_EQ(CSysfsPowerSource(home.File("nowhere")).Read(), (PowerStatus{255, 255}));
}

}  // namespace
