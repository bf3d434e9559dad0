// Whole runs with a time-varying weir file on the barriers of the two-basin
// fixture: every refusal of a weir or schedule line with its exact text and
// status; the exact location of a weir on the barrier nodes in plane and in
// spherical coordinates; a missing or empty weir file leaving the crests as
// the mesh gives them; and a levee lowered by schedules, two files shared by
// three weirs, which starts passing water when its crest falls below the
// water level, with the crest changes written as weir_dz.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runs/barrier_case.hpp"

namespace {

using namespace basin_case;
using namespace barrier_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The fixture's levee with its crest at c (m).
std::string levee_mesh(const std::string& c) {
    return fixture_mesh([&](std::string text) {
        const std::string row = " 0.5 1.0 0.8";
        for (std::size_t p = text.find(row); p != std::string::npos; p = text.find(row, p + 1))
            text.replace(p, 4, " " + c);
        return text;
    });
}

// Basin A's edge as two external levee segments that share node 22, crest
// 0.5 m.
std::string bent_levee_mesh() {
    return external_levee_mesh("2 3\n21 0.5 0.9\n22 0.5 0.9\n3 3\n22 0.5 0.9\n23 0.5 0.9\n24 0.5 0.9\n", 3, 19);
}

// The mesh with node x, y given as longitude -79 + x / 1e5 and latitude
// 35 + y / 1e5 in degrees.
std::string in_degrees(const std::string& mesh) {
    std::istringstream in(mesh);
    std::string out, line;
    std::getline(in, line);
    out += line + "\n";
    std::getline(in, line);
    out += line + "\n";
    int ne = 0, np = 0;
    std::sscanf(line.c_str(), "%d %d", &ne, &np);
    for (int i = 0; i < np; ++i) {
        std::getline(in, line);
        int n = 0;
        double x = 0.0, y = 0.0, d = 0.0;
        std::sscanf(line.c_str(), "%d %lf %lf %lf", &n, &x, &y, &d);
        char row[128];
        std::snprintf(row, sizeof row, "%d %.6f %.6f %.17g\n", n, -79.0 + x / 1e5, 35.0 + y / 1e5, d);
        out += row;
    }
    while (std::getline(in, line)) out += line + "\n";
    return out;
}

const std::string tvw_on = "&tvwControl use_tvw = T /\n";

// The files of one run directory: the mesh, the control file (rows of
// days days, ICS ics, with the tail) and the further files.
void lay_out(const TempDir& dir, const std::string& mesh, const std::string& days, const std::string& tail,
             const std::vector<std::pair<std::string, std::string>>& files, const std::string& ics = "1") {
    control_case::Rows r = barrier_rows(days);
    r.ics = ics;
    write_file(dir / "fort.14", mesh);
    write_file(dir / "fort.13", read_file(fixture / "fort.13"));
    write_file(dir / "fort.15", control_case::control_file(r, tail));
    for (const auto& [name, text] : files) write_file(dir / name, text);
}

struct Refusal {
    const char* what;
    std::string mesh;
    std::string weirs;
    std::vector<std::pair<std::string, std::string>> schedules;
    int status;
    // Status 1: the log lines, followed by the end of the run; status 2: the
    // report on the error stream.
    std::string text;
};

std::string error(const std::string& source, const std::string& text) {
    return "ERROR: " + source + ": " + text + "\n";
}

TEST(WeirFileRun, EveryRefusedWeirOrScheduleLineStopsTheRunWithItsText) {
    const std::string internal = levee_mesh("0.5");
    const std::string external = external_levee_mesh("4 3\n21 0.5 0.9\n22 0.5 0.9\n23 0.5 0.9\n24 0.5 0.9\n", 2, 18);
    const std::string parse = "PARSE_TIME_VARYING_WEIR_INFO";
    const std::string pair = "x1=500 y1=0 x2=510 y2=0 ";
    const std::string law3 = "1\n" + pair + "varytype=3 schedulefile='gate.sch'\n";
    auto gate = [](const std::string& points) {
        return std::vector<std::pair<std::string, std::string>>{{"gate.sch", points}};
    };
    const std::string problem = error(parse, "PROBLEM READING TIME               VARYING WEIR FILE.");
    const std::vector<Refusal> cases = {
        {"unknown key",
         internal,
         "1\n" + pair + "varytype=1 zf=0 timestartsec=0 timeendsec=60 colour=2\n",
         {},
         1,
         problem + error(parse, "Line 2 of ./fort.tvw: unknown key \"colour\" in group TimeVaryingWeir.")},
        {"line too long",
         internal,
         "1\nx1=500" + std::string(1960, ' ') + "y1=0 x2=510 y2=0 varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         1,
         problem + error(parse, "Line 2 of ./fort.tvw holds 2027 characters; a weir line may hold at most 1981.")},
        {"no law",
         internal,
         "1\n" + pair + "zf=0\n",
         {},
         1,
         error(parse, "YOU MUST SPECIFY VARYTYPE= IN THE FORT.15 INPUT FILE.")},
        {"law 4", internal, "1\n" + pair + "varytype=4\n", {}, 1, error(parse, "INVALID WEIR VARIATIONSPECIFIED.")},
        {"law 1 without zf",
         internal,
         "1\n" + pair + "varytype=1 timestartsec=0 timeendsec=60\n",
         {},
         1,
         error(parse, "YOU MUST SPECIFY X1=, Y1=, and ZF=")},
        {"law 1 started by minutes alone",
         internal,
         "1\n" + pair + "varytype=1 zf=0 timestartmin=30 timeendhour=1\n",
         {},
         1,
         error(parse, "TIME VARYING BOUNDARY START TIME MUST BE SPECIFIED.")},
        {"law 1 without an end",
         internal,
         "1\n" + pair + "varytype=1 zf=0 timestartsec=0 timeendmin=30\n",
         {},
         1,
         error(parse, "TIME VARYING BOUNDARY END TIME MUST BE SPECIFIED.")},
        {"law 2 without eta_max",
         internal,
         "1\n" + pair + "varytype=2 zf=0 failuredurationmin=5\n",
         {},
         1,
         error(parse, " YOU MUST SPECIFY A FAILURE DURATION AND MAXIMUM WATER SURFACE BEFORE ELEVATION CHANGE.")},
        {"law 3 without y1", internal, "1\nx1=500 varytype=3 schedulefile='gate.sch'\n",
         gate("1\ntimeendsec=60 zf=0\n"), 1, error(parse, "YOU MUST SPECIFY X1= and Y1=")},
        {"law 3 without a schedule",
         internal,
         "1\n" + pair + "varytype=3\n",
         {},
         1,
         error(parse, "YOU MUST SPECIFY SCHEDULEFILE= FOR VARYTYPE=3.")},
        {"external law 1 ending at 0 s",
         external,
         "1\nx1=500 y1=0 varytype=1 zf=0 timestartsec=0 timeendsec=0\n",
         {},
         1,
         error(parse, "TIME VARYING BOUNDARY END TIME MUST BE GREATER THAN ZERO.")},
        {"internal law 1 ending before its start",
         internal,
         "1\n" + pair + "varytype=1 zf=0 timestartsec=60 timeendsec=0\n",
         {},
         1,
         error(parse, "INVALID BARRIER DEGREDATIONTIME.")},
        {"external law 2 failing in 0 s",
         external,
         "1\nx1=500 y1=0 varytype=2 zf=0 eta_max=1 failuredurationsec=0\n",
         {},
         1,
         error(parse, "FAILURE_DURATION MUST BE GREATER THAN ZERO")},
        {"internal law 2 failing in 0 s",
         internal,
         "1\n" + pair + "varytype=2 zf=0 eta_max=1 failuredurationsec=0\n",
         {},
         1,
         error(parse, "FAILURE_DURATION MUST BE GREATER THAN ZERO.")},
        {"pair not across the levee",
         internal,
         "1\nx1=500 y1=0 x2=510 y2=100 varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         1,
         error(parse, "CONNECTIVITY ACROSS INTERNAL TIME VARYING BOUNDARY IS INVALID.") +
             error(parse, "  X1= 500.000000000 Y1=0.000000 LOCAL NODE=21") +
             error(parse, "  X2= 510.000000000 Y2=100.000000 LOCAL NODE=26")},
        {"internal weir without x2, y2",
         internal,
         "1\nx1=500 y1=0 varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         1,
         error("FIND_BOUNDARY_NODES",
               "SPECIFIED NODE LOCATION X=-99999.000000000 Y=-99999.000000000 NOT FOUND IN "
               "LIST OF BOUNDARY NODES.")},
        {"node off the levee",
         internal,
         "1\nx1=500.001 y1=0 x2=510 y2=0 varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         1,
         error("FIND_BOUNDARY_NODES",
               "SPECIFIED NODE LOCATION X=500.001000000 Y=0.000000000 NOT FOUND IN LIST OF BOUNDARY NODES.")},
        {"node on two levee segments",
         bent_levee_mesh(),
         "1\nx1=500 y1=100 varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         1,
         error("FIND_BOUNDARY_NODES", "MULTIPLE LOCATIONS FOUND FOR TIME VARYING BOUNDARY NODES")},
        {"schedule point without an end", internal, law3, gate("1\ntimestartsec=0 zf=0\n"), 1,
         error("PARSE_SCHEDULE", "You must specify start and end for each point in barrier schedule.")},
        {"schedule point before 0 s", internal, law3, gate("1\ntimestartsec=-2 timeendsec=60 zf=0\n"), 1,
         error("PARSE_SCHEDULE", "You must specify start and end for each point in barrier schedule.")},
        {"schedule point without a target", internal, law3, gate("1\ntimeendsec=60\n"), 1,
         error("PARSE_SCHEDULE", "You must specicy a flag or final elevation for BARHT_FINAL")},
        {"lowering without delta", internal, law3, gate("1\ntimeendsec=60 zf=-99992\n"), 1,
         error("PARSE_SCHEDULE", "If specifying a relative value for ZF, you must specify DELTA =")},
        {"raising without delta", internal, law3, gate("1\ntimeendsec=60 zf=-99991 delta=-99999\n"), 1,
         error("PARSE_SCHEDULE", "If specifying a relative value for ZF, you must specify DELTA =")},
        {"schedule outside the global directory",
         internal,
         "1\n" + pair + "varytype=1 zf=0 timestartsec=0 timeendsec=60 schedulefile='s/../../gate.sch'\n",
         {},
         1,
         error(parse,
               "The schedule file name 's/../../gate.sch' holds a '..' path component; schedule files are read "
               "from the global directory and may not lie outside it.")},
        {"count not a number", internal, "two\n", {}, 2, "At line 1 of file ./fort.tvw: "},
        {"fewer weir lines than counted",
         internal,
         "3\n" + pair + "varytype=1 zf=0 timestartsec=0 timeendsec=60\n",
         {},
         2,
         "At line 1 of file ./fort.tvw: the number of weirs is 3, but only 1 lines follow"},
        {"schedule line too long", internal, law3, gate("1\ntimeendsec=60 zf=0" + std::string(470, ' ') + "delta=1\n"),
         2, "At line 2 of file ./gate.sch: the line holds 495 characters; a schedule line may hold at most 488"},
        {"schedule line unreadable", internal, law3, gate("1\ntimeendsec=60 zf=low\n"), 2,
         "At line 2 of file ./gate.sch: "},
    };

    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::filesystem::path> paths;
    for (const Refusal& c : cases) {
        dirs.push_back(std::make_unique<TempDir>());
        std::vector<std::pair<std::string, std::string>> files = c.schedules;
        files.emplace_back("fort.tvw", c.weirs);
        lay_out(*dirs.back(), c.mesh, "0.001", tvw_on, files);
        paths.push_back(dirs.back()->path());
    }
    const auto runs = testing_support::run_programs(paths, {}, std::chrono::seconds(120), 4);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Refusal& c = cases[k];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runs[k].status, c.status);
        if (c.status == 1) {
            const std::string log = read_file(paths[k] / "fort.16");
            EXPECT_NE(log.find(c.text + control_case::terminating), std::string::npos) << log.substr(log.size() - 800);
        } else {
            EXPECT_NE(runs[k].err.find(c.text), std::string::npos) << runs[k].err;
        }
    }
}

