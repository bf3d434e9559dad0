// The gridded wind and pressure reader: a linear field at the nodes and the
// edges of the grid, nested domains and the end of a domain's files, blank
// and skipped snapshots, remapping when the grid changes, the storm's eye,
// and the refusal of bad files with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "owiwind/owiwind.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::stop_status;
using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;

// Radians that the reader turns back into exactly these degrees, so nodes
// can stand on a grid line.
double radians(double degrees) {
    const double to_degrees = 57.29577951308232;
    double r = degrees * pi / 180.0;
    for (int k = 0; k < 8 && r * to_degrees != degrees; ++k)
        r = std::nextafter(r, r * to_degrees < degrees ? 1e300 : -1e300);
    return r;
}

// One snapshot of a grid: its layout and the three fields as functions of
// longitude and latitude (degrees).
struct Snapshot {
    int rows = 4, columns = 5;
    double dlon = 0.5, dlat = 0.25, corner_lon = -80.0, corner_lat = 25.0;
    long long date = 2005082800;
    int minute = 0;
    std::function<double(double, double)> p = [](double, double) { return 1013.0; };
    std::function<double(double, double)> u = [](double, double) { return 0.0; };
    std::function<double(double, double)> v = [](double, double) { return 0.0; };
};

std::string header(long long start, long long end) {
    char line[96];
    std::snprintf(line, sizeof line, "%-55s%10lld     %10lld", "Oceanweather WIN/PRE Format", start, end);
    return std::string(line) + "\n";
}

std::string grid_line(const Snapshot& s) {
    char line[96];
    std::snprintf(line, sizeof line, "iLat=%4diLong=%4dDX=%6.4fDY=%6.4fSWLat=%8.5fSWLon=%8.4fDT=%10lld%02d", s.rows,
                  s.columns, s.dlon, s.dlat, s.corner_lat, s.corner_lon, s.date, s.minute);
    return std::string(line) + "\n";
}

// A block in the layout of eight fields of ten, row by row from the south.
std::string block(const Snapshot& s, const std::function<double(double, double)>& f) {
    std::string text;
    char field[32];
    int on_line = 0;
    for (int j = 1; j <= s.rows; ++j)
        for (int i = 1; i <= s.columns; ++i) {
            std::snprintf(field, sizeof field, "%10.4f", f(s.corner_lon + (i - 1) * s.dlon, s.corner_lat + (j - 1) * s.dlat));
            text += field;
            if (++on_line == 8) {
                text += "\n";
                on_line = 0;
            }
        }
    if (on_line != 0) text += "\n";
    return text;
}

class OwiWind : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        mark_state();
    }
    void TearDown() override {
        for (int unit : {22, 221, 222, 223, 224, 217, 218, 501, 601, 502, 602})
            if (io::units::is_open(unit)) io::units::close(unit);
        LogCapture::TearDown();
    }
    // Nodes at the given longitudes and latitudes (degrees).
    void nodes(const std::vector<std::pair<double, double>>& at) {
        const int n = static_cast<int>(at.size());
        mesh::NP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::allocate(WVNX, "test_wvnx", n, 0.0);
        hyloma::allocate(WVNY, "test_wvny", n, 0.0);
        hyloma::allocate(PRN, "test_prn", n, 0.0);
        for (int j = 1; j <= n; ++j) {
            mesh::slam(j) = radians(at[static_cast<std::size_t>(j - 1)].first);
            mesh::sfea(j) = radians(at[static_cast<std::size_t>(j - 1)].second);
        }
    }
    // The pressure and wind files of a domain.
    void domain(const std::string& pressure, const std::string& wind, const std::vector<Snapshot>& snaps,
                long long start = 2005082800, long long end = 2005083000) {
        std::string p = header(start, end), w = header(start, end);
        for (const Snapshot& s : snaps) {
            p += grid_line(s) + block(s, s.p);
            w += grid_line(s) + block(s, s.u) + block(s, s.v);
        }
        write_file(dir / pressure, p);
        write_file(dir / wind, w);
    }
    // The log from here on only.
    void reset_log() {
        ASSERT_EQ(io::units::open(16, (dir / "log").string(), io::units::Status::Replace, io::units::Action::Write), 0);
    }
    void control(const std::string& text) { write_file(dir / "fort.22", text); }
    void init() { owiwind::nws12init(WVNX, WVNY, PRN, mesh::NP, 1013.0); }
    void get() { owiwind::nws12get(WVNX, WVNY, PRN, mesh::NP, 1013.0); }
    double mb(double p) const { return p * 100.0 / (1000.0 * 9.81); }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    hyloma::Array1<double> WVNX, WVNY, PRN;
};

