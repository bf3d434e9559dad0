// Whole runs of subdomain modelling on the tidal beach of the wetting and
// drying runs: a run records the state at chosen nodes ("fort.065", or
// "fort.066" and "fort.067"), and a run on a part of its mesh imposes the
// records at its boundary ("fort.019", or "fort.020" and "fort.021").
//
// The round trips cut the beach at x = 800 m and rerun the shore side,
// where the shoreline moves with the tide. The part's mesh keeps the order
// of the beach's nodes and elements, renumbered from 1, so each node off the
// cut sees the same elements in the same order as in the full run; driven
// by the full run's records along the cut, the part must then reproduce
// the full run, wet/dry codes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;
using testing_support::write_file;

constexpr double pi = 3.141592653589793;
const std::string subdomain_on = "&subdomainModeling subdomainOn = T /\n";

// --- Parts of a basin and their meshes -----------------------------------------------

// The beach, 100 m between nodes, open to the tide at x = 0.
const Basin beach_bay{21, 8, 2000.0, 700.0, beach, true};

// The columns i0..i1 and rows j0..j1 of a basin. A strip spans the basin's
// width up to its closed end: its boundary is the cut along column i0
// (elevation-specified) and the basin's own land boundary. Any other part
// is a block whose whole edge is elevation-specified.
struct Part {
    int i0, i1, j0, j1;
    bool is_strip;
    bool inside(int i, int j) const { return i >= i0 && i <= i1 && j >= j0 && j <= j1; }
    bool strip(const Basin&) const { return is_strip; }
};
const Part shore{8, 20, 0, 7, true};

// The elevation-specified edge of a part, as (i, j) pairs walked with the
// water on the left: a strip's cut from the top down, as the beach's open
// boundary; an inner block's edge counter-clockwise from (i0, j0).
std::vector<std::pair<int, int>> edge_walk(const Basin& b, const Part& k) {
    std::vector<std::pair<int, int>> walk;
    if (k.strip(b)) {
        for (int j = k.j1; j >= k.j0; --j) walk.push_back({k.i0, j});
        return walk;
    }
    for (int i = k.i0; i < k.i1; ++i) walk.push_back({i, k.j0});
    for (int j = k.j0; j < k.j1; ++j) walk.push_back({k.i1, j});
    for (int i = k.i1; i > k.i0; --i) walk.push_back({i, k.j1});
    for (int j = k.j1; j > k.j0; --j) walk.push_back({k.i0, j});
    return walk;
}

// The numbering of a part: the basin's nodes inside it, in their order,
// numbered from 1 (full node number -> part node number).
std::map<int, int> part_numbers(const Basin& b, const Part& k) {
    std::map<int, int> number;
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j)
            if (k.inside(i, j)) number.emplace(b.node(i, j), static_cast<int>(number.size()) + 1);
    return number;
}

// The part's mesh, cut from the basin's mesh file: its nodes and the
// elements wholly inside it, in the basin's order; its edge the one
// elevation boundary (unless elevation_cut is false: then the edge is a
// plain edge without a boundary segment), and a strip's land boundary as
// the basin's, from (i0, 0) round the closed end to (i0, ny - 1).
std::string part_mesh(const Basin& b, const Part& k, bool elevation_cut = true) {
    const std::map<int, int> number = part_numbers(b, k);
    std::istringstream full(mesh_text(b));
    std::string title;
    std::getline(full, title);
    int ne = 0, np = 0;
    full >> ne >> np;
    std::ostringstream nodes, elements;
    for (int n = 0; n < np; ++n) {
        int id = 0;
        std::string x, y, d;
        full >> id >> x >> y >> d;
        if (number.count(id)) nodes << number.at(id) << " " << x << " " << y << " " << d << "\n";
    }
    int kept = 0;
    for (int e = 0; e < ne; ++e) {
        int id = 0, three = 0, a = 0, c = 0, d = 0;
        full >> id >> three >> a >> c >> d;
        if (number.count(a) && number.count(c) && number.count(d))
            elements << ++kept << " 3 " << number.at(a) << " " << number.at(c) << " " << number.at(d) << "\n";
    }
    std::ostringstream out;
    out << "part\n" << kept << " " << number.size() << "\n" << nodes.str() << elements.str();
    const auto walk = edge_walk(b, k);
    if (elevation_cut) {
        out << "1\n" << walk.size() << "\n" << walk.size() << "\n";
        for (const auto& [i, j] : walk) out << number.at(b.node(i, j)) << "\n";
    } else {
        out << "0\n0\n";
    }
    if (!k.strip(b)) return out.str() + "0\n0\n";
    std::vector<int> land;
    for (int i = k.i0; i < b.nx; ++i) land.push_back(number.at(b.node(i, 0)));
    for (int j = 1; j < b.ny; ++j) land.push_back(number.at(b.node(b.nx - 1, j)));
    for (int i = b.nx - 2; i >= k.i0; --i) land.push_back(number.at(b.node(i, b.ny - 1)));
    out << "1\n" << land.size() << "\n" << land.size() << " 0\n";
    for (int n : land) out << n << "\n";
    return out.str();
}