// The crest change of weir_dz (fort.77) at node n of data set k (from 1).
double weir_dz(const std::string& fort77, int k, int n) {
    std::istringstream in(fort77);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    for (int set = 1; set <= k; ++set) {
        std::getline(in, line);
        for (int node = 1; node <= 48; ++node) {
            std::getline(in, line);
            int label = 0;
            double dz = 0.0;
            std::sscanf(line.c_str(), "%d %lf", &label, &dz);
            if (set == k && label == n) return dz;
        }
    }
    return NAN;
}

TEST(WeirFileRun, WeirCoordinatesMatchTheMeshNodesExactlyInDegrees) {
    // Spherical coordinates: the weir names node 21 as the mesh file does,
    // in degrees, and lands on it after the projection; a point a ten
    // millionth of a degree away is not found; node 22, on both levee
    // segments, is found twice.
    const std::string mesh = in_degrees(bent_levee_mesh());
    const std::string law1 = "varytype=1 zf=0.2 timestartsec=0 timeendsec=100\n";
    struct Case {
        const char* what;
        std::string weirs;
        int status;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"on node 21", "1\nx1=-78.995 y1=35.0 " + law1, 0, ""},
        {"beside node 21", "1\nx1=-78.9950001 y1=35.0 " + law1, 1,
         error("FIND_BOUNDARY_NODES",
               "SPECIFIED NODE LOCATION X=-78.995000100 Y=35.000000000 NOT FOUND IN LIST OF BOUNDARY NODES.")},
        {"on node 22", "1\nx1=-78.995 y1=35.001 " + law1, 1,
         error("FIND_BOUNDARY_NODES", "MULTIPLE LOCATIONS FOUND FOR TIME VARYING BOUNDARY NODES")},
    };
    const std::string output =
        "&tvwControl use_tvw = T, nout_tvw = 1, touts_tvw = 0.0, toutf_tvw = 1.0, "
        "nspool_tvw = 25 /\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        lay_out(dir, mesh, "0.001", output, {{"fort.tvw", c.weirs}}, "2");
        const auto run = testing_support::run_program(dir.path(), {});
        ASSERT_EQ(run.status, c.status) << run.err;
        const std::string log = read_file(dir / "fort.16");
        if (c.status != 0) {
            EXPECT_NE(log.find(c.text + control_case::terminating), std::string::npos) << log.substr(log.size() - 800);
            continue;
        }
        // At 50 s (the first data set, step 25) the crest is half way from
        // 0.5 m to 0.2 m at node 21 only.
        const std::string fort77 = read_file(dir / "fort.77");
        EXPECT_DOUBLE_EQ(weir_dz(fort77, 1, 21), -0.15) << fort77.substr(0, 600);
        EXPECT_EQ(weir_dz(fort77, 1, 22), 0.0);
        EXPECT_EQ(weir_dz(fort77, 1, 23), 0.0);
    }
}

