// Bad input never runs as if it were good: the bundled tidal bay with one
// value of one input file made meaningless (not a number, out of the range
// its physics allows, a file missing), each run as a whole program. Every
// such run stops at input with a message that names the value, and a value
// the run can still go on with draws one warning that says what the run
// will do. Also the clean stop of a run sent SIGTERM in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "support/run.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The line of the control file whose comment starts with "! " + name.
std::size_t line_of(const std::vector<std::string>& lines, const std::string& name) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t mark = lines[k].find("! " + name);
        if (mark == std::string::npos) continue;
        const std::size_t end = mark + 2 + name.size();
        if (end == lines[k].size() || std::string_view(" :,").find(lines[k][end]) != std::string_view::npos) return k;
    }
    ADD_FAILURE() << "no line for " << name;
    return 0;
}

// The bay's run directory: its mesh and control file, the run cut to a few
// steps, ready for one change.
struct Bay {
    std::vector<std::string> mesh;
    std::vector<std::string> control;
    std::string attributes;  // "fort.13", written when not empty
    std::string elevations;  // "fort.19", written when not empty
    bool without_mesh = false;
    bool without_control = false;
    // The 1-based line of the changed value, for the expected message.
    std::size_t changed_line = 0;

    Bay() {
        const fs::path example = fs::path(HYLOMA_EXAMPLES_DIR) / "bay";
        mesh = split_lines(read_file(example / "fort.14"));
        control = split_lines(read_file(example / "fort.15"));
        set("RNDAY", "0.002");
    }

    // The values of the control line named, the comment kept.
    void set(const std::string& name, const std::string& values) {
        const std::size_t k = line_of(control, name);
        control[k] = values + " " + control[k].substr(control[k].find("! " + name));
        changed_line = k + 1;
    }

    // Word w (from 0) of mesh line `line` (1-based).
    void set_mesh_word(std::size_t line, std::size_t w, const std::string& value) {
        std::istringstream s(mesh[line - 1]);
        std::vector<std::string> words;
        for (std::string word; s >> word;) words.push_back(word);
        words.at(w) = value;
        std::string joined;
        for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
        mesh[line - 1] = joined;
        changed_line = line;
    }

    // An attribute file for the bay's 325 nodes with one attribute, its
    // default and the value of node 10 (on line 10; the default is on 7).
    void with_attribute(const std::string& name, const std::string& default_value, const std::string& node_10_value) {
        set("NWP", "1");
        control.insert(control.begin() + static_cast<std::ptrdiff_t>(line_of(control, "NWP")) + 1, name);
        attributes = "bay attributes\n325 ! nodes\n1 ! attributes\n" + name + "\nunits\n1\n" + default_value + "\n" +
                     name + "\n1\n10 " + node_10_value + "\n";
        changed_line = 10;
    }

    // The mouth's elevation from "fort.19" in place of the M2 constituent:
    // hourly record sets of the 13 boundary nodes, node 5 of the first set
    // given its own value.
    void with_elevation_file(const std::string& node_5_value) {
        const std::size_t nbfr = line_of(control, "NBFR");
        control[nbfr] = "0 ! NBFR";
        control.erase(control.begin() + static_cast<std::ptrdiff_t>(nbfr) + 1,
                      control.begin() + static_cast<std::ptrdiff_t>(nbfr) + 4 + 13);
        elevations = "3600.0\n";
        for (int set = 1; set <= 3; ++set)
            for (int node = 1; node <= 13; ++node)
                elevations += (set == 1 && node == 5 ? node_5_value : std::string("0.1")) + "\n";
        changed_line = 6;
    }

    void write(const fs::path& dir) const {
        if (!without_mesh) write_file(dir / "fort.14", join_lines(mesh));
        if (!without_control) write_file(dir / "fort.15", join_lines(control));
        if (!attributes.empty()) write_file(dir / "fort.13", attributes);
        if (!elevations.empty()) write_file(dir / "fort.19", elevations);
    }
};

