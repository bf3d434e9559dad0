// The run directories of the whole-run tests of the hydrodynamics: a
// rectangular basin of nx x ny nodes in plane coordinates, open to a tide
// along x = 0 (or closed all round), its depth a function of position; the
// run control file of a 2D run forced by one tidal constituent; and the run
// probe's table of per-step measures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "runs/control_case.hpp"
#include "support/run.hpp"

namespace basin_case {

struct Basin {
    int nx = 0;
    int ny = 0;
    double length = 0.0;  // m, along x
    double width = 0.0;   // m, along y
    std::function<double(double, double)> depth;
    bool open = true;  // an elevation boundary along x = 0
    // The boundary type of the end x = length as a flow segment of its own
    // (a river, a flux or a radiation boundary); -1: land like the sides.
    int end_code = -1;

    // The corner of the basin: 0, or a longitude and latitude (degrees) for
    // a mesh in spherical coordinates, whose length and width are degrees.
    double x0 = 0.0, y0 = 0.0;

    // Node of column i (along x) and row j (across), from 1.
    int node(int i, int j) const { return i * ny + j + 1; }
    double x(int i) const { return x0 + length * i / (nx - 1); }
    double y(int j) const { return y0 + width * j / (ny - 1); }
    int open_nodes() const { return open ? ny : 0; }
};

// The mesh file: two counter-clockwise triangles per cell with alternating
// diagonals; the open boundary walked with the water on its left (from
// y = width down to y = 0), then one land boundary round the rest.
inline std::string mesh_text(const Basin& b) {
    std::ostringstream out;
    std::vector<std::array<int, 3>> elements;
    for (int i = 0; i + 1 < b.nx; ++i) {
        for (int j = 0; j + 1 < b.ny; ++j) {
            const int p = b.node(i, j), q = b.node(i + 1, j), r = b.node(i + 1, j + 1), s = b.node(i, j + 1);
            if ((i + j) % 2 == 0) {
                elements.push_back({p, q, r});
                elements.push_back({p, r, s});
            } else {
                elements.push_back({p, q, s});
                elements.push_back({q, r, s});
            }
        }
    }
    out << "basin\n" << elements.size() << " " << b.nx * b.ny << "\n";
    char line[160];
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j) {
            std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g\n", b.node(i, j), b.x(i), b.y(j),
                          b.depth(b.x(i), b.y(j)));
            out << line;
        }
    for (std::size_t e = 0; e < elements.size(); ++e)
        out << e + 1 << " 3 " << elements[e][0] << " " << elements[e][1] << " " << elements[e][2] << "\n";
    if (!b.open && b.end_code < 0) return out.str() + "0\n0\n0\n0\n";
    if (b.open) {
        out << "1\n" << b.ny << "\n" << b.ny << "\n";
        for (int j = b.ny - 1; j >= 0; --j) out << b.node(0, j) << "\n";
    } else {
        out << "0\n0\n";
    }
    std::vector<int> land;
    for (int i = 0; i < b.nx; ++i) land.push_back(b.node(i, 0));
    for (int j = 1; j < b.ny; ++j) land.push_back(b.node(b.nx - 1, j));
    for (int i = b.nx - 2; i >= 0; --i) land.push_back(b.node(i, b.ny - 1));
    if (b.end_code < 0) {
        out << "1\n" << land.size() << "\n" << land.size() << " 0\n";
        for (int n : land) out << n << "\n";
        return out.str();
    }
    // Three segments: the side y = 0, the end x = length, the side y =
    // width (closed along x = 0 when there is no elevation boundary); each
    // starts at the node where the one before ends.
    std::vector<int> side, end, other;
    for (int i = 0; i < b.nx; ++i) side.push_back(b.node(i, 0));
    for (int j = 0; j < b.ny; ++j) end.push_back(b.node(b.nx - 1, j));
    for (int i = b.nx - 1; i >= 0; --i) other.push_back(b.node(i, b.ny - 1));
    if (!b.open)
        for (int j = b.ny - 2; j >= 0; --j) other.push_back(b.node(0, j));
    out << "3\n" << side.size() + end.size() + other.size() << "\n";
    out << side.size() << " 0\n";
    for (int n : side) out << n << "\n";
    out << end.size() << " " << b.end_code << "\n";
    for (int n : end) out << n << "\n";
    out << other.size() << " 0\n";
    for (int n : other) out << n << "\n";
    return out.str();
}

