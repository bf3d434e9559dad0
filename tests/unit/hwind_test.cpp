// The HWind analyses (NWS 15, -15): the control file and its faults, the
// layout of an analysis file, the wind of two analyses placed on the moving
// storm centre, the pressure of the pressure-wind relationships, the pair of
// analyses moving along the list, and the forcing after a hot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "support/stops.hpp"
#include "timestep/forcing.hpp"
#include "wind/hwind.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;
using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;
constexpr double R = 6378206.4;
constexpr double deg = pi / 180.0;
constexpr double m2nm = 0.0005399568034557236;

// One analysis file: spacing (km), centre (degrees), the count of its last
// coordinate block and the wind at grid point (i, j).
struct Analysis {
    double spacing_km = 5.0;
    double lon = -80.0, lat = 28.0;
    int count = 21;
    std::function<std::pair<double, double>(int, int)> wind = [](int, int) { return std::pair{0.0, 0.0}; };
};

std::string analysis_text(const Analysis& a) {
    char line[160];
    std::string t = "HWind analysis of a test storm\n";
    std::snprintf(line, sizeof line, "DX=DY= %8.5f KILOMETERS.\n", a.spacing_km);
    t += line;
    std::snprintf(line, sizeof line, "%-23s%9.4f%-18s%9.4f\n", "STORM CENTER LOCALE IS", a.lon, " DEGREES EAST AND", a.lat);
    t += line;
    for (const char* title : {"X COORDINATES", "Y COORDINATES", "LONGITUDES", "LATITUDES"}) {
        t += std::string(title) + " (KM OR DEGREES)\n" + std::to_string(a.count) + "\n";
        for (int k = 0; k < a.count; ++k) {
            std::snprintf(line, sizeof line, "%13.4f", (k - a.count / 2) * a.spacing_km);
            t += line;
            if (k % 6 == 5 || k == a.count - 1) t += "\n";
        }
    }
    t += "SURFACE WIND (U,V) COMPONENTS IN METERS PER SECOND\n";
    t += "DIMENSIONS " + std::to_string(a.count) + " X " + std::to_string(a.count) + "\n";
    const int h = (a.count - 1) / 2;
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; i += 2) {
            for (int p = i; p <= std::min(i + 1, h); ++p) {
                const auto [u, v] = a.wind(p, j);
                std::snprintf(line, sizeof line, "(%13.5f,%13.5f)", u, v);
                t += line;
            }
            t += "\n";
        }
    return t;
}

// A line of the control file: time (hours), Pc, ramp and the file's path.
struct Listed {
    double hours = 0.0;
    double pc = 1000.0;
    double ramp = 1.0;
    std::string file;
};

class HWind : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GLOBALDIR = dir.path().string();
        global::NWS = 15;
        mark_state();
    }
    void TearDown() override {
        io::units::close(22);
        io::units::close(220);
        LogCapture::TearDown();
    }

    // The mesh: nodes at longitudes and latitudes in degrees.
    static void nodes(const std::vector<std::pair<double, double>>& at) {
        mesh::ICS = 2;
        mesh::NP = sizes::MNP = static_cast<int>(at.size());
        hyloma::allocate(mesh::slam, "slam", mesh::NP, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", mesh::NP, 0.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            mesh::slam(n) = at[static_cast<std::size_t>(n - 1)].first * deg;
            mesh::sfea(n) = at[static_cast<std::size_t>(n - 1)].second * deg;
        }
        hyloma::allocate(wind::wvnx2, "wvnx2", mesh::NP, 0.0);
        hyloma::allocate(wind::wvny2, "wvny2", mesh::NP, 0.0);
        hyloma::allocate(wind::prn2, "prn2", mesh::NP, 0.0);
    }
    std::string analysis(const std::string& name, const Analysis& a) {
        write_file(dir / name, analysis_text(a));
        return (dir / name).string();
    }
    void control(const std::string& keyword, const std::vector<Listed>& list, double multiplier = 1.0,
                 const std::string& tail = "") {
        std::string t = "HWind analyses of a test storm\n" + std::to_string(multiplier) + "\n" + keyword +
                        "   ! pressure-wind relationship\n";
        char line[96];
        for (const Listed& l : list) {
            std::snprintf(line, sizeof line, "%.4f %.2f %.3f ", l.hours, l.pc, l.ramp);
            t += line + ("'" + l.file + "'\n");
        }
        write_file(dir / "fort.22", t + tail);
    }
    static double wind_at(int n) { return wind::wvnx2(n); }
    static double pressure_mb(int n) { return wind::prn2(n) * 1000.0 * global::g / 100.0; }
};