// --- Control and record files --------------------------------------------------------

std::string node_lines(const std::vector<int>& nodes) {
    std::string s;
    for (int n : nodes) s += std::to_string(n) + "\n";
    return s;
}

// "fort.015" recording the CBN nodes every spool steps and imposing by mode.
std::string fort015_cbn(int spool, int enforce, const std::vector<int>& nodes) {
    return "1 ! NOUTGS\n" + std::to_string(spool) + " ! NSPOOLGS\n" + std::to_string(enforce) + " ! enforcebn\n" +
           std::to_string(nodes.size()) + " ! ncbnr\n" + node_lines(nodes);
}

// One node's values in a record set.
struct Entry {
    int node = 0;
    double eta = 0.0, u = 0.0, v = 0.0;
    int code = 0;
};
struct RecordSet {
    int it = 0;
    std::vector<Entry> entries;
};

// The record sets of a written file; with_velocity: two lines per node
// (fort.065, fort.066), else one (fort.067).
std::vector<RecordSet> read_sets(const std::string& text, bool with_velocity) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int count = 0;
    std::sscanf(line.c_str(), "%*d %d", &count);
    std::vector<RecordSet> sets;
    while (std::getline(in, line)) {
        RecordSet s;
        std::sscanf(line.c_str(), "%d", &s.it);
        for (int k = 0; k < count; ++k) {
            Entry e;
            std::getline(in, line);
            std::sscanf(line.c_str(), "%d %lf %lf", &e.node, &e.eta, &e.u);
            if (with_velocity) {
                std::getline(in, line);
                std::sscanf(line.c_str(), "%lf %d", &e.v, &e.code);
            }
            s.entries.push_back(e);
        }
        sets.push_back(s);
    }
    return sets;
}

// A record file to read, made from a written one: a title, sbtiminc and the
// count, this run's node numbers, then the record sets cut to their first
// nodes.size() entries (1 + lines_per_node lines each).
std::string record_file_from(const std::string& written, int sbtiminc, const std::vector<int>& nodes,
                             int lines_per_node) {
    std::istringstream in(written);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int count = 0;
    std::sscanf(line.c_str(), "%*d %d", &count);
    std::string out = "recorded boundary\n" + std::to_string(sbtiminc) + " " + std::to_string(nodes.size()) +
                      " ! sbtiminc, count\n" + node_lines(nodes);
    while (std::getline(in, line)) {
        out += line + "\n";
        for (int k = 0; k < count * lines_per_node; ++k) {
            std::getline(in, line);
            if (k < static_cast<int>(nodes.size()) * lines_per_node) out += line + "\n";
        }
    }
    return out;
}

// The tidal beach with wetting and drying and Coriolis, 864 steps of 5 s
// (1.2 tidal periods), in the GWCE form of IM.
control_case::Rows beach_rows(const std::string& im) {
    control_case::Rows r = wetting_rows();
    r.im = im;
    r.cori = "0.0001";
    r.dramp = "0.02";
    r.rnday = "0.05";
    return r;
}

struct SubRun {
    int status = -1;
    std::string out, err, log;
};

