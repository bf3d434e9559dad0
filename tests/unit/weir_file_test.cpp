// The weir file set-up on a barrier built by hand: the hot start shift of
// weir times and schedule points, and schedule files shared by several
// weirs, read once each, with the scratch file of the group texts.
#include "weir/weir_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "weir/time_varying.hpp"
#include "weir/weir.hpp"

namespace {

using testing_support::LogCapture;
using testing_support::stop_status;
using testing_support::write_file;
namespace tvwb = time_varying_weir_boundary;

// One internal barrier of three node pairs: face A nodes 1, 2, 3 at x = 0,
// y = 0, 10, 20 (entries 1, 2, 3); face B nodes 6, 5, 4 at x = 1 facing
// them (entries 4, 5, 6). The weir, the
// schedule and the scratch files all live in the fixture's directory.
class WeirFile : public LogCapture {
protected:
    static constexpr int N = 3;
    // Builds the whole barrier state before each test: one segment of 3 node pairs, counted once
    // in nvell, while the other boundary arrays have 6 entries because both faces are listed. A
    // test that needs another layout must change these arrays together, since entry j and entry N
    // + j have to stay the two sides of one pair.
    void SetUp() override {
        LogCapture::SetUp();
        const int nvel = 2 * N, np = 2 * N;
        mesh::NP = np;
        mesh::ICS = 1;
        boundaries::NVEL = nvel;
        boundaries::nbou = 1;
        hyloma::allocate(boundaries::nvell, "nvell", 1, N);
        hyloma::allocate(boundaries::nbv, "nbv", nvel, 0);
        hyloma::allocate(boundaries::lbcodei, "lbcodei", nvel, 4);
        hyloma::allocate(boundaries::ibconn, "ibconn", nvel, 0);
        hyloma::allocate(boundaries::barlanht, "barlanht", nvel, 0.0);
        hyloma::allocate(boundaries::barinht, "barinht", nvel, 1.5);
        hyloma::allocate(mesh::X, "X", np, 0.0);
        hyloma::allocate(mesh::Y, "Y", np, 0.0);
        for (int j = 1; j <= N; ++j) {
            // Face B is numbered backwards, so b runs 6, 5, 4 while j runs 1, 2, 3. Entry 4 is
            // therefore node 6, which faces node 1. ibconn is filled in both directions, so the
            // node across is found from either entry.
            const int a = j, b = 2 * N + 1 - j;
            boundaries::nbv(j) = a;
            boundaries::nbv(N + j) = b;
            boundaries::ibconn(j) = b;
            boundaries::ibconn(N + j) = a;
            mesh::X(a) = 0.0;
            // The two nodes of a pair share their y, giving 0, 10 and 20. The x1, y1, x2, y2 of
            // the weir lines below repeat these coordinates exactly, and that is how a line names
            // its pair.
            mesh::Y(a) = mesh::Y(b) = 10.0 * (j - 1);
            mesh::X(b) = 1.0;
        }
        boundaries::nfluxib = 1;
        weir::found_tvw_nml = true;
        sizes::INPUTDIR = sizes::GLOBALDIR = sizes::LOCALDIR = dir.path().string();
        // The product of these two values is 3600 s, which differs from the 18030 s handed to
        // WEIR_SETUP below. A shift worked out from them instead of from the argument would fail
        // the expectations.
        global::dtdp = 30.0;
        global::iths = 120;
    }
    // Must run before WEIR_SETUP, which reads these files. Each schedule is written under its bare
    // name, the one the weir lines give in schedulefile.
    void files(const std::string& weirs, const std::vector<std::pair<std::string, std::string>>& schedules = {}) {
        write_file(dir / "fort.tvw", weirs);
        for (const auto& [name, text] : schedules) write_file(dir / name, text);
    }
};

TEST_F(WeirFile, HotShiftMovesMarkedWeirsByTheHotStartTimeOnlyAtAHotStart) {
    struct Case {
        int ihot;
        int hot;
        double shift;  // -1: the run stops
    };
    // One day and one hour, 90000 s. The cold start cases receive it too, so their expected 0
    // shows that ihot, not a zero time, suppresses the shift.
    const double written = 86400.0 + 3600.0;
    // With ihot 0 no mark matters, not even 7 or an absent one. With any of the nonzero ihot
    // values, 1 gives the full time, 0 and an absent mark give 0, and 7 stops the run.
    const std::vector<Case> cases = {
        {0, 1, 0.0},       {0, 7, 0.0},  {0, tvwb::null_int, 0.0},  {67, 1, written},
        {568, 1, written}, {17, 0, 0.0}, {68, tvwb::null_int, 0.0}, {67, 7, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IHOT " + std::to_string(c.ihot) + ", hot " + std::to_string(c.hot));
        if (c.shift < 0.0) {
            EXPECT_EQ(stop_status([&] { tvwb::weir_hot_shift(c.ihot, c.hot, written); }), 1);
            EXPECT_NE(log().find("ERROR: PARSE_TIME_VARYING_WEIR_INFO: INCORRECT HOT START VALUE SPECIFIED. HOT=1 OR "
                                 "HOT=0 FOR HOT START RELATIVE TIME VARYING WEIRS.\n"),
                      std::string::npos);
        } else {
            // Exact equality is meant: the shift is either 0 or the given time unchanged, with no
            // arithmetic to round it.
            EXPECT_EQ(tvwb::weir_hot_shift(c.ihot, c.hot, written), c.shift);
        }
    }
}

TEST_F(WeirFile, HotStartShiftsTheWeirTimesAndTheMarkedSchedulePoints) {
    // Law 1 on pair 1 (hot = 1), a schedule on pair 2 (hot = 1 starting
    // 600 s in) whose first point is marked hot and whose second is not, a
    // law 2 failure on pair 3 (hot = 1, its duration never moves).
    files(
        "3\n"
        "x1 = 0.0, y1 = 0.0, x2 = 1.0, y2 = 0.0, varytype = 1, zf = 0.5, timestarthour = 1, timeendhour = 2, hot = 1\n"
        "x1=0 y1=10 x2=1 y2=10 varytype=3 schedulefile='gate.sch' timestartsec=600 hot=1\n"
        "X1=0, Y1=20, X2=1, Y2=20, VARYTYPE=2, ZF=0.2, ETA_MAX=1.2, FAILUREDURATIONMIN=10, HOT=1\n",
        {{"gate.sch", "2\ntimestartsec=0 timeendsec=300 zf=0.5 hot=1\ntimestartsec=600 timeendsec=900 zf=-99993\n"}});
    // 5 h and 30 s, 18030 s. At the hot start pair 1 must then change from 21630 s to 25230 s.
    const double written = 3600.0 * 5 + 30.0;
    for (int ihot : {0, 67}) {
        SCOPED_TRACE("IHOT " + std::to_string(ihot));
        // Taken before IHOT and the set-up change the globals; back() at the end of the pass
        // returns to it, so the second start does not build on the first.
        testing_support::StateMark mark;
        global::IHOT = ihot;
        tvwb::WEIR_SETUP(ihot == 0 ? 0.0 : written);
        const double shift = ihot == 0 ? 0.0 : written;
        // Pair 1: both its entries (1 and 4) change from 1 h to 2 h after the
        // shift.
        for (int I : {1, 4}) {
            EXPECT_EQ(tvwb::bar_deg(I), 1);
            EXPECT_EQ(tvwb::bar_varytype(I), 1);
            EXPECT_EQ(tvwb::bar_deg_start(I), 3600.0 + shift);
            EXPECT_EQ(tvwb::bar_deg_end(I), 7200.0 + shift);
            EXPECT_EQ(tvwb::barht_final(I), 0.5);
        }
        for (int I : {2, 5}) {
            EXPECT_EQ(tvwb::bar_varytype(I), 3);
            // bar_schedule is indexed by the entry number itself, unlike schedule, which counts
            // from 0. The weir's own start moves to 18630 s at the hot start, independently of the
            // marks on its schedule points.
            EXPECT_EQ(tvwb::bar_schedule[static_cast<std::size_t>(I)].ts, 600.0 + shift);
        }
        // Asserted, not just expected, because the lines below index into the schedule and its
        // points.
        ASSERT_EQ(tvwb::schedule.size(), 1u);
        const auto& points = tvwb::schedule[0].points;
        ASSERT_EQ(tvwb::schedule[0].npoints, 2);
        // The mark counts point by point. At the hot start the first point moves to 18030 to 18330
        // s while the unmarked second stays at 600 to 900 s, so the points need no longer be in
        // time order.
        EXPECT_EQ(points[0].start, 0.0 + shift);
        EXPECT_EQ(points[0].end, 300.0 + shift);
        EXPECT_EQ(points[1].start, 600.0);
        EXPECT_EQ(points[1].end, 900.0);
        for (int I : {3, 6}) {
            EXPECT_EQ(tvwb::bar_varytype(I), 2);
            // 10 minutes is a length of time, not a moment, so it stays 600 s in both passes in
            // spite of hot = 1.
            EXPECT_EQ(tvwb::bar_failure_duration(I), 600.0);
            EXPECT_EQ(tvwb::bar_eta_max(I), 1.2);
        }
        EXPECT_EQ(weir::int_tvw, 1);
        EXPECT_EQ(weir::ext_tvw, 0);
        mark.back();
    }
}

TEST_F(WeirFile, HotSevenIsIgnoredAtAColdStartAndRefusedAtAHotStart) {
    files("1\nx1=0 y1=0 x2=1 y2=0 varytype=1 zf=0.5 timestartsec=60 timeendsec=120 hot=7\n");
    for (int ihot : {0, 367}) {
        SCOPED_TRACE("IHOT " + std::to_string(ihot));
        testing_support::StateMark mark;
        global::IHOT = ihot;
        // Both passes hand over 900 s. At the cold start the weir still begins at 60 s, not 960 s,
        // and stop_status gives -1 because nothing stopped.
        const int status = stop_status([] { tvwb::WEIR_SETUP(900.0); });
        if (ihot == 0) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(tvwb::bar_deg_start(1), 60.0);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(log().find("ERROR: PARSE_TIME_VARYING_WEIR_INFO: INCORRECT HOT START VALUE SPECIFIED."),
                      std::string::npos);
        }
        mark.back();
    }
}

TEST_F(WeirFile, TwoScheduleFilesOfThreeWeirsAreReadOnceEachAndFollowedByEveryWeir) {
    // Pairs 3 and 1 share "b.sch" (with their own start times), pair 2
    // follows "a.sch"; the names are padded and given out of order.
    files(
        "3\n"
        "x1=0 y1=20 x2=1 y2=20 varytype=3 schedulefile='  b.sch' loop=1 nloops=2\n"
        "x1=0 y1=10 x2=1 y2=10 varytype=3 schedulefile='a.sch'\n"
        "x1=0 y1=0 x2=1 y2=0 varytype=3 schedulefile='b.sch' timestartmin=5\n",
        {{"a.sch", "1\ntimeendsec=60 zf=-99990\n"},
         {"b.sch", "2\ntimeendsec=30 zf=-99992 delta=0.5\ntimestartsec=60, timeendsec=90, zf=-99991, delta=0.5\n"}});
    tvwb::WEIR_SETUP();
    EXPECT_EQ(tvwb::nschedules, 2);
    // The list is in order of name, not of first use: "b.sch" comes first in the weir file but is
    // number 2. The padded and the plain spelling count as one file.
    EXPECT_EQ(tvwb::schedule_list, (std::vector<std::string>{"a.sch", "b.sch"}));
    EXPECT_EQ(tvwb::schedule[0].npoints, 1);
    EXPECT_EQ(tvwb::schedule[1].npoints, 2);
    EXPECT_EQ(tvwb::schedule[1].points[1].zf, -99991.0);
    struct Expect {
        int entry;
        int schedule;
        double ts;
        int loop;
    };
    // Each weir fills both entries of its pair, so the first line, at y = 20, gives entries 3 and
    // 6. Only the last line has a start time, 5 minutes or 300 s; an absent start or loop is 0.
    for (const Expect& e : {Expect{3, 2, 0.0, 1}, Expect{6, 2, 0.0, 1}, Expect{2, 1, 0.0, 0}, Expect{5, 1, 0.0, 0},
                            Expect{1, 2, 300.0, 0}, Expect{4, 2, 300.0, 0}}) {
        SCOPED_TRACE("entry " + std::to_string(e.entry));
        const auto& c = tvwb::bar_schedule[static_cast<std::size_t>(e.entry)];
        EXPECT_EQ(c.index, e.schedule);
        EXPECT_EQ(*c.name, tvwb::schedule_list[static_cast<std::size_t>(e.schedule - 1)]);
        // The entries point into the schedule's own points instead of holding copies. Anything
        // that reallocates those points after the set-up would leave these pointers dangling.
        EXPECT_EQ(c.points, tvwb::schedule[static_cast<std::size_t>(e.schedule - 1)].points.data());
        EXPECT_EQ(c.ts, e.ts);
        EXPECT_EQ(c.loop, e.loop);
        EXPECT_EQ(c.L, 1);
    }
    // The group texts stay in the local directory; the schedule's scratch
    // file is gone.
    EXPECT_EQ(testing_support::read_file(dir / "namelist.scratch"),
              "&TimeVaryingWeir x1=0 y1=20 x2=1 y2=20 varytype=3 schedulefile='  b.sch' loop=1 nloops=2 /\n"
              "&TimeVaryingWeir x1=0 y1=10 x2=1 y2=10 varytype=3 schedulefile='a.sch' /\n"
              "&TimeVaryingWeir x1=0 y1=0 x2=1 y2=0 varytype=3 schedulefile='b.sch' timestartmin=5 /\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "namelist2.scratch"));
    EXPECT_NE(log().find("INFO: PARSE_TIME_VARYING_WEIR_INFO: Time varying weir file was found. Time varying weirs "
                         "have been specified.\n"),
              std::string::npos);
}

}  // namespace