// Every fault of the control file ends the run with its own messages.
TEST_F(HWind, ControlFileFaultsEndTheRunWithTheirMessages) {
    nodes({{-80.0, 28.0}});
    const std::string a = analysis("a.dat", Analysis{});
    const std::string b = analysis("b.dat", Analysis{});
    const std::string terminating = "ERROR: windTerminate: HYLOMA terminating.\n";
    struct Case {
        std::string what, keyword;
        std::vector<Listed> list;
        std::string tail;
        double t;
        int status;
        std::string end;
    };
    const std::vector<Case> cases = {
        {"one file only", "dvorak", {{0.0, 990, 1, a}}, "", 0.0, 1,
         "ERROR: nws15init: Only one HWind file was specified.\n"
         "ERROR: nws15init: HYLOMA requires at least two HWind files for interpolation.\n" + terminating},
        {"equal times", "dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, b}, {1.0, 990, 1, a}}, "", 0.0, 1,
         "ERROR: nws15init: Cycle time 2 must be less cycle time 3.\n" + terminating},
        {"relationship in capitals", "Dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, b}}, "", 0.0, 1,
         "ERROR: nws15init: The Dvorak pressure-wind relationship is not supported by HYLOMA.\n" + terminating},
        {"missing file", "dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, (dir / "gone.dat").string()}}, "", 0.0, 2,
         "ERROR: nws15init: The HWind file " + (dir / "gone.dat").string() + " was not found.\n" + terminating},
        {"blank trailing line", "dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, b}}, "\n", 0.0, 2,
         "ERROR: nws15init: Unexpectedly reached end-of-file.\n"
         "ERROR: nws15init: I/O error during file access.\n"
         "INFO: nws15init: Check the fort.16 file for more information.\n"
         "ERROR: nws15init: Could not read line  6 of fort.22.\n"
         "ERROR: nws15init: The value of the i/o error flag was  -1.\n" + terminating},
        {"before the first", "dvorak", {{1.0, 990, 1, a}, {2.0, 990, 1, b}}, "", 3599.0, 1,
         "ERROR: nws15init: The current HYLOMA time is earlier than the first HWind file.\n" + terminating},
        {"at the last", "dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, b}}, "", 3600.0, 1,
         "ERROR: nws15init: The current HYLOMA time equals the time of the last HWind file; a later file is "
         "needed.\n" + terminating},
        {"after the last", "dvorak", {{0.0, 990, 1, a}, {1.0, 990, 1, b}}, "", 3601.0, 1,
         "ERROR: nws15init: The current HYLOMA time is later than the last HWind file.\n" + terminating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        nodes({{-80.0, 28.0}});
        control(c.keyword, c.list, 1.0, c.tail);
        io::units::rewind(16);
        EXPECT_EQ(stop_status([&] { wind::nws15init(c.t); }), c.status);
        const std::string text = log();
        EXPECT_TRUE(text.ends_with(c.end)) << text;
    }
}

// The list as read: the echo of every line, the times in seconds, the
// count and the keyword.
TEST_F(HWind, ControlFileIsEchoedAndItsTimesTurnIntoSeconds) {
    nodes({{-80.0, 28.0}});
    const std::string a = analysis("a.dat", Analysis{});
    const std::string b = analysis("b.dat", Analysis{});
    control("knaffzehr extra words", {{0.5, 985.5, 0.25, a}, {2.0, 970.0, 1.0, b}}, 1.25);
    wind::nws15init(1800.0);
    EXPECT_EQ(wind::numfiles, 2);
    EXPECT_EQ(wind::currentcycle, 1);
    EXPECT_EQ(wind::hwindfiles(1).time, 1800.0);
    EXPECT_EQ(wind::hwindfiles(2).time, 7200.0);
    EXPECT_EQ(wind::hwindfiles(1).loaded, 1);
    EXPECT_EQ(wind::hwindfiles(2).loaded, 1);
    const std::string text = log();
    for (const std::string& line :
         {std::string("ECHO: nws15init: metComment: HWind analyses of a test storm\n"),
          std::string("ECHO: nws15init: hWindMultiplier= 0.12500000E+01\n"),
          std::string("ECHO: nws15init: pressureWindRelationship: knaffzehr\n"),
          "ECHO: nws15init: time= 0.50000000E+00 Pc= 0.98550000E+03 ramp= 0.25000000E+00 file_name=" + a + "\n",
          std::string("INFO: nws15init: There were 2 HWind files specified.\n"),
          std::string("INFO: nws15init: HYLOMA will use the knaffzehr pressure-wind relationship.\n"),
          std::string("INFO: nws15init: All specified HWind files were found.\n")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "---\n" << text;
}

// NWS -15 counts the list from the hot-start time only after a hot start.
TEST_F(HWind, NegativeTypeCountsFromTheHotStartTimeOnlyAfterAHotStart) {
    struct Case {
        int nws, ihot;
        double t, first;
    };
    for (const Case c : {Case{-15, 0, 3600.0, 0.0}, Case{-15, 67, 86400.0, 86400.0}, Case{15, 67, 3600.0, 0.0}}) {
        SCOPED_TRACE(std::to_string(c.nws) + " " + std::to_string(c.ihot));
        back_to_mark();
        nodes({{-80.0, 28.0}});
        const std::string a = analysis("a.dat", Analysis{});
        control("background", {{0.0, 990, 1, a}, {3.0, 990, 1, a}});
        global::NWS = c.nws;
        global::IHOT = c.ihot;
        wind::nws15init(c.t);
        EXPECT_EQ(wind::hwindfiles(1).time, c.first);
        EXPECT_EQ(wind::hwindfiles(2).time, c.first + 10800.0);
    }
}

// An analysis file: the spacing in metres, the grid of the last count (an
// even count reads one point fewer each way), the largest speed and its
// distance from the centre in nautical miles; a bad count and a bad value
// end the run naming the file.
TEST_F(HWind, AnalysisFileLayout) {
    nodes({{-80.0, 28.0}});
    Analysis a;
    a.spacing_km = 2.5;
    a.lon = -79.25;
    a.lat = 27.5;
    a.count = 6;  // h = 2: 5 rows of 5 points
    a.wind = [](int i, int j) {
        if (i == 1 && j == 2) return std::pair{-30.0, 40.0};
        return std::pair{0.1 * i + 0.01 * j, 0.0 - 0.2 * j};
    };
    const std::string name = analysis("even.dat", a);
    control("background", {{0.0, 990, 1, name}, {1.0, 990, 1, name}});
    wind::nws15init(0.0);
    const wind::Hwinddata_t& f = wind::hwindfiles(1);
    EXPECT_EQ(f.dimension, 6);
    EXPECT_EQ(f.h, 2);
    EXPECT_EQ(f.u.lbound(1), -2);
    EXPECT_EQ(f.u.ubound(2), 2);
    EXPECT_EQ(f.spacing, 2500.0);
    EXPECT_EQ(f.lon, -79.25);
    EXPECT_EQ(f.lat, 27.5);
    EXPECT_DOUBLE_EQ(f.u(-2, -2), -0.22);
    EXPECT_DOUBLE_EQ(f.v(2, -1), 0.2);
    EXPECT_DOUBLE_EQ(f.u(2, 2), 0.22);
    EXPECT_EQ(f.vmax, 50.0);
    EXPECT_DOUBLE_EQ(f.rmw, std::sqrt(1.0 + 4.0) * 2500.0 * m2nm);
    const std::string text = log();
    EXPECT_NE(text.find("ECHO: loadHWindFile: Mercator grid spacing is  2.50000 km.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ECHO: loadHWindFile: center lon=-0.79250000E+02 center lat= 0.27500000E+02\n"),
              std::string::npos);
    EXPECT_NE(text.find("ECHO: loadHWindFile: HWind dimension read:   6.\n"), std::string::npos);

    // Faults of the file.
    struct Fault {
        std::string what, from, to, end;
        int status;
    };
    const std::string tail = "ERROR: windTerminate: HYLOMA terminating.\n";
    std::string text_of = analysis_text(a);
    const std::vector<Fault> faults = {
        {"negative count", "\n6\n", "\n-3\n",
         "ERROR: loadHWindFile: At line 5 of the HWind file " + name +
             ": the grid count -3 must lie between 0 and 46340.\n" + tail,
         1},
        {"unreadable wind", "(      0.00000,      0.00000)", "(      0.00000,      x.00000)",
         "ERROR: loadHWindFile: Could not read dataset 3 from the file " + name + ".\n"
         "ERROR: loadHWindFile: The value of the i/o error flag was 1.\n" + tail,
         2},
    };
    for (const Fault& c : faults) {
        SCOPED_TRACE(c.what);
        std::string t = text_of;
        const std::size_t at = t.find(c.from);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, c.from.size(), c.to);
        write_file(dir / "even.dat", t);
        EXPECT_EQ(stop_status([] { wind::loadHWindFile(1); }), c.status);
        EXPECT_TRUE(log().ends_with(c.end)) << log();
    }
}

// Two analyses with winds linear in their grids, different spacings and
// centres, a quarter of the way from the first to the second: at nodes in
// both grids the wind is the time-weighted sum of the two linear fields,
// each placed on the interpolated centre in its Mercator plane, times the
// multiplier, the interpolated ramp and the averaging factor; a node in the
// first grid only takes the first grid's share alone, a node in neither
// no wind. A mesh in plane coordinates gets the same wind at the same
// places, its nodes projected back about its centre.
TEST_F(HWind, LinearFieldsOnTheMovingCentre) {
    for (const bool plane : {false, true}) {
        SCOPED_TRACE(plane ? "plane coordinates" : "longitude and latitude");
        back_to_mark();
        const double lonc = -79.9, latc = 28.1;  // the centre at w = 0.25
        const std::vector<std::pair<double, double>> at = {
            {lonc + 0.1, latc - 0.06}, {lonc - 0.2, latc + 0.25}, {lonc + 0.6, latc}, {lonc + 1.5, latc}};
        nodes(at);
        if (plane) {
            // The nodes as the projection about (-80, 28.5) places them.
            mesh::ICS = 1;
            mesh::slam0 = -80.0 * deg;
            mesh::sfea0 = 28.5 * deg;
            hyloma::allocate(mesh::X, "x", mesh::NP, 0.0);
            hyloma::allocate(mesh::Y, "y", mesh::NP, 0.0);
            for (int n = 1; n <= mesh::NP; ++n) {
                mesh::X(n) = R * (mesh::slam(n) - mesh::slam0) * std::cos(mesh::sfea0);
                mesh::Y(n) = R * mesh::sfea(n);
                mesh::slam(n) = mesh::X(n);
                mesh::sfea(n) = mesh::Y(n);
            }
        }
        Analysis first;
        first.spacing_km = 5.0;
        first.lon = -80.0;
        first.lat = 28.0;
        first.count = 41;  // 100 km each way
        first.wind = [](int i, int j) { return std::pair{3.25 + 0.5 * i - 0.75 * j, -1.5 + 0.25 * i + 0.125 * j}; };
        Analysis second = first;
        second.spacing_km = 4.0;
        second.lon = -79.6;
        second.lat = 28.4;
        second.count = 21;  // 40 km each way
        second.wind = [](int i, int j) { return std::pair{-2.0 + 1.25 * i + 0.5 * j, 4.0 - 0.375 * i + 1.0 * j}; };
        control("background", {{0.0, 990, 1.0, analysis("first.dat", first)}, {1.0, 980, 0.6, analysis("second.dat", second)}},
                1.5);
        wind::nws15init(0.0);
        wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 900.0);

        const double w = 0.25, ramp = 1.0 + w * (0.6 - 1.0), M = 1.5, avg = global::one2ten;
        const double C = R * std::cos(latc * deg);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            const double lon = at[static_cast<std::size_t>(n - 1)].first * deg;
            const double lat = at[static_cast<std::size_t>(n - 1)].second * deg;
            const double x = C * (lon - lonc * deg);
            const double y = C * (std::log(std::tan(lat / 2 + pi / 4)) - std::log(std::tan(latc * deg / 2 + pi / 4)));
            double u = 0.0, v = 0.0;
            if (std::fabs(x) < 100e3 && std::fabs(y) < 100e3) {
                const auto [u1, v1] = std::pair{3.25 + 0.5 * x / 5e3 - 0.75 * y / 5e3, -1.5 + 0.25 * x / 5e3 + 0.125 * y / 5e3};
                u += (1 - w) * u1;
                v += (1 - w) * v1;
            }
            if (std::fabs(x) < 40e3 && std::fabs(y) < 40e3) {
                const auto [u2, v2] = std::pair{-2.0 + 1.25 * x / 4e3 + 0.5 * y / 4e3, 4.0 - 0.375 * x / 4e3 + 1.0 * y / 4e3};
                u += w * u2;
                v += w * v2;
            }
            EXPECT_NEAR(wind::wvnx2(n), avg * M * ramp * u, 1e-10 * (1 + std::fabs(u)));
            EXPECT_NEAR(wind::wvny2(n), avg * M * ramp * v, 1e-10 * (1 + std::fabs(v)));
            EXPECT_NEAR(wind::windspeeds(n), M * ramp * std::hypot(u, v), 1e-10 * (1 + std::hypot(u, v)));
        }
        EXPECT_TRUE(wind::inside(2));
        EXPECT_NE(wind::wvnx2(3), 0.0);  // the first grid's share
        EXPECT_EQ(wind::wvnx2(4), 0.0);
        EXPECT_EQ(wind::wvny2(4), 0.0);
        // The centre joined the storm-eye history.
        EXPECT_DOUBLE_EQ(wind::eyelat[2], latc);
        EXPECT_DOUBLE_EQ(wind::eyelon[2], lonc);
        EXPECT_EQ(wind::eyelat[1], 0.0);
        EXPECT_TRUE(wind::foundeye);
    }
}

