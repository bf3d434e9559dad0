// The output files of a run continued from a hot start: a run stopped at its
// hot start (or one that went on past it) and continued writes station and
// full-domain time series, in text, sparse and binary form, that join the
// earlier run's without a gap, a repeat or a stale record, and its maxima
// carry on; files asked anew start with a header on the old output grid; a
// continued text file is cut back to the hot-start time.
//
// The restart rebuilds the last surface change from the two stored levels,
// equal to the continuous run's to rounding, so values of the state are
// compared to 1e-9 relative; every other token, every line's layout, the
// headers, times and steps must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "io/record_file.hpp"
#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr double pi = 3.141592653589793;

struct RunResult {
    int status = -1;
    std::string log;
};

RunResult run_in(const TempDir& dir, const Basin& b, const control_case::Rows& r) {
    write_file(dir / "fort.14", mesh_text(b));
    write_file(dir / "fort.15", control_case::control_file(r));
    const auto result = testing_support::run_program(dir.path(), {});
    return {result.status, read_file(dir / "fort.16")};
}

std::string tail(const std::string& log) { return log.substr(log.size() > 3000 ? log.size() - 3000 : 0); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> tokens_of(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

bool close_enough(double u, double v) {
    return std::fabs(u - v) <= 1e-9 * std::max(std::fabs(u), std::fabs(v)) + 1e-13;
}

// Whether line k of two files of maxima is the time of a maximum that both
// give at rounding level (a node at rest): such a maximum falls at any
// step the rounding picks. The file holds two head lines (the second with
// the node count), then the values and then the times of its nodes, each
// set after a line of its own.
bool noise_time(const std::vector<std::string>& x, const std::vector<std::string>& y, std::size_t k) {
    if (x.size() < 2 || x.size() != y.size()) return false;
    const auto head = tokens_of(x[1]);
    if (head.size() < 2) return false;
    char* end = nullptr;
    const std::size_t np = std::strtoul(head[1].c_str(), &end, 10);
    if (*end != '\0') return false;
    if (x.size() != 2 * np + 4 || k < np + 4) return false;
    for (const auto* f : {&x, &y}) {
        const auto v = tokens_of((*f)[k - np - 1]);
        if (v.size() != 2 || std::fabs(std::strtod(v[1].c_str(), nullptr)) > 1e-12) return false;
    }
    return true;
}

// Two text files alike: as many lines, each as long, the same tokens except
// numbers that agree to rounding, and the times of maxima that stand at
// rounding level.
void expect_same_text(const std::string& a, const std::string& b, const std::string& name) {
    const auto x = lines_of(a), y = lines_of(b);
    ASSERT_EQ(x.size(), y.size()) << name;
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (x[k] == y[k]) continue;
        ASSERT_EQ(x[k].size(), y[k].size()) << name << " line " << k + 1;
        const auto p = tokens_of(x[k]), q = tokens_of(y[k]);
        ASSERT_EQ(p.size(), q.size()) << name << " line " << k + 1;
        for (std::size_t j = 0; j < p.size(); ++j) {
            if (p[j] == q[j]) continue;
            if (noise_time(x, y, k)) continue;
            char* end1 = nullptr;
            char* end2 = nullptr;
            const double u = std::strtod(p[j].c_str(), &end1), v = std::strtod(q[j].c_str(), &end2);
            ASSERT_TRUE(*end1 == '\0' && *end2 == '\0' && p[j].find('.') != std::string::npos)
                << name << " line " << k + 1 << ": " << p[j] << " vs " << q[j];
            ASSERT_TRUE(close_enough(u, v)) << name << " line " << k + 1 << ": " << p[j] << " vs " << q[j];
        }
    }
}

// Two binary files alike: as long, integer records equal, real records equal
// to rounding.
void expect_same_records(const std::string& x, const std::string& y, const std::string& name) {
    ASSERT_EQ(x.size(), y.size()) << name;
    for (std::size_t at = 0; at + 8 <= x.size(); at += 8) {
        const std::string_view p(x.data() + at, 8), q(y.data() + at, 8);
        if (p == q) continue;
        const std::size_t rec = at / 8 + 1;
        ASSERT_FALSE(p.substr(4) == std::string(4, '\0') && q.substr(4) == std::string(4, '\0'))
            << name << " integer record " << rec;
        double u = 0.0, v = 0.0;
        std::memcpy(&u, p.data(), 8);
        std::memcpy(&v, q.data(), 8);
        ASSERT_TRUE(close_enough(u, v)) << name << " record " << rec << ": " << u << " vs " << v;
    }
}

// The bay with a beach, a tide of 10 minutes, 1 m high; 240 steps of 5 s,
// the hot start at step 120.
const Basin bay{21, 4, 2000.0, 300.0, beach, true};
const double omega = 2.0 * pi / 600.0;
const std::string whole_run = "0.0138888888888889";  // 240 steps
const std::string half_run = "0.00694444444444444";  // 120 steps

struct Outputs {
    int station = 1;  // NOUTE, NOUTV
    int domain = 1;   // NOUTGE, NOUTGV
    int spool = 1;
};

control_case::Rows bay_rows(const Outputs& o, const std::string& ihot, const std::string& hot,
                            const std::string& rnday = whole_run) {
    control_case::Rows r = wetting_rows();
    r.ihot = ihot;
    r.dramp = "0.002";
    r.rnday = rnday;
    r.tides = tide_rows(bay, omega, 1.0);
    auto spec = [&](int code) {
        return std::to_string(code) + " 0.0 1.0 " + std::to_string(o.spool) + "  ! NOUT TOUTS TOUTF NSPOOL\n";
    };
    r.outputs = spec(o.station) + "2  ! NSTAE\n300.0 100.0\n1450.0 150.0\n" + spec(o.station) +
                "1  ! NSTAV\n1400.0 200.0\n" + spec(o.domain) + spec(o.domain);
    r.end_rows = "0  ! NFREQ\n0.0 0.0 0 0.0  ! THAS THAF NHAINC FMV\n0 0 0 0  ! NHASE NHASV NHAGE NHAGV\n" + hot +
                 "  ! NHSTAR NHSINC\n1 0 1.0e-12 100\n";
    return r;
}

const std::vector<std::string> series = {"fort.61", "fort.62", "fort.63", "fort.64"};

bool binary_form(const std::string& name, const Outputs& o) {
    const bool station = name == "fort.61" || name == "fort.62";
    return std::abs(station ? o.station : o.domain) == 2;
}

// The time series and the hot start file; the maxima too when the run
// ended at its hot start (a run gone on wrote them at its end, after the
// restart time).
void copy_outputs(const TempDir& from, const TempDir& to, bool maxima) {
    for (const std::string& name : series)
        if (std::filesystem::exists(from / name)) std::filesystem::copy_file(from / name, to / name);
    std::filesystem::copy_file(from / "fort.67", to / "fort.67");
    if (!maxima) return;
    for (const char* name : {"maxele.63", "maxvel.63"}) std::filesystem::copy_file(from / name, to / name);
}

void expect_same_file(const TempDir& a, const TempDir& b, const std::string& name, bool binary) {
    ASSERT_TRUE(std::filesystem::exists(a / name)) << name;
    ASSERT_TRUE(std::filesystem::exists(b / name)) << name;
    if (binary) {
        expect_same_records(read_file(a / name), read_file(b / name), name);
    } else {
        expect_same_text(read_file(a / name), read_file(b / name), name);
    }
}

// A continued run's files are the run's in one go: text, sparse and
// binary; a data set every step and every seventh step (the hot start at
// step 120 falls inside an interval); the first run stopped by its hot start
// output, or gone on to the end (its files then hold data sets after the hot
// start, which the continuation must cut: the text by time, the binary file
// to the records its counter holds).
TEST(HotstartOutput, ContinuedFilesJoinTheEarlierRunsAsTheRunInOneGo) {
    struct Case {
        const char* what;
        Outputs o;
        bool stopped;  // the first run ended at its hot start
    };
    for (const Case& c : {Case{"text, every step, stopped", {1, 1, 1}, true},
                          Case{"text, every 7th step, stopped", {1, 1, 7}, true},
                          Case{"sparse, every 7th step, run on", {1, 4, 7}, false},
                          Case{"binary, every 7th step, stopped", {2, 2, 7}, true},
                          Case{"binary, every 3rd step, run on", {2, 2, 3}, false}}) {
        SCOPED_TRACE(c.what);
        TempDir straight;
        const RunResult w = run_in(straight, bay, bay_rows(c.o, "0", "1 120"));
        ASSERT_EQ(w.status, 0) << tail(w.log);

        TempDir second;
        if (c.stopped) {
            TempDir first;
            const RunResult f = run_in(first, bay, bay_rows(c.o, "0", "67 120"));
            ASSERT_EQ(f.status, 0) << tail(f.log);
            ASSERT_NE(f.log.find("NHSTAR.EQ.67; HYLOMA stopping."), std::string::npos);
            copy_outputs(first, second, true);
        } else {
            // The run in one go wrote fort.67 at step 120 and went on.
            copy_outputs(straight, second, false);
        }
        const RunResult s = run_in(second, bay, bay_rows(c.o, "67", "0 0"));
        ASSERT_EQ(s.status, 0) << tail(s.log);
        for (const std::string& name : series) expect_same_file(straight, second, name, binary_form(name, c.o));
        if (!c.stopped) continue;
        // The maxima are carried on from the first run's files, written
        // when it stopped.
        EXPECT_NE(s.log.find("Values from ./maxele.63 will be reflected from the solution prior to this hotstart."),
                  std::string::npos);
        expect_same_file(straight, second, "maxele.63", false);
        expect_same_file(straight, second, "maxvel.63", false);
    }
}

// Files asked anew (negative specifiers) after the hot start: each holds its
// header, its data-set count that of the data sets still to come, and then
// exactly the data sets the run in one go writes after the hot start step,
// on its output grid. A continued file that is missing starts with the
// header of the run in one go (text) or gets its header records with a
// warning (binary), and its data sets fall on the same steps.
TEST(HotstartOutput, NewAndMissingFilesHoldTheDataSetsAfterTheHotStart) {
    for (const int code : {1, 2}) {
        SCOPED_TRACE(code == 1 ? "text" : "binary");
        const Outputs o{code, code, 7};
        TempDir straight;
        ASSERT_EQ(run_in(straight, bay, bay_rows(o, "0", "1 120")).status, 0);

        // Anew: the elevation files; the velocity files continue, with
        //    fort.62 and fort.64 missing.
        TempDir second;
        std::filesystem::copy_file(straight / "fort.67", second / "fort.67");
        control_case::Rows r = bay_rows({code, code, 7}, "67", "0 0");
        const std::string neg = "-" + std::to_string(code) + " 0.0 1.0 7";
        const std::string pos = std::to_string(code) + " 0.0 1.0 7";
        // NOUTE and NOUTGE negative (first and third output lines).
        std::size_t at = r.outputs.find(pos);
        r.outputs.replace(at, pos.size(), neg);
        at = r.outputs.find(pos, r.outputs.find("NSTAV"));
        r.outputs.replace(at, pos.size(), neg);
        const RunResult s = run_in(second, bay, r);
        ASSERT_EQ(s.status, 0) << tail(s.log);
        EXPECT_NE(s.log.find("\n\n A NEW ELEVATION STATION FILE WILL BE STARTED\n"), std::string::npos);
        EXPECT_NE(s.log.find("\n\n A NEW GLOBAL ELEVATION FILE WILL BE STARTED\n"), std::string::npos);

        // Data sets after step 120 on the grid of 7: steps 126 ... 238, 17
        // of them.
        const int after = (240 - 119) / 7;
        ASSERT_EQ(after, 17);
        for (const std::string& name : series) {
            const bool station = name == "fort.61" || name == "fort.62";
            const int points = station ? (name == "fort.61" ? 2 : 1) : 84;
            const int values = name == "fort.62" || name == "fort.64" ? 2 : 1;
            const int sets_total = 240 / 7;
            if (code == 1) {
                const auto w = lines_of(read_file(straight / name));
                const auto n = lines_of(read_file(second / name));
                const std::size_t set_lines = 1 + points;
                ASSERT_EQ(w.size(), 2 + sets_total * set_lines) << name;
                ASSERT_EQ(n.size(), 2 + after * set_lines) << name;
                EXPECT_EQ(n[0], w[0]) << name;
                // A new file counts the data sets to come; a missing one
                // keeps the count of the whole run.
                const bool anew = name == "fort.61" || name == "fort.63";
                EXPECT_EQ(tokens_of(n[1])[0], std::to_string(anew ? after : sets_total)) << name;
                EXPECT_EQ(n[1].substr(11), w[1].substr(11)) << name;
                std::string wt, nt;
                for (std::size_t k = 2 + (sets_total - after) * set_lines; k < w.size(); ++k) wt += w[k] + "\n";
                for (std::size_t k = 2; k < n.size(); ++k) nt += n[k] + "\n";
                expect_same_text(wt, nt, name);
                EXPECT_EQ(tokens_of(n[2])[1], "126") << name;
            } else {
                const std::string w = read_file(straight / name), n = read_file(second / name);
                const std::size_t set_bytes = 8 * (2 + points * values);
                ASSERT_EQ(w.size(), 8 * 15 + sets_total * set_bytes) << name;
                const bool anew = name == "fort.61" || name == "fort.63";
                // New: 15 header records and the sets to come. Missing: the
                //    header records, the sets before the restart unwritten,
                //    then the sets to come where the run in one go has them.
                const std::size_t skipped = anew ? 0 : (sets_total - after) * set_bytes;
                ASSERT_EQ(n.size(), 8 * 15 + skipped + after * set_bytes) << name;
                std::string wh = w.substr(0, 8 * 15), nh = n.substr(0, 8 * 15);
                if (anew) {
                    // Record 11 is the data-set count.
                    std::int32_t count = 0;
                    std::memcpy(&count, nh.data() + 8 * 10, 4);
                    EXPECT_EQ(count, after) << name;
                    nh.replace(8 * 10, 8, wh.substr(8 * 10, 8));
                }
                EXPECT_EQ(nh, wh) << name;
                if (!anew) { EXPECT_EQ(n.substr(8 * 15, skipped), std::string(skipped, '\0')) << name; }
                expect_same_records(w.substr(w.size() - after * set_bytes), n.substr(n.size() - after * set_bytes),
                                    name);
                if (!anew) {
                    EXPECT_NE(s.log.find("WARNING: reopenOutputFilesAfterHotstart: The binary output file ./" + name +
                                         " to be continued does not exist; it is created with its header records."),
                              std::string::npos)
                        << name;
                }
            }
        }
    }
}

// The cut of a continued text file back to the hot-start time (50 s, the
// hot start file of a run stopped at step 10), on files made for the case
// and a continuation with no step left to run, so each file is as the cut
// leaves it.
TEST(HotstartOutput, ContinuedTextFileIsCutBackToTheHotStartTime) {
    TempDir first;
    const Outputs o{1, 4, 1};
    const std::string ten_steps = "0.000578703703703704";
    ASSERT_EQ(run_in(first, bay, bay_rows(o, "0", "67 10", whole_run)).status, 0);

    const std::string h = " header line 1\n          9          2  0.5000000E+001    1    1 FileFmtVersion:    1050624\n";
    // Data-set lines as the writers lay them out; the cut reads their time
    // and step free-form.
    auto set = [](const char* t, int it) {
        char line[64];
        std::snprintf(line, sizeof line, "  %20s     %10d\n", t, it);
        return std::string(line);
    };
    const std::string p1 = "           1  1.0\n", p2 = "           2  2.0\n";
    const std::string s25 = set("2.5000000000E+001", 5) + p1 + p2, s50 = set("5.0000000000E+001", 10) + p1 + p2, s75 = set("7.5000000000E+001", 15) + p1 + p2;
    struct Case {
        const char* what;
        std::string fort61;
        std::string expected;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"every data set at or before the hot start: unchanged", h + s25 + s50, h + s25 + s50, ""},
        {"a data set at the hot start kept, the one after cut", h + s25 + s50 + s75 + s75, h + s25 + s50, ""},
        {"the first data set after the hot start: the header only", h + s75, h, ""},
        {"ends inside a data set: unchanged", h + s25 + set("5.0000000000E+001", 10) + p1, h + s25 + set("5.0000000000E+001", 10) + p1, ""},
        {"the last kept line loses its trailing blanks", h + s25 + set("5.0000000000E+001", 10) + p1 + "           2  2.0   \n" + s75,
         h + s25 + s50, ""},
        {"a data-set line that does not read: unchanged", h + s25 + "  not a time\n" + p1 + p2,
         h + s25 + "  not a time\n" + p1 + p2, ""},
        {"fewer than two lines: started anew", " header line 1\n", "",
         "WARNING: reopenOutputFilesAfterHotstart: The output file ./fort.61 to be continued holds fewer than its two "
         "header lines; it is started anew.\n"},
    };
    // A sparse elevation file: a set of no points kept before the cut.
    const std::string sparse_h = h;
    auto sparse_set = [&](const char* t, int it, int n) {
        std::string s = set(t, it);
        s.pop_back();
        char more[64];
        std::snprintf(more, sizeof more, "     %10d     %20s\n", n, "-9.9999000000E+004");
        return s + more;
    };
    const std::string sparse_in = sparse_h + sparse_set("2.5000000000E+001", 5, 1) + "          84  1.0\n" + sparse_set("5.0000000000E+001", 10, 0) +
                                  sparse_set("7.5000000000E+001", 15, 2) + p1 + p2;
    const std::string sparse_out = sparse_h + sparse_set("2.5000000000E+001", 5, 1) + "          84  1.0\n" + sparse_set("5.0000000000E+001", 10, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir second;
        std::filesystem::copy_file(first / "fort.67", second / "fort.67");
        write_file(second / "fort.61", c.fort61);
        write_file(second / "fort.63", sparse_in);
        const RunResult s = run_in(second, bay, bay_rows(o, "67", "0 0", ten_steps));
        ASSERT_EQ(s.status, 0) << tail(s.log);
        if (c.warning.empty()) {
            EXPECT_EQ(read_file(second / "fort.61"), c.expected);
        } else {
            EXPECT_NE(s.log.find(c.warning), std::string::npos) << tail(s.log);
            // The two header lines of a new file, for the 10 steps of this run.
            const auto lines = lines_of(read_file(second / "fort.61"));
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(tokens_of(lines[1])[0], "10");
        }
        EXPECT_EQ(read_file(second / "fort.63"), sparse_out);
    }
}

// A maxima file of another run, its data set later than the restart: it is
// not read, said so, and the record starts anew.
TEST(HotstartOutput, MaximaWrittenAfterTheRestartAreNotRead) {
    TempDir first;
    const Outputs o{1, 1, 1};
    ASSERT_EQ(run_in(first, bay, bay_rows(o, "0", "1 120")).status, 0);
    TempDir second;
    std::filesystem::copy_file(first / "fort.67", second / "fort.67");
    std::filesystem::copy_file(first / "maxele.63", second / "maxele.63");
    const RunResult s = run_in(second, bay, bay_rows(o, "67", "0 0", "0.00694444444444445"));
    ASSERT_EQ(s.status, 0) << tail(s.log);
    EXPECT_NE(s.log.find("ERROR: initOutput2D: Max/min file ./maxele.63 contains data written after the hotstart "
                         "time.  It may have been produced using different input parameters,  perhaps during a "
                         "previously attempted hot start run.  Its values will not be read.\n"),
              std::string::npos)
        << tail(s.log);
    EXPECT_NE(s.log.find("INFO: initOutput2D: The record for ./maxele.63 will be started anew and exection will "
                         "continue.\n"),
              std::string::npos);
}

}  // namespace
