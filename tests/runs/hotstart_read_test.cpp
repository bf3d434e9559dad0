// Whole runs continued from a hot start file: a run stopped halfway and
// continued ends in the same state, with the same harmonic results, as the
// run made in one go, from the binary and from the text form; a restart at a
// new time step keeps the tide's phase; and every file the reader refuses
// ends the run with its message and a non-zero status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/record_file.hpp"
#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr double pi = 3.141592653589793;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct RunResult {
    int status = -1;
    std::string log, out, err;
};

RunResult run_in(const TempDir& dir, const Basin& b, const control_case::Rows& r) {
    write_file(dir / "fort.14", mesh_text(b));
    write_file(dir / "fort.15", control_case::control_file(r));
    const auto result = testing_support::run_program(dir.path(), {});
    return {result.status, read_file(dir / "fort.16"), result.out, result.err};
}

std::string tail(const std::string& log) { return log.substr(log.size() > 2500 ? log.size() - 2500 : 0); }

// The text form of a binary hot start file of a run without a passive
// scalar: its values one a line, the reals with 17 digits.
std::string text_form(const std::filesystem::path& binary, int np, int ne) {
    io::RecordFile f;
    EXPECT_EQ(f.open(binary.string(), io::RecordFile::Mode::ReadOnly), 0);
    std::string text = "a hot start in its text form\n";
    std::int64_t rec = 2;
    auto integer = [&] { text += std::to_string(f.read_int(rec++)) + "  ! an integer\n"; };
    auto real = [&] { text += number(f.read_real(rec++)) + "\n"; };
    integer();  // IM
    real();     // time
    for (int k = 0; k < 5; ++k) integer();
    for (int k = 0; k < 5 * np; ++k) real();
    for (int k = 0; k < np + ne + 18; ++k) integer();
    return text;
}

// The bay with a beach of the wetting and drying runs, forced by a tide of
// 20 minutes, 1 m high: its shoreline moves over the whole run. 400 steps of
// 5 s.
const Basin bay{21, 4, 2000.0, 300.0, beach, true};
const double omega = 2.0 * pi / 1200.0;

control_case::Rows bay_rows(const std::string& ihot, const std::string& hot, const std::string& window) {
    control_case::Rows r = wetting_rows();
    r.ihot = ihot;
    r.dramp = "0.005";
    r.rnday = "0.0231481481481";  // 400 steps
    r.tides = tide_rows(bay, omega, 1.0);
    // Two elevation stations (one on the beach) and a velocity station.
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    r.outputs = off + "2  ! NSTAE\n300.0 100.0\n1450.0 150.0\n" + off + "1  ! NSTAV\n700.0 200.0\n" + off + off;
    // The steady term and the tide, with a nodal factor and an equilibrium
    // argument; every analysis on, a sample every second step.
    r.end_rows = "2  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nTIDE\n" + number(omega) + " 1.02 123.4\n" + window +
                 "  ! THAS THAF NHAINC FMV\n1 1 1 1\n" + hot + "  ! NHSTAR NHSINC\n1 0 1.0e-12 100\n";
    return r;
}

void expect_same_files(const TempDir& a, const TempDir& b, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        ASSERT_TRUE(std::filesystem::exists(a / name)) << name;
        ASSERT_TRUE(std::filesystem::exists(b / name)) << name;
        EXPECT_TRUE(read_file(a / name) == read_file(b / name)) << name << " differs";
    }
}

// Two hot start files of the same layout hold the same state: a record of
// an integer (its second half zero in both) equal, a real within 1e-12 of
// the larger of 1 and its size.
void expect_same_state(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string x = read_file(a), y = read_file(b);
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t at = 0; at + 8 <= x.size(); at += 8) {
        const std::string_view p(x.data() + at, 8), q(y.data() + at, 8);
        if (p == q) continue;
        const std::int64_t rec = static_cast<std::int64_t>(at / 8) + 1;
        const bool integers = p.substr(4) == std::string(4, '\0') && q.substr(4) == std::string(4, '\0');
        ASSERT_FALSE(integers) << "record " << rec;
        double u = 0.0, v = 0.0;
        std::memcpy(&u, p.data(), 8);
        std::memcpy(&v, q.data(), 8);
        ASSERT_LE(std::fabs(u - v), 1e-12 * std::max({1.0, std::fabs(u), std::fabs(v)})) << "record " << rec;
    }
}

