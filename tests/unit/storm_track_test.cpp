// The storm track file of the asymmetric vortex models: lines grouped into
// cycles (the count in the log, the hour-zero replacement, quadrant data,
// hemispheres, both layouts), the tracks that are refused, the coverage of
// the run, and the pair of cycles around the model time (backward
// extrapolation, one cycle per call, a track that begins before the run,
// the last storm held past the end).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "support/storm_track.hpp"
#include "wind/storm_track.hpp"

namespace {

using testing_support::cycle_line;
using testing_support::CycleLine;
using testing_support::stop_and_stderr;
using testing_support::write_file;

class StormTrackFile : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::GBLINPUTDIR = dir.path().string();
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::trackunit);
        LogCapture::TearDown();
    }
    // Writes the lines as "fort.22" and reads them with hour zero at t0.
    wind::StormTrack read(const std::vector<CycleLine>& lines, double t0 = 0.0, bool generalized = false) {
        std::string text;
        for (const CycleLine& l : lines) text += cycle_line(l, generalized);
        write_file(dir / "fort.22", text);
        wind::StormTrack track;
        track.layout = generalized ? wind::TrackLayout::generalized : wind::TrackLayout::asymmetric;
        io::units::close(wind::trackunit);
        wind::open_storm_track_file("fort.22");
        wind::readStormTrack(track, t0);
        io::units::close(wind::trackunit);
        return track;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

CycleLine line(int cycle, int hour, std::array<int, 4> flags = {1, 1, 1, 1},
               std::array<double, 4> rmax = {20.0, 20.0, 20.0, 20.0}) {
    CycleLine l;
    l.cycle = cycle;
    l.hour = hour;
    l.flags = flags;
    l.rmax = rmax;
    return l;
}

// The count of cycles goes to the log alone, in two columns; a hundred
// cycles do not fit.
TEST_F(StormTrackFile, CycleCountInTheLog) {
    std::vector<CycleLine> two;
    for (int c = 1; c <= 2; ++c)
        for (int k = 0; k < 4; ++k) two.push_back(line(c, 6 * (c - 1)));
    EXPECT_EQ(read(two).num_cycles(), 2);
    EXPECT_NE(log().find("INFO: caller: There are  2 cycles in the fort.22 input file\n"), std::string::npos)
        << log();
    EXPECT_EQ(screen().find("cycles"), std::string::npos);

    back_to_mark();
    std::vector<CycleLine> hundred;
    for (int c = 1; c <= 100; ++c) hundred.push_back(line(c, c));
    EXPECT_EQ(read(hundred).num_cycles(), 100);
    EXPECT_NE(log().find("There are ** cycles in the fort.22 input file\n"), std::string::npos) << log();
}

// A second hour-zero cycle replaces the first and keeps the radii of the
// quadrants it does not flag; within a cycle the last line flagging a
// quadrant wins, and a quadrant never flagged has no radius. Letters "S" and
// "W" give south and west, "E" east, and a lower-case "s" and "e" read as the
// upper-case letters; the
// motion gives the translation components.
TEST_F(StormTrackFile, CyclesFromLines) {
    CycleLine first = line(1, 0, {1, 1, 1, 1}, {20, 30, 40, 50});
    CycleLine second = line(2, 0, {1, 0, 1, 0}, {11, 99, 33, 99});
    second.lat = 261;
    second.dir = 90;
    second.speed = 10;
    CycleLine later_a = line(3, 6, {0, 1, 0, 0}, {0, 25, 0, 0});
    later_a.lat = 305;
    later_a.ns = 'S';
    later_a.ew = 'W';
    CycleLine later_b = line(3, 6, {0, 1, 0, 0}, {0, 27, 0, 0});
    later_b.lat = 555;  // not the cycle's first line: its header plays no part
    CycleLine east = line(4, 12, {1, 0, 0, 0}, {15, 0, 0, 0});
    east.ns = 's';
    east.ew = 'e';
    const wind::StormTrack t = read({first, second, later_a, later_b, east});

    ASSERT_EQ(t.num_cycles(), 3);
    const wind::TrackCycle& c1 = t.cycle(1);
    EXPECT_EQ(c1.line, 2);
    EXPECT_EQ(c1.cycle_num, 2);
    EXPECT_DOUBLE_EQ(c1.lat, 26.1);
    EXPECT_DOUBLE_EQ(c1.lon, -80.0);
    EXPECT_EQ(c1.rmaxw, (std::array<double, 4>{11, 30, 33, 50}));
    EXPECT_DOUBLE_EQ(c1.utrans, 10.0);
    EXPECT_NEAR(c1.vtrans, 0.0, 1e-14);
    EXPECT_EQ(c1.cycletime, 0.0);

    const wind::TrackCycle& c2 = t.cycle(2);
    EXPECT_EQ(c2.line, 3);
    EXPECT_DOUBLE_EQ(c2.lat, -30.5);
    EXPECT_EQ(c2.ilat, -305);
    EXPECT_DOUBLE_EQ(c2.lon, -80.0);
    EXPECT_EQ(c2.rmaxw, (std::array<double, 4>{0, 27, 0, 0}));
    EXPECT_EQ(c2.quadflag, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(c2.cycletime, 21600.0);

    const wind::TrackCycle& c3 = t.cycle(3);
    EXPECT_DOUBLE_EQ(c3.lat, -25.0);
    EXPECT_DOUBLE_EQ(c3.lon, 80.0);
    EXPECT_EQ(c3.ilon, -800);
}

// The generalized layout: the isotach of a line is its place in its cycle,
// with B and the boundary-layer maximum wind per quadrant, and the centre
// in single precision.
TEST_F(StormTrackFile, GeneralizedLayout) {
    CycleLine a = line(1, 0, {1, 1, 0, 0}, {20, 21, 0, 0});
    a.lat = 253;
    a.gahm = {1.1, 1.2, 1.3, 1.4, 61, 62, 63, 64};
    CycleLine b = line(1, 0, {1, 0, 0, 1}, {30, 0, 0, 34});
    b.gahm = {2.1, 2.2, 2.3, 2.4, 71, 72, 73, 74};
    const wind::StormTrack t = read({a, b, line(2, 6)}, 0.0, true);
    const wind::TrackCycle& c = t.cycle(1);
    EXPECT_EQ(c.lat, static_cast<double>(static_cast<float>(25.3)));
    EXPECT_EQ(c.quadflag4[0], (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(c.quadflag4[1], (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_EQ(c.quadflag4[3], (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(c.rmaxw4[0][1], 30.0);
    EXPECT_EQ(c.rmaxw4[3][1], 34.0);
    EXPECT_EQ(c.hollbs4[1][0], 1.2);
    EXPECT_EQ(c.vmaxesbl4[3][1], 74.0);
    EXPECT_EQ(c.ir4[0][0], 40);
    EXPECT_EQ(c.hollb, 1.2);
}

// Tracks that cannot drive a storm end the run, naming the cycle or line.
TEST_F(StormTrackFile, RefusedTracks) {
    struct Case {
        std::string name;
        std::string text;
        bool generalized;
        int status;
        std::string message;
    };
    std::string unreadable = cycle_line(line(2, 6));
    unreadable.replace(53, 4, "9x0 ");
    std::string five;
    for (int k = 0; k < 5; ++k) five += cycle_line(line(7, 0), true);
    CycleLine pole = line(2, 6);
    pole.lat = 955;
    CycleLine no_pressure = line(2, 6);
    no_pressure.pc = 0;
    // A flagged isotach of the generalized layout without a Holland B, with
    // a negative radius; an unflagged quadrant's values are not looked at.
    CycleLine no_b = line(2, 6), negative_radius = line(2, 6);
    no_b.flags = {1, 0, 1, 1};
    no_b.gahm = {1.2, -3.0, 0.0, 1.2, 80.0, 80.0, 80.0, 80.0};
    negative_radius.ir = {40, 40, 40, -5};
    const std::vector<Case> cases = {
        {"one cycle", cycle_line(line(3, 0)) + cycle_line(line(3, 0)), false, 1,
         "ERROR: caller: The storm track fort.22 holds one cycle only (cycle 3, line 1); the storm needs at least "
         "two cycles.\n"},
        {"times not increasing", cycle_line(line(1, 0)) + cycle_line(line(2, 6)) + cycle_line(line(3, 6)), false, 1,
         "Cycle 3 of fort.22 (line 3) is at hour 6, not later than cycle 2 (line 2) at hour 6.\n"},
        {"backwards", cycle_line(line(1, 6)) + cycle_line(line(2, 0)), false, 1,
         "Cycle 2 of fort.22 (line 2) is at hour 0, not later than cycle 1"},
        {"latitude", cycle_line(line(1, 0)) + cycle_line(pole), false, 1,
         "Line 2 of fort.22: the latitude 955 (tenths of a degree) lies beyond a pole.\n"},
        {"pressure", cycle_line(line(1, 0)) + cycle_line(no_pressure), false, 1,
         "Line 2 of fort.22: the central pressure 0 and the outer pressure 1010 must be positive."},
        {"empty", "\n", false, 1, "The storm track fort.22 holds no line.\n"},
        {"unreadable", cycle_line(line(1, 0)) + unreadable, false, 2, "At line 2 of file"},
        {"no Holland B", cycle_line(line(1, 0), true) + cycle_line(no_b, true), true, 1,
         "Line 2 of fort.22: the Holland B 0 of quadrant 3 is not positive.\n"},
        {"negative isotach radius", cycle_line(line(1, 0), true) + cycle_line(negative_radius, true), true, 1,
         "Line 2 of fort.22: the isotach radius -5 of quadrant 4 is negative.\n"},
        {"five isotachs", five, true, 1,
         "The GAHM fort.22 input file has more than 4 isotachs  in cycle 7.\n"},
    };
    for (const Case& c : cases) {
        back_to_mark();
        write_file(dir / "fort.22", c.text);
        const std::size_t before = log().size();
        wind::StormTrack track;
        track.layout = c.generalized ? wind::TrackLayout::generalized : wind::TrackLayout::asymmetric;
        wind::open_storm_track_file("fort.22");
        const auto [status, err] = stop_and_stderr([&] { wind::readStormTrack(track, 0.0); });
        io::units::close(wind::trackunit);
        EXPECT_EQ(status, c.status) << c.name;
        const std::string said = log().substr(before) + err;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.name << "\n" << said;
        if (c.status == 1) {
            EXPECT_NE(said.find("ERROR: windTerminate: HYLOMA terminating."), std::string::npos) << c.name;
        }
    }

    back_to_mark();
    std::filesystem::remove(dir / "fort.22");
    const auto [status, err] = stop_and_stderr([] { wind::open_storm_track_file("fort.22"); });
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("Cannot open the storm track file"), std::string::npos) << err;
}

// The run's end model time must not pass the last cycle; with a start time
// the cycles count from it.
TEST_F(StormTrackFile, CoverageOfTheRun) {
    struct Case {
        double statim;
        int nt;
        bool covered;
    };
    // Cycles at hours 0, 6, 12 from the start: 72 steps of 600 s end on the
    // last cycle; 73 pass it, also when the run starts on day 2.
    for (const Case c : {Case{0.0, 72, true}, Case{0.0, 73, false}, Case{2.0, 72, true}, Case{2.0, 73, false}}) {
        back_to_mark();
        global::STATIM = c.statim;
        global::nt = c.nt;
        global::dtdp = 600.0;
        global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
        const std::size_t before = log().size();
        const int status = testing_support::stop_status(
            [&] { read({line(1, 0), line(2, 6), line(3, 12)}, c.statim * 86400.0); });
        EXPECT_EQ(status, c.covered ? -1 : 1) << c.statim << " " << c.nt;
        if (!c.covered) {
            EXPECT_NE(log().find("There aren't enough data in the fort.22 file to cover the entire "
                                 "run time.\n",
                                 before),
                      std::string::npos);
        }
    }
    // A run of 0.5 days from day 2 with a track of 6 hours: the run ends at
    // 216000 s, past the last cycle at 194400 s.
    back_to_mark();
    global::STATIM = 2.0;
    global::nt = 72;
    global::dtdp = 600.0;
    global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
    EXPECT_EQ(testing_support::stop_status([&] { read({line(1, 0), line(2, 6)}, 172800.0); }), 1);
    EXPECT_NE(log().find("The run ends at model time 216000 s; the last cycle of fort.22 (line 2) is at 194400 s."),
              std::string::npos)
        << log();
}

// The pair of cycles: backward extrapolation before the first cycle, one
// cycle on per call (extrapolating when the call jumps past two), and past
// the last cycle the last storm held with two warnings at every call.
TEST_F(StormTrackFile, PairOfCyclesAroundTheTime) {
    wind::StormTrack t = read({line(1, 6), line(2, 12), line(3, 18), line(4, 24), line(5, 30)});
    struct Step {
        double time;
        int i1;
        double w;
        int warnings;
    };
    const std::vector<Step> steps = {
        {0.0, 1, -1.0, 0},
        {50000.0, 2, (50000.0 - 43200.0) / 21600.0, 0},
        {90000.0, 3, (90000.0 - 64800.0) / 21600.0, 0},
        {100000.0, 4, (100000.0 - 86400.0) / 21600.0, 0},
        {110000.0, 4, 1.0, 1},
        {111000.0, 4, 1.0, 1},
    };
    for (const Step& s : steps) {
        const std::size_t before = log().size();
        const wind::CyclePair p = wind::chooseCyclePair(t, s.time);
        EXPECT_EQ(p.i1, s.i1) << s.time;
        EXPECT_EQ(p.i2, s.i1 + 1) << s.time;
        EXPECT_DOUBLE_EQ(p.w, s.w) << s.time;
        const std::string said = log().substr(before);
        EXPECT_EQ(count(said, "WARNING: caller: HYLOMA simulation time is later than the last data in fort.22.\n"
                              "WARNING: caller: The simulation has run out of meteorological data.\n"),
                  s.warnings)
            << s.time << said;
    }
    EXPECT_GT(steps[2].w, 1.0);
    EXPECT_NE(screen().find("The simulation has run out of meteorological data."), std::string::npos);
}

// A track that begins before the time of the first call (a continued run's
// track counts its hours from the restart) starts at the pair around that
// time; a call on a cycle's own time ends the pair before it.
TEST_F(StormTrackFile, TrackBeginningBeforeTheRun) {
    wind::StormTrack t = read({line(1, -9), line(2, -3), line(3, 3), line(4, 9)}, 10800.0);
    wind::CyclePair p = wind::chooseCyclePair(t, 10800.0);
    EXPECT_EQ(p.i1, 2);
    EXPECT_DOUBLE_EQ(p.w, 0.5);
    p = wind::chooseCyclePair(t, 21600.0);
    EXPECT_EQ(p.i1, 2);
    EXPECT_EQ(p.w, 1.0);

    back_to_mark();
    t = read({line(1, -12), line(2, -6), line(3, 0), line(4, 6)}, 0.0);
    p = wind::chooseCyclePair(t, 0.0);
    EXPECT_EQ(p.i1, 2);
    EXPECT_EQ(p.w, 1.0);
}

}  // namespace
