// The symmetric Holland storm: reading the track (dropped repeats, forecast
// hours, times across a year end, calm lines, bad files), the pair of
// records around the model time and its continuation after a restart, and
// the wind and pressure at the nodes (profile, turning in both hemispheres,
// storm number, the centre, a storm without wind, a calm interval).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "support/storm_track.hpp"
#include "wind/holland.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_and_stderr;
using testing_support::stop_status;
using testing_support::track_line;
using testing_support::TrackLine;
using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;
constexpr double nm_km = 1.852000003180799;

// The storm's parameters at one time.
struct Storm {
    double lat = 0, lon = 0, cpress = 0, spd = 0, rrp = 0, rmw = 0, tvx = 0, tvy = 0;
    bool operator==(const Storm&) const = default;
};

class HollandStorm : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        reference(2005, 8, 28, 0);
        wind::bladj = 0.9;
        mark_state();
    }
    void TearDown() override {
        io::units::close(22);
        LogCapture::TearDown();
    }
    static void reference(int year, int month, int day, int hour) {
        wind::irefyr = year;
        wind::irefmo = month;
        wind::irefday = day;
        wind::irefhr = hour;
        wind::timeConv(year, month, day, hour, 0, 0.0, wind::windreftime);
    }
    void track(const std::vector<TrackLine>& lines) {
        std::string text;
        for (const TrackLine& l : lines) text += track_line(l);
        write_file(dir / "fort.22", text);
    }
    static Storm storm(double t) {
        Storm s;
        wind::getHollandStormData(s.lat, s.lon, s.cpress, s.spd, s.rrp, s.rmw, s.tvx, s.tvy, t);
        return s;
    }
    static std::vector<double> times() {
        std::vector<double> t;
        for (const wind::TrackRecord& r : wind::holland_track) t.push_back(r.time);
        return t;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TrackLine best(const std::string& date, int lat, int lon, int vmax = 100, int pc = 950, int rmw = 20) {
    return TrackLine{"BEST", date, 0, lat, 'N', lon, 'W', vmax, pc, 200, rmw};
}
TrackLine forecast(const std::string& date, int hour, int lat, int lon, std::string type = "OFCL") {
    return TrackLine{type, date, hour, lat, 'N', lon, 'W', 90, 960, 200, 25};
}

// Repeated dates are dropped with the first line winning; a forecast's
// hour-0 line after the best track of its date is dropped, its later hours
// count on from that record; the values are turned into SI units.
TEST_F(HollandStorm, TrackTimesAndDroppedLines) {
    track({best("2005082800", 250, 800), best("2005082800", 260, 810), best("2005082806", 255, 805),
           forecast("2005082806", 0, 999, 999), forecast("2005082806", 12, 265, 815),
           forecast("2005082806", 24, 275, 825), forecast("2005082806", 24, 300, 900)});
    wind::readHollandTrack();
    EXPECT_EQ(times(), (std::vector<double>{0.0, 21600.0, 64800.0, 108000.0}));
    const wind::TrackRecord& first = wind::holland_track[0];
    EXPECT_EQ(first.lat, 25.0);
    EXPECT_EQ(first.lon, -80.0);
    EXPECT_EQ(first.cpress, 95000.0);
    EXPECT_EQ(first.spd, 100 * 0.51444444);
    EXPECT_EQ(first.rrp, 200 * nm_km * 1000.0);
    EXPECT_EQ(first.rmw, 20 * nm_km);
    EXPECT_EQ(wind::holland_track[2].line, 5);
    EXPECT_EQ(wind::holland_track[2].type, "OFCL");

    // Each record moves from the one before; the first takes the second's.
    double u = 0.0, v = 0.0;
    vortex::uvtrans(25.0, -80.0, 25.5, -80.5, 0.0, 21600.0, u, v);
    EXPECT_EQ(wind::holland_track[1].tvx, u);
    EXPECT_EQ(wind::holland_track[1].tvy, v);
    EXPECT_EQ(first.tvx, u);
    EXPECT_LT(u, 0.0);
    EXPECT_GT(v, 0.0);
}

// A track that starts with a forecast hour counts it from its own date, and
// times run on across the end of a (leap) year.
TEST_F(HollandStorm, ForecastHoursAndTheYearEnd) {
    reference(2004, 12, 31, 12);
    track({forecast("2004123112", 6, 250, 800), forecast("2004123112", 18, 260, 800), best("2005010112", 270, 800),
           best("2005010200", 280, 800)});
    wind::readHollandTrack();
    EXPECT_EQ(times(), (std::vector<double>{21600.0, 64800.0, 86400.0, 129600.0}));
}

// A calm line is reported once each; inside a calm interval the storm has
// no parameters, only its position.
TEST_F(HollandStorm, CalmLines) {
    track({best("2005082800", 250, 800), forecast("2005082806", 0, 260, 800, "CALM"),
           forecast("2005082806", 6, 270, 800, "CALM"), best("2005082818", 280, 800)});
    wind::readHollandTrack();
    EXPECT_EQ(count(log(), "ECHO: getHollandStormData: The fort.22 file contains at least one \"CALM\" line."), 2)
        << log();
    const Storm s = storm(10800.0);
    EXPECT_DOUBLE_EQ(s.lat, 25.5);
    EXPECT_EQ(s.cpress, wind::calm_value);
    EXPECT_EQ(s.rmw, wind::calm_value);
    EXPECT_EQ(s.tvy, wind::calm_value);
}

// Files that cannot drive a storm end the run, naming what is wrong.
TEST_F(HollandStorm, BadTrackFiles) {
    struct Case {
        std::string text;
        int status;
        std::string message;
    };
    const std::string b1 = track_line(best("2005082800", 250, 800));
    std::string letters = track_line(best("2005082806", 255, 805));
    letters.replace(53, 4, "9x0 ");
    const std::vector<Case> cases = {
        {b1 + track_line(forecast("2005082806", 12, 260, 800, "TEST")), 1,
         "ERROR: getHollandStormData: Only \"BEST\", \"OFCL\", or \"CALM\" are allowed in the 5th column of fort.22.\n"
         "ERROR: getHollandStormData: Line 2 of fort.22: the record type is \"TEST\".\n"},
        {b1 + track_line(TrackLine{"OFCL", "2005082806", 12, 260, 'N', 800, 'W', 90, 0, 100, 20}), 1,
         "The storm hindcast/forecast input file (unit 22) contains invalid data for central pressure or Rmax."},
        {b1 + track_line(best("2005082718", 255, 805)), 1, "Line 2 of fort.22: the record's time lies before"},
        {b1 + track_line(best("2005082806", 955, 805)), 1, "Line 2 of fort.22: the latitude 955"},
        {"", 1, "ERROR: getHollandStormData: fort.22 holds no track record.\n"},
        {b1 + letters, 2, "At line 2 of file"},
    };
    for (const Case& c : cases) {
        back_to_mark();
        write_file(dir / "fort.22", c.text);
        const std::size_t before = log().size();
        const auto [status, err] = stop_and_stderr([] { wind::readHollandTrack(); });
        EXPECT_EQ(status, c.status) << c.message;
        const std::string said = log().substr(before) + err;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        if (c.status == 1) {
            EXPECT_NE(said.find("ERROR: windTerminate: HYLOMA terminating."), std::string::npos);
        }
        io::units::close(22);
    }

    back_to_mark();
    std::filesystem::remove(dir / "fort.22");
    EXPECT_EQ(stop_status([] { wind::readHollandTrack(); }), 1);
    EXPECT_NE(log().find("ERROR: getHollandStormData: The symmetric vortex parameter file was not found. HYLOMA "
                         "terminating."),
              std::string::npos);
}

// The run must lie within the track: its end, and its start strictly
// before the last record.
TEST_F(HollandStorm, TrackCoverage) {
    track({best("2005082800", 250, 800), best("2005082806", 255, 805), best("2005082812", 260, 810)});
    global::nt = 73;
    global::dtdp = 600.0;
    global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
    EXPECT_EQ(stop_status([] { storm(0.0); }), 1);
    EXPECT_NE(log().find("ERROR: getHollandStormData: The fort.22 file ends before RNDAY."), std::string::npos);

    back_to_mark();
    global::nt = 72;
    global::dtdp = 600.0;
    global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
    EXPECT_EQ(stop_status([] { storm(43200.0); }), 1);
    EXPECT_NE(log().find("does not contain times/dates that correspond to the HYLOMA current model time."),
              std::string::npos);

    back_to_mark();
    global::nt = 72;
    global::dtdp = 600.0;
    global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
    EXPECT_EQ(stop_status([] { storm(-1.0); }), 1);
}

// The storm between two records, and a step longer than their spacing:
// one record on per call, extrapolating. Past the last record (a run whose
// end was not checked against the track) the last storm holds, with a
// warning at every call.
TEST_F(HollandStorm, PairOfRecordsAroundTheTime) {
    track({best("2005082800", 250, 800, 100, 950, 20), best("2005082806", 256, 806, 80, 970, 30),
           best("2005082812", 260, 810, 60, 990, 40)});
    const Storm mid = storm(5400.0);
    EXPECT_DOUBLE_EQ(mid.lat, 25.15);
    EXPECT_DOUBLE_EQ(mid.lon, -80.15);
    EXPECT_DOUBLE_EQ(mid.cpress, 95500.0);
    EXPECT_DOUBLE_EQ(mid.rmw, 22.5 * nm_km);
    EXPECT_EQ(wind::holland_pair, 2);

    const Storm late = storm(40000.0);  // past record 2: on to the pair (2, 3) only
    EXPECT_EQ(wind::holland_pair, 3);
    EXPECT_NEAR(late.lat, 25.6 + (40000.0 - 21600.0) / 21600.0 * 0.4, 1e-12);

    const std::size_t before = log().size();
    const Storm beyond = storm(50000.0);
    const Storm further = storm(60000.0);
    EXPECT_EQ(beyond.lat, 26.0);
    EXPECT_EQ(beyond.cpress, 99000.0);
    EXPECT_EQ(further, beyond);
    EXPECT_EQ(count(log().substr(before),
                    "WARNING: getHollandStormData: HYLOMA simulation time is later than the last data in fort.22.\n"
                    "WARNING: getHollandStormData: The simulation has run out of meteorological data.\n"),
              2);
}

// Two records of the same time: a warning, no translation for the later
// one, and the pair passes over the empty interval.
TEST_F(HollandStorm, RecordsOfTheSameTime) {
    track({best("2005082800", 250, 800), forecast("2005082800", 12, 260, 800), best("2005082812", 262, 800),
           best("2005082818", 270, 800)});
    const Storm s = storm(3600.0);
    EXPECT_EQ(times(), (std::vector<double>{0.0, 43200.0, 43200.0, 64800.0}));
    EXPECT_NE(log().find("WARNING: getHollandStormData: Lines 2 and 3 of fort.22 have the same time; the storm "
                         "does not move at line 3."),
              std::string::npos)
        << log();
    EXPECT_EQ(wind::holland_track[2].tvx, 0.0);
    EXPECT_EQ(wind::holland_track[2].tvy, 0.0);
    EXPECT_TRUE(std::isfinite(s.lat));
    for (double t = 43200.0; t <= 50000.0; t += 3400.0) {
        const Storm later = storm(t);
        EXPECT_TRUE(std::isfinite(later.lat) && std::isfinite(later.tvy)) << t;
    }
    EXPECT_EQ(wind::holland_pair, 4);
}

// A run continued at a time within the track finds the pair and the storm
// that the steps before had reached, to the last bit, also on a record's
// own time.
TEST_F(HollandStorm, ContinuedRunMeetsTheStepsBeforeIt) {
    track({best("2005082800", 250, 800, 100, 950, 20), best("2005082806", 256, 806, 80, 970, 30),
           best("2005082812", 261, 810, 60, 990, 40), best("2005082818", 263, 815, 60, 990, 40)});
    for (const double restart : {21600.0, 30000.0, 43200.0}) {
        back_to_mark();
        Storm steps;
        for (double t = 0.0; t <= restart; t += 600.0) steps = storm(t);
        const int pair = wind::holland_pair;
        back_to_mark();
        wind::holland_continued = true;
        EXPECT_EQ(storm(restart), steps) << restart;
        EXPECT_EQ(wind::holland_pair, pair) << restart;
    }
}

// The vortex at the nodes of a line running east from the storm centre.
class HollandNodes : public HollandStorm {
protected:
    // n nodes at spacing km from the centre (lat, 0) eastward, in degrees.
    void nodes_east(double lat, int n, double km) {
        mesh::NP = n;
        mesh::ICS = 2;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::allocate(WVNX, "test_wvnx", n, 0.0);
        hyloma::allocate(WVNY, "test_wvny", n, 0.0);
        hyloma::allocate(PRN, "test_prn", n, 0.0);
        const double R = 6378206.4;
        for (int j = 1; j <= n; ++j) {
            const double d = (j - 1) * km * 1000.0;
            // Along the parallel: the haversine distance is d.
            const double dlon = 2.0 * std::asin(std::sin(d / (2.0 * R)) / std::cos(lat * pi / 180.0));
            mesh::slam(j) = dlon;
            mesh::sfea(j) = lat * pi / 180.0;
        }
    }
    // A storm standing still at (lat, 0) with the given wind and pressure.
    void standing_storm(int lat, char ns, int vmax = 100, int pc = 950) {
        track({TrackLine{"BEST", "2005082800", 0, lat, ns, 0, 'E', vmax, pc, 200, 20},
               TrackLine{"BEST", "2005082806", 0, lat, ns, 0, 'E', vmax, pc, 200, 20}});
    }
    hyloma::Array1<double> WVNX, WVNY, PRN;
    const double to_water = 1000.0 * 9.81;
};

// On the equator the wind peaks at Rm with the maximum wind (times the
// storm factor), the pressure there is pc + dp/e, and at the centre there
// is no wind and the central pressure.
TEST_F(HollandNodes, ProfileOnTheEquator) {
    for (const int number : {1, 2}) {
        back_to_mark();
        wind::stormnumber = number;
        nodes_east(0.0, 1601, 0.05);
        standing_storm(0, 'N');
        wind::hollandget(WVNX, WVNY, PRN, 3600.0);
        double peak = 0.0, where = 0.0;
        for (int j = 1; j <= mesh::NP; ++j) {
            const double speed = std::hypot(WVNX(j), WVNY(j));
            if (speed > peak) {
                peak = speed;
                where = (j - 1) * 0.05;
            }
        }
        const double Rm = 20 * nm_km;
        const double c = number == 2 ? 1.2 : 1.0;
        EXPECT_NEAR(where, Rm, 0.051) << number;
        EXPECT_NEAR(peak, c * 100 * 0.51444444 * global::one2ten, 1e-5 * peak) << number;
        EXPECT_EQ(WVNX(1), 0.0);
        EXPECT_EQ(WVNY(1), 0.0);
        EXPECT_DOUBLE_EQ(PRN(1), 95000.0 / to_water);
        // The node nearest Rm, and far away: the ambient pressure.
        const int at_rm = static_cast<int>(std::lround(Rm / 0.05)) + 1;
        const double r = (at_rm - 1) * 0.05, dp = 101300.0 - 95000.0;
        const double B = std::exp(1.0) * global::rhoair * std::pow(100 * 0.51444444 / 0.9, 2) / dp;
        EXPECT_NEAR(PRN(at_rm), (95000.0 + dp * std::exp(-std::pow(Rm / r, B))) / to_water, 1e-9);
        EXPECT_NEAR((95000.0 + dp / std::exp(1.0)) / to_water, PRN(at_rm), 5e-4);
        // Rising from the centre outward, below the ambient pressure.
        for (int j = 2; j <= mesh::NP; ++j) EXPECT_GE(PRN(j), PRN(j - 1)) << j;
        EXPECT_LT(PRN(mesh::NP), 101300.0 / to_water);
    }
}

// East of the centre the wind blows north in the northern hemisphere and
// south, as strong, in the southern one; the storm's eye is recorded.
TEST_F(HollandNodes, TurningInBothHemispheres) {
    std::vector<double> speeds;
    for (const char ns : {'N', 'S'}) {
        back_to_mark();
        const double lat = ns == 'N' ? 20.0 : -20.0;
        nodes_east(lat, 3, 50.0);
        standing_storm(200, ns);
        wind::hollandget(WVNX, WVNY, PRN, 3600.0);
        EXPECT_NEAR(WVNX(2), 0.0, 1e-9) << ns;
        EXPECT_GT(ns == 'N' ? WVNY(2) : -WVNY(2), 20.0) << ns;
        speeds.push_back(WVNY(2));
        EXPECT_EQ(wind::eyelat[2], lat);
        EXPECT_TRUE(wind::foundeye);
    }
    EXPECT_NEAR(speeds[0], -speeds[1], 1e-12 * speeds[0]);
}

// A mesh in plane coordinates is projected back to longitude and latitude
// about its centre: the same storm at the same places as in degrees.
TEST_F(HollandNodes, PlaneCoordinatesMeetDegrees) {
    nodes_east(20.0, 4, 30.0);
    standing_storm(200, 'N');
    wind::hollandget(WVNX, WVNY, PRN, 3600.0);
    const std::vector<double> u(&WVNY(1), &WVNY(1) + 4), p(&PRN(1), &PRN(1) + 4);

    back_to_mark();
    nodes_east(20.0, 4, 30.0);
    hyloma::allocate(mesh::X, "x", 4, 0.0);
    hyloma::allocate(mesh::Y, "y", 4, 0.0);
    mesh::ICS = 1;
    mesh::slam0 = 0.1 * pi / 180.0;
    mesh::sfea0 = 20.0 * pi / 180.0;
    for (int j = 1; j <= 4; ++j) mesh::cpp(mesh::X(j), mesh::Y(j), mesh::slam(j), mesh::sfea(j), mesh::slam0, mesh::sfea0);
    standing_storm(200, 'N');
    wind::hollandget(WVNX, WVNY, PRN, 3600.0);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(WVNY(j), u[static_cast<std::size_t>(j - 1)], 1e-9) << j;
        EXPECT_NEAR(PRN(j), p[static_cast<std::size_t>(j - 1)], 1e-12) << j;
    }
    EXPECT_GT(u[1], 20.0);
}