TEST(WeirFileRun, MissingOrEmptyWeirFileLeavesTheCrestsOfTheMesh) {
    // Basin A (1.0 m) above the 0.5 m crest: the levee passes water exactly
    // as in a run without time-varying weirs.
    const std::string mesh = levee_mesh("0.5");
    TempDir plain;
    lay_out(plain, mesh, "0.005", "", {});
    const ProbeRun reference = run_probe_in(plain, 21);
    ASSERT_EQ(reference.status, 0);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string info;
    };
    const std::vector<Case> cases = {
        {"no weir file",
         {},
         "INFO: PARSE_TIME_VARYING_WEIR_INFO: Time varying weir file was not found. All weirs "
         "will be static.\n"},
        {"no weirs in it",
         {{"fort.tvw", "0  weirs\n"}},
         "INFO: PARSE_TIME_VARYING_WEIR_INFO: Time varying weir file was found. No time varying weirs specified.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        lay_out(dir, mesh, "0.005", tvw_on, c.files);
        const ProbeRun run = run_probe_in(dir, 21);
        ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() - 2000);
        EXPECT_NE(run.log.find(c.info), std::string::npos);
        EXPECT_EQ(run.out, reference.out);
    }
}

TEST(WeirFileRun, WeirFileIsReadOnlyInAMeshWithBarriersAndFindsALoneBarrierNode) {
    // Without barriers the weir file is never opened, however wrong it is.
    const auto plain = control_case::run_control(control_case::control_file(control_case::Rows{}, tvw_on), {},
                                                 {{"fort.tvw", "not a weir file\n"}});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.log.find("fort.tvw"), std::string::npos);

    // A levee of one node: the only barrier entry is found, with no second
    // one to compare with.
    TempDir dir;
    lay_out(dir, external_levee_mesh("1 3\n21 0.5 0.9\n", 2, 15), "0.001",
            "&tvwControl use_tvw = T, nout_tvw = 1, touts_tvw = 0.0, toutf_tvw = 1.0, nspool_tvw = 25 /\n",
            {{"fort.tvw", "1\nx1=500 y1=0 varytype=1 zf=0.1 timestartsec=0 timeendsec=100\n"}});
    const auto run = testing_support::run_program(dir.path(), {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_DOUBLE_EQ(weir_dz(read_file(dir / "fort.77"), 1, 21), -0.2);
}

TEST(WeirFileRun, LeveeLoweredBySchedulesPassesWaterOnceItsCrestIsBelowTheWater) {
    // The levee's crest stands at 1.6 m, above basin A (1.0 m) and basin B
    // (0.2 m). Pair 21/25 follows "lower.sch" from 600 s: down to 0 m over
    // 1201 s; pair 22/26 the same file from 900 s; pair 23/27 "step.sch":
    // 0.3 m lower between 60 s and 120 s; pair 24/28 keeps its crest.
    const std::string weirs =
        "3\n"
        "x1=500 y1=0 x2=510 y2=0 varytype=3 schedulefile='lower.sch' timestartmin=10\n"
        "x1=500 y1=100 x2=510 y2=100 varytype=3 schedulefile='lower.sch' timestartsec=900\n"
        "x1=500 y1=200 x2=510 y2=200 varytype=3 schedulefile='step.sch'\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"fort.tvw", weirs},
        {"lower.sch", "1\ntimestartsec=0 timeendsec=1201 zf=0.0\n"},
        {"step.sch", "1\ntimestartsec=60 timeendsec=120 zf=-99992 delta=0.3\n"},
    };
    TempDir dir;
    lay_out(dir, levee_mesh("1.6"), "0.016",
            "&tvwControl use_tvw = T, nout_tvw = 1, touts_tvw = 0.0, toutf_tvw = 1.0, nspool_tvw = 300 /\n", files);
    const ProbeRun run = run_probe_in(dir, 21);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), 692u);

    // The crest of pair 21/25 at t: 1.6 (1 - (t - 600) / 1201). Water
    // passes once the head over it exceeds 0.04 m: crest 0.9605 m at 1080 s
    // (no flow), 0.9579 m at 1082 s; pair 22/26 is 300 s behind.
    for (const Step& s : run.steps) {
        if (s.time <= 1080.0) {
            ASSERT_EQ(s.eta, 1.0) << "t = " << s.time;
        } else {
            EXPECT_LT(s.eta, 1.0) << "t = " << s.time;
            if (s.time >= 1082.0 + 2.0) break;
        }
    }
    // Basin A falls as basin B rises, the volume kept.
    EXPECT_LT(run.steps.back().eta, 0.99);
    EXPECT_NEAR(run.steps.back().eta_integral, run.steps.front().eta_integral, 1e-6);

    // weir_dz every 600 s: at 600 s pair 21/25 begins its change; at
    // 1200 s, pair 21/25 is 600 s into its change,
    // pair 22/26 300 s, pair 23/27 is 0.3 m down, pair 24/28 unchanged.
    const std::string fort77 = read_file(dir / "fort.77");
    const double first = -1.6 * 600.0 / 1201.0, second = -1.6 * 300.0 / 1201.0;
    for (const auto& [node, dz] : std::vector<std::pair<int, double>>{
             {21, first}, {25, first}, {22, second}, {26, second}, {23, -0.3}, {27, -0.3}, {24, 0.0}, {28, 0.0}}) {
        SCOPED_TRACE("node " + std::to_string(node));
        EXPECT_NEAR(weir_dz(fort77, 2, node), dz, 1e-9);
    }
    EXPECT_EQ(weir_dz(fort77, 1, 21), 0.0);
    // Each weir reports the begin of its segment.
    EXPECT_NE(run.log.find("INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT    1 AT NODE =        21 AT TIME =  "
                           "0.60000000E+03\n"),
              std::string::npos);
    EXPECT_NE(run.log.find("INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT    1 AT NODE =        26 AT TIME =  "
                           "0.90000000E+03\n"),
              std::string::npos);
}

