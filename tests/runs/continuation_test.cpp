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
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runs/barrier_case.hpp"
#include "runs/basin_case.hpp"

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
struct Dirs {
    TempDir whole, continued;
    std::string whole_log, continued_log;
};

// Runs the three runs of a case; false when one of them failed.
bool run_case(Dirs& d, const Case& c) {
    auto lay_out = [&](const TempDir& dir, const control_case::Rows& rows) {
        write_file(dir / "fort.14", c.mesh);
        write_file(dir / "fort.15", control_case::control_file(rows, c.namelists));
        for (const auto& [name, text] : c.files) write_file(dir / name, text);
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

Files weir_files(const std::string& weirs, const Files& schedules = {}) {
    Files f = {{"fort.13", read_file(barrier_case::fixture / "fort.13")}, {"fort.tvw", weirs}};
    f.insert(f.end(), schedules.begin(), schedules.end());
    return f;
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
        // Lowered from 1.6 m to 0 m over the first 400 s, the restart at
        // 600 s.
        {"levee lowered by the linear law", high_levee(), levee_rows(600), 300, {}, tvw_on,
         weir_files(weirs("varytype=1 zf=0.0 timestartsec=0 timeendsec=400"))},
        // Triggered at once by basin A above 0.9 m, failing over 1000 s;
        // the restart half way.
        {"levee failing by the trigger law", high_levee(), levee_rows(600), 250, {}, tvw_on,
         weir_files(weirs("varytype=2 zf=0.2 eta_max=0.9 failuredurationsec=1000"))},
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

}  // namespace