SubRun run_in(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) write_file(dir / name, text);
    const auto r = run_program(dir.path(), {});
    return {r.status, r.out, r.err, read_file(dir / "fort.16")};
}

std::string tail(const std::string& log) { return log.substr(log.size() > 3000 ? log.size() - 3000 : 0); }

// --- Round trips ---------------------------------------------------------------------

// The full run records the state every step, and the shore side, driven by
// the records, records all its nodes (cut first, then the rest in node
// order) after every step; every value of every step must agree with the
// full run's, to 1e-9 (m, m/s): the part rebuilds the cut's values from the
// records to their rounding, which the wetting and drying of the moving
// shoreline, and the water it moves between nodes, spread. The shore side
// is driven either by the CBN records of the cut (mode 1: its elevation
// boundary) or by the OBN records of the cut and the IBN records of the
// next column (mode 2: no elevation boundary; the cut's rows of the
// continuity equation take the recorded changes).
void expect_round_trip(const std::string& im, int mode) {
    const Basin& b = beach_bay;
    const std::map<int, int> number = part_numbers(b, shore);
    std::vector<int> full_nodes, ibn_full;
    for (const auto& [i, j] : edge_walk(b, shore)) full_nodes.push_back(b.node(i, j));
    for (const auto& [i, j] : edge_walk(b, shore)) ibn_full.push_back(b.node(i + 1, j));
    const std::size_t edge = full_nodes.size();
    for (const auto& [full, mine] : number) {
        if (std::find(full_nodes.begin(), full_nodes.end(), full) == full_nodes.end()) full_nodes.push_back(full);
    }
    std::vector<int> part_nodes, ibn_part;
    for (int n : full_nodes) part_nodes.push_back(number.at(n));
    for (int n : ibn_full) ibn_part.push_back(number.at(n));
    const std::vector<int> edge_part(part_nodes.begin(), part_nodes.begin() + static_cast<long>(edge));
    const std::vector<int> edge_full(full_nodes.begin(), full_nodes.begin() + static_cast<long>(edge));

    // The full run, recording everything the comparison needs; in mode 2 a
    // second, identical run records the OBN and IBN sets.
    control_case::Rows r = beach_rows(im);
    r.tides = tide_rows(b, 2.0 * pi / 3600.0, 1.0);
    const std::string full15 = control_case::control_file(r, subdomain_on);
    TempDir full_dir;
    const SubRun full =
        run_in(full_dir, {{"fort.14", mesh_text(b)}, {"fort.15", full15}, {"fort.015", fort015_cbn(1, 0, full_nodes)}});
    ASSERT_EQ(full.status, 0) << tail(full.log);
    const std::string recorded = read_file(full_dir / "fort.065");
    std::vector<std::pair<std::string, std::string>> drive;
    if (mode == 1) {
        drive = {{"fort.14", part_mesh(b, shore)}, {"fort.019", record_file_from(recorded, 1, edge_part, 2)}};
    } else {
        TempDir obn_dir;
        const std::string fort015 = "2\n1\n0\n" + std::to_string(edge) + "\n" + node_lines(edge_full) +
                                    std::to_string(edge) + "\n" + node_lines(ibn_full);
        const SubRun obn =
            run_in(obn_dir, {{"fort.14", mesh_text(b)}, {"fort.15", full15}, {"fort.015", fort015}});
        ASSERT_EQ(obn.status, 0) << tail(obn.log);
        drive = {{"fort.14", part_mesh(b, shore, false)},
                 {"fort.020", record_file_from(read_file(obn_dir / "fort.066"), 1, edge_part, 2)},
                 {"fort.021", record_file_from(read_file(obn_dir / "fort.067"), 1, ibn_part, 1)}};
    }

    // The shore side, driven by the records.
    r.tides = control_case::default_tides;
    TempDir part_dir;
    drive.push_back({"fort.15", control_case::control_file(r, subdomain_on)});
    drive.push_back({"fort.015", fort015_cbn(1, mode, part_nodes)});
    const SubRun part = run_in(part_dir, drive);
    ASSERT_EQ(part.status, 0) << part.err << tail(part.log);

    const std::vector<RecordSet> want = read_sets(recorded, true);
    const std::vector<RecordSet> got = read_sets(read_file(part_dir / "fort.065"), true);
    ASSERT_EQ(want.size(), 864u);
    ASSERT_EQ(got.size(), want.size());
    int changes = 0, dry = 0;
    for (std::size_t s = 0; s < want.size(); ++s) {
        ASSERT_EQ(got[s].it, want[s].it);
        for (std::size_t k = 0; k < full_nodes.size(); ++k) {
            const Entry& w = want[s].entries[k];
            const Entry& g = got[s].entries[k];
            ASSERT_EQ(g.node, part_nodes[k]);
            ASSERT_EQ(g.code, w.code) << "step " << want[s].it << " node " << w.node;
            ASSERT_LE(std::fabs(g.eta - w.eta), 1e-9) << "step " << want[s].it << " node " << w.node;
            ASSERT_LE(std::fabs(g.u - w.u), 1e-9) << "step " << want[s].it << " node " << w.node;
            ASSERT_LE(std::fabs(g.v - w.v), 1e-9) << "step " << want[s].it << " node " << w.node;
            if (k >= edge) {
                dry += w.code == 0;
                if (s > 0) changes += w.code != want[s - 1].entries[k].code;
            }
        }
    }
    // The shoreline crossed the shore side both ways, often.
    EXPECT_GT(changes, 50);
    EXPECT_GT(dry, 0);
}