// The pressure: a storm of 50 m/s whose largest wind lies 25 km from the
// centre. "background" gives 1013 mb everywhere; the other relationships
// their central pressure at the centre and, at the radius of maximum winds,
// Pc + (1013 - Pc) / e whatever Holland's B. The multiplier scales the wind
// but not the speed the relationships take; the ramp brings the pressure
// towards 1013.
TEST_F(HWind, PressureWindRelationships) {
    const double lonc = -80.0, latc = 28.0;
    const double rm = 25000.0 * m2nm * 1852.0;  // the radius of maximum winds, m
    Analysis a;
    a.lon = lonc;
    a.lat = latc;
    a.wind = [](int i, int j) { return i == 3 && j == 4 ? std::pair{30.0, 40.0} : std::pair{0.0, 0.0}; };
    // Independently: Vmax = 50 m/s.
    const double dvorak = 1015.0 - std::pow(50.0 / 3.92, 1.0 / 0.644);
    const double knaffzehr = 1010.0 - std::pow(50.0 / 2.3, 1.0 / 0.76);
    EXPECT_NEAR(dvorak, 962.89, 0.005);
    EXPECT_NEAR(knaffzehr, 952.52, 0.005);
    struct Case {
        std::string keyword;
        double ramp, pc;
    };
    for (const Case& c : {Case{"background", 1.0, 1013.0}, Case{"dvorak", 1.0, dvorak}, Case{"knaffzehr", 1.0, knaffzehr},
                          Case{"specifiedPc", 1.0, 960.0 + 0.25 * 20.0}, Case{"dvorak", 0.5, dvorak}}) {
        SCOPED_TRACE(c.keyword + " ramp " + std::to_string(c.ramp));
        back_to_mark();
        nodes({{lonc, latc}, {lonc, latc + rm / R / deg}, {lonc + 3.0, latc - 2.0}});
        const std::string f = analysis("storm.dat", a);
        control(c.keyword, {{0.0, 960.0, c.ramp, f}, {4.0, 980.0, c.ramp, f}}, 2.0);
        wind::nws15init(0.0);
        wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 3600.0);
        EXPECT_EQ(wind::hwindfiles(1).vmax, 50.0);
        auto ramped = [&](double p) { return 1013.0 + c.ramp * (p - 1013.0); };
        EXPECT_NEAR(pressure_mb(1), ramped(c.pc), 1e-9);
        EXPECT_NEAR(pressure_mb(2), ramped(c.pc + (1013.0 - c.pc) / std::exp(1.0)), 1e-6);
        if (c.keyword == "background") {
            EXPECT_NEAR(pressure_mb(3), 1013.0, 1e-9);
        } else {
            EXPECT_LT(pressure_mb(3), 1013.0);
            EXPECT_GT(pressure_mb(3), pressure_mb(2));
        }
    }
}

