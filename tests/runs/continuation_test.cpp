// Whole runs continued from a hot start against the same run made in one
// go: the run in one go over 2k steps, the run stopped at step k (NHSTAR
// 67) and the run continued from its "fort.67". Every file the run in one
// go writes (time series, harmonic results, maxima, the hot start files)
// must be the same, byte for byte, in the continued run's directory.
// Changed time steps and sampling intervals, which no run in one go can
// match, are checked against the analysis they must give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runs/barrier_case.hpp"
#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"
#include "runs/text_output.hpp"
#include "support/forcing_3d_files.hpp"
#include "support/storm_track.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr double m2 = 1.405189e-4;  // rad/s

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string tail(const std::string& log) { return log.substr(log.size() > 3000 ? log.size() - 3000 : 0); }

const std::string quiet_hot = "0 0                     ! NHSTAR NHSINC";

// The rows with the start mode and the hot start output line given.
control_case::Rows with_hot(control_case::Rows r, const std::string& ihot, const std::string& hot) {
    r.ihot = ihot;
    const std::size_t at = r.end_rows.find(quiet_hot);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) r.end_rows.replace(at, quiet_hot.size(), hot + "  ! NHSTAR NHSINC");
    return r;
}

// One case: the mesh, the rows of the run in one go, how the continued run
// differs (nothing for a plain continuation), the control file's tail and
// the further input files.
struct Case {
    const char* what;
    std::string mesh;
    control_case::Rows rows;
    int k;
    std::function<void(control_case::Rows&)> continued = {};
    std::string namelists = {};
    Files files = {};
};

// The continued run works in the stopped run's directory, whose files it
// continues.
struct HarmonicWhole {
    std::string fort53;
};

struct Dirs {
    TempDir whole, continued;
    std::string whole_log, continued_log;
};

// Lays out a run directory: the mesh, the control file, the further files.
void lay_out_run(const TempDir& dir, const std::string& mesh, const control_case::Rows& rows,
                 const std::string& section, const Files& files) {
    write_file(dir / "fort.14", mesh);
    write_file(dir / "fort.15", control_case::control_file(rows, section));
    for (const auto& [name, text] : files) write_file(dir / name, text);
}

// Runs the three runs of a case; false when one of them failed.
bool run_case(Dirs& d, const Case& c) {
    auto lay_out = [&](const TempDir& dir, const control_case::Rows& rows) {
        lay_out_run(dir, c.mesh, rows, c.namelists, c.files);
    };
    const std::string every = "1 " + std::to_string(c.k);
    lay_out(d.whole, with_hot(c.rows, "0", every));
    lay_out(d.continued, with_hot(c.rows, "0", "67 " + std::to_string(c.k)));
    const auto whole = testing_support::run_program(d.whole.path(), {});
    d.whole_log = read_file(d.whole / "fort.16");
    EXPECT_EQ(whole.status, 0) << tail(d.whole_log);
    const auto first = testing_support::run_program(d.continued.path(), {});
    EXPECT_EQ(first.status, 0) << tail(read_file(d.continued / "fort.16"));
    if (whole.status != 0 || first.status != 0) return false;
    control_case::Rows second = with_hot(c.rows, "67", every);
    if (c.continued) c.continued(second);
    lay_out(d.continued, second);
    const auto second_run = testing_support::run_program(d.continued.path(), {});
    d.continued_log = read_file(d.continued / "fort.16");
    EXPECT_EQ(second_run.status, 0) << tail(d.continued_log);
    return second_run.status == 0;
}

// The first line where two texts differ, for the failure report.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q, heading;
    for (int line = 1;; ++line) {
        const bool more_x = static_cast<bool>(std::getline(x, p)), more_y = static_cast<bool>(std::getline(y, q));
        if (!more_x && !more_y) return "the same lines, other bytes";
        if (p != q || more_x != more_y)
            return "line " + std::to_string(line) + " (data set " + heading + "):\n  " + p + "\n  " + q;
        std::istringstream words(p);
        std::string first;
        words >> first;
        if (first.find('E') != std::string::npos) heading = p;
    }
}