TEST(SubdomainRun, ShoreSideDrivenByTheRecordedCutReproducesTheFullRun) {
    // The consistent GWCE (IM 0) and the lumped one (IM 111112), each
    // driven in both modes.
    for (const char* im : {"0", "111112"}) {
        for (int mode : {1, 2}) {
            SCOPED_TRACE(std::string("IM ") + im + ", enforcebn " + std::to_string(mode));
            expect_round_trip(im, mode);
        }
    }
}

// --- Recording and imposing on small cases -------------------------------------------

// A flat basin of 5 x 5 nodes, 5 m deep, 100 m apart; as a block whose edge
// is its elevation boundary (16 nodes, walked from node 1), or closed.
const Basin flat{5, 5, 400.0, 400.0, [](double, double) { return 5.0; }, false};
const Part whole{0, 4, 0, 4, false};

std::vector<int> flat_edge() {
    std::vector<int> nodes;
    for (const auto& [i, j] : edge_walk(flat, whole)) nodes.push_back(flat.node(i, j));
    return nodes;
}

// Runs of 8 steps of 5 s on the flat basin, wetting and drying on.
control_case::Rows flat_rows(const std::string& rnday) {
    control_case::Rows r = wetting_rows();
    r.rnday = rnday;
    return r;
}

TEST(SubdomainRun, RecordingWritesHeadsAndSetsAtMultiplesOfNspoolgs) {
    // A lake at rest for 25 steps, recorded every 10 steps: sets at steps 10
    // and 20; tsteps = trunc(86400 RNDAY / (10 dt)) = trunc(2.5) = 2. The
    // CBN file (mode 1), and the OBN and IBN files (mode 2).
    const control_case::Rows r = flat_rows("0.0014467592592592592");
    const std::string fort15 = control_case::control_file(r, subdomain_on);
    const std::string zero = "   0.0000000000000000     ";
    const std::string set_line_10 = "          10 ! Timestep\n", set_line_20 = "          20 ! Timestep\n";

    TempDir cbn;
    const SubRun one = run_in(cbn, {{"fort.14", mesh_text(flat)}, {"fort.15", fort15},
                                 {"fort.015", "1\n10\n0\n2\n7\n13\n"}});
    ASSERT_EQ(one.status, 0) << tail(one.log);
    EXPECT_NE(one.out.find("Subdomain Active\n"), std::string::npos);
    const std::string cbn_set = "           7" + zero + zero + "\n" + zero + "           1\n" + "          13" +
                                zero + zero + "\n" + zero + "           1\n";
    EXPECT_EQ(read_file(cbn / "fort.065"),
              " Subdomain Modeling CBN output\n          10           2           2  ! NSPOOLGS,ncbnr,tsteps\n" +
                  set_line_10 + cbn_set + set_line_20 + cbn_set);

    TempDir obn;
    const SubRun two = run_in(obn, {{"fort.14", mesh_text(flat)}, {"fort.15", fort15},
                                 {"fort.015", "2\n10\n0\n1\n7\n2\n13\n19\n"}});
    ASSERT_EQ(two.status, 0) << tail(two.log);
    const std::string obn_set = "           7" + zero + zero + "\n" + zero + "           1\n";
    EXPECT_EQ(read_file(obn / "fort.066"),
              " Subdomain Modeling OBN output\n          10           1           2  ! NSPOOLGS,nobnr,tsteps\n" +
                  set_line_10 + obn_set + set_line_20 + obn_set);
    const std::string ibn_set = "          13" + zero + "\n" + "          19" + zero + "\n";
    EXPECT_EQ(read_file(obn / "fort.067"),
              " Subdomain Modeling IBN output\n          10           2           2  ! NSPOOLGS,nibnr,tsteps\n" +
                  set_line_10 + ibn_set + set_line_20 + ibn_set);
    EXPECT_FALSE(std::filesystem::exists(obn / "fort.065"));
}