// The pair moves on only when the time passes the newer analysis (a time
// on it takes the newer grid alone), one analysis per call; past the last
// the run ends with its two messages.
TEST_F(HWind, PairMovesOnPastTheNewerAnalysis) {
    nodes({{-80.0, 28.0}});
    std::vector<Listed> list;
    for (int k = 0; k < 3; ++k) {
        Analysis a;
        a.wind = [k](int, int) { return std::pair{1.0 + k, 0.0}; };
        list.push_back({1.0 * k, 990, 1, analysis("a" + std::to_string(k) + ".dat", a)});
    }
    control("background", list);
    wind::nws15init(0.0);
    const double avg = global::one2ten;
    wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 3600.0);
    EXPECT_EQ(wind::currentcycle, 1);
    EXPECT_DOUBLE_EQ(wind::wvnx2(1), 2.0 * avg);
    wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 3600.0 + 900.0);
    EXPECT_EQ(wind::currentcycle, 2);
    EXPECT_EQ(wind::hwindfiles(1).loaded, 0);
    EXPECT_FALSE(wind::hwindfiles(1).u.allocated());
    EXPECT_EQ(wind::hwindfiles(3).loaded, 1);
    EXPECT_DOUBLE_EQ(wind::wvnx2(1), (2.0 + 0.25) * avg);
    wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 7200.0);
    EXPECT_DOUBLE_EQ(wind::wvnx2(1), 3.0 * avg);
    io::units::rewind(16);
    EXPECT_EQ(stop_status([] { wind::nws15get(wind::wvnx2, wind::wvny2, wind::prn2, 7260.0); }), 1);
    EXPECT_EQ(log(),
              "ERROR: nws15get: The HYLOMA time has exceeded the time of the last HWind file.\n"
              "ERROR: nws15get: HYLOMA time=      0.726E+04 (sec), last HWind time=      0.720E+04.\n"
              "ERROR: windTerminate: HYLOMA terminating.\n");
}