// Every file the run in one go wrote, other than its inputs and its log.
void expect_same_outputs(const Dirs& d, const Case& c, int at_least) {
    int compared = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.whole.path())) {
        const std::string name = e.path().filename().string();
        bool input = name == "fort.14" || name == "fort.15" || name == "fort.16";
        for (const auto& f : c.files) input = input || f.first == name;
        if (input) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(d.continued / name));
        const std::string x = read_file(e.path()), y = read_file(d.continued / name);
        EXPECT_TRUE(x == y) << first_difference(x, y);
        ++compared;
    }
    EXPECT_GE(compared, at_least);
}

// Recording stations and full-domain series of elevation and velocity.
std::string outputs(const std::string& e_stations, const std::string& v_station, int spool, double days) {
    const std::string on = "1 0.0 " + number(days) + " " + std::to_string(spool) + "    ! output\n";
    return on + e_stations + on + v_station + on + on;
}

// A channel of 5 x 2 nodes, 4 km long, forced by M2 (0.3 m) at its mouth,
// two-minute steps, advection and quadratic friction on.
const Basin channel{5, 2, 4000.0, 1000.0, [](double x, double) { return 5.0 - 0.0005 * x; }};

control_case::Rows channel_rows(const std::string& analysis, int steps, double dt = 120.0) {
    control_case::Rows r = quiet_rows();
    r.dtdp = number(dt);
    r.rnday = number((steps * dt + 1.0) / 86400.0);
    r.dramp = "0.25";
    r.nolibf = "1";
    r.friction = "0.0025";
    r.cori = "0.0001";
    r.tides = tide_rows(channel, m2, 0.3);
    r.outputs = outputs("2  ! NSTAE\n3000.0 250.0\n1000.0 750.0\n", "1  ! NSTAV\n2000.0 500.0\n", 30,
                        steps * dt / 86400.0);
    r.end_rows = analysis + quiet_hot + "\n1 0 1.0e-12 100\n";
    return r;
}

// The steady term, M2 and O1, sampled every nhainc steps from day thas to
// day thaf, the means and variances over the final fraction fmv, with the
// selectors given.
std::string analysis(const std::string& window, const std::string& selectors) {
    return "3  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nM2\n" + number(m2) + " 1.02 123.4\nO1\n0.6759774e-4 0.83 45.0\n" +
           window + "  ! THAS THAF NHAINC FMV\n" + selectors + "  ! NHASE NHASV NHAGE NHAGV\n";
}

// The two basins of the barrier runs joined by a levee of crest 1.6 m that
// the weir file moves: basin A at 1.0 m, basin B at 0.2 m.
std::string high_levee() {
    return barrier_case::fixture_mesh([](std::string text) {
        const std::string row = " 0.5 1.0 0.8";
        for (std::size_t p = text.find(row); p != std::string::npos; p = text.find(row, p + 1))
            text.replace(p, 4, " 1.6");
        return text;
    });
}

control_case::Rows levee_rows(int steps) {
    control_case::Rows r = barrier_case::barrier_rows(number((steps * 2.0 + 0.5) / 86400.0));
    r.outputs = outputs("2  ! NSTAE\n250.0 150.0\n760.0 150.0\n", "1  ! NSTAV\n505.0 150.0\n", 50,
                        steps * 2.0 / 86400.0);
    return r;
}

const std::string tvw_on = "&tvwControl use_tvw = T /\n";

// A 100 kt, 950 mb storm moving north along 79 W at one degree in 6 hours.
std::string best_track() {
    std::string t;
    const char* dates[] = {"2005082800", "2005082806", "2005082812", "2005082818"};
    for (int k = 0; k < 4; ++k)
        t += testing_support::track_line(
            testing_support::TrackLine{"BEST", dates[k], 0, 265 + 10 * k, 'N', 790, 'W', 100, 950, 150, 20});
    return t;
}

