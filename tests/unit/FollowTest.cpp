// TalUtil's link to a keyboard manager's recorder (CKBFollowManager): what the follower is
// told and when, and the registrations' own table.
#include "SimFixture.h"

#include "../../src/platform/talutil/Follow.h"

#include <new>
#include <vector>

namespace {

struct Told {
    int step;
    bool transition;
    DWORD time;
    bool operator==(const Told& o) const {
        return step == o.step && transition == o.transition && time == o.time;
    }
};
std::ostream& operator<<(std::ostream& os, const Told& t) {
    return os << "{" << t.step << ", " << t.transition << ", " << t.time << "}";
}

void TALUTIL_CALL follow(void* context, int step, const CKBTransition* transition) {
    static_cast<std::vector<Told>*>(context)->push_back(
        {step, transition != nullptr, transition ? transition->time : 0});
}

constexpr int TAKEN = CKB_FOLLOW_TAKEN, REFRESHED = CKB_FOLLOW_REFRESHED, ENDED = CKB_FOLLOW_ENDED;

class FollowTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
    }
    void TearDown() override {
        CKBFollowManager(&keys, nullptr, &told);
        keys.EndWindowMessageMode();
        zorsim::setWindowProcedure(nullptr);
        SimTest::TearDown();
    }
    void send(UINT msg, DWORD time) { zorsim::sendMessage(window, msg, 0, 0, time, POINT{0, 0}); }

    std::vector<Told> told;
};

// Each transition taken, by NextTransition or by a Refresh, and each Refresh of the mode;
// the end of the mode, by EndWindowMessageMode or WM_NCDESTROY; and again in the next mode.
// Outside the mode nothing is told.
TEST_F(FollowTest, TheFollowerIsToldEachTakeEachRefreshOfTheModeAndEachEnd) {
    ASSERT_EQ(CKBFollowManager(&keys, &follow, &told), 1);
    keys.Refresh();
    EXPECT_TRUE(told.empty()) << "outside the mode";
    send(WM_LBUTTONDOWN, 10);
    send(WM_LBUTTONUP, 20);
    send(WM_RBUTTONDOWN, 30);
    EXPECT_TRUE(told.empty()) << "a transition received is not one taken";
    EXPECT_TRUE(keys.NextTransition(nullptr));
    keys.Refresh();
    keys.Refresh();
    keys.Refresh();
    keys.EndWindowMessageMode();
    keys.Refresh();
    send(WM_MBUTTONDOWN, 40);
    EXPECT_TRUE(keys.NextTransition(nullptr));
    send(WM_NCDESTROY, 50);
    EXPECT_EQ(told, (std::vector<Told>{{TAKEN, true, 10},
                                       {REFRESHED, true, 20},
                                       {REFRESHED, true, 30},
                                       {REFRESHED, false, 0},
                                       {ENDED, false, 0},
                                       {TAKEN, true, 40},
                                       {ENDED, false, 0}}));
}

// A place taken only for a setting, before any message, is no mode: giving it back ends
// nothing.
TEST_F(FollowTest, APlaceWithoutAWindowEndsNoMode) {
    ASSERT_EQ(CKBFollowManager(&keys, &follow, &told), 1);
    ASSERT_TRUE(keys.SetExtraButtons(true));
    keys.EndWindowMessageMode();
    ASSERT_TRUE(keys.SetExtraButtons(true));
    ASSERT_TRUE(keys.SetExtraButtons(false));
    EXPECT_TRUE(told.empty());
}

// Eight managers are followed at a time, beside the places of the mode; a second
// registration of one takes the first one's place, an end with another context changes
// nothing, and a manager constructed at the same address is followed no more.
TEST_F(FollowTest, EightManagersAreFollowedAndEachRegistrationIsItsOwn) {
    std::vector<Told> others;
    CKBManager managers[8];
    EXPECT_EQ(CKBFollowManager(nullptr, &follow, &others), 0) << "no manager";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(CKBFollowManager(&managers[i], &follow, &others), 1) << i;
    EXPECT_EQ(CKBFollowManager(&keys, &follow, &others), 1);
    EXPECT_EQ(CKBFollowManager(&managers[7], &follow, &others), 0) << "every entry taken";
    EXPECT_EQ(CKBFollowManager(&keys, &follow, &told), 1) << "the same manager again";
    EXPECT_EQ(CKBFollowManager(&keys, nullptr, &others), 1);
    send(WM_LBUTTONDOWN, 10);
    EXPECT_TRUE(keys.NextTransition(nullptr));
    EXPECT_EQ(told, (std::vector<Told>{{TAKEN, true, 10}}));
    EXPECT_TRUE(others.empty());

    managers[0].~CKBManager();
    new (&managers[0]) CKBManager;
    EXPECT_EQ(CKBFollowManager(&managers[7], &follow, &others), 1) << "the entry given back";
    managers[0].OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(managers[0].NextTransition(nullptr));
    EXPECT_TRUE(others.empty()) << "the manager constructed anew is not followed";
    for (CKBManager& manager : managers) {
        CKBFollowManager(&manager, nullptr, &others);
        manager.EndWindowMessageMode();
    }
}

} // namespace