TEST(HotstartRead, ContinuedRunEndsAsTheRunInOneGo) {
    struct Form {
        const char* what;
        const char* ihot;
        // Window: from 0.001 days (step 17) in the binary form, so that the
        // sums and the means cross the restart; from step 240 in the text
        // form, which carries no harmonic state.
        const char* window;
    };
    // A third: the binary form from step 199 with a sample every fifth step,
    // so that the file holds the block but no sample has been taken: only
    // the sampling counter is restored. A fourth: from step 195, so that
    // the file's step 200 is the first sample, whose sums the file holds.
    // A fifth: the text form from step 190 with a sample every 20th step,
    // the first at step 210: the sampling phase follows from the step.
    for (const Form form : {Form{"binary", "67", "0.001 0.0231481481481 2 0.9"},
                            Form{"text", "17", "0.0138888888889 0.0231481481481 2 0.5"},
                            Form{"binary before the first sample", "67", "0.0115162037 0.0231481481481 5 0.5"},
                            Form{"binary on the first sample", "67", "0.0112847222 0.0231481481481 5 0.5"},
                            Form{"text between the window's start and its first sample", "17",
                                 "0.0109953704 0.0231481481481 20 0.5"}}) {
        SCOPED_TRACE(form.what);
        // In one go, writing the state of steps 200 ("fort.67") and 400
        // ("fort.68").
        TempDir whole;
        const RunResult w = run_in(whole, bay, bay_rows("0", "1 200", form.window));
        ASSERT_EQ(w.status, 0) << tail(w.log);

        // Stopped at step 200 by its hot start output, then continued.
        TempDir first;
        const RunResult f = run_in(first, bay, bay_rows("0", "67 200", form.window));
        ASSERT_EQ(f.status, 0) << tail(f.log);
        ASSERT_TRUE(f.log.ends_with("NHSTAR.EQ.67; HYLOMA stopping.\n")) << tail(f.log);
        TempDir second;
        if (std::string(form.ihot) == "67") {
            std::filesystem::copy_file(first / "fort.67", second / "fort.67");
        } else {
            write_file(second / "fort.17", text_form(first / "fort.67", 84, 120));
        }
        const RunResult s = run_in(second, bay, bay_rows(form.ihot, "1 200", form.window));
        ASSERT_EQ(s.status, 0) << tail(s.log);
        // The restart takes the file's step and goes on from the next.
        EXPECT_NE(s.log.find(form.ihot == std::string("67") ? "         Hot start file was found. Opening file.\n"
                                                             : "         Initial condition or ascii hot start file "
                                                               "was found. Opening file.\n"),
                  std::string::npos);

        // The shoreline moved while the continued run ran: the wet/dry
        // states of steps 200 and 400 differ.
        io::RecordFile at200, at400;
        ASSERT_EQ(at200.open((whole / "fort.67").string(), io::RecordFile::Mode::ReadOnly), 0);
        ASSERT_EQ(at400.open((whole / "fort.68").string(), io::RecordFile::Mode::ReadOnly), 0);
        int changed = 0;
        for (int n = 1; n <= 84; ++n) changed += at200.read_int(8 + 5 * 84 + n) != at400.read_int(8 + 5 * 84 + n);
        EXPECT_GT(changed, 0);

        // The state of step 400 (elevations, velocities, wet/dry codes and
        // the harmonic sums): the integers equal, the reals equal to
        // rounding. The file holds no record of the last step's surface
        // change as the continuity solver left it, which the next step reads;
        // the restart takes it as ETA2 - ETA1, which equals it to rounding.
        // A run started from "fort.67" writes "fort.68" first, every other
        // run "fort.67".
        const std::string last = form.ihot == std::string("67") ? "fort.68" : "fort.67";
        expect_same_state(whole / "fort.68", second / last);
        // The harmonic results of the elevations, as written.
        expect_same_files(whole, second, {"fort.51", "fort.53"});
    }
}