control_case::Rows storm_rows_with_met() {
    control_case::Rows r = storm_case::storm_rows("8");
    r.rnday = "0.5";
    r.outputs = storm_case::hourly_met_outputs();
    return r;
}

Files weir_files(const std::string& weirs, const Files& schedules = {}) {
    Files f = {{"fort.13", read_file(barrier_case::fixture / "fort.13")}, {"fort.tvw", weirs}};
    f.insert(f.end(), schedules.begin(), schedules.end());
    return f;
}

// The channel run with five levels and the turbulence closure (IEVC 50):
// quadratic slip on the bed, every 3D series on ("fort.41" to "fort.46"),
// the stations at mid-channel, written every 30 steps.
control_case::Rows channel_3d_rows(int steps) {
    control_case::Rows r = channel_rows(analysis("0.25 1.0 2 0.8", "1 1 1 0"), steps);
    r.im = "1";
    return r;
}

// The 3D section up to its output lines: the density option, the log-law
// bed, five levels, the turbulence closure, and all six 3D series on for
// the whole run every `every` steps (each station series at one station).
std::string section_head(int iden, int steps, int every) {
    const std::string on = "1 0.0 " + number(steps * 120.0 / 86400.0) + " " + std::to_string(every) + "\n";
    const std::string station = "1\n2000.0 500.0\n";
    return std::to_string(iden) + " ! IDEN\n"
           "2 0.0 ! ISLIP KP\n"
           "0.001 0.002 ! Z0S Z0B\n"
           "0.5 0.5 0.5 ! ALP1 ALP2 ALP3\n"
           "1 5 ! IGC NFEN\n"
           "50 1.0e-6 0.0 ! IEVC EVMIN EVCON\n"
           "0.5 0.5 ! THETA1 THETA2\n" +
           on + station + on + station + on + station + on + on + on;
}

std::string section_3d(int steps) { return section_head(0, steps, 30); }

// The channel with a river at its head (type 122, two nodes) for the
// baroclinic run: salinity and temperature (IDEN 4), five levels, the
// turbulence closure, every 3D series on; steps of two minutes.
Basin estuary() {
    Basin b = channel;
    b.end_code = 122;
    return b;
}

control_case::Rows baroclinic_rows(int steps, int iden = 4) {
    control_case::Rows r = channel_rows(analysis("0.0 1.0 2 0.5", "1 1 1 0"), steps);
    r.im = "21";
    r.iden = std::to_string(iden);
    // A steady river of 0.2 m^2/s per metre of width at both nodes.
    r.tides = tide_rows(channel, m2, 0.3) + "1  ! NFFR\nRIVER\n0.0 1.0 0.0\nRIVER\n0.2 0.0\n0.2 0.0\n";
    r.outputs = outputs("2  ! NSTAE\n3000.0 250.0\n1000.0 750.0\n", "1  ! NSTAV\n2000.0 500.0\n", 10,
                        steps * 120.0 / 86400.0);
    return r;
}

// Record intervals (s) of the 3D forcing files, for a restart at step 30
// (3600 s): a level-of-no-motion set falls on the restart step, a heat flux
// set (3500 s) and a river set (3570 s) between it and the step before, so
// that the restart's own step moves them on; the salinity sets fall on
// steps, the temperature sets between them.
constexpr double lnm_every = 900.0, salinity_every = 1000.0, temperature_every = 1300.0, flux_every = 700.0,
                 river_every = 1190.0;