// The forcing of a hot-start step (stress, pressure, output wind of the new
// level) equals that of the step the continuous run made at that time, to
// the last bit, also on a record's own time.
TEST_F(HollandNodes, HotStartStepMeetsTheContinuousRun) {
    global::NWS = 8;
    global::rampmete = 0.7;
    track({TrackLine{"BEST", "2005082800", 0, 248, 'N', 2, 'E', 100, 950, 200, 20},
           TrackLine{"BEST", "2005082806", 0, 250, 'N', 6, 'E', 80, 970, 200, 30},
           TrackLine{"BEST", "2005082812", 0, 253, 'N', 10, 'E', 60, 990, 200, 40}});
    mark_state();
    auto set_up = [&] {
        back_to_mark();
        nodes_east(25.0, 6, 20.0);
        sizes::MNP = mesh::NP;
        global::alloc_main12();
        wind::initWindModule();
    };
    for (const double restart : {21600.0, 30000.0}) {
        set_up();
        wind::coldStartMeteorologicalForcing(8);
        for (double t = 600.0; t <= restart; t += 600.0)
            wind::getMeteorologicalForcing(8, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                           global::wvnyout, t);
        std::vector<double> steps;
        for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout, &global::wvnyout})
            for (int j = 1; j <= mesh::NP; ++j) steps.push_back((*a)(j));

        set_up();
        wind::hollandHotStart(global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout, restart,
                              0.7);
        std::vector<double> restarted;
        for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout, &global::wvnyout})
            for (int j = 1; j <= mesh::NP; ++j) restarted.push_back((*a)(j));
        EXPECT_EQ(restarted, steps) << restart;
        EXPECT_GT(std::fabs(global::wsy2(2)), 1.0e-4) << restart;
        EXPECT_EQ(global::wvnxout(3), 0.7 * wind::wvnx2(3));
    }
}