// One tidal constituent of frequency omega (rad/s) with amplitude a and
// phase 0 at every open-boundary node.
inline std::string tide_rows(const Basin& b, double omega, double a) {
    char freq[96];
    std::snprintf(freq, sizeof freq, "%.17g 1.0 0.0                     ! AMIG FF FACE\n", omega);
    std::string rows = "0                     ! NTIF\n";
    if (!b.open) return rows + "0                     ! NBFR\n110.0                     ! ANGINN\n";
    rows += "1                     ! NBFR\nTIDE\n" + std::string(freq) + "TIDE\n";
    char amp[64];
    std::snprintf(amp, sizeof amp, "%.17g 0.0\n", a);
    for (int j = 0; j < b.ny; ++j) rows += amp;
    return rows + "110.0                     ! ANGINN\n";
}

// A quiet 2D run: no output files, no screen report, a tight solver.
inline control_case::Rows quiet_rows() {
    control_case::Rows r;
    r.nscreen = "0";
    r.end_rows =
        "0                     ! NFREQ\n0.0 0.0 0 0.0                     ! THAS THAF NHAINC FMV\n"
        "0 0 0 0                     ! NHASE NHASV NHAGE NHAGV\n0 0                     ! NHSTAR NHSINC\n"
        "1 0 1.0e-12 100                     ! ITITER ISLDIA CONVCR ITMAX\n";
    return r;
}

// A quiet run whose linear friction damps the seiches of the basins within
// hours: finite amplitude, no advection, Coriolis on, one-minute steps, a
// quarter-day ramp, rnday days.
inline control_case::Rows damped_rows(double rnday) {
    control_case::Rows r = quiet_rows();
    r.nolifa = "1";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "0";
    r.friction = "0.0005";
    r.tau0 = "0.001";
    r.dtdp = "60.0";
    r.rnday = std::to_string(rnday);
    r.dramp = "0.25";
    r.cori = "0.0001";
    return r;
}

// One line of the probe's table.
struct Step {
    int it = 0;
    double time = 0.0;
    double eta_integral = 0.0;
    double outflow = 0.0;
    double min_depth = 0.0;
    int wet = 0;
    double eta = 0.0;
    double u = 0.0;
    double max_speed = 0.0;
    int wet_P = 0;  // nodecode of P
    double v = 0.0;
    double inflow = 0.0;  // only in runs with flux or barrier boundaries
};

// The beach of the wetting and drying runs: the bed rises from 5 m below the
// datum at x = 0 to 1.5 m above it at x = 2 km.
inline double beach(double x, double) { return 5.0 - 6.5 * x / 2000.0; }

// Wetting and drying on (h0 0.1 m), quadratic friction, no advection, 5 s
// steps: the settings of the runs on the beach.
inline control_case::Rows wetting_rows() {
    control_case::Rows r = quiet_rows();
    r.nolifa = "2";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "1";
    r.friction = "0.0025";
    r.h0 = "0.1 0 0 0.01";
    r.dtdp = "5.0";
    r.eslm = "2.0";
    r.cori = "0.0";
    return r;
}