// A run resumed from a hot start: the forcing of the hot-start step and of
// every later step is that of the run that went straight on, bit for bit,
// with the Powell drag law, whose storm-eye history the restart rebuilds;
// at a restart on an analysis time and between two. NWS -15 begins its
// list at the hot-start time.
class HWindHotStart : public HWind {
protected:
    static constexpr double dt = 900.0;
    void SetUp() override {
        HWind::SetUp();
        wind::draglawstring = "powell";
        global::NRAMP = 1;
        global::dramp = 0.5;
        global::drampmete = 0.5;
        global::dtdp = dt;
        global::STATIM = 0.0;
        mark_state();
    }
    void start_again(int nws) {
        io::units::close(22);
        back_to_mark();
        global::NWS = nws;
        grid_nodes();
        global::alloc_main12();
        wind::initWindModule();
    }
    // A 7 x 5 patch of nodes round the storm's path.
    void grid_nodes() {
        std::vector<std::pair<double, double>> at;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 5; ++j) at.push_back({-80.3 + 0.12 * i, 27.9 + 0.1 * j});
        mesh::ICS = 2;
        mesh::NP = sizes::MNP = static_cast<int>(at.size());
        hyloma::allocate(mesh::slam, "slam", mesh::NP, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", mesh::NP, 0.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            mesh::slam(n) = at[static_cast<std::size_t>(n - 1)].first * deg;
            mesh::sfea(n) = at[static_cast<std::size_t>(n - 1)].second * deg;
        }
    }
    // A storm moving north-east, its wind turning counter-clockwise, 40 m/s
    // at 20 km, one analysis an hour.
    void storm(int analyses) {
        std::vector<Listed> list;
        for (int k = 0; k < analyses; ++k) {
            Analysis a;
            a.lon = -80.1 + 0.05 * k;
            a.lat = 28.0 + 0.04 * k;
            a.spacing_km = 4.0;
            a.count = 31;
            const double s = 1.0 + 0.05 * k;
            a.wind = [s](int i, int j) {
                const double r = std::hypot(i, j) * 4.0;
                const double speed = r == 0 ? 0.0 : s * 40.0 * (r / 20.0) * std::exp(1.0 - r / 20.0);
                return r == 0 ? std::pair{0.0, 0.0} : std::pair{-speed * j * 4.0 / r, speed * i * 4.0 / r};
            };
            list.push_back({1.0 * k, 970.0 - k, 1.0, analysis("h" + std::to_string(k) + ".dat", a)});
        }
        control("dvorak", list);
    }
    // No wave input here: the step's met forcing alone.
    static void step(int it) { testing_support::surface_forcing_step(it); }
    static std::vector<double> forcing() {
        std::vector<double> f;
        for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout, &global::winddragout})
            for (int i = 1; i <= mesh::NP; ++i) f.push_back((*a)(i));
        return f;
    }
    static void hot_start(int iths) {
        global::IHOT = 67;
        testing_support::restart_forcing(iths, dt);
    }
};

