// Whole runs that write time-series files: a one-day run on the 3 x 3 node
// square with elevation and velocity stations and elevation and velocity at
// every node, in text, sparse text and binary form. The files are created
// afresh by the cold start, carry their two header lines (or 15 header
// records), and hold exactly the data sets their headers announce; the
// maxima and inundation files of the last step are text in every form.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// Lines of a text file.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The data-set lines of a file written in full text: the lines of 37
// characters after the header.
int full_data_sets(const std::vector<std::string>& lines) {
    int n = 0;
    for (std::size_t k = 2; k < lines.size(); ++k) n += lines[k].size() == 37 ? 1 : 0;
    return n;
}

const std::string line1 = " Test run description              run1                      square of 3 x 3 nodes   ";

const std::string version = "FileFmtVersion:    1050624";

struct OutputDir {
    int status;
    std::string log;
    std::string err;
    TempDir dir;
};

// A one-day run of 30 s steps on the square with the given output rows
// (rows 37 to 46), after files already in the directory.
void run_outputs(OutputDir& run, const std::string& outputs, const std::string& tail = "",
                 const std::vector<std::pair<std::string, std::string>>& files = {}) {
    Rows rows;
    rows.outputs = outputs;
    copy_case("control_output_stations", run.dir.path());
    write_file(run.dir / "fort.15", control_file(rows, tail));
    for (const auto& [name, text] : files) write_file(run.dir / name, text);
    const auto r = run_program(run.dir.path(), {});
    run.status = r.status;
    run.err = r.err;
    run.log = read_file(run.dir / "fort.16");
}

const std::string stations_and_nodes = "1 0.0 1.0 30          ! NOUTE TOUTSE TOUTFE NSPOOLE\n"
                                       "-5                    ! NSTAE: elev_stat.151\n"
                                       "1 0.5 1.0 60          ! NOUTV TOUTSV TOUTFV NSPOOLV\n"
                                       "-2                    ! NSTAV: vel_stat.151\n"
                                       "1 0.0 1.0 360         ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n"
                                       "4 0.0 1.0 360         ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV\n";

}  // namespace

TEST(OutputRun, EveryFileHoldsTheDataSetsItsHeaderAnnounces) {
    OutputDir run;
    run_outputs(run, stations_and_nodes, "&wetDryControl outputNodeCode = T, outputNOFF = T /\n",
                {{"fort.63", std::string(5000, 'x') + "\n"}});
    ASSERT_EQ(run.status, 0) << run.log << run.err;

    struct Expected {
        const char* file;
        std::string line2;
        int data_sets;
        int points;
        int lines_per_point_set;
    };
    // 2880 steps: 96 station data sets every 30 steps, 24 velocity station
    // data sets every 60 steps of the second half day, 8 node data sets
    // every 360 steps.
    for (const Expected& e : std::vector<Expected>{
             {"fort.61", "         96          5  0.9000000E+003    30     1 " + version, 96, 5, 5},
             {"fort.62", "         24          2  0.1800000E+004    60     2 " + version, 24, 2, 2},
             {"fort.63", "          8          9  0.1080000E+005      360     1 " + version, 8, 9, 9},
             {"fort.64", "          8          9  0.1080000E+005      360     2 " + version, 8, 9, 9},
             {"nodecode.63", "          8          9  0.1080000E+005      360     1 " + version, 8, 9, 9},
             {"noff.100", "          8          8  0.1080000E+005      360     1 " + version, 8, 8, 8},
         }) {
        const auto lines = lines_of(read_file(run.dir / e.file));
        ASSERT_GE(lines.size(), 2u) << e.file;
        EXPECT_EQ(lines[0], line1) << e.file;
        EXPECT_EQ(lines[1], e.line2) << e.file;
        // Each data set: its line and one line a point (every node is wet,
        // so the sparse velocity file writes every node too).
        EXPECT_EQ(lines.size(), 2u + e.data_sets * (1u + e.lines_per_point_set)) << e.file;
    }

    // The old content of fort.63 is gone; its first data set follows step
    // 360 at 10800 s.
    const auto elevation = lines_of(read_file(run.dir / "fort.63"));
    EXPECT_EQ(full_data_sets(elevation), 8);
    EXPECT_EQ(elevation[2], "     1.0800000000E+004            360");
    EXPECT_EQ(elevation[3], "         1     0.0000000000E+000");
    const auto velocity = lines_of(read_file(run.dir / "fort.64"));
    EXPECT_EQ(velocity[2], "     1.0800000000E+004            360              9       -9.9999000000E+004");
    EXPECT_EQ(velocity[3], "         1     0.0000000000E+000   0.0000000000E+000");
    const auto codes = lines_of(read_file(run.dir / "nodecode.63"));
    EXPECT_EQ(codes[3], "         1           1");
    // Elements are numbered.
    EXPECT_EQ(lines_of(read_file(run.dir / "noff.100"))[10], "         8           1");
    // The velocity stations start after half a day, with station numbers.
    const auto stations = lines_of(read_file(run.dir / "fort.62"));
    EXPECT_EQ(stations[2], "     4.5000000000E+004           1500");
    EXPECT_EQ(stations[4], "         2     0.0000000000E+000   0.0000000000E+000");
}

