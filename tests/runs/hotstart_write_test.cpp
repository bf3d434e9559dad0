// Whole runs that write hot start files: the records of the binary file read
// back through the record-file layer, the files and log lines of each output
// mode, the planned stop, the harmonic analysis block, and a write that
// fails or is cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <memory>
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

constexpr double m2 = 1.405189e-4;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct HotRun {
    int status = -1;
    std::string log, out, err;
    TempDir dir;
    bool has(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

void run_case(HotRun& run, const Basin& b, const control_case::Rows& r) {
    write_file(run.dir / "fort.14", mesh_text(b));
    write_file(run.dir / "fort.15", control_case::control_file(r));
    const auto result = testing_support::run_program(run.dir.path(), {});
    run.status = result.status;
    run.out = result.out;
    run.err = result.err;
    run.log = read_file(run.dir / "fort.16");
}

std::string end_rows(const std::string& hot) { return "0\n0.0 0.0 0 0.0\n0 0 0 0\n" + hot + "\n1 0 1.0e-12 100\n"; }

// The square of 2 x 2 nodes (4 nodes, 2 elements), forced by M2 along x = 0.
const Basin square{2, 2, 2000.0, 2000.0, [](double, double) { return 10.0; }};

control_case::Rows square_rows(const std::string& dtdp, const std::string& rnday, const std::string& hot) {
    control_case::Rows r = quiet_rows();
    r.dtdp = dtdp;
    r.rnday = rnday;
    r.dramp = "0.01";
    r.tides = tide_rows(square, m2, 0.3);
    r.end_rows = end_rows(hot);
    return r;
}

std::string written(int unit, int step, const std::string& time) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "INFO: writeHotstart:  HOT START OUTPUT WRITTEN TO UNIT %2d AT TIME STEP = %9d TIME = %s\n", unit,
                  step, time.c_str());
    return line;
}

// The lines of the log that the writer gave.
std::string writer_lines(const std::string& log) {
    std::istringstream in(log);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("writeHotstart") != std::string::npos) lines += line + "\n";
    return lines;
}

std::unique_ptr<io::RecordFile> open_records(const std::filesystem::path& path) {
    auto f = std::make_unique<io::RecordFile>();
    EXPECT_EQ(f->open(path.string(), io::RecordFile::Mode::ReadOnly), 0) << path;
    return f;
}