// Amplitude and phase of the probe's elevation at the frequency omega (rad/s)
// over the steps from time from to time to, by a least squares fit of
// c + A cos(wt) + B sin(wt): eta = amplitude cos(wt - phase).
struct Harmonic {
    double amplitude = 0.0;
    double phase = 0.0;
};
inline Harmonic fit_harmonic(const std::vector<Step>& steps, double omega, double from, double to) {
    double S[3][3] = {}, R[3] = {};
    for (const Step& s : steps) {
        if (s.time < from || s.time > to) continue;
        const double f[3] = {1.0, std::cos(omega * s.time), std::sin(omega * s.time)};
        for (int i = 0; i < 3; ++i) {
            R[i] += f[i] * s.eta;
            for (int j = 0; j < 3; ++j) S[i][j] += f[i] * f[j];
        }
    }
    // Gaussian elimination of the 3 x 3 normal equations.
    for (int p = 0; p < 3; ++p)
        for (int i = p + 1; i < 3; ++i) {
            const double m = S[i][p] / S[p][p];
            for (int j = p; j < 3; ++j) S[i][j] -= m * S[p][j];
            R[i] -= m * R[p];
        }
    double x[3];
    for (int i = 2; i >= 0; --i) {
        double t = R[i];
        for (int j = i + 1; j < 3; ++j) t -= S[i][j] * x[j];
        x[i] = t / S[i][i];
    }
    return {std::hypot(x[1], x[2]), std::atan2(x[2], x[1])};
}

struct ProbeRun {
    int status = -1;
    std::vector<Step> steps;
    long allocations = -1;
    long step_allocations = -1;
    std::string log;
    std::string out;
    // The meteorological output files "fort.73" and "fort.74" of a split
    // run's straight and continued parts, where written.
    std::map<std::string, std::string> met;
};

// The checks of a tide on the beach of a 16-by-4 wet area, 5 s steps: the
// shoreline moves both ways, no depth falls below zero, and over whole tidal
// cycles, from the end of the first to the end of the run, the volume changes
// by the flow through the open boundary integrated over the steps, within 3%
// of the prism.
inline void expect_beach_tide_keeps_its_volume(const ProbeRun& run) {
    int least = run.steps.front().wet, most = least;
    for (const Step& s : run.steps) {
        least = std::min(least, s.wet);
        most = std::max(most, s.wet);
        ASSERT_GE(s.min_depth, 0.0) << "step " << s.it;
    }
    EXPECT_LT(least, 16 * 4 - 4);
    EXPECT_GT(most, 16 * 4 + 4);

    const double dt = 5.0;
    const int cycle = 720;
    double outflow = 0.0, lowest = 0.0, highest = 0.0;
    for (std::size_t k = cycle + 1; k < run.steps.size(); ++k) {
        outflow += 0.5 * dt * (run.steps[k - 1].outflow + run.steps[k].outflow);
        const double change = run.steps[k].eta_integral - run.steps[cycle].eta_integral;
        lowest = std::min(lowest, change);
        highest = std::max(highest, change);
    }
    const double prism = highest - lowest;
    EXPECT_GT(prism, 5.0e5);
    const double change = run.steps.back().eta_integral - run.steps[cycle].eta_integral;
    EXPECT_LT(std::fabs(change + outflow) / prism, 0.03) << change << " " << outflow << " of " << prism;
}

// Runs the probe in dir, whose input files are in place, watching node P,
// and reads its table back.
inline ProbeRun run_probe_in(const testing_support::TempDir& dir, int P) {
    const std::string command = "cd '" + dir.path().string() + "' && '" + HYLOMA_PROBE_EXE + "' " +
                                std::to_string(P) + " > probe.txt 2> probe.err";
    ProbeRun run;
    const int rc = std::system(command.c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = testing_support::read_file(dir / "probe.txt");
    run.log = testing_support::read_file(dir / "fort.16");
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("allocations ", 0) == 0) {
            run.allocations = std::stol(line.substr(12));
            continue;
        }
        if (line.rfind("step_allocations ", 0) == 0) {
            run.step_allocations = std::stol(line.substr(17));
            continue;
        }
        Step s;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %d %lf %lf %lf %d %lf %lf", &s.it, &s.time,
                        &s.eta_integral, &s.outflow, &s.min_depth, &s.wet, &s.eta, &s.u, &s.max_speed, &s.wet_P,
                        &s.v, &s.inflow) >= 11)
            run.steps.push_back(s);
    }
    return run;
}

// Writes the mesh and the run control file into dir, runs the probe there
// watching node P, and reads its table back.
inline ProbeRun run_probe(const testing_support::TempDir& dir, const Basin& b, const std::string& fort15, int P,
                          const std::vector<std::pair<std::string, std::string>>& files = {}) {
    testing_support::write_file(dir / "fort.14", mesh_text(b));
    testing_support::write_file(dir / "fort.15", fort15);
    for (const auto& [name, text] : files) testing_support::write_file(dir / name, text);
    return run_probe_in(dir, P);
}