// "fort.019" for the flat block's 16 edge nodes with sbtiminc and the given
// sets, each (eta, u, v) at every node and the wet/dry code of edge node 3
// (node 11), every other node wet.
struct FlatSet {
    double eta, u, v;
    int code_of_third;
};
std::string flat_fort019(int sbtiminc, int count, const std::vector<FlatSet>& sets) {
    std::vector<int> nodes = flat_edge();
    nodes.resize(static_cast<std::size_t>(count), 1);
    std::string f = "flat block\n" + std::to_string(sbtiminc) + " " + std::to_string(count) + "\n" + node_lines(nodes);
    char line[200];
    for (std::size_t m = 0; m < sets.size(); ++m) {
        f += std::to_string(m) + " ! set\n";
        for (int k = 0; k < count; ++k) {
            std::snprintf(line, sizeof line, "%d %.17g %.17g\n%.17g %d\n", nodes[static_cast<std::size_t>(k)],
                          sets[m].eta, sets[m].u, sets[m].v, k == 2 ? sets[m].code_of_third : 1);
            f += line;
        }
    }
    return f;
}

TEST(SubdomainRun, ImposedValuesMoveLinearlyBetweenRecordSets) {
    // sbtiminc = 4: steps 1 to 3 impose 0.25, 0.5 and 0.75 of set 0 over the
    // state at rest, with set 0's codes; step 4 set 0 itself; steps 5 and 6
    // a quarter and half of the way to set 1; step 8 set 1, with its codes.
    const std::vector<FlatSet> sets{{0.4, 0.2, -0.1, 0}, {0.8, 0.6, 0.3, 1}, {1.2, 1.0, 0.7, 1}};
    TempDir dir;
    const std::vector<int> edge = flat_edge();
    const SubRun run = run_in(dir, {{"fort.14", part_mesh(flat, whole)},
                                 {"fort.15", control_case::control_file(flat_rows("0.00046296296296296298"),
                                                                        subdomain_on)},
                                 {"fort.015", fort015_cbn(1, 1, edge)},
                                 {"fort.019", flat_fort019(4, 16, sets)}});
    ASSERT_EQ(run.status, 0) << tail(run.log);
    const std::vector<RecordSet> got = read_sets(read_file(dir / "fort.065"), true);
    ASSERT_EQ(got.size(), 8u);
    const double want[8][3] = {{0.1, 0.05, -0.025}, {0.2, 0.1, -0.05}, {0.3, 0.15, -0.075}, {0.4, 0.2, -0.1},
                               {0.5, 0.3, 0.0},     {0.6, 0.4, 0.1},   {0.7, 0.5, 0.2},     {0.8, 0.6, 0.3}};
    for (int s = 0; s < 8; ++s) {
        for (int k = 0; k < 16; ++k) {
            const Entry& e = got[static_cast<std::size_t>(s)].entries[static_cast<std::size_t>(k)];
            ASSERT_EQ(e.code, k == 2 && s < 7 ? 0 : 1) << "step " << s + 1 << " node " << e.node;
            if (k == 2) continue;
            EXPECT_NEAR(e.eta, want[s][0], 1e-15) << "step " << s + 1 << " node " << e.node;
            EXPECT_NEAR(e.u, want[s][1], 1e-15) << "step " << s + 1 << " node " << e.node;
            EXPECT_NEAR(e.v, want[s][2], 1e-15) << "step " << s + 1 << " node " << e.node;
        }
    }
}