struct BadInput {
    const char* what;
    void (*change)(Bay&);
    // In the log; "@" stands for the line of the changed value.
    std::string message;
    int status;
};

std::string with_line(std::string text, std::size_t line) {
    const std::size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(line));
    return text;
}

// The framed report of a control value, up to its fault.
std::string framed(const std::string& name) {
    return "!!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n " + name + " =";
}
std::string selection(const std::string& name, const std::string& fault) {
    return " Your selection of " + name + " (a UNIT 15 input parameter) on line @ of file ./fort.15 is " + fault +
           "\n\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!";
}

}  // namespace

TEST(BadInput, EveryMeaninglessValueStopsAtInputOrIsWarnedOf) {
    const std::string finite = "not a finite number";
    const std::vector<BadInput> cases = {
        // The solver, the ramp and the length of the run.
        {"ITMAX 0", [](Bay& b) { b.set("ITITER", "1 0 1.0e-10 0"); },
         selection("ITMAX", "not an allowable value: it must be at least 1"), 1},
        {"CONVCR 0", [](Bay& b) { b.set("ITITER", "1 0 0.0 25"); },
         selection("CONVCR", "not an allowable value: it must be positive"), 1},
        {"DRAMP NaN", [](Bay& b) { b.set("DRAMP", "nan"); }, selection("DRAMP", finite), 1},
        {"RNDAY below 0", [](Bay& b) { b.set("RNDAY", "-1.0"); },
         selection("RNDAY", "not an allowable value: it must not be negative"), 1},
        {"no step fits the run", [](Bay& b) { b.set("DTDP", "1.0e6"); },
         "of file ./fort.15 is not an allowable value: the run is shorter than half a time step DTDP, so no time step "
         "fits in it",
         1},
        {"STATIM NaN", [](Bay& b) { b.set("STATIM", "nan"); }, selection("STATIM", finite), 1},
        // The physical parameters.
        {"G NaN", [](Bay& b) { b.set("G", "nan"); }, framed("G") + std::string(23, ' ') + "NaN\n\n" +
                                                          selection("G", finite), 1},
        {"G 0", [](Bay& b) { b.set("G", "0.0"); }, selection("G", "not an allowable value: it must be positive"), 1},
        {"TAU0 NaN", [](Bay& b) { b.set("TAU0", "nan"); }, selection("TAU0", finite), 1},
        {"A00 NaN", [](Bay& b) { b.set("A00", "nan 0.30 0.35"); }, selection("A00", finite), 1},
        {"H0 NaN", [](Bay& b) { b.set("H0", "nan"); }, selection("H0", finite), 1},
        {"H0 0 with the finite amplitude terms", [](Bay& b) { b.set("H0", "0.0"); },
         selection("H0", "not an allowable value: it must be positive with the finite amplitude terms or wetting "
                         "and drying on (NOLIFA = 1)"),
         1},
        {"CF below 0", [](Bay& b) { b.set("CF", "-0.0025"); },
         selection("CF", "not an allowable value: a friction coefficient must not be negative"), 1},
        {"CF NaN", [](Bay& b) { b.set("CF", "nan"); }, selection("CF", finite), 1},
        {"ESLM Infinity", [](Bay& b) { b.set("ESLM", "inf"); }, selection("ESLM", finite), 1},
        {"CORI NaN", [](Bay& b) { b.set("CORI", "nan"); }, selection("CORI", finite), 1},
        {"AMIG NaN", [](Bay& b) { b.set("AMIG", "nan 1.0 0.0"); }, selection("AMIG", finite), 1},
        {"FF Infinity", [](Bay& b) { b.set("AMIG", "0.000140518902509 inf 0.0"); }, selection("FF", finite), 1},
        {"EMO NaN", [](Bay& b) { b.set("EMO", "nan 0.0"); }, selection("EMO", finite), 1},
        {"EFA -Infinity", [](Bay& b) { b.set("EMO", "0.5 -inf"); }, selection("EFA", finite), 1},
        // The model type: every digit of a six-digit code must name a form.
        {"IM with a momentum advection digit 7", [](Bay& b) { b.set("IM", "111711"); },
         " IM =      111711\n\n Your selection of IM (a UNIT 15 input parameter) is not an allowable value\n"
         " The 4th digit of IM, 7, names no form of the advection in the momentum equations: it must be 1, 2 or 3",
         1},
        {"IM with an area integration digit 0", [](Bay& b) { b.set("IM", "111201"); },
         " The 5th digit of IM, 0, names no form of the area integration in the momentum equations: it must be 1 "
         "or 2",
         1},
        // The station lines.
        {"station x NaN", [](Bay& b) { b.set("middle", "nan 0.0"); },
         "ERROR: readStations: ELEVATION RECORDING STATION 2: the x coordinate 'nan' at line @ of file ./fort.15 is not a "
         "number.",
         1},
        // A station far outside the mesh, which NFOVER = 1 would otherwise
        // attach to the nearest element.
        {"station at x 1e308", [](Bay& b) { b.set("head", "1.0e308 0.0"); },
         "ERROR: kdtsearch: ELEVATION RECORDING STATION 3 at x = 1e+308, y = 0 lies in no element, and its distance "
         "to the nearest element, 1e+308, is more than the extent of the mesh, 13416.407864998739.",
         1},
        // The mesh file: node values and the vertex count of the elements.
        {"depth NaN at node 10", [](Bay& b) { b.set_mesh_word(12, 3, "nan"); },
         "ERROR: read14: The depth on line @ of the mesh file ./fort.14 is NaN; it must be a finite number.", 1},
        {"x Infinity at node 1", [](Bay& b) { b.set_mesh_word(3, 1, "inf"); },
         "ERROR: read14: The x coordinate on line @ of the mesh file ./fort.14 is Infinity; it must be a finite "
         "number.",
         1},
        {"an element of 4 nodes", [](Bay& b) { b.set_mesh_word(328, 1, "4"); },
         "ERROR: read14: The element on line @ of the mesh file ./fort.14 has 4 nodes; every element of the mesh "
         "must be a triangle of 3 nodes.",
         1},
        {"an element of -2 nodes", [](Bay& b) { b.set_mesh_word(400, 1, "-2"); }, "has -2 nodes;", 1},
        {"an element of 3000 nodes", [](Bay& b) { b.set_mesh_word(903, 1, "3000"); }, "has 3000 nodes;", 1},
        // The nodal attribute file.
        {"Manning's n NaN at node 10", [](Bay& b) { b.with_attribute("mannings_n_at_sea_floor", "0.02", "nan"); },
         "The nodal attributes file (unit 13) gives the value NaN for mannings_n_at_sea_floor for node 10 at line @ "
         "of ./fort.13; it must be a finite number.",
         1},
        {"Manning's n below 0", [](Bay& b) { b.with_attribute("mannings_n_at_sea_floor", "0.02", "-0.03"); },
         "for mannings_n_at_sea_floor for node 10 at line @ of ./fort.13; a friction coefficient must not be "
         "negative.",
         1},
        {"Manning's n default NaN", [](Bay& b) {
             b.with_attribute("mannings_n_at_sea_floor", "nan", "0.02");
             b.changed_line = 7;
         },
         "gives the value NaN for mannings_n_at_sea_floor as its default at line @ of ./fort.13; it must be a finite "
         "number.",
         1},
        {"Chezy 0 at node 10", [](Bay& b) { b.with_attribute("chezy_friction_coefficient_at_sea_floor", "60.0", "0.0"); },
         "gives the value 0.0000000000000000 for chezy_friction_coefficient_at_sea_floor for node 10 at line @ of "
         "./fort.13; a Chezy coefficient must be positive.",
         1},
        // The aperiodic elevation file.
        {"fort.19 NaN", [](Bay& b) { b.with_elevation_file("nan"); },
         "ERROR: coldstart: At line @ of file ./fort.19: the elevation NaN of elevation boundary node 5 is not a "
         "finite number.",
         1},
        // Missing input files are file errors.
        {"fort.14 missing", [](Bay& b) { b.without_mesh = true; },
         "INFO: openFileForRead: The file './fort.14' was not found.\nINFO: terminate: HYLOMA Terminating.\n", 2},
        {"fort.15 missing", [](Bay& b) { b.without_control = true; },
         "INFO: openFileForRead: The file './fort.15' was not found.\nINFO: HYLOMA_Terminate: HYLOMA Terminating.\n",
         2},
        // Values the run goes on with, each with one warning.
        {"A00 + B00 + C00 above 1", [](Bay& b) { b.set("A00", "0.50 0.25 0.50"); },
         "WARNING: read_input: The time weighting factors A00 + B00 + C00 add up to 1.2500000000000000 and not to 1: "
         "the run goes on with them, and the elevation terms of the wave equation carry this total weight in place "
         "of 1.\n",
         0},
        {"NOLIFA 1 with NOLICAT 0", [](Bay& b) { b.set("NOLICAT", "0"); },
         "WARNING: read_input: NOLIFA = 1 with NOLICAT = 0: the continuity equation of this run leaves out the time "
         "derivative part U d(eta)/dt of its advective terms, so it does not conserve the volume of water (a steady "
         "loss against the boundary inflow).\n",
         0},
        {"IM with the 2 Part momentum lateral stress", [](Bay& b) { b.set("IM", "116111"); },
         "WARNING: read_input: IM = 116111 asks for a 2 Part lateral stress in the momentum equations (3rd digit 6), "
         "which this version does not have: the momentum equations of this run have no lateral stress term.\n",
         0},
        // A namelist group closed by the file's very last byte.
        {"Smag_Control ending the file",
         [](Bay& b) { b.control.push_back("&Smag_Control SMAG_COMP_FLAG = T, SMAG_UPPER_LIM = 100.0 /"); },
         "INFO: logNameListReadStatus: End-of-file when searching for Smag_Control.\n"
         "WARNING: read_input: Smag_Control NAMELIST PRESENT, BUT AT THE END OF FILE WITH NO ADVANCING CHARACTER.\n",
         0},
    };

    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<fs::path> paths;
    std::vector<std::size_t> lines;
    for (const BadInput& c : cases) {
        Bay bay;
        c.change(bay);
        dirs.push_back(std::make_unique<TempDir>());
        bay.write(dirs.back()->path());
        if (std::string(c.what) == "Smag_Control ending the file") {
            // No line end after the closing "/".
            std::string text = read_file(*dirs.back() / "fort.15");
            text.pop_back();
            write_file(*dirs.back() / "fort.15", text);
        }
        paths.push_back(dirs.back()->path());
        lines.push_back(bay.changed_line);
    }
    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const auto results = testing_support::run_programs(paths, {}, std::chrono::seconds(120), parallel);

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const BadInput& c = cases[k];
        const auto& r = results[k];
        const std::string log = read_file(*dirs[k] / "fort.16");
        const std::string expected = with_line(c.message, lines[k]);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err << "\nlog ends: " << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        EXPECT_NE(log.find(expected), std::string::npos)
            << c.what << ": no\n" << expected << "\nin the log, which ends:\n"
            << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        // A warning is given once; a refused run never reaches its steps.
        if (c.status == 0) {
            EXPECT_EQ(log.find(expected, log.find(expected) + 1), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(log.find("Begin timestepping."), std::string::npos) << c.what;
        }
    }
}