TEST(HotstartRead, RestartAtANewTimeStepKeepsTheTidesPhase) {
    // The closed-end channel of the standing wave runs: in one go at 60 s
    // steps, and stopped after one day (step 1440) and continued at 25 s.
    // The closed end's tide over three periods after the second day agrees
    // in amplitude and phase within 0.5%; from the start of the model clock
    // and from half a day into it, which the continued clock must carry.
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    constexpr double m2 = 1.405189e-4;
    const double period = 2.0 * pi / m2;
    for (const double statim : {0.0, 0.5}) {
        SCOPED_TRACE(statim);
        auto rows = [&](const std::string& ihot, const std::string& dtdp, const std::string& hot) {
            control_case::Rows r = linear_channel::rows();
            r.ihot = ihot;
            r.dtdp = dtdp;
            r.statim = number(statim);
            r.dramp = "1.0";
            r.rnday = std::to_string((2.0 * 86400.0 + 3.0 * period) / 86400.0 + 0.001);
            r.tides = tide_rows(channel, m2, 0.5);
            r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n" + hot + "\n1 0 1.0e-12 100\n";
            return r;
        };
        const int closed_end = channel.node(20, 1);
        TempDir whole, first, second;
        const ProbeRun w = run_probe(whole, channel, control_case::control_file(rows("0", "60.0", "0 0")), closed_end);
        ASSERT_EQ(w.status, 0) << tail(w.log);
        const ProbeRun f =
            run_probe(first, channel, control_case::control_file(rows("0", "60.0", "67 1440")), closed_end);
        ASSERT_EQ(f.status, 0) << tail(f.log);
        std::filesystem::copy_file(first / "fort.67", second / "fort.67");
        const ProbeRun s =
            run_probe(second, channel, control_case::control_file(rows("67", "25.0", "0 0")), closed_end);
        ASSERT_EQ(s.status, 0) << tail(s.log);

        // The continued run counts its steps from the restart at 25 s: the
        // first step is 1441, 25 s after the restart, the last at the end of
        // the run.
        const double start = statim * 86400.0;
        ASSERT_GT(s.steps.size(), 2u);
        EXPECT_EQ(s.steps[1].it, 1441);
        EXPECT_DOUBLE_EQ(s.steps[1].time, start + 86400.0 + 25.0);
        EXPECT_NEAR(s.steps.back().time, w.steps.back().time, 25.0);
        EXPECT_NE(s.log.find("INFO: hotstart: The time step size is different from the time step size listed in "
                             "the hotstart file. The total number of time steps in this run has been recalculated "
                             "accordingly.\nINFO: hotstart: The ending time step number is now"),
                  std::string::npos)
            << tail(s.log);

        const double from = start + 2.0 * 86400.0, to = from + 3.0 * period;
        const Harmonic a = fit_harmonic(w.steps, m2, from, to);
        const Harmonic b = fit_harmonic(s.steps, m2, from, to);
        EXPECT_NEAR(b.amplitude / a.amplitude, 1.0, 0.005) << a.amplitude << " " << b.amplitude;
        EXPECT_NEAR(b.phase, a.phase, 0.005 * 2.0 * pi) << a.phase << " " << b.phase;
    }
}

// The square of 2 x 2 nodes forced by M2, 36 s steps; hot start output as
// given, the harmonic analysis rows as given.
const Basin square{2, 2, 2000.0, 2000.0, [](double, double) { return 10.0; }};
constexpr double m2 = 1.405189e-4;
const std::string no_analysis = "0\n0.0 0.0 0 0.0\n0 0 0 0\n";
const std::string m2_analysis = "1\nM2\n" + number(m2) + " 1.02 123.4\n0.01 0.125 1 0.0\n0 0 1 0\n";

control_case::Rows square_rows(const std::string& ihot, const std::string& analysis, const std::string& hot) {
    control_case::Rows r = quiet_rows();
    r.ihot = ihot;
    r.dtdp = "36.0";
    r.rnday = "0.125";
    r.dramp = "0.01";
    r.tides = tide_rows(square, m2, 0.3);
    r.end_rows = analysis + hot + "\n1 0 1.0e-12 100\n";
    return r;
}

// Writes the integer value into record rec of the file.
void edit_records(const std::filesystem::path& path, std::int64_t rec, std::int32_t value) {
    io::RecordFile f;
    ASSERT_EQ(f.open(path.string(), io::RecordFile::Mode::Update), 0);
    f.write_int(rec, value);
    f.close();
}