TEST(SubdomainRun, ContinuedFromAHotStartTheImposedRecordsGoOnWhereTheyStood) {
    // The run of the test above, in one go, and stopped at step 5 by its hot
    // start output and continued in the same directory: the continued run
    // reads the control file again and takes the boundary records from the
    // set of step 5 on, so its recorded sets, appended to those of the first
    // five steps, are those of the run in one go.
    const std::vector<FlatSet> sets{{0.4, 0.2, -0.1, 0}, {0.8, 0.6, 0.3, 1}, {1.2, 1.0, 0.7, 1}};
    const std::vector<int> edge = flat_edge();
    auto files = [&](const std::string& ihot, const std::string& hot) {
        control_case::Rows r = flat_rows("0.00046296296296296298");
        r.ihot = ihot;
        r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n" + hot + "\n1 0 1.0e-12 100\n";
        return std::vector<std::pair<std::string, std::string>>{
            {"fort.14", part_mesh(flat, whole)},
            {"fort.15", control_case::control_file(r, subdomain_on)},
            {"fort.015", fort015_cbn(1, 1, edge)},
            {"fort.019", flat_fort019(4, 16, sets)}};
    };
    TempDir one_go, split;
    const SubRun w = run_in(one_go, files("0", "0 0"));
    ASSERT_EQ(w.status, 0) << tail(w.log);
    const SubRun first = run_in(split, files("0", "67 5"));
    ASSERT_EQ(first.status, 0) << tail(first.log);
    ASSERT_EQ(read_sets(read_file(split / "fort.065"), true).size(), 5u);
    const SubRun second = run_in(split, files("67", "0 0"));
    ASSERT_EQ(second.status, 0) << tail(second.log);
    EXPECT_EQ(read_file(split / "fort.065"), read_file(one_go / "fort.065"));
}

TEST(SubdomainRun, ImposedElevationsHoldWhenTheWholeMeshIsDry) {
    // Land 0.5 m above the datum: every node starts dry. Step 1 wets the
    // edge by its recorded codes; at step 2 no element is active anywhere,
    // and the edge still takes its recorded elevation, in both GWCE forms.
    const Basin land{5, 5, 400.0, 400.0, [](double, double) { return -0.5; }, false};
    const std::vector<FlatSet> sets{{1.0, 0.0, 0.0, 1}, {1.0, 0.0, 0.0, 1}, {1.0, 0.0, 0.0, 1}};
    for (const char* im : {"0", "111112"}) {
        SCOPED_TRACE(std::string("IM ") + im);
        control_case::Rows r = flat_rows("0.00011574074074074075");
        r.im = im;
        TempDir dir;
        const SubRun run = run_in(dir, {{"fort.14", part_mesh(land, whole)},
                                        {"fort.15", control_case::control_file(r, subdomain_on)},
                                        {"fort.015", fort015_cbn(1, 1, flat_edge())},
                                        {"fort.019", flat_fort019(1, 16, sets)}});
        ASSERT_EQ(run.status, 0) << run.err << tail(run.log);
        const std::vector<RecordSet> got = read_sets(read_file(dir / "fort.065"), true);
        ASSERT_EQ(got.size(), 2u);
        for (const Entry& e : got[1].entries) {
            EXPECT_EQ(e.code, 1) << "node " << e.node;
            EXPECT_NEAR(e.eta, 1.0, 1e-12) << "node " << e.node;
        }
    }
}