// With IDEN 4 salinity and temperature with every forcing file, with IDEN
// 2 salinity alone, without "fort.37" and "fort.38".
std::string baroclinic_section(int steps, int iden = 4) {
    const std::string boundary =
        iden == 4 ? "4 1 1 ! RES_BC_FLAG BCFLAG_LNM BCFLAG_TEMP\n" + number(lnm_every) + " " + number(salinity_every) +
                        " " + number(temperature_every) +
                        " ! RBCTIMEINC SBCTIMEINC TBCTIMEINC\n"
                        "0.0 0.0 0.0 ! BCSTATIM SBCSTATIM TBCSTATIM\n" +
                        number(flux_every) + " 0.0 ! TTBCTIMEINC TTBCSTATIM\n"
                  : "2 1 0 ! RES_BC_FLAG BCFLAG_LNM BCFLAG_TEMP\n" + number(lnm_every) + " " +
                        number(salinity_every) + " ! RBCTIMEINC SBCTIMEINC\n0.0 0.0 ! BCSTATIM SBCSTATIM\n";
    return section_head(iden, steps, 10) + boundary +
           "-1.0 ! SPONGEDIST\n"
           "1 ! Eqnstate\n"
           "1.0 1.0e-5 ! NLSD NVSD\n"
           "1.0 1.0e-5 ! NLTD NVTD\n"
           "0.5 ! ALP4\n";
}

// The initial field and the forcing files of the baroclinic run, each
// value changing with the set so that a set read too early or too late
// shows: salter and colder seaward, a river of fresh warm water.
Files baroclinic_files(int steps, int iden = 4) {
    const Basin b = estuary();
    const int nfen = 5, np = b.nx * b.ny;
    const double run = steps * 120.0;
    auto sets = [run](double every) { return static_cast<int>(run / every) + 3; };
    std::string fort11 = "estuary\ninitial density\n5 0\n";
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j)
            for (int k = 1; k <= nfen; ++k)
                fort11 += std::to_string(b.node(i, j)) + " " + std::to_string(k) + " " +
                          (iden == 4 ? number(12.0 + 0.5 * i) + " " : "") + number(34.0 - 2.0 * i - 0.2 * k) + "\n";
    const int open[] = {b.node(0, 1), b.node(0, 0)};
    auto profiles = [&](double every, double base, double per_set) {
        std::string text;
        for (int s = 1; s <= sets(every); ++s) {
            text += "set " + std::to_string(s) + "\n";
            for (int n : open) {
                text += std::to_string(n);
                for (int k = 1; k <= nfen; ++k) text += " " + number(base + per_set * s - 0.1 * k);
                text += "\n";
            }
        }
        return text;
    };
    std::string fort39 = number(river_every) + " 0.0\n";
    for (int s = 1; s <= sets(river_every); ++s)
        for (int j = 0; j < b.ny; ++j) {
            for (int k = 1; k <= nfen; ++k)
                fort39 += number(0.5 + 0.1 * s) + " " + (iden == 4 ? number(18.0 - 0.2 * s) + " " : "");
            fort39 += "\n";
        }
    Files files = {
        {"fort.11", fort11},
        {"fort.35", testing_support::lnm_file_text(sets(lnm_every), open,
                                                   [](int s, int j) { return 0.01 * s - 0.005 * j; })},
        {"fort.36", profiles(salinity_every, 34.0, 0.3)},
        {"fort.39", fort39},
    };
    if (iden == 4) {
        files.emplace_back("fort.37", profiles(temperature_every, 10.0, -0.4));
        files.emplace_back("fort.38", testing_support::flux_file_text(
                                          sets(flux_every), np, [](int s, int i) { return 50.0 * s + 10.0 * i; }));
    }
    return files;
}