namespace {

// Record r of a file of 8-byte little-endian records.
std::uint64_t record(const std::string& bytes, std::int64_t r) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes.at(8 * (r - 1) + k));
    return v;
}

}  // namespace

TEST(OutputRun, BinaryFileIsCreatedAfreshWithItsHeaderRecordsAndOneRecordAValue) {
    OutputDir run;
    run_outputs(run, "2 0.0 1.0 30          ! NOUTE TOUTSE TOUTFE NSPOOLE\n"
                     "-5                    ! NSTAE: elev_stat.151\n"
                     "0 0.0 0.0 0           ! NOUTV\n0\n"
                     "2 0.0 1.0 360         ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n"
                     "-2 0.0 1.0 720        ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV\n",
                "&wetDryControl outputNodeCode = T /\n&inundationOutputControl inundationOutput = T /\n",
                {{"fort.63", std::string(100000, 'x')}});
    ASSERT_EQ(run.status, 0) << run.log << run.err;
    struct Expected {
        const char* file;
        int data_sets;
        int points;
        int values;
        int spool;
    };
    for (const Expected& e : std::vector<Expected>{{"fort.61", 96, 5, 1, 30},
                                                   {"fort.63", 8, 9, 1, 360},
                                                   {"fort.64", 4, 9, 2, 720}}) {
        const std::string bytes = read_file(run.dir / e.file);
        const std::int64_t set = 2 + e.points * e.values;
        ASSERT_EQ(bytes.size(), 8u * (15 + e.data_sets * set)) << e.file;
        EXPECT_EQ(bytes.substr(0, 32), "Test run description            ") << e.file;
        EXPECT_EQ(bytes.substr(32, 24), "run1                    ") << e.file;
        EXPECT_EQ(bytes.substr(56, 24), "square of 3 x 3 nodes   ") << e.file;
        EXPECT_EQ(record(bytes, 11), static_cast<std::uint64_t>(e.data_sets)) << e.file;
        EXPECT_EQ(record(bytes, 12), static_cast<std::uint64_t>(e.points)) << e.file;
        EXPECT_EQ(std::bit_cast<double>(record(bytes, 13)), 30.0 * e.spool) << e.file;
        EXPECT_EQ(record(bytes, 14), static_cast<std::uint64_t>(e.spool)) << e.file;
        EXPECT_EQ(record(bytes, 15), static_cast<std::uint64_t>(e.values)) << e.file;
        // The last data set: the time of the last step and its number.
        EXPECT_EQ(std::bit_cast<double>(record(bytes, 15 + (e.data_sets - 1) * set + 1)), 86400.0) << e.file;
        EXPECT_EQ(record(bytes, 15 + (e.data_sets - 1) * set + 2), 2880u) << e.file;
    }
    EXPECT_FALSE(std::filesystem::exists(run.dir / "fort.62"));
    // The wet/dry codes are a text file whatever the elevation format.
    const auto codes = lines_of(read_file(run.dir / "nodecode.63"));
    ASSERT_EQ(codes.size(), 2u + 8 * 10);
    EXPECT_EQ(codes[0], line1);
    EXPECT_EQ(codes[2], "     1.0800000000E+004            360");
    // So are the maxima and the inundation statistics of the run, written
    // at its last step; the flags of the nodes still flooding at the end
    // are a binary data set, and the initially dry nodes have no binary
    // form.
    for (const char* file : {"maxele.63", "maxvel.63", "inundationtime.63", "maxinundepth.63", "everdried.63"}) {
        const auto maxima = lines_of(read_file(run.dir / file));
        ASSERT_EQ(maxima.size(), 2u + 2 * (1 + 9)) << file;
        EXPECT_EQ(maxima[1], "          2          9  0.1000000E+001        1     1 " + version) << file;
        EXPECT_EQ(maxima[2], "     8.6400000000E+004           2880") << file;
    }
    EXPECT_EQ(read_file(run.dir / "endrisinginun.63").size(), 8u * (2 + 9));
    EXPECT_FALSE(std::filesystem::exists(run.dir / "initiallydry.63"));
    EXPECT_NE(run.log.find("ERROR: initInundationOutput: The initiallydry.63 file cannot be written in the "
                           "specified format.\n"),
              std::string::npos);
}