// A run straight through, and the same run stopped by its hot start file at
// step k and continued from it in a directory of its own. rows gives the
// run control rows; the files are put in every directory, those of
// continued_files in the continued run's instead when given (an input that
// a continued run reads from the restart time on).
struct SplitRuns {
    ProbeRun straight, first, continued;
};
inline SplitRuns run_split(const Basin& b, control_case::Rows rows, int k, int P,
                           const std::vector<std::pair<std::string, std::string>>& files = {},
                           const std::vector<std::pair<std::string, std::string>>* continued_files = nullptr) {
    const std::string hot = "  ! NHSTAR NHSINC\n";
    const std::size_t at = rows.end_rows.find("0 0                     ! NHSTAR NHSINC\n");
    const std::string before = rows.end_rows.substr(0, at);
    const std::string after = rows.end_rows.substr(rows.end_rows.find('\n', at) + 1);
    SplitRuns runs;
    testing_support::TempDir straight, first, second;
    runs.straight = run_probe(straight, b, control_case::control_file(rows), P, files);
    rows.end_rows = before + "67 " + std::to_string(k) + hot + after;
    runs.first = run_probe(first, b, control_case::control_file(rows), P, files);
    std::filesystem::copy_file(first / "fort.67", second / "fort.67");
    rows.ihot = "67";
    rows.end_rows = before + "0 0" + hot + after;
    runs.continued =
        run_probe(second, b, control_case::control_file(rows), P, continued_files ? *continued_files : files);
    for (const char* name : {"fort.73", "fort.74"}) {
        if (std::filesystem::exists(straight / name)) runs.straight.met[name] = testing_support::read_file(straight / name);
        if (std::filesystem::exists(second / name)) runs.continued.met[name] = testing_support::read_file(second / name);
    }
    return runs;
}

// The continued run of a split at step k against the run in one go: all
// three runs ended normally, every
// step and its time exact (the restart's own line comes before any step has
// set the clock), the surface and velocity to rounding (the restart
// rebuilds the last surface change from the two surfaces it holds).
inline void expect_continued_as_straight(const SplitRuns& runs, std::size_t k) {
    ASSERT_EQ(runs.straight.status, 0) << runs.straight.log;
    ASSERT_EQ(runs.first.status, 0) << runs.first.log;
    ASSERT_EQ(runs.continued.status, 0) << runs.continued.log;
    ASSERT_EQ(runs.continued.steps.size() + k, runs.straight.steps.size()) << runs.continued.out;
    for (std::size_t j = 0; j < runs.continued.steps.size(); ++j) {
        const Step& s = runs.straight.steps[k + j];
        const Step& c = runs.continued.steps[j];
        ASSERT_EQ(c.it, s.it);
        if (j > 0) {
            ASSERT_EQ(c.time, s.time);
        }
        for (const auto& [x, y] : {std::pair{c.eta, s.eta}, std::pair{c.u, s.u}, std::pair{c.v, s.v}})
            ASSERT_NEAR(x, y, 1e-9 * std::max(1e-6, std::fabs(y))) << "step " << s.it;
    }
}

// Two probe runs of one case written two ways (records a minute apart and
// closer than the step, a grid in either longitude convention): the same
// surface and velocity at every step, to rounding of the largest value, and
// a run that moved at all.
inline void expect_same_run(const ProbeRun& a, const ProbeRun& b) {
    double largest = 0.0;
    for (const auto& st : a.steps) largest = std::max({largest, std::fabs(st.eta), std::fabs(st.u)});
    EXPECT_GT(largest, 1e-3);
    for (std::size_t j = 0; j < a.steps.size(); ++j) {
        ASSERT_NEAR(b.steps[j].eta, a.steps[j].eta, 1e-9 * largest) << "step " << j;
        ASSERT_NEAR(b.steps[j].u, a.steps[j].u, 1e-9 * largest) << "step " << j;
    }
}

}  // namespace basin_case