TEST(Continuation, ARunContinuedFromItsHotStartFileWritesTheFilesOfTheRunInOneGo) {
    const std::string all_pairs = "4\n"
                                  "x1=500 y1=0 x2=510 y2=0 VARYTYPE\n"
                                  "x1=500 y1=100 x2=510 y2=100 VARYTYPE\n"
                                  "x1=500 y1=200 x2=510 y2=200 VARYTYPE\n"
                                  "x1=500 y1=300 x2=510 y2=300 VARYTYPE\n";
    auto weirs = [&](const std::string& law) {
        std::string text = all_pairs;
        for (std::size_t p = text.find("VARYTYPE"); p != std::string::npos; p = text.find("VARYTYPE", p))
            text.replace(p, 8, law);
        return text;
    };
    const std::vector<Case> cases = {
        // The means and variances span the restart; the velocities have no
        // node analysis, so their sums are not in the hot start file.
        {"tide, harmonic analysis with means and variances",
         mesh_text(channel), channel_rows(analysis("0.25 1.0 2 0.8", "1 1 1 0"), 720), 360},
        {"tide, every harmonic analysis", mesh_text(channel),
         channel_rows(analysis("0.25 1.0 3 0.6", "1 1 1 1"), 720), 361},
        {"plain levee", barrier_case::fixture_mesh(), levee_rows(600), 300, {}, "",
         {{"fort.13", read_file(barrier_case::fixture / "fort.13")}}},
        // The storm of a best track crossing the basin, the restart at 6
        // hours with its centre on the way in; the wind and pressure
        // written every hour ("fort.73", "fort.74").
        {"storm from a best track (NWS 8)", mesh_text(storm_case::storm_basin()), storm_rows_with_met(), 360, {},
         "", {{"fort.22", best_track()}}},
        // Lowered from 1.6 m to 0 m over the first 400 s, the restart at
        // 600 s.
        {"levee lowered by the linear law", high_levee(), levee_rows(600), 300, {}, tvw_on,
         weir_files(weirs("varytype=1 zf=0.0 timestartsec=0 timeendsec=400"))},
        // Triggered at once by basin A above 0.9 m, failing over 1000 s;
        // the restart half way.
        {"levee failing by the trigger law", high_levee(), levee_rows(600), 250, {}, tvw_on,
         weir_files(weirs("varytype=2 zf=0.2 eta_max=0.9 failuredurationsec=1000"))},
        // Five levels, the turbulence closure and every 3D series; the
        // restart half way.
        {"barotropic 3D run with the turbulence closure", mesh_text(channel), channel_3d_rows(240), 120, {},
         section_3d(240)},
        // Salinity and temperature with every 3D forcing file, the sets
        // passing through the restart, one of them on the restart step.
        {"baroclinic 3D run with every forcing file", mesh_text(estuary()), baroclinic_rows(60), 30, {},
         baroclinic_section(60), baroclinic_files(60)},
        // Two segments, repeated once: the restart inside the second.
        {"levee following a schedule", high_levee(), levee_rows(600), 350, {}, tvw_on,
         weir_files(weirs("varytype=3 schedulefile='down.sch' loop=1 nloops=1"),
                    {{"down.sch", "2\ntimestartsec=0 timeendsec=300 zf=0.9\n"
                                  "timestartsec=400 timeendsec=900 zf=-99992 delta=0.5\n"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dirs d;
        if (!run_case(d, c)) continue;
        expect_same_outputs(d, c, 6);
    }
}

// The salinity of every node and level (node by node, from the bed up) in
// the data set of the given step of a text "fort.44" of 10 nodes and 5
// levels, with `per_level` values per level, the salinity the one at
// `index`; empty when the step has no data set.
std::vector<double> salinity_of_step(const std::string& fort44, int step, int per_level, int index) {
    const int np = 10, nfen = 5;
    const std::vector<std::string> lines = text_output::lines_of(fort44);
    for (std::size_t at = 0; at + np < lines.size(); ++at) {
        std::istringstream heading(lines[at]);
        double time = 0.0;
        int it = 0;
        if (!(heading >> time >> it) || it != step || lines[at].find('E') == std::string::npos) continue;
        std::vector<double> salinity;
        for (int n = 1; n <= np; ++n) {
            std::istringstream row(lines[at + static_cast<std::size_t>(n)]);
            int node = 0;
            row >> node;
            std::vector<double> v;
            for (double x; row >> x;) v.push_back(x);
            if (node != n || v.size() != static_cast<std::size_t>(per_level * nfen)) return {};
            for (int level = 1; level <= nfen; ++level)
                salinity.push_back(v[static_cast<std::size_t>(per_level * (level - 1) + index)]);
        }
        return salinity;
    }
    return {};
}

TEST(Continuation, AHotStartOfAnotherDensityOptionGivesTheFieldsBothRunsHave) {
    // The baroclinic run of salinity and temperature stopped half way
    // (step 30), continued as a run of salinity alone (IDEN 2): the
    // salinity is taken from the file, the temperature passed over. The
    // salinity after ten more steps is within what the missing temperature
    // can change in them of the run in one go's, not a temperature read as
    // salinity (some 20 below). The file of salinity alone that run writes
    // cannot continue the run of salinity and temperature.
    const int steps = 60, k = 30, np = 10, nfen = 5;
    const std::string mesh = mesh_text(estuary());
    TempDir whole;
    lay_out_run(whole, mesh, with_hot(baroclinic_rows(steps), "0", "1 " + std::to_string(k)),
                baroclinic_section(steps), baroclinic_files(steps));
    const auto straight = testing_support::run_program(whole.path(), {});
    ASSERT_EQ(straight.status, 0) << tail(read_file(whole / "fort.16"));
    const std::vector<double> whole_salinity = salinity_of_step(read_file(whole / "fort.44"), 40, 3, 2);
    ASSERT_EQ(whole_salinity.size(), static_cast<std::size_t>(np * nfen)) << read_file(whole / "fort.44");

    TempDir salt;
    control_case::Rows salt_rows = with_hot(baroclinic_rows(40, 2), "67", "67 40");
    salt_rows.rnday = number((40 * 120.0 + 1.0) / 86400.0);
    lay_out_run(salt, mesh, salt_rows, baroclinic_section(40, 2), baroclinic_files(40, 2));
    std::filesystem::copy_file(whole / "fort.67", salt / "fort.67");
    const auto mapped = testing_support::run_program(salt.path(), {});
    ASSERT_EQ(mapped.status, 0) << tail(read_file(salt / "fort.16"));
    const std::vector<double> salinity = salinity_of_step(read_file(salt / "fort.44"), 40, 2, 1);
    ASSERT_EQ(salinity.size(), static_cast<std::size_t>(np * nfen)) << read_file(salt / "fort.44");
    for (std::size_t at = 0; at < salinity.size(); ++at)
        EXPECT_NEAR(salinity[at], whole_salinity[at], 0.05) << "node " << at / nfen + 1 << ", level " << at % nfen + 1;

    TempDir both;
    lay_out_run(both, mesh, with_hot(baroclinic_rows(steps), "67", "0 0"), baroclinic_section(steps),
                baroclinic_files(steps));
    // Continued from "fort.67", the run of salinity alone writes "fort.68".
    ASSERT_TRUE(std::filesystem::exists(salt / "fort.68"));
    std::filesystem::copy_file(salt / "fort.68", both / "fort.67");
    const auto refused = testing_support::run_program(both.path(), {});
    const std::string log = read_file(both / "fort.16");
    EXPECT_EQ(refused.status, 1) << tail(log);
    EXPECT_NE(log.find("ERROR: hotstart: The hot start file './fort.67' was written by a run of density option IDEN = "
                       "2 and holds salinity, but this run (IDEN = 4) needs salinity and temperature.\n"),
              std::string::npos)
        << tail(log);
}

// The M2 amplitude and phase of node n in "fort.53" (the steady term, M2
// and O1 per node).
std::pair<double, double> m2_of(const std::string& fort53, int n) {
    std::istringstream in(fort53);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::size_t at = 4 + 1 + 4 * static_cast<std::size_t>(n - 1) + 2;
    if (at >= lines.size()) return {-1.0, -1.0};
    std::istringstream values(lines[at]);
    double amplitude = 0.0, phase = 0.0;
    values >> amplitude >> phase;
    return {amplitude, phase};
}

// The sample count of the harmonic block of a hot start file of the
// channel: 8 header records, five nodal arrays and the wet/dry codes of its
// 10 nodes and 8 elements, 18 counters, then the block, whose twelfth
// record it is.
std::int32_t samples_in(const std::filesystem::path& file) {
    const std::string bytes = read_file(file);
    const std::size_t record = 8 + 5 * 10 + 10 + 8 + 18 + 1 + 11;
    std::int32_t v = -1;
    if (bytes.size() >= record * 8) std::memcpy(&v, bytes.data() + (record - 1) * 8, 4);
    return v;
}

TEST(Continuation, AChangedStepOrSamplingIntervalTakesEverySampleOfTheWindow) {
    // One day of one-minute steps, the window from day 0.25 to day 1, the
    // restart at half a day (step 720, or 725 for the changed interval);
    // the continued run goes on with the step and interval given to the
    // end of the day, where it writes its hot start file.
    struct Row {
        const char* what;
        int k;
        int nhainc_before, nhainc_after;
        double dt_after;
        int samples;  // before the restart, then after it at the new step
    };
    const Row rows[] = {
        {"one minute to half a minute", 720, 2, 2, 30.0, 180 + 720},
        {"one minute to two minutes", 720, 2, 2, 120.0, 180 + 180},
        // 36 samples every 10 steps to step 720; 5 steps later the
        // interval is 3: the next sample at once, then every 3 steps.
        {"sampling interval from 10 to 3 steps", 725, 10, 3, 60.0, 36 + 239},
    };
    const std::string window = "0.25 1.0 ";
    HarmonicWhole whole;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int after = static_cast<int>(std::lround((1440 - r.k) * 60.0 / r.dt_after));
        Case c{r.what, mesh_text(channel),
               channel_rows(analysis(window + std::to_string(r.nhainc_before) + " 0.0", "0 0 1 0"), 1440, 60.0), r.k,
               [&](control_case::Rows& second) {
                   second.dtdp = number(r.dt_after);
                   second.end_rows = analysis(window + std::to_string(r.nhainc_after) + " 0.0", "0 0 1 0") +
                                     "1 " + std::to_string(r.k + after) + "  ! NHSTAR NHSINC\n1 0 1.0e-12 100\n";
               }};
        Dirs d;
        if (!run_case(d, c)) continue;
        EXPECT_EQ(samples_in(d.continued / "fort.68"), r.samples) << tail(d.continued_log);
        // The analysis of the whole window against the run made in one go
        // with one-minute steps, sampled every second step.
        if (whole.fort53.empty()) {
            Dirs w;
            Case straight = c;
            straight.rows = channel_rows(analysis(window + "2 0.0", "0 0 1 0"), 1440, 60.0);
            straight.continued = {};
            ASSERT_TRUE(run_case(w, straight));
            whole.fort53 = read_file(w.whole / "fort.53");
        }
        for (int n : {1, 6, 10}) {
            SCOPED_TRACE("node " + std::to_string(n));
            const auto [a, p] = m2_of(read_file(d.continued / "fort.53"), n);
            const auto [A, P] = m2_of(whole.fort53, n);
            EXPECT_NEAR(a, A, 0.002 * A);
            EXPECT_NEAR(p, P, 0.3);
        }
    }
}

TEST(Continuation, AWindowBeyondTheRunIsSaidAtStartUp) {
    const std::string source = "WARNING: initHarmonicParameters: ";
    struct Row {
        const char* what;
        std::string window;
        std::string message;
    };
    const Row rows[] = {
        {"starting after the run", "1.5 2.0 2 0.5",
         source + "The harmonic analysis window starts at THAS = 1.5000 days (step 1080), at or after the end of the "
                  "run at 1.0000 days (step 720): no sample will be taken and no harmonic results will be written."},
        {"ending after the run, its means and variances beyond it", "0.5 3.0 2 0.2",
         source + "The harmonic analysis window ends at THAF = 3.0000 days (step 2160), after the end of the run at "
                  "1.0000 days (step 720): the analysis covers only the steps up to the end of the run, and the "
                  "means and variances, summed after step 1800, take no step: \"fort.55\" will not be written."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        control_case::Rows rows = channel_rows(analysis(r.window, "0 0 1 0"), 720);
        rows.rnday = "1.0";
        write_file(dir / "fort.14", mesh_text(channel));
        write_file(dir / "fort.15", control_case::control_file(rows));
        EXPECT_EQ(testing_support::run_program(dir.path(), {}).status, 0);
        const std::string log = read_file(dir / "fort.16");
        EXPECT_NE(log.find(r.message + "\n"), std::string::npos) << tail(log);
    }
}

// The first lines of a text.
std::string first_lines(const std::string& text, int n) {
    std::size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; ++k) at = text.find('\n', at) + 1;
    return text.substr(0, at);
}

TEST(Continuation, TheStormTrackMustCoverTheContinuedRunAtItsNewStep) {
    // A track of three records, 0, 6 and 12 hours after its reference time,
    // the run's start (NWS 8) or, for the vortex track, the time of its
    // first reading (NWS 20); the run stopped at 5 hours (step 300 of 60 s)
    // and continued with another step to the end given, which counts from
    // the hot-start time.
    std::string best;
    const char* dates[] = {"2005082800", "2005082806", "2005082812"};
    for (int k = 0; k < 3; ++k)
        best += testing_support::track_line(
            testing_support::TrackLine{"BEST", dates[k], 0, 265 + 10 * k, 'N', 790, 'W', 100, 950, 150, 20});
    const std::string vortex = first_lines(storm_case::equal_radii_track(true), 3);
    struct Row {
        const char* nws;
        double dt;
        double hours;
        bool covered;
    };
    const Row rows[] = {
        {"8", 120.0, 11.0, true},  {"8", 120.0, 12.5, false}, {"8", 30.0, 11.0, true},
        {"8", 30.0, 13.0, false},
        // The vortex track's hour zero is the hot-start time: it ends 17
        // hours into the run.
        {"20", 120.0, 16.5, true}, {"20", 30.0, 17.5, false},
    };
    const Basin b = storm_case::storm_basin();
    std::map<std::string, std::filesystem::path> stopped;
    std::vector<std::unique_ptr<TempDir>> keep;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("NWS ") + r.nws + ", " + number(r.dt) + " s steps to hour " + number(r.hours));
        const std::string track = std::string(r.nws) == "8" ? best : vortex;
        control_case::Rows rows = storm_case::storm_rows(r.nws);
        if (std::string(r.nws) == "20")
            rows.met = "2005 8 28 0 1 0.9 1                     ! YYYY MM DD HH StormNumber BLAdj geofactor\n";
        rows.outputs = "";
        if (!stopped.contains(r.nws)) {
            keep.push_back(std::make_unique<TempDir>());
            const TempDir& first = *keep.back();
            control_case::Rows stop = with_hot(rows, "0", "67 300");
            stop.rnday = "0.5";
            write_file(first / "fort.14", mesh_text(b));
            write_file(first / "fort.15", control_case::control_file(stop));
            write_file(first / "fort.22", track);
            const auto run = testing_support::run_program(first.path(), {});
            ASSERT_EQ(run.status, 0) << tail(read_file(first / "fort.16"));
            stopped[r.nws] = first.path();
        }
        TempDir dir;
        control_case::Rows go_on = with_hot(rows, "67", quiet_hot.substr(0, 3));
        go_on.dtdp = number(r.dt);
        go_on.rnday = number(r.hours / 24.0);
        write_file(dir / "fort.14", mesh_text(b));
        write_file(dir / "fort.15", control_case::control_file(go_on));
        write_file(dir / "fort.22", track);
        std::filesystem::copy_file(stopped[r.nws] / "fort.67", dir / "fort.67");
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = read_file(dir / "fort.16");
        EXPECT_EQ(run.status, r.covered ? 0 : 1) << tail(log);
        const std::string end = "The run ends at model time " + number(r.hours * 3600.0) + " s;";
        EXPECT_EQ(log.find(end) != std::string::npos, !r.covered) << tail(log);
    }
}

}  // namespace