// A storm whose translation reaches its maximum wind gives no wind at all;
// a calm interval the background pressure, the eye moving on regardless.
TEST_F(HollandNodes, NoWindWithoutAStorm) {
    nodes_east(25.0, 4, 30.0);
    track({TrackLine{"BEST", "2005082800", 0, 250, 'N', 800, 'W', 10, 1000, 200, 20},
           TrackLine{"BEST", "2005082806", 0, 262, 'N', 800, 'W', 10, 1000, 200, 20}});
    wind::hollandget(WVNX, WVNY, PRN, 3600.0);
    for (int j = 1; j <= mesh::NP; ++j) {
        EXPECT_EQ(WVNX(j), 0.0) << j;
        EXPECT_EQ(WVNY(j), 0.0) << j;
        EXPECT_TRUE(std::isfinite(PRN(j))) << j;
    }

    back_to_mark();
    nodes_east(25.0, 4, 30.0);
    track({TrackLine{"CALM", "2005082800", 0, 250, 'N', 800, 'W', 0, 0, 0, 0},
           TrackLine{"CALM", "2005082806", 0, 250, 'N', 800, 'W', 0, 0, 0, 0}});
    wind::hollandget(WVNX, WVNY, PRN, 3600.0);
    wind::hollandget(WVNX, WVNY, PRN, 4200.0);
    for (int j = 1; j <= mesh::NP; ++j) {
        EXPECT_EQ(WVNX(j), 0.0);
        EXPECT_EQ(PRN(j), 101300.0 / to_water);
    }
    EXPECT_EQ(wind::eyelat[1], 25.0);
    EXPECT_EQ(wind::eyelat[2], 25.0);
}

// A boundary layer factor that cannot scale a wind is refused.
TEST_F(HollandNodes, BoundaryLayerFactorMustBePositive) {
    nodes_east(25.0, 2, 30.0);
    standing_storm(250, 'N');
    wind::bladj = 0.0;
    EXPECT_EQ(stop_status([&] { wind::hollandget(WVNX, WVNY, PRN, 0.0); }), 1);
    EXPECT_NE(log().find("BLADJ"), std::string::npos);
}

}  // namespace