namespace {

// A time-series file holds whole data sets: after its two header lines (the
// second gives the number of values per set), a line of time and step, then
// one line per value, all complete.
void expect_whole_data_sets(const fs::path& file) {
    const std::string text = read_file(file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.back(), '\n') << file << " ends inside a line";
    const std::vector<std::string> lines = split_lines(text);
    ASSERT_GE(lines.size(), 2u) << file;
    std::istringstream header(lines[1]);
    long sets_in_header = 0, values = 0;
    header >> sets_in_header >> values;
    ASSERT_GT(values, 0) << file;
    const std::size_t body = lines.size() - 2;
    EXPECT_EQ(body % static_cast<std::size_t>(values + 1), 0u) << file << ": " << body << " lines after the header";
    const std::size_t sets = body / static_cast<std::size_t>(values + 1);
    EXPECT_GE(sets, 1u) << file;
    for (std::size_t s = 0; s < sets; ++s) {
        std::istringstream head(lines[2 + s * (values + 1)]);
        double time = 0.0;
        long step = 0;
        EXPECT_TRUE(static_cast<bool>(head >> time >> step)) << file << ", set " << s + 1;
    }
}

}  // namespace

TEST(SignalStop, TerminationMidRunFinishesTheStepAndLeavesWholeDataSets) {
    // The bay for a month of model time, every output from the start (the
    // full-domain velocity every 10 steps): it cannot end before it is
    // signalled.
    Bay bay;
    bay.set("RNDAY", "30.0");
    for (const char* line : {"NOUTE", "NOUTV", "NOUTGE"}) {
        const std::size_t k = line_of(bay.control, line);
        std::istringstream s(bay.control[k]);
        std::string code, start, end, spool;
        s >> code >> start >> end >> spool;
        bay.set(line, code + " 0.0 30.0 " + spool);
    }
    bay.set("NOUTGV", "1 0.0 30.0 10");
    TempDir dir;
    bay.write(dir.path());

    testing_support::BackgroundRun run(dir.path(), {});
    // Signalled once the full-domain elevation file, the last to start,
    // holds its header and a first data set on disk (a line of time and step
    // and one line for each of the 325 nodes).
    const auto first_set_on_disk = [&] {
        const std::string text = read_file(dir / "fort.63");
        return std::count(text.begin(), text.end(), '\n') >= 2 + 326;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!run.ended() && std::chrono::steady_clock::now() < deadline && !first_set_on_disk())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(run.ended()) << "the run ended before it was signalled";
    run.send(SIGTERM);
    const testing_support::RunResult r = run.wait(std::chrono::seconds(120));

    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    const std::vector<std::string> log = split_lines(read_file(dir / "fort.16"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().starts_with("ERROR: HYLOMA_Run: The run was interrupted by signal 15 at time step "))
        << log.back();
    EXPECT_TRUE(log.back().ends_with(".")) << log.back();
    // The screen gets the same last line, once its buffer is written.
    const std::vector<std::string> screen = split_lines(r.out);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), log.back());
    for (const char* name : {"fort.61", "fort.62", "fort.63", "fort.64"}) expect_whole_data_sets(dir / name);
    // The extremes of the steps done, as at the end of a run: the maxima,
    // then their times, of every node, at the step the run stopped after.
    for (const char* name : {"maxele.63", "maxvel.63"}) {
        SCOPED_TRACE(name);
        expect_whole_data_sets(dir / name);
        const std::vector<std::string> lines = split_lines(read_file(dir / name));
        ASSERT_EQ(lines.size(), 2u + 2u * 326u);
        const std::string stop = log.back().substr(log.back().rfind(' ') + 1);
        std::istringstream head(lines[2]);
        double time = 0.0;
        std::string step;
        head >> time >> step;
        EXPECT_EQ(step + ".", stop);
        EXPECT_GT(time, 0.0);
    }
    EXPECT_NE(read_file(dir / "maxele.63").find("E"), std::string::npos);
}

TEST(SignalStop, AFileSizeLimitStopsTheRunAtTheWriteNamingTheFile) {
    // The bay with the full-domain elevation at every step, its files
    // limited to 200 kB: the log and the station files stay below it,
    // "fort.63" (about 16 kB a step) passes it after a dozen steps.
    Bay bay;
    bay.set("RNDAY", "0.05");
    bay.set("NOUTGE", "1 0.0 30.0 1");
    TempDir dir;
    bay.write(dir.path());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 200 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const testing_support::RunResult r = testing_support::run_program(dir.path(), {});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("'./fort.63': File too large"), std::string::npos) << r.err;
}