TEST(SubdomainRun, BadControlAndRecordFilesAreRefused) {
    // Each case: the files, the exit status, and the texts the log ends
    // with and the screen and the error stream hold. The flat block has 25
    // nodes and 16 edge nodes.
    const std::vector<int> edge = flat_edge();
    const std::string recorded = fort015_cbn(1, 1, edge);
    const std::vector<FlatSet> sets{{0.1, 0.0, 0.0, 1}, {0.1, 0.0, 0.0, 1}, {0.1, 0.0, 0.0, 1}};
    const std::string terminating = "INFO: subdomainTerminate: HYLOMA Terminating.\n";
    struct Case {
        const char* name;
        std::string fort015, fort019;
        int status;
        std::string log_text, screen_text;
        std::string error_text = "";
    };
    std::string bad_node_019 = flat_fort019(1, 16, sets);
    bad_node_019.replace(bad_node_019.find("\n1\n") + 1, 1, "0");
    const std::vector<Case> cases{
        {"no control file", "", flat_fort019(1, 16, sets), 1,
         "ERROR: readFort015: Subdomain modeling was activated but the fort.015 file  was not found in \".\".\n" +
             terminating,
         ""},
        {"NOUTGS 3", "3\n1\n0\n", "", 1,
         "ERROR: readFort015: The NOUTGS value is invalid.\nERROR: readFort015: NOUTGS is 3 on line 1 of "
         "./fort.015; it must be 0, 1 or 2.\n" + terminating,
         ""},
        {"NSPOOLGS 0", "1\n0\n0\n1\n7\n", "", 1,
         "ERROR: readFort015: NSPOOLGS is 0 on line 2 of ./fort.015; a run that records needs at least 1 step "
         "between record sets.\n" + terminating,
         ""},
        {"node 26 in the list", "1\n1\n0\n2\n7\n26\n", "", 1,
         "ERROR: readFort015: The node number 26 on line 6 of ./fort.015 is not a node of the mesh (1 to 25).\n" +
             terminating,
         ""},
        {"negative count", "2\n1\n0\n-1\n", "", 1,
         "ERROR: readFort015: nobnr is -1 on line 4 of ./fort.015; a count of nodes cannot be negative.\n" +
             terminating,
         ""},
        {"node 0 in fort.019", recorded, bad_node_019, 1,
         "ERROR: openfort019c: The node number 0 on line 3 of ./fort.019 is not a node of the mesh (1 to 25).\n" +
             terminating,
         ""},
        {"sbtiminc 0", recorded, flat_fort019(0, 16, sets), 1,
         "ERROR: openfort019c: sbtiminc is 0 on line 2 of ./fort.019; the record sets must be at least 1 step "
         "apart.\n" + terminating,
         ""},
        {"two nodes more than the boundary", recorded, flat_fort019(1, 18, sets), 1, terminating,
         " WARNING: ncbn=!neta\n          18          16           0\n"},
        {"one node more than the boundary", recorded, flat_fort019(1, 17, sets), 0, "", ""},
        // The record files themselves carry no text of the program's own:
        // a missing file and a short one are file and read errors.
        {"no fort.019", recorded, "", 2, "", "", "Cannot open the subdomain boundary file './fort.019'\n"},
        {"fort.019 one set short", recorded, flat_fort019(1, 16, {sets[0]}), 2, "", "",
         "of file ./fort.019: end of file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::pair<std::string, std::string>> files{
            {"fort.14", part_mesh(flat, whole)},
            {"fort.15", control_case::control_file(flat_rows("0.00011574074074074075"), subdomain_on)}};
        if (!c.fort015.empty()) files.push_back({"fort.015", c.fort015});
        if (!c.fort019.empty()) files.push_back({"fort.019", c.fort019});
        const SubRun run = run_in(dir, files);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << tail(run.log);
        if (c.status != 0) {
            EXPECT_TRUE(run.log.ends_with(c.log_text)) << c.name << "\n" << tail(run.log);
        }
        EXPECT_NE(run.out.find(c.screen_text), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.err.find(c.error_text), std::string::npos) << c.name << "\n" << run.err;
    }
}

}  // namespace