// A field linear in longitude and latitude is reproduced at nodes inside the
// grid and on all four of its edges; a node beyond the eastern edge gets no
// wind and the background pressure. The multiplier scales the wind, not the
// pressure.
TEST_F(OwiWind, LinearFieldAndTheEdgesOfTheGrid) {
    Snapshot s;
    s.p = [](double x, double y) { return 1000.0 + 2.0 * (x + 80.0) - 3.0 * (y - 25.0); };
    s.u = [](double x, double y) { return 5.0 + (x + 80.0) + 4.0 * (y - 25.0); };
    s.v = [](double x, double y) { return -3.0 + 2.0 * (x + 80.0) - (y - 25.0); };
    domain("fort.221", "fort.222", {s, s});
    control("1\n0\n1.5\n");
    // Two interior points, the western, southern, eastern (lon -78) and
    // northern (lat 25.75) edges, the north-east corner, and a node just
    // east of the grid.
    nodes({{-79.3, 25.1}, {-78.05, 25.7}, {-80.0, 25.4}, {-79.1, 25.0}, {-78.0, 25.4}, {-79.1, 25.75},
           {-78.0, 25.75}, {-77.99, 25.4}});
    init();
    get();
    for (int n = 1; n <= 8; ++n) ASSERT_EQ(mesh::slam(n) * 57.29577951308232 == -78.0, n == 5 || n == 7) << n;
    for (int n = 1; n <= 7; ++n) {
        const double x = mesh::slam(n) * 57.29577951308232, y = mesh::sfea(n) * 57.29577951308232;
        EXPECT_NEAR(PRN(n), mb(s.p(x, y)), 1e-12) << n;
        EXPECT_NEAR(WVNX(n), 1.5 * s.u(x, y), 1e-12) << n;
        EXPECT_NEAR(WVNY(n), 1.5 * s.v(x, y), 1e-12) << n;
    }
    EXPECT_EQ(WVNX(8), 0.0);
    EXPECT_EQ(WVNY(8), 0.0);
    EXPECT_EQ(PRN(8), 1013.0 * 100.0 / (1000.0 * 9.81));
    const std::string text = log();
    EXPECT_NE(text.find("INFO: owi_initializeFileHeaders: 'reading Oceanweather start date' in  '" +
                        (dir / "fort.221").string() + "' is '2005082800'.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("INFO: owi_readNextSnap: Processing Oceanweather wind data for time stamp   2005082800  0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nWIND MAPPING UPDATED FOR REGION 1\n\n"), std::string::npos) << text;
}

// Two nested domains from a file list: the inner one wins where it covers;
// once its files end, the warning names its file (and the domain), and the
// outer one serves its nodes again. Outside both, the background.
TEST_F(OwiWind, NestedDomainsAndTheEndOfTheInner) {
    Snapshot outer;
    outer.rows = 5;
    outer.columns = 9;
    outer.p = [](double, double) { return 1004.0; };
    outer.u = [](double, double) { return 3.0; };
    Snapshot inner;
    inner.corner_lon = -79.0;
    inner.corner_lat = 25.25;
    inner.columns = 3;
    inner.rows = 3;
    inner.p = [](double, double) { return 990.0; };
    inner.u = [](double, double) { return 20.0; };
    Snapshot outer2 = outer;
    outer2.date = 2005082801;
    outer2.u = [](double, double) { return 4.0; };
    domain("outer_p.txt", "outer_w.txt", {outer, outer2, outer2});
    inner.date = outer.date;
    domain("inner p.txt", "inner_w.txt", {inner});
    control("-2\n0\n1.0\nouter_p.txt outer_w.txt\n'inner p.txt' inner_w.txt\n");
    // In the inner grid, in the outer only, outside both.
    nodes({{-78.8, 25.4}, {-79.8, 25.1}, {-70.0, 25.1}});
    init();

    get();
    EXPECT_NEAR(WVNX(1), 20.0, 1e-12);
    EXPECT_NEAR(PRN(1), mb(990.0), 1e-12);
    EXPECT_NEAR(WVNX(2), 3.0, 1e-12);
    EXPECT_EQ(WVNX(3), 0.0);

    get();
    const std::string warning = "WARNING: owi_readNextSnap: End-of-file reached while reading '" +
                                (dir / "inner p.txt").string() +
                                "'. Wind speeds set to zero and the pressure field to its background value.\n";
    EXPECT_EQ(count(log(), warning), 1) << log();
    EXPECT_EQ(count(log(), "WARNING: owi_readNextSnap: Oceanweather domain 2 has no more snapshots and no longer "
                           "contributes.\n"),
              1)
        << log();
    EXPECT_NEAR(WVNX(1), 4.0, 1e-12);
    EXPECT_NEAR(PRN(1), mb(1004.0), 1e-12);

    // Every later call repeats the warning, with the pressure file's name.
    get();
    EXPECT_EQ(count(log(), "End-of-file reached while reading '" + (dir / "inner p.txt").string() + "'"), 2)
        << log();
    EXPECT_NEAR(WVNX(1), 4.0, 1e-12);
    EXPECT_EQ(owiwind::owi(2).snapshots, 2);
}

// The schedule of snapshots: blank ones open the record without reading
// the files, skipped ones are consumed at start-up; the mapping is rebuilt
// at the first two snapshots and then only when the grid changes.
TEST_F(OwiWind, BlankSkippedAndRemappedSnapshots) {
    std::vector<Snapshot> snaps(4);
    for (int k = 0; k < 4; ++k) {
        snaps[k].date = 2005082800 + k;
        snaps[k].p = [k](double, double) { return 1000.0 + k; };
    }
    snaps[3].dlon = 0.4;  // the fourth snapshot's grid changes
    domain("fort.221", "fort.222", snaps);

    struct Case {
        const char* line2;
        std::vector<double> pressures;  // of the calls after start-up, mb
    };
    for (const Case& c : {Case{"2", {1013.0, 1013.0, 1000.0, 1001.0}}, Case{"-2", {1002.0, 1003.0}}}) {
        back_to_mark();
        global::NABOUT = -1;
        nodes({{-79.3, 25.1}});
        control(std::string("1\n") + c.line2 + "\n1.0\n");
        init();
        for (std::size_t k = 0; k < c.pressures.size(); ++k) {
            get();
            EXPECT_NEAR(PRN(1), mb(c.pressures[k]), 1e-12) << c.line2 << " call " << k + 1;
        }
        const std::string text = log();
        if (std::string(c.line2) == "2") {
            EXPECT_NE(text.find("INFO: nws12get: INSERTING A BLANK WIND SNAP, COUNT=   1\n"), std::string::npos);
            EXPECT_NE(text.find("INFO: nws12get: INSERTING A BLANK WIND SNAP, COUNT=   2\n"), std::string::npos);
            EXPECT_EQ(WVNX(1), 0.0);
        } else {
            EXPECT_NE(text.find("DEBUG: owi_skipSnaps: Skipping snap '     1' in OWI wind data.\n"), std::string::npos)
                << text;
            EXPECT_NE(text.find("DEBUG: owi_skipSnaps: Skipping snap '     2' in OWI wind data.\n"), std::string::npos);
            // The changed grid of the fourth snapshot is remapped with its
            // notice; the second remapped without one, the third not at all.
            EXPECT_EQ(count(text, "WIND MAPPING UPDATED FOR REGION 1"), 3) << text;
            EXPECT_EQ(count(text, "INFO: owi_readNextSnap: Oceanweather domain 1 has changed.\n"), 1) << text;
        }
        io::units::close(221);
        io::units::close(222);
        reset_log();
    }
}

// The storm's eye: the lowest pressure of the grid, below 1000 mb and not
// on the grid's edge; a new position moves the history on.
TEST_F(OwiWind, StormCentreSearch) {
    struct Case {
        int i, j;        // the minimum's column and row
        double lowest;   // mb
        bool eye;
    };
    for (const Case& c : {Case{3, 2, 1000.0, false}, Case{1, 2, 980.0, false}, Case{3, 4, 980.0, false},
                          Case{3, 2, 999.9, true}}) {
        back_to_mark();
        Snapshot s;
        s.p = [c](double x, double y) {
            const int i = static_cast<int>(std::lround((x + 80.0) / 0.5)) + 1;
            const int j = static_cast<int>(std::lround((y - 25.0) / 0.25)) + 1;
            return i == c.i && j == c.j ? c.lowest : 1005.0;
        };
        domain("fort.221", "fort.222", {s});
        control("1\n0\n1.0\n");
        nodes({{-79.3, 25.1}});
        init();
        get();
        std::array<double, 3> lat{1.0, 2.0, 3.0}, lon{4.0, 5.0, 6.0};
        bool found = true;
        owiwind::findStormCenter(lat, lon, found);
        EXPECT_EQ(found, c.eye) << c.i << " " << c.j << " " << c.lowest;
        if (c.eye) {
            EXPECT_EQ(lat, (std::array<double, 3>{2.0, 3.0, 25.25}));
            EXPECT_EQ(lon, (std::array<double, 3>{5.0, 6.0, -79.0}));
            // The same position again: the history stays.
            owiwind::findStormCenter(lat, lon, found);
            EXPECT_EQ(lat, (std::array<double, 3>{2.0, 3.0, 25.25}));
        } else {
            EXPECT_EQ(lat, (std::array<double, 3>{1.0, 2.0, 3.0}));
        }
        io::units::close(221);
        io::units::close(222);
    }
}

// Files that cannot be used stop the run with the messages naming the step,
// the file and the unit (and, for a bad value, the line).
TEST_F(OwiWind, BadFilesStopTheRun) {
    Snapshot good;
    const std::string terminated = "ERROR: owi_readNextSnap: HYLOMA execution terminated.\n";
    struct Case {
        const char* name;
        std::function<void()> files;
        int status;
        std::vector<std::string> lines;  // expected in the log, in order
    };
    const std::string pfile = (dir / "fort.221").string();
    const std::vector<Case> cases = {
        {"grid lines differ",
         [&] {
             Snapshot other = good;
             other.minute = 30;
             domain("fort.221", "fort.222", {good});
             const std::string w = header(2005082800, 2005083000) + grid_line(other) + block(other, other.u) +
                                   block(other, other.v);
             write_file(dir / "fort.222", w);
             control("1\n0\n1.0\n");
         },
         1,
         {"ERROR: owi_readNextSnap: Grid specifications/date in OWI win and pre files must match.\n", terminated}},
        {"four domains without a list",
         [&] { control("4\n0\n1.0\n"); },
         1,
         {"ERROR: owi_setFilenames: Failed to 'owi file list must be used for numSets>3. Use negative numSets to "
          "read a file list.' from 'fort.22' (unit number  22).\n",
          "ERROR: owi_setFilenames: HYLOMA execution terminated.\n"}},
        {"no domains",
         [&] { control("0\n0\n1.0\n"); },
         1,
         {"ERROR: nws12init: Failed to 'number of wind sets must not be zero' from 'fort.22' (unit number  22).\n"}},
        {"missing multiplier",
         [&] { control("1\n0\n"); },
         2,
         {"ERROR: nws12init: Unexpectedly reached end-of-file.\n",
          "ERROR: nws12init: Failed to 'reading wind multiplier' from 'fort.22' (unit number  22).\n"}},
        {"negative rows",
         [&] {
             Snapshot bad = good;
             bad.rows = -4;
             write_file(dir / "fort.221", header(2005082800, 2005083000) + grid_line(bad));
             domain("x.txt", "fort.222", {good});
             control("1\n0\n1.0\n");
         },
         1,
         {"ERROR: owi_readNextSnap: At line 2 of file " + pfile + ": a grid of -4 rows and 5 columns; both must be "
          "positive and their product below 2^31.\n",
          "ERROR: owi_readNextSnap: Failed to 'read grid specifications/date in Oceanweather pressure file, "
          "domain 1' from '" + pfile + "' (unit number 221).\n"}},
        {"unreadable value",
         [&] {
             domain("fort.221", "fort.222", {good});
             std::string p = header(2005082800, 2005083000) + grid_line(good) + block(good, good.p);
             p.replace(p.find("1013.0000", p.find("DT=")), 9, "1013.0x00");
             write_file(dir / "fort.221", p);
             control("1\n0\n1.0\n");
         },
         2,
         {"ERROR: owi_readNextSnap: At line 3 of file " + pfile + ": cannot read ' 1013.0x00' as a number.\n",
          "ERROR: owi_readNextSnap: Failed to 'reading atmospheric pressure snapshot, domain 1' from '" + pfile +
              "' (unit number 221).\n"}},
        {"dates of a pair differ",
         [&] {
             domain("fort.221", "fort.222", {good});
             domain("fort.221", "y.txt", {good}, 2005082800, 2005083100);
             control("1\n0\n1.0\n");
         },
         1,
         {"ERROR: owi_initializeFileHeaders: Wind and pressure dates do not match.\n",
          "ERROR: owi_initializeFileHeaders: HYLOMA execution terminated.\n"}},
    };
    for (const Case& c : cases) {
        back_to_mark();
        reset_log();
        nodes({{-79.3, 25.1}});
        c.files();
        const int status = stop_status([&] {
            init();
            get();
        });
        EXPECT_EQ(status, c.status) << c.name;
        const std::string text = log();
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            at = text.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << text;
            if (at == std::string::npos) break;
        }
        for (int unit : {22, 221, 222}) if (io::units::is_open(unit)) io::units::close(unit);
    }
}

}  // namespace