TEST(HotstartWrite, BinaryFileHoldsTheLayoutRecordForRecord) {
    // 300 steps of 36 s; an all-node elevation file at step 300 gives the
    // elevations the hot start file of that step must hold.
    control_case::Rows r = square_rows("36.0", "0.125", "1 100");
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    r.outputs = off + "0\n" + off + "0\n" + "1 0.0 0.125 300  ! NOUTGE\n" + off;
    HotRun run;
    run_case(run, square, r);
    ASSERT_EQ(run.status, 0) << run.err << run.log;

    // 26 + 6N + E records, 8 bytes each.
    ASSERT_EQ(std::filesystem::file_size(run.dir / "fort.67"), 416u);
    ASSERT_EQ(std::filesystem::file_size(run.dir / "fort.68"), 416u);
    EXPECT_FALSE(run.has("fort.67.partial"));
    auto f = open_records(run.dir / "fort.67");
    EXPECT_EQ(f->records(), 52);
    EXPECT_EQ(f->read_int(1), 1050624);  // version 1.2.0
    EXPECT_EQ(f->read_int(2), 0);        // IM
    EXPECT_EQ(f->read_real(3), 10800.0);
    EXPECT_EQ(f->read_int(4), 300);
    EXPECT_EQ(f->read_int(5), 4);
    EXPECT_EQ(f->read_int(6), 2);
    EXPECT_EQ(f->read_int(7), 4);
    EXPECT_EQ(f->read_int(8), 2);
    // An integer fills the first half of its record; the second half is 0.
    {
        std::FILE* raw = std::fopen((run.dir / "fort.67").c_str(), "rb");
        ASSERT_NE(raw, nullptr);
        unsigned char bytes[32];
        ASSERT_EQ(std::fread(bytes, 1, 32, raw), 32u);
        std::fclose(raw);
        EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, 1050624);
        for (int k = 4; k < 8; ++k) EXPECT_EQ(bytes[k], 0) << k;
        for (int k = 28; k < 32; ++k) EXPECT_EQ(bytes[k], 0) << k;
    }
    // ETA2 (records 13 to 16) against the elevation file's last data set.
    std::istringstream in(read_file(run.dir / "fort.63"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    double moved = 0.0;
    for (int n = 1; n <= 4; ++n) {
        std::istringstream node(lines[lines.size() - 4 + static_cast<std::size_t>(n) - 1]);
        int label = 0;
        double eta = 0.0;
        node >> label >> eta;
        EXPECT_EQ(label, n);
        const double stored = f->read_real(12 + n);
        EXPECT_NEAR(stored, eta, 1e-9 + 1e-8 * std::fabs(eta)) << n;
        moved += std::fabs(stored);
        // The previous level differs from the newest one, the river
        // elevation is kept apart, the velocities are finite.
        EXPECT_TRUE(std::isfinite(f->read_real(8 + n)));
        EXPECT_TRUE(std::isfinite(f->read_real(20 + n)) && std::isfinite(f->read_real(24 + n)));
        EXPECT_EQ(f->read_int(28 + n), 1) << "node " << n << " wet";
    }
    EXPECT_GT(moved, 1e-3) << "the tide moved the water";
    EXPECT_EQ(f->read_int(33), 1);
    EXPECT_EQ(f->read_int(34), 1);
    // The 18 counters: the elevation file's position counter is the only one
    // in use; the spool counters count below its interval.
    for (int k = 35; k <= 52; ++k) EXPECT_GE(f->read_int(k), 0) << k;
    double past = 0.0;
    EXPECT_EQ(f->try_read_real(53, past), -1) << "nothing follows the counters";
    // The other file holds step 200.
    EXPECT_EQ(open_records(run.dir / "fort.68")->read_int(4), 200);
}

TEST(HotstartWrite, EachModeWritesItsFilesAndLogsEachWrite) {
    struct Case {
        std::string what, dtdp, rnday, hot;
        std::vector<std::string> files;
        std::string lines;  // the writer's log lines
    };
    const std::vector<Case> cases = {
        {"alternating", "36.0", "0.125", "1 100", {"fort.67", "fort.68"},
         written(67, 100, " 0.36000000E+04") + written(68, 200, " 0.72000000E+04") +
             written(67, 300, " 0.10800000E+05")},
        {"numbered", "12.0", "1.0", "-1 3600", {"fort.68_000003600", "fort.68_000007200"},
         written(67, 3600, " 0.43200000E+05") + written(68, 7200, " 0.86400000E+05")},
        {"stop after unit 67", "36.0", "0.125", "67 100", {"fort.67"},
         written(67, 100, " 0.36000000E+04") + "INFO: writeHotstart: NHSTAR.EQ.67; HYLOMA stopping.\n"},
        // After a cold start the first write is on unit 67; its file is
        // "fort.67", the second, on unit 68, "fort.68", and the run stops.
        {"stop after unit 68", "36.0", "0.125", "68 100", {"fort.67", "fort.68"},
         written(67, 100, " 0.36000000E+04") + written(68, 200, " 0.72000000E+04") +
             "INFO: writeHotstart: NHSTAR.EQ.68; HYLOMA stopping.\n"},
    };
    for (const Case& c : cases) {
        HotRun run;
        run_case(run, square, square_rows(c.dtdp, c.rnday, c.hot));
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(writer_lines(run.log), c.lines) << c.what;
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(run.dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".continuation")) continue;  // each beside its hot start file
            if (name.starts_with("fort.67") || name.starts_with("fort.68")) files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files) << c.what;
        for (const std::string& name : c.files)
            EXPECT_TRUE(std::filesystem::exists(run.dir / (name + ".continuation"))) << name;
        for (const std::string& name : c.files) EXPECT_EQ(std::filesystem::file_size(run.dir / name), 416u) << name;
        if (c.hot.starts_with("6")) {
            // The run ends at the write: no step after it, no end of run.
            EXPECT_TRUE(run.log.ends_with("HYLOMA stopping.\n")) << c.what << run.log.substr(run.log.size() - 400);
        }
    }
}