// Writes the real value into record rec of the file.
void edit_real(const std::filesystem::path& path, std::int64_t rec, double value) {
    io::RecordFile f;
    ASSERT_EQ(f.open(path.string(), io::RecordFile::Mode::Update), 0);
    f.write_real(rec, value);
    f.close();
}

const std::string terminated = "\n !!!!! EXECUTION WILL NOW BE TERMINATED !!!!!\n\n\n";
const std::string terminating = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";

TEST(HotstartRead, FilesTheReaderRefusesEndTheRunWithTheirMessage) {
    // The file of step 100 of a run with and without the analysis.
    TempDir plain, analysed;
    ASSERT_EQ(run_in(plain, square, square_rows("0", no_analysis, "67 100")).status, 0);
    ASSERT_EQ(run_in(analysed, square, square_rows("0", m2_analysis, "67 100")).status, 0);

    struct Case {
        std::string what;
        const TempDir* from;  // the run whose "fort.67" is taken, or none
        std::function<void(const std::filesystem::path&)> edit;
        std::function<void(control_case::Rows&)> rows;
        int status;
        std::string log;  // the end of the log
        // For the text form: a change to the text made from the file.
        std::function<void(std::string&)> text_edit = nullptr;
        Basin mesh = square;
    };
    const auto none = [](const std::filesystem::path&) {};
    const auto same = [](control_case::Rows&) {};
    const std::string file = "The hot start file './fort.67'";
    const std::string cut_short = "At line 51 of file ./fort.17: end of file reached while reading values";
    const std::string bad_word = "At line 5 of file ./fort.17: cannot read 'four' as an integer";
    const std::vector<Case> cases = {
        {"missing binary file", nullptr, none, same, 2,
         "ERROR: The hot start file\nwas not found.\n" + terminated},
        {"missing text file", nullptr, none, [](control_case::Rows& r) { r.ihot = "17"; }, 2,
         "ERROR: The initial condition or ascii hot start file\nwas not found.\n" + terminated + terminating},
        {"another mesh", &plain, none, same, 1,
         "ERROR: hotstart: " + file + " was written for a mesh of 4 nodes and 2 elements (again 4 and 2), but this "
         "mesh has 6 nodes and 4 elements.\n" + terminating,
         nullptr, Basin{3, 2, 2000.0, 2000.0, [](double, double) { return 10.0; }}},
        {"short file", &plain, [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 51 * 8); }, same,
         2,
         "ERROR: hotstart: Unexpectedly reached end-of-file.\nERROR: hotstart: " + file +
             " holds 51 records, but this run reads 52.\n" + terminating},
        {"step 0", &plain, [](const std::filesystem::path& p) { edit_records(p, 4, 0); }, same, 1,
         "ERROR: hotstart: " + file + " holds the time step number 0; it must be 1 or more and less than "
         "2147483647.\n" + terminating},
        // The step and the time do not belong together: the writing run's
        // step would be 1.7e-6 s, or 1e10 s, against this run's 36 s.
        {"the largest step but one", &plain, [](const std::filesystem::path& p) { edit_records(p, 4, 2147483646); },
         same, 1,
         "ERROR: hotstart: " + file + " holds the time step number 2147483646 at the model time 3600 s: the run "
         "that wrote it would have had a time step of 1.6763806358691125e-06 s, not within a factor of 1000 of this "
         "run's time step DTDP = 36 s.\n" + terminating},
        {"a time of 1e12 s", &plain, [](const std::filesystem::path& p) { edit_real(p, 3, 1e12); }, same, 1,
         "ERROR: hotstart: " + file + " holds the time step number 100 at the model time 1e+12 s: the run that "
         "wrote it would have had a time step of 1e+10 s, not within a factor of 1000 of this run's time step "
         "DTDP = 36 s.\n" + terminating},
        {"a time that is not a number", &plain, [](const std::filesystem::path& p) { edit_real(p, 3, -INFINITY); },
         same, 1, "ERROR: hotstart: " + file + " holds the model time -inf, which is not a finite number.\n" +
                      terminating},
        {"a time before the start", &plain, [](const std::filesystem::path& p) { edit_real(p, 3, -36.0); }, same, 1,
         "ERROR: hotstart: " + file + " holds the model time -36 s at time step 100, which is not after the start "
         "of this run (STATIM = 0 days, 0 s).\n" + terminating},
        // Eight bytes put in after the counters: every later record shifts.
        {"a record inserted", &plain,
         [](const std::filesystem::path& p) {
             std::string bytes = read_file(p);
             bytes.insert(8 * 30, 8, '\0');
             write_file(p, bytes);
         },
         same, 1,
         "ERROR: hotstart: " + file + " is 424 bytes long, but its header (IM = 0, time step 100) and this run's "
         "settings give 52 records of 8 bytes, 416 bytes.\n" + terminating},
        {"a line doubled in the text form", &plain, none, [](control_case::Rows& r) { r.ihot = "17"; }, 1,
         "ERROR: hotstart: The text hot start file './fort.17' holds a value on line 53, but its header (IM = 0) and "
         "this mesh give 52 lines (a title and one value a line), the last of them line 52.\n" + terminating,
         [](std::string& t) {
             const std::size_t line10 = [&] {
                 std::size_t at = 0;
                 for (int k = 0; k < 9; ++k) at = t.find('\n', at) + 1;
                 return at;
             }();
             t.insert(line10, t.substr(line10, t.find('\n', line10) + 1 - line10));
         }},
        {"another minor version", &plain,
         [](const std::filesystem::path& p) { edit_records(p, 1, (1 << 20) + (3 << 10)); }, same, 1,
         "ERROR: The hot start file\nwas a nonmatching version\n" + terminated},
        {"a negative counter", &plain, [](const std::filesystem::path& p) { edit_records(p, 8 + 6 * 4 + 2 + 10, -3); },
         same, 1,
         "ERROR: hotstart: " + file + " holds IGEP = -3; a restored counter cannot be negative.\n" + terminating},
        {"the text form once the analysis has begun", &analysed, none,
         [](control_case::Rows& r) {
             r.ihot = "17";
             r.end_rows = m2_analysis + "0 0\n1 0 1.0e-12 100\n";
         },
         1,
         "ERROR: hotstart: The text hot start file './fort.17' carries no harmonic analysis state, but the analysis "
         "of this run has begun by its time step 100: continue the run from a binary hot start file (IHOT = 67 or "
         "68).\n" + terminating},
        // The frequency agrees within the tolerance but is reported, as its
        // value differs; the nodal factor does not agree.
        {"other harmonic constituents", &analysed, none,
         [](control_case::Rows& r) {
             r.end_rows = "1\nM2\n1.4051891e-4 1.03 123.4\n0.01 0.125 1 0.0\n0 0 1 0\n0 0\n1 0 1.0e-12 100\n";
         },
         1,
         "ERROR: checkHAHotstart: ***** DISCREPANCY IN HARMONIC ANALYSIS HOT START FILE *****\n"
         "ERROR: checkHAHotstart: FOR CONSTITUENT #   1, FREQ READ IN FROM UNIT 15 =     0.1405189100D-03, FREQ "
         "READ IN FROM HOT START FILE =     0.1405189000D-03\n"
         "ERROR: checkHAHotstart: FOR CONSTITUENT #   1, FF READ IN FROM UNIT 15 =    1.03000, FF READ IN FROM HOT "
         "START FILE =    1.02000\n"
         "ERROR: harmonicTerminate: HYLOMA terminating.\n"},
        {"a surface that is not a number", &plain,
         [](const std::filesystem::path& p) { edit_real(p, 14, std::nan("")); }, same, 1,
         "ERROR: hotstart: " + file + " holds ETA2 = nan at node 2, which is not a finite number.\n" + terminating},
        {"a wet/dry code of 2", &plain, [](const std::filesystem::path& p) { edit_records(p, 8 + 5 * 4 + 3, 2); },
         same, 1,
         "ERROR: hotstart: " + file + " holds the wet/dry code 2 for node 3; a code is 0 (dry) or 1 (wet).\n" +
             terminating},
        {"a text file cut short", &plain, none, [](control_case::Rows& r) { r.ihot = "17"; }, 2,
         "ERROR: hotstart: Unexpectedly reached end-of-file.\nERROR: hotstart: " + cut_short + "\n",
         [](std::string& t) { t.resize(t.rfind('\n', t.size() - 2) + 1); }},
        {"a word in the text file", &plain, none, [](control_case::Rows& r) { r.ihot = "17"; }, 2,
         "ERROR: hotstart: I/O error during file access.\nERROR: hotstart: " + bad_word + "\n",
         [](std::string& t) { t.replace(t.find("\n4  !") + 1, 1, "four"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        control_case::Rows r = square_rows("67", no_analysis, "0 0");
        c.rows(r);
        if (c.from != nullptr) {
            std::filesystem::copy_file(*c.from / "fort.67", dir / "fort.67");
            c.edit(dir / "fort.67");
            if (r.ihot == "17") {
                std::string text = text_form(dir / "fort.67", 4, 2);
                if (c.text_edit) c.text_edit(text);
                write_file(dir / "fort.17", text);
            }
        }
        const RunResult run = run_in(dir, c.mesh, r);
        EXPECT_EQ(run.status, c.status) << tail(run.log);
        EXPECT_TRUE(run.log.ends_with(c.log)) << tail(run.log);
    }
}

TEST(HotstartRead, FilesThatDifferOnlyWhereTheyMayAreRead) {
    // A file of another revision of the same version restarts the run.
    TempDir plain;
    ASSERT_EQ(run_in(plain, square, square_rows("0", no_analysis, "67 100")).status, 0);
    {
        TempDir dir;
        std::filesystem::copy_file(plain / "fort.67", dir / "fort.67");
        edit_records(dir / "fort.67", 1, (1 << 20) + (2 << 10) + 7);
        const RunResult run = run_in(dir, square, square_rows("67", no_analysis, "0 0"));
        EXPECT_EQ(run.status, 0) << tail(run.log);
        EXPECT_EQ(run.log.find("WARNING"), std::string::npos) << tail(run.log);
    }

    // A run that ends before the file's step runs no step, and says so.
    TempDir dir;
    std::filesystem::copy_file(plain / "fort.67", dir / "fort.67");
    control_case::Rows r = square_rows("67", no_analysis, "0 0");
    r.rnday = "0.03";
    const RunResult run = run_in(dir, square, r);
    EXPECT_EQ(run.status, 0) << tail(run.log);
    EXPECT_NE(run.log.find("WARNING: hotstart: The hot start file was written at time step 100, but this run ends at "
                           "time step 72 (RNDAY): no time step is left to run.\n"),
              std::string::npos)
        << tail(run.log);
}

TEST(HotstartRead, ASignalDuringTheForcingReplayEndsTheRunAtOnce) {
    // A file of step 2e9 at 1e8 s (a writing run of 0.05 s steps) restarts
    // a run of 36 s steps: two thousand million steps of the forcing to
    // replay. SIGTERM in the middle of them ends the run within a second,
    // as a signal stop.
    TempDir plain;
    ASSERT_EQ(run_in(plain, square, square_rows("0", no_analysis, "67 100")).status, 0);
    TempDir dir;
    std::filesystem::copy_file(plain / "fort.67", dir / "fort.67");
    edit_records(dir / "fort.67", 4, 2000000000);
    edit_real(dir / "fort.67", 3, 1.0e8);
    control_case::Rows r = square_rows("67", no_analysis, "0 0");
    r.rnday = "1200.0";
    write_file(dir / "fort.14", mesh_text(square));
    write_file(dir / "fort.15", control_case::control_file(r));

    testing_support::BackgroundRun run(dir.path(), {});
    // The changed step is logged (and the log flushed) just before the
    // replay begins.
    const auto replaying = [&] {
        return read_file(dir / "fort.16").find("The ending time step number is now") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!run.ended() && std::chrono::steady_clock::now() < deadline && !replaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(run.ended()) << "the replay ended before it was signalled";
    run.send(SIGTERM);
    const testing_support::RunResult end = run.wait(std::chrono::seconds(1));

    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.status, 128 + SIGTERM) << end.err;
    const std::string log = read_file(dir / "fort.16");
    EXPECT_TRUE(log.ends_with("ERROR: hotstart: The run was interrupted by signal 15 at time step 2000000000.\n"))
        << tail(log);
}

TEST(HotstartRead, PassiveScalarCarriedWhereBothRunsHaveIt) {
    // A closed basin at rest holding a uniform concentration 0.1 (0.4 as
    // the depth-integrated scalar), which settles by 2 Ws c = 5e-5 a second:
    // 60 steps of 60 s, or 30, a hot start, and 30 more.
    const Basin basin{5, 3, 2000.0, 1000.0, [](double, double) { return 4.0; }, false};
    const int np = 15;
    std::string fort10 = "concentration\n\n" + std::to_string(np) + "\n";
    for (int n = 1; n <= np; ++n) fort10 += std::to_string(n) + " 0.1\n";
    auto rows = [&](const std::string& ihot, const std::string& im, const std::string& hot) {
        control_case::Rows r = quiet_rows();
        r.ihot = ihot;
        r.im = im;
        r.eslm = im == "10" ? "5.0 2.0" : "5.0";
        r.cori = "0.0";
        r.dtdp = "60.0";
        r.nramp = "0";
        r.rnday = std::to_string((60 * 60.0 + 1.0) / 86400.0);
        r.tides = tide_rows(basin, 0.0, 0.0);
        r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n" + hot + "\n1 0 1.0e-12 100\n";
        return r;
    };
    auto run = [&](const TempDir& dir, const control_case::Rows& r) {
        write_file(dir / "fort.10", fort10);
        return run_in(dir, basin, r);
    };
    // The scalar of the file of step 60 at node n.
    auto scalar = [&](const TempDir& dir, const char* name, int n) {
        io::RecordFile f;
        EXPECT_EQ(f.open((dir / name).string(), io::RecordFile::Mode::ReadOnly), 0);
        EXPECT_EQ(f.read_int(2), 10);
        return f.read_real(8 + 5 * np + n);
    };
    const double settled = 0.4 * std::pow(1.0 - 60.0 * 2.0e-4 / 4.0, 60);

    TempDir whole, with, without;
    ASSERT_EQ(run(whole, rows("0", "10", "1 30")).status, 0);
    ASSERT_EQ(run(with, rows("0", "10", "67 30")).status, 0);
    ASSERT_EQ(run(without, rows("0", "0", "67 30")).status, 0);
    EXPECT_NEAR(scalar(whole, "fort.68", 8), settled, 1e-12);

    // Both with the scalar: the same state at step 60.
    {
        TempDir dir;
        std::filesystem::copy_file(with / "fort.67", dir / "fort.67");
        const RunResult r = run(dir, rows("67", "10", "1 30"));
        ASSERT_EQ(r.status, 0) << tail(r.log);
        EXPECT_EQ(r.log.find("WARNING"), std::string::npos) << tail(r.log);
        expect_same_state(whole / "fort.68", dir / "fort.68");
    }
    // A file with the scalar for a run without it: its records are passed
    // over and the run goes on.
    {
        TempDir dir;
        std::filesystem::copy_file(with / "fort.67", dir / "fort.67");
        const RunResult r = run(dir, rows("67", "0", "0 0"));
        EXPECT_EQ(r.status, 0) << tail(r.log);
        EXPECT_NE(r.log.find("WARNING: hotstart: The hot start file './fort.67' holds a passive scalar (IM = 10), "
                             "which this run does not carry: its records are skipped.\n"),
                  std::string::npos)
            << tail(r.log);
    }
    // A run with the scalar from a file without it: the scalar starts at
    // the restart as at a cold start, and settles for the 30 steps left.
    {
        TempDir dir;
        std::filesystem::copy_file(without / "fort.67", dir / "fort.67");
        const RunResult r = run(dir, rows("67", "10", "1 30"));
        ASSERT_EQ(r.status, 0) << tail(r.log);
        EXPECT_NE(r.log.find("WARNING: hotstart: The hot start file './fort.67' holds no passive scalar (IM = 0): "
                             "the scalar starts from its cold start values.\n"),
                  std::string::npos)
            << tail(r.log);
        EXPECT_NEAR(scalar(dir, "fort.68", 8), 0.4 * std::pow(1.0 - 60.0 * 2.0e-4 / 4.0, 30), 1e-12);
    }
}

}  // namespace