TEST(WeirFileRun, HotStartMovesTheWeirsMarkedHotByTheRestartTime) {
    // The levee (crest 1.6 m) lowered linearly to 0 m over 1200 s from 0 s:
    // water passes once its crest is 0.04 m below basin A's 1.0 m, after
    // 480 s. A run continued from step 100 (200 s) moves a weir marked
    // hot = 1 by those 200 s, so water passes after 680 s; one marked 0
    // keeps its times; any other mark stops the run.
    TempDir first;
    lay_out(first, levee_mesh("1.6"), "0.01", "", {});
    control_case::Rows stop = barrier_rows("0.01");
    const std::string quiet = "0 0                     ! NHSTAR";
    ASSERT_NE(stop.end_rows.find(quiet), std::string::npos);
    stop.end_rows.replace(stop.end_rows.find(quiet), quiet.size(), "67 100  ! NHSTAR");
    write_file(first / "fort.15", control_case::control_file(stop));
    ASSERT_EQ(run_probe_in(first, 21).status, 0);
    ASSERT_TRUE(std::filesystem::exists(first / "fort.67"));
    struct Case {
        const char* hot;
        int status;
        double onset;  // s
    };
    for (const Case c : {Case{"1", 0, 680.0}, Case{"0", 0, 480.0}, Case{"7", 1, 0.0}}) {
        SCOPED_TRACE(std::string("hot = ") + c.hot);
        TempDir dir;
        lay_out(dir, levee_mesh("1.6"), "0.01", tvw_on,
                {{"fort.tvw", std::string("1\nx1=500 y1=0 x2=510 y2=0 varytype=1 zf=0.0 timestartsec=0 "
                                          "timeendsec=1200 hot=") +
                                  c.hot + "\n"}});
        control_case::Rows r = barrier_rows("0.01");
        r.ihot = "67";
        write_file(dir / "fort.15", control_case::control_file(r, tvw_on));
        std::filesystem::copy_file(first / "fort.67", dir / "fort.67");
        const ProbeRun run = run_probe_in(dir, 21);
        ASSERT_EQ(run.status, c.status) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
        if (c.status != 0) {
            EXPECT_NE(run.log.find(error("PARSE_TIME_VARYING_WEIR_INFO",
                                         "INCORRECT HOT START VALUE SPECIFIED. HOT=1 OR HOT=0 FOR HOT START "
                                         "RELATIVE TIME VARYING WEIRS.") +
                                   control_case::terminating),
                      std::string::npos)
                << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
            continue;
        }
        ASSERT_GT(run.steps.size(), 2u);
        EXPECT_EQ(run.steps.front().it, 100);
        EXPECT_EQ(run.steps[1].time, 202.0);
        for (const Step& s : run.steps) {
            if (s.time <= c.onset - 2.0) { ASSERT_EQ(s.eta, 1.0) << "t = " << s.time; }
            if (s.time >= c.onset + 6.0) {
                EXPECT_LT(s.eta, 1.0) << "t = " << s.time;
                break;
            }
        }
    }
}

}  // namespace