TEST(HotstartWrite, HarmonicBlockFollowsTheCountersOnceTheWindowOpens) {
    // 10 nodes, 8 elements; two elevation stations and one velocity
    // station; the steady term, M2 and O1 (MM = 5) from step 360 to 1080,
    // a sample every second step, means and variances from step 720.
    const Basin small{5, 2, 4000.0, 1000.0, [](double x, double) { return 5.0 - 0.0005 * x; }};
    control_case::Rows r = quiet_rows();
    r.dtdp = "120.0";
    r.rnday = "1.5";
    r.dramp = "0.25";
    r.tides = tide_rows(small, m2, 0.3);
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    r.outputs = off + "2  ! NSTAE\n3000.0 250.0\n1000.0 750.0\n" + off + "1  ! NSTAV\n2000.0 500.0\n" + off + off;
    r.end_rows = "3  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nM2\n" + number(m2) + " 1.02 123.4\nO1\n0.6759774e-4 0.83 45.0\n" +
                 "0.5 1.5 2 0.5  ! THAS THAF NHAINC FMV\n1 1 1 1\n-1 300\n1 0 1.0e-12 100\n";
    HotRun run;
    run_case(run, small, r);
    ASSERT_EQ(run.status, 0) << run.err << run.log;

    const int N = 10, E = 8, M = 5, K = 3, SE = 2, SV = 1;
    const std::int64_t base = 26 + 6 * N + E;
    const std::int64_t first = 13 + 5 * K + 2 + M * M + SE * M + 2 * SV * M + N * M + 2 * N * M;
    const std::int64_t means = 1 + 2 * N + 4 * N;
    EXPECT_EQ(first, 225);
    // Step 300: before the window. 600: the first part. 900: both parts.
    EXPECT_EQ(std::filesystem::file_size(run.dir / "fort.68_000000300"), 8u * base);
    EXPECT_EQ(std::filesystem::file_size(run.dir / "fort.68_000000600"), 8u * (base + first));
    EXPECT_EQ(std::filesystem::file_size(run.dir / "fort.68_000000900"), 8u * (base + first + means));

    auto f = open_records(run.dir / "fort.68_000000900");
    const std::int64_t R = base + 1;
    // NZ 0 (a steady term), nf 1, MM, NP, the station counts, the four
    // selectors, the samples taken (steps 362, 364, ... 900), NFREQ.
    const std::vector<int> parameters = {0, 1, M, N, SE, SV, 1, 1, 1, 1, 270, 2};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(f->read_int(R + 1 + k), parameters[k]) << "record R+" << k + 1;
    EXPECT_EQ(f->read_text(R + 13, 16), "STEADY          ");
    EXPECT_EQ(f->read_text(R + 18, 16), "M2              ");
    EXPECT_DOUBLE_EQ(f->read_real(R + 20), m2);
    EXPECT_DOUBLE_EQ(f->read_real(R + 21), 1.02);
    EXPECT_EQ(f->read_text(R + 23, 16), "O1              ");
    const std::int64_t Q = R + 13 + 5 * K;
    EXPECT_EQ(f->read_real(Q), 900 * 120.0) << "time of the last sample";
    EXPECT_EQ(f->read_int(Q + 1), 900);
    // ha(1,1) counts the samples; the lower triangle stays 0.
    EXPECT_EQ(f->read_real(Q + 2), 270.0);
    EXPECT_EQ(f->read_real(Q + 2 + M), 0.0) << "ha(2,1)";
    EXPECT_NE(f->read_real(Q + 2 + 1), 0.0) << "ha(1,2)";
    // The mean and variance part starts with the steps summed (721 .. 900).
    EXPECT_EQ(f->read_int(base + first + 1), 180);
    // A variance sum is not negative.
    EXPECT_GE(f->read_real(base + first + 3), 0.0);
}

TEST(HotstartWrite, AFailedWriteStopsTheRunAndKeepsThePreviousFile) {
    // The temporary file cannot be made (a directory stands in its place):
    // the write fails; the previous "fort.67" is untouched.
    HotRun run;
    write_file(run.dir / "fort.67", "previous");
    std::filesystem::create_directory(run.dir / "fort.67.partial");
    run_case(run, square, square_rows("36.0", "0.125", "1 100"));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.log.find("ERROR: writeHotstart: Cannot create the hot start file \"./fort.67.partial\": Is a "
                           "directory\n"),
              std::string::npos)
        << run.log.substr(run.log.size() > 800 ? run.log.size() - 800 : 0);
    EXPECT_EQ(read_file(run.dir / "fort.67"), "previous");
    EXPECT_EQ(writer_lines(run.log).find("WRITTEN"), std::string::npos);
}

TEST(HotstartWrite, ARunKilledWhileWritingLeavesWholeFiles) {
    // A hot start every step on 40 x 40 nodes; the runs are killed at
    // different moments. Every hot start file left is complete.
    const Basin big{40, 40, 40000.0, 40000.0, [](double, double) { return 10.0; }};
    control_case::Rows r = quiet_rows();
    r.dtdp = "10.0";
    r.rnday = "10.0";
    r.tides = tide_rows(big, m2, 0.3);
    r.end_rows = end_rows("1 1");
    const std::uintmax_t size = 8u * (26 + 6 * 1600 + 2 * 39 * 39);
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::filesystem::path> paths;
    for (int k = 0; k < 6; ++k) {
        dirs.push_back(std::make_unique<TempDir>());
        write_file(*dirs.back() / "fort.14", mesh_text(big));
        write_file(*dirs.back() / "fort.15", control_case::control_file(r));
        paths.push_back(dirs.back()->path());
    }
    int killed_after_a_write = 0;
    for (int k = 0; k < 6; ++k) {
        const auto results =
            testing_support::run_programs({paths[k]}, {}, std::chrono::milliseconds(1500 + 377 * k), 1);
        EXPECT_TRUE(results[0].timed_out) << "run " << k << " ended by itself";
        for (const char* name : {"fort.67", "fort.68"}) {
            const auto path = paths[k] / name;
            if (!std::filesystem::exists(path)) continue;
            ++killed_after_a_write;
            EXPECT_EQ(std::filesystem::file_size(path), size) << name << " of run " << k;
            auto f = open_records(path);
            EXPECT_EQ(f->read_int(1), 1050624);
            EXPECT_EQ(f->read_int(5), 1600);
        }
    }
    EXPECT_GT(killed_after_a_write, 0) << "no run lived to its first hot start";
}

}  // namespace
