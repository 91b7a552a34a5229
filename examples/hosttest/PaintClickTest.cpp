// The paint program's clicks, one scripted case each, on the simulation's own controls. Every
// case starts with zorsim::reset() alone, which also puts back what the module keeps for the
// whole process, its double-click clocks among it: so the cases pass in any order, also all
// in one process, as ctest runs them once more (shuffled and repeated, see CMakeLists.txt).
#include "Paint.h"

#include <ZORDll/sim/ZORSim.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Click {
    int x, y;
    DWORD releasedAt; // pressed 50 ms before
    bool shift;
};

struct ClickCase {
    const char* name;
    std::vector<Click> clicks;
    int dots;
    int fills;
};

std::ostream& operator<<(std::ostream& out, const ClickCase& c) {
    return out << c.name;
}

// The releases of different cases lie less than the double-click time apart: a clock left
// running by one case would make another case's first release a double click.
const ClickCase kCases[] = {
    {"OneClick", {{10, 10, 1000, false}}, 1, 0},
    {"OneShiftClick", {{20, 20, 1200, true}}, 1, 0},
    {"OneClickOnTheMonitorLeftOfTheMainOne", {{-30, 40, 1350, false}}, 1, 0},
    {"TwoClicks300msApartFill", {{10, 10, 1000, false}, {12, 10, 1300, false}}, 2, 1},
    {"TwoClicks600msApartDoNot", {{10, 10, 1100, false}, {10, 10, 1700, false}}, 2, 0},
    {"ThreeQuickClicksFillTwice",
     {{10, 10, 1000, false}, {10, 10, 1200, false}, {10, 10, 1400, false}},
     3,
     2},
};

class PaintClickTest : public ::testing::TestWithParam<ClickCase> {
protected:
    void SetUp() override {
        zorsim::reset(); // a fresh desktop, and the module as a fresh process has it
        init = paint.inputSetup(zorsim::createWindow(), zorsim::instance());
        ASSERT_EQ(input.Init(&init), 0);
    }

    void click(const Click& c) {
        zorsim::setCursorPos(c.x, c.y);
        zorsim::setVirtualKey(VK_SHIFT, c.shift ? 0x80 : 0);
        zorsim::setTickCount(c.releasedAt - 50);
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        paint.frame(input);
        zorsim::setTickCount(c.releasedAt);
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        paint.frame(input);
    }

    Paint paint;
    ZORInputInit init;
    ZORInputDevice input;
};

TEST_P(PaintClickTest, DrawsADotAtEachClickAndFillsAtEachDoubleClick) {
    const ClickCase& c = GetParam();
    for (const Click& each : c.clicks)
        click(each);
    EXPECT_EQ(paint.fills, c.fills);
    ASSERT_EQ(paint.dotCount, c.dots);
    for (int i = 0; i < c.dots; ++i) {
        EXPECT_EQ(paint.dots[i].x, c.clicks[i].x);
        EXPECT_EQ(paint.dots[i].y, c.clicks[i].y);
        EXPECT_EQ(paint.dots[i].shift, c.clicks[i].shift);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PaintClickTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