TEST_F(HWindHotStart, SplitRunMeetsTheStraightRunBitForBit) {
    constexpr int last = 14;
    for (const int k : {4, 6}) {
        SCOPED_TRACE("restart at step " + std::to_string(k));
        start_again(15);
        storm(5);
        wind::coldStartMeteorologicalForcing(15);
        std::vector<std::vector<double>> straight;
        std::array<double, 3> lat_at_k{}, lon_at_k{};
        for (int it = 1; it <= last; ++it) {
            step(it);
            straight.push_back(forcing());
            if (it == k) {
                lat_at_k = wind::eyelat;
                lon_at_k = wind::eyelon;
            }
        }
        const int pair_at_end = wind::currentcycle;

        start_again(15);
        hot_start(k);
        EXPECT_EQ(wind::eyelat, lat_at_k);
        EXPECT_EQ(wind::eyelon, lon_at_k);
        EXPECT_NE(lat_at_k[0], 0.0);
        EXPECT_EQ(forcing(), straight[k - 1]) << "hot-start step";
        for (int it = k + 1; it <= last; ++it) {
            step(it);
            ASSERT_EQ(forcing(), straight[it - 1]) << "step " << it;
        }
        EXPECT_EQ(wind::currentcycle, pair_at_end);
        // The storm moved and grew, and the Powell law left Garratt's.
        EXPECT_NE(straight[k - 1][0], straight[last - 1][0]);
        EXPECT_GT(global::rampmete, 0.5);
    }
}

TEST_F(HWindHotStart, NegativeTypeBeginsItsListAtTheHotStartTime) {
    start_again(-15);
    storm(3);
    hot_start(40);
    EXPECT_EQ(wind::hwindfiles(1).time, hstart::TIMEHS);
    EXPECT_EQ(wind::currentcycle, 1);
    // Weight 0: the first analysis alone, its centre the eye.
    EXPECT_DOUBLE_EQ(wind::eyelat[2], 28.0);
    EXPECT_DOUBLE_EQ(wind::eyelon[2], -80.1);
    EXPECT_NE(global::wsx2(1), 0.0);
}

}  // namespace
