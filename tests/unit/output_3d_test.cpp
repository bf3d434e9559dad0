// The 3D output files, in-process on a small hand-set 3D state: the six
// series created and headed at a cold start, continued or started anew after
// a hot start, and their data sets written step by step in text and binary
// form, with the surface heat flux file beside the node density file.
#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/record_file.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "write_output/output_3d.hpp"

namespace {

using global_3dvs::Complex;
using testing_support::read_file;
using testing_support::write_file;

// A final newline gives no empty last line, so the sizes checked below count the lines written. An
// empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Splits at blanks. std::stod throws on a word that does not begin with a number, so a field
// filled with asterisks fails the test instead of being read as zero.
std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string w; in >> w;) v.push_back(std::stod(w));
    return v;
}

// The steps of the data sets of a text file whose data sets have `points`
// point lines.
std::vector<int> data_set_steps(const std::string& text, int points) {
    std::vector<int> steps;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t at = 2; at < lines.size(); at += 1 + points) {
        steps.push_back(static_cast<int>(numbers_of(lines[at])[1]));
    }
    return steps;
}

// Four nodes, two elements; the second element lists its nodes as 2, 4, 3.
// Two levels, or three in Output3DThreeLevels.
class Output3D : public testing_support::ColumnsState {
protected:
    // Asked for in SetUp(), not in a constructor, so the override of the derived fixture is the
    // one that counts.
    virtual int levels() const { return 2; }
    void SetUp() override {
        ColumnsState::SetUp();
        // The columns come before the fields, as the loops below run to mesh::NP and NFEN. Element
        // 2 lists node 4 as its second corner, so a mix-up of corner number and node number shows
        // in the station tests.
        build_columns({{0.0, 0.0, 10.0}, {100.0, 0.0, 10.0}, {0.0, 100.0, 10.0}, {100.0, 100.0, 10.0}},
                      {{1, 2, 3}, {2, 4, 3}}, levels(), 0.0);
        sizes::LOCALDIR = dir.path().string();
        // Both sets of names hold the same texts, so the header tests expect the same wording from
        // text and binary files.
        global::rundes = "a 3D output run";
        global::runid = "run 7";
        mesh::agrid = "four nodes";
        global::rdes8 = "a 3D output run";
        global::rid8 = "run 7";
        mesh::aid8 = "four nodes";
        // Ten seconds a step: step 360 falls at 3600 s, and an interval of 60 steps appears in a
        // header as 600 s.
        global::dtdp = 10.0;
        // Distinct values at every node and level.
        using namespace global_3dvs;
        for (int n = 1; n <= mesh::NP; ++n) {
            for (int k = 1; k <= NFEN; ++k) {
                // Quarters and halves are exact in binary, so these values can be compared for
                // equality even after a trip through text. At node 4, level 2 this gives (4.5,
                // -5.0). The real part stays between n and n + 1 for up to three levels, so it
                // names both node and level.
                q(n, k) = Complex(n + 0.25 * k, -(n + 0.5 * k));
                wz(n, k) = 0.001 * n + 0.0001 * k;
                q20(n, k) = 0.01 * n + k;
                l(n, k) = 2.0 * n + 0.125 * k;
                ev(n, k) = 0.0625 * n + 0.5 * k;
                sigt(n, k) = 20.0 + n + 0.25 * k;
                sal(n, k) = 30.0 + n + 0.5 * k;
                temp(n, k) = 10.0 + n + 0.75 * k;
            }
            qsurfkp1(n) = -150.0 * n;
        }
        // Whatever the set-up logged lies before this length, and new_log() cuts it off.
        log_at_start_ = log().size();
        // The mark comes after all the values above, because the tests that loop over cases call
        // back_to_mark() before each case and then rely on these fields.
        mark_state();
    }
    // What the log received after the set-up.
    std::string new_log() { return log().substr(log_at_start_); }
    std::string file(int unit) { return read_file(dir / ("fort." + std::to_string(unit))); }

    // The node velocity series in the form `specifier` with the window and
    // interval given, headed at a cold start.
    void velocity_nodes(int specifier, int start, int end, int interval) {
        using namespace global_3dvs;
        I3DGV = specifier;
        nto3dgvs = start;
        nto3dgvf = end;
        nspo3dgv = interval;
        // Whole intervals in the window, which the header announces: (1000 - 0) / 360 gives 2. The
        // test for zero keeps an interval of no steps from dividing by zero.
        ndset3dgv = interval > 0 ? (end - start) / interval : 0;
        // Three values a point and level: u, v and w. The counter i3dgvrec is handed over to be
        // updated. With global::IHOT set beforehand, the same call continues the file or starts it
        // anew, which the continuation tests use.
        write_output::initOutput3D(45, I3DGV, ndset3dgv, mesh::NP, mesh::NP, nspo3dgv, 3, i3dgvrec);
    }
    // Both ends are included, and the time follows from the step: steps(1, 30) passes the times 10
    // to 300. Calls must go up without gaps where a test counts on the interval, since the spool
    // count moves on with each call inside the window.
    void steps(int first, int last) {
        for (int it = first; it <= last; ++it) write_output::writeOutput3D(it * global::dtdp, it);
    }

    // The stations of a group: element and weights of each.
    struct Station {
        int element;
        double w1, w2, w3;
    };
    // Copies from the vector, counted from 0, into arrays counted from 1. The arrays must already
    // be allocated for at least as many stations as `at` holds.
    static void place(hyloma::Array1<std::int32_t>& e, hyloma::Array1<double>& w1, hyloma::Array1<double>& w2,
                      hyloma::Array1<double>& w3, const std::vector<Station>& at) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            const int s = static_cast<int>(i) + 1;
            e(s) = at[i].element;
            w1(s) = at[i].w1;
            w2(s) = at[i].w2;
            w3(s) = at[i].w3;
        }
    }
    static void density_stations(const std::vector<Station>& at) {
        using namespace global_3dvs;
        // The counts must be set first: alloc_3dsd() takes no arguments, and place() needs the
        // arrays it allocates.
        nsta3dd = nsta3dd_g = mnsta3dd = static_cast<int>(at.size());
        alloc_3dsd();
        place(ne3dd, stai3dd1, stai3dd2, stai3dd3, at);
    }
    static void velocity_stations(const std::vector<Station>& at) {
        using namespace global_3dvs;
        // Same order as for the density stations: counts, then allocation, then elements and
        // weights.
        nsta3dv = nsta3dv_g = mnsta3dv = static_cast<int>(at.size());
        alloc_3dsv();
        place(ne3dv, stai3dv1, stai3dv2, stai3dv3, at);
    }

private:
    std::size_t log_at_start_ = 0;
};

// With three levels and two values a level, the last two numbers of the text header differ, so an
// exchange of the two would show.
class Output3DThreeLevels : public Output3D {
protected:
    int levels() const override { return 3; }
};

// --- Headers ---------------------------------------------------------------------------------

TEST_F(Output3DThreeLevels, TextHeaderNamesTheRunAndTheSeriesLayout) {
    std::int32_t counter = 0;
    // Unit 41, text form, 10 data sets, 2 points, interval 60 steps, 2 values a level. The second
    // header line repeats them with the interval also in seconds, 60 * 10 = 600, and the 3 levels
    // before the values. In text form the counter counts lines, hence 2.
    write_output::initOutput3D(41, 1, 10, 2, 2, 60, 2, counter);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(file(41),
              " a 3D output run                   run 7                     four nodes              \n"
              "         10          2  6.0000000E+002         60          3   2\n");
    EXPECT_EQ(new_log(), "     UNIT 41 FORMAT WILL BE ASCII\n");
}

TEST_F(Output3DThreeLevels, BinaryHeaderHoldsSixteenRecords) {
    // Starts away from zero to show that a new header sets the counter to its own 16 records and
    // does not add to what was there.
    std::int32_t counter = 7;
    write_output::initOutput3D(42, 2, 10, 2, 2, 60, 3, counter);
    EXPECT_EQ(counter, 16);
    EXPECT_EQ(new_log(), "     UNIT 42 FORMAT WILL BE BINARY\n");
    io::RecordFile f;
    ASSERT_EQ(f.open((dir / "fort.42").string(), io::RecordFile::Mode::ReadOnly), 0);
    EXPECT_EQ(f.records(), 16);
    // A record holds 8 bytes, so the 32 characters of the description fill records 1 to 4, and the
    // two texts of 24 characters fill records 5 to 7 and 8 to 10. The six numbers after them take
    // one record each.
    EXPECT_EQ(f.read_text(1, 32), "a 3D output run                 ");
    EXPECT_EQ(f.read_text(5, 24), "run 7                   ");
    EXPECT_EQ(f.read_text(8, 24), "four nodes              ");
    EXPECT_EQ(f.read_int(11), 10);
    EXPECT_EQ(f.read_int(12), 2);
    EXPECT_EQ(f.read_real(13), 600.0);
    EXPECT_EQ(f.read_int(14), 60);
    EXPECT_EQ(f.read_int(15), 3);
    EXPECT_EQ(f.read_int(16), 3);
}

TEST_F(Output3D, SwitchedOffSeriesMakesNoFile) {
    // The value must come back unchanged: a series that is switched off leaves its counter alone
    // as well as making no file.
    std::int32_t counter = 5;
    write_output::initOutput3D(43, 0, 10, 2, 2, 60, 3, counter);
    EXPECT_EQ(counter, 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "fort.43"));
}

TEST_F(Output3D, HeatFluxHeaderOnlyBesideATextNodeDensityWithAHeatFlux) {
    struct Case {
        int i3dgd, iden, bcflag_temp, ihot;
        bool written;
    };
    // A header is due when I3DGD is 1 or -1, IDEN is 3 or 4 and BCFLAG_TEMP is not 0, and when the
    // file is new: either a cold start or a negative specifier. Each of the last four cases breaks
    // one of the conditions on specifier, density or flux.
    for (const Case& c : std::vector<Case>{{1, 3, 1, 0, true},
                                           {-1, 4, 2, 0, true},
                                           {-1, 3, 3, 67, true},
                                           // Continued after a hot start.
                                           {1, 3, 1, 67, false},
                                           {2, 3, 1, 0, false},
                                           {1, -3, 1, 0, false},
                                           {1, 2, 1, 0, false},
                                           {1, 4, 0, 0, false}}) {
        // The check is whether the file exists, so one left by the case before would pass for a
        // new one.
        std::filesystem::remove(dir / "fort.47");
        global::IHOT = c.ihot;
        global_3dvs::I3DGD = c.i3dgd;
        global::IDEN = c.iden;
        global::BCFLAG_TEMP = c.bcflag_temp;
        // initHeatFluxOutput3D() takes no arguments; the number of sets and the interval in its
        // header are those of the node density series.
        global_3dvs::ndset3dgd = 10;
        global_3dvs::nspo3dgd = 60;
        write_output::initHeatFluxOutput3D();
        ASSERT_EQ(std::filesystem::exists(dir / "fort.47"), c.written) << c.i3dgd << " " << c.iden << " " << c.ihot;
        if (!c.written) continue;
        // This header differs from the one of initOutput3D(): its interval in seconds has a
        // two-digit exponent, and it ends with one value a point and gives no number of levels.
        EXPECT_EQ(file(47),
                  " a 3D output run                   run 7                     four nodes              \n"
                  "         10          4   0.6000000E+03        60          1\n");
    }
}

// --- Data sets -------------------------------------------------------------------------------

TEST_F(Output3D, NodeVelocityTextDataSetLabelsItsColumnsByLevel) {
    velocity_nodes(1, 0, 1000, 360);
    // Steps 1 to 359 counted.
    global_3dvs::n3dgv = 359;
    write_output::writeOutput3D(3600.0, 360);
    // Two header lines, one set line and one line for each of the 4 nodes, 7 in all.
    EXPECT_EQ(global_3dvs::i3dgvrec, 2 + 1 + 4);
    EXPECT_EQ(global_3dvs::n3dgv, 0);
    const std::vector<std::string> lines = lines_of(file(45));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "          2          4  3.6000000E+003        360          2   3");
    // sigma(1) three times and sigma(2) twice.
    EXPECT_EQ(lines[2], "  0.3600000000E+04        360  -0.100000E+01  -0.100000E+01  -0.100000E+01   0.100000E+01"
                        "   0.100000E+01");
    // u, v, w of level 1, then of level 2.
    EXPECT_EQ(lines[3], "              1     0.125000E+01  -0.150000E+01   0.110000E-02   0.150000E+01"
                        "  -0.200000E+01   0.120000E-02");
    // Node 4, the last line: q(4,1) = (4.25, -4.5) with wz 0.0041, then q(4,2) = (4.5, -5.0) with
    // wz 0.0042.
    EXPECT_EQ(lines[6], "              4     0.425000E+01  -0.450000E+01   0.410000E-02   0.450000E+01"
                        "  -0.500000E+01   0.420000E-02");
}

TEST_F(Output3D, DataSetsFallOnTheStepsOfTheWindowAndInterval) {
    struct Case {
        // `spool` is the count of steps since the last data set when the run begins, `first` and
        // `last` are the steps run, and `steps` those expected to write.
        int start, end, interval, spool, first, last;
        std::vector<int> steps;
    };
    std::vector<int> tens, fifteens;
    for (int s = 10; s <= 100; s += 10) tens.push_back(s);
    // Counting begins at step 6 for a window that opens at 5, so the tenth counted step is 15. The
    // set after 95 would fall on 105, beyond the window.
    for (int s = 15; s <= 95; s += 10) fifteens.push_back(s);
    for (const Case& c : std::vector<Case>{
             {0, 100, 10, 0, 1, 120, tens},
             // Step 5 itself is not counted, step 100 is.
             {5, 100, 10, 0, 1, 120, fifteens},
             // A spool count of 4 restored at step 200.
             {0, 1000, 10, 4, 201, 216, {206, 216}},
             // A window that ends before the first set is due.
             {0, 8, 10, 0, 1, 30, {}},
             // An interval of no steps never comes round, not even
             // before the window opens.
             {20, 100, 0, 0, 1, 30, {}},
         }) {
        back_to_mark();
        velocity_nodes(1, c.start, c.end, c.interval);
        // Set after the header call and before the first step, as a restored count would be. With
        // 4 already counted, step 201 makes 5 and step 206 makes 10, so the first set is due
        // there.
        global_3dvs::n3dgv = c.spool;
        steps(c.first, c.last);
        EXPECT_EQ(data_set_steps(file(45), mesh::NP), c.steps) << c.start << " " << c.interval << " " << c.spool;
        // The counter moves on by 5 lines a set, set line and 4 nodes: 52 after ten sets, and
        // still 2 when nothing was due.
        EXPECT_EQ(global_3dvs::i3dgvrec, 2 + static_cast<int>(c.steps.size()) * (1 + mesh::NP));
    }
}

TEST_F(Output3DThreeLevels, BinaryStationDensityHoldsEachStationsLevelsAfterItsNumber) {
    using namespace global_3dvs;
    // An IDEN of 2 in size means sigma-t and salinity, two values a level, which the header call
    // below must be told as well.
    global::IDEN = -2;
    density_stations({{1, 1.0, 0.0, 0.0}, {2, 0.0, 0.0, 1.0}});
    I3DSD = 2;
    nspo3dsd = 5;
    nto3dsds = 0;
    nto3dsdf = 100;
    write_output::initOutput3D(41, I3DSD, 20, nsta3dd, nsta3dd_g, nspo3dsd, 2, i3dsdrec);
    ASSERT_EQ(i3dsdrec, 16);
    steps(1, 5);
    // One set falls due, at step 5. It takes 2 records for time and step, then for each station
    // its number and 3 levels of 2 values: 16 + 2 + 14 = 32.
    EXPECT_EQ(i3dsdrec, 16 + 2 + 2 * (1 + 6));
    io::RecordFile f;
    ASSERT_EQ(f.open((dir / "fort.41").string(), io::RecordFile::Mode::ReadOnly), 0);
    EXPECT_EQ(f.records(), 32);
    EXPECT_EQ(f.read_real(17), 50.0);
    EXPECT_EQ(f.read_int(18), 5);
    // Station 1 stands on node 1, station 2 on node 3 (corner 3 of
    // element 2): sigma-t and salinity of each level.
    const int node_of[3] = {0, 1, 3};
    for (int s = 1; s <= 2; ++s) {
        // The last record before the station's own group: 18 for station 1, 25 for station 2.
        // Level k then lies at 2k and 2k + 1 past it, so level 3 of station 2 takes records 31 and
        // 32, the end of the file.
        const int at = 18 + (s - 1) * 7;
        EXPECT_EQ(f.read_int(at + 1), s);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(f.read_real(at + 2 * k), sigt(node_of[s], k)) << s << " " << k;
            EXPECT_EQ(f.read_real(at + 2 * k + 1), sal(node_of[s], k)) << s << " " << k;
        }
    }
}

TEST_F(Output3D, StationValuesAreTheWeightedNodeValuesOfTheirElement) {
    using namespace global_3dvs;
    // At corners 1 and 2 of element 2 (nodes 2 and 4), and inside it.
    velocity_stations({{2, 1.0, 0.0, 0.0}, {2, 0.0, 1.0, 0.0}, {2, 0.2, 0.3, 0.5}});
    I3DSV = 1;
    nspo3dsv = 1;
    nto3dsvs = 0;
    nto3dsvf = 10;
    write_output::initOutput3D(42, I3DSV, 10, nsta3dv, nsta3dv_g, 1, 3, i3dsvrec);
    write_output::writeOutput3D(10.0, 1);
    for (int k = 1; k <= NFEN; ++k) {
        // Weights of 1 and 0 reproduce the node values exactly, so equality is the right test.
        // Corner 2 of element 2 is node 4, not node 3.
        EXPECT_EQ(qsta(1, k), q(2, k));
        EXPECT_EQ(wzsta(1, k), wz(2, k));
        EXPECT_EQ(qsta(2, k), q(4, k));
        EXPECT_EQ(wzsta(2, k), wz(4, k));
        // The terms are added in this order on purpose: rounding depends on the grouping, and the
        // comparison below allows no difference.
        const Complex inside = (0.2 * q(2, k) + 0.3 * q(4, k)) + 0.5 * q(3, k);
        EXPECT_EQ(qsta(3, k), inside);
    }
    const std::vector<std::string> lines = lines_of(file(42));
    ASSERT_EQ(lines.size(), 2u + 1 + 3);
    // The line of station 2, after two header lines, the set line and station 1: its number, then
    // u, v, w of level 1 and of level 2.
    EXPECT_EQ(numbers_of(lines[4]), (std::vector<double>{2, 4.25, -4.5, 0.0041, 4.5, -5.0, 0.0042}));
    EXPECT_EQ(numbers_of(lines[5]).size(), 7u);
    // The text keeps about six digits of the sum 0.45 + 1.275 + 1.625 = 3.35, so this one is
    // compared with a tolerance.
    EXPECT_NEAR(numbers_of(lines[5])[1], 0.2 * 2.25 + 0.3 * 4.25 + 0.5 * 3.25, 1e-6);
}

// The values of node 1 (or station 1, on node 1) in a density data set, and
// the heat flux data sets written beside it.
TEST_F(Output3D, DensityValuesFollowIDEN) {
    using namespace global_3dvs;
    // sigt, sal and temp at node 1, for levels 1 and 2, from the formulas of the set-up: sal at
    // level 2 is 30 + 1 + 0.5 * 2 = 32.
    const double s1 = 21.25, s2 = 21.5, S1 = 31.5, S2 = 32.0, T1 = 11.75, T2 = 12.5;
    struct Case {
        int unit, specifier, iden, bcflag_temp;
        std::vector<double> level_values;  // empty: no data set
        bool heat_flux;
    };
    for (const Case& c : std::vector<Case>{
             {44, 1, 1, 0, {s1, s2}, false},
             {44, 1, 2, 0, {s1, S1, s2, S2}, false},
             {44, 1, 3, 1, {s1, T1, s2, T2}, true},
             {44, 2, 3, 1, {s1, T1, s2, T2}, false},
             {44, 1, 4, 1, {s1, T1, S1, s2, T2, S2}, true},
             // The other order at the nodes, and no heat flux for a
             // negative IDEN.
             {44, 1, -4, 1, {s1, T1, S1, s2, T2, S2}, false},
             {44, 1, 0, 0, {}, false},
             {44, 2, 0, 0, {}, false},
             {41, 1, 4, 1, {s1, S1, T1, s2, S2, T2}, false},
             {41, 1, -3, 1, {s1, T1, s2, T2}, false},
             // Sigma-t alone when there is no density, in both forms.
             {41, 1, 0, 0, {s1, s2}, false},
             {41, 2, 0, 0, {s1, s2}, false},
         }) {
        back_to_mark();
        // Both units and the heat flux file are looked at by name further down, so files of the
        // case before must be gone.
        std::filesystem::remove(dir / "fort.41");
        std::filesystem::remove(dir / "fort.44");
        std::filesystem::remove(dir / "fort.47");
        global::IDEN = c.iden;
        global::BCFLAG_TEMP = c.bcflag_temp;
        const int ai = std::abs(c.iden);
        // Values a level: one for an IDEN of 0 or 1 in size, two for 2 or 3, three for 4. It goes
        // into the header and sets the record count expected below.
        const int m = ai <= 1 ? 1 : ai <= 3 ? 2 : 3;
        std::int32_t* counter = nullptr;
        if (c.unit == 41) {
            density_stations({{1, 1.0, 0.0, 0.0}});
            I3DSD = c.specifier;
            nspo3dsd = 1;
            nto3dsdf = 10;
            write_output::initOutput3D(41, I3DSD, 10, nsta3dd, nsta3dd_g, 1, m, i3dsdrec);
            counter = &i3dsdrec;
        } else {
            I3DGD = c.specifier;
            nspo3dgd = 1;
            nto3dgdf = 10;
            // Also read for the heat flux header, which is asked for in each node density case and
            // decides by itself whether it is due.
            ndset3dgd = 10;
            write_output::initOutput3D(44, I3DGD, 10, mesh::NP, mesh::NP, 1, m, i3dgdrec);
            write_output::initHeatFluxOutput3D();
            counter = &i3dgdrec;
        }
        // Taken after the header, so that an unchanged value later means no data set was written.
        const std::int32_t headed = *counter;
        const std::size_t log_before = log().size();
        write_output::writeOutput3D(10.0, 1);
        const std::string what = std::to_string(c.unit) + " " + std::to_string(c.specifier) + " " +
                                 std::to_string(c.iden);
        if (c.level_values.empty()) {
            EXPECT_EQ(*counter, headed) << what;
            EXPECT_NE(log().substr(log_before).find(
                          "WARNING: writeOutput3D: IDEN was set to 0 but density output was requested.\n"),
                      std::string::npos)
                << what;
        } else if (c.specifier == 1) {
            const std::vector<std::string> lines = lines_of(file(c.unit));
            ASSERT_GE(lines.size(), 4u) << what;
            // The point line begins with the number of the node or station, 1 in both kinds of
            // file.
            std::vector<double> expected{1};
            expected.insert(expected.end(), c.level_values.begin(), c.level_values.end());
            EXPECT_EQ(numbers_of(lines[3]), expected) << what;
        } else {
            io::RecordFile f;
            ASSERT_EQ(f.open((dir / ("fort." + std::to_string(c.unit))).string(), io::RecordFile::Mode::ReadOnly), 0);
            const int points = c.unit == 41 ? 1 : mesh::NP;
            // Two levels of m values after each point's number. For the nodes with m = 2 this is
            // 16 + 2 + 4 * 5 = 38, and for the single station with m = 1 it is 21. Record 19 is
            // the first point's number and its values begin at record 20.
            EXPECT_EQ(*counter, 16 + 2 + points * (1 + 2 * m)) << what;
            EXPECT_EQ(f.read_int(19), 1);
            for (std::size_t j = 0; j < c.level_values.size(); ++j) {
                EXPECT_EQ(f.read_real(20 + static_cast<int>(j)), c.level_values[j]) << what << " " << j;
            }
        }
        const bool headed47 = std::filesystem::exists(dir / "fort.47");
        if (!c.heat_flux) {
            // Without a heat flux the file may be absent or hold its two header lines, but no data
            // set.
            EXPECT_TRUE(!headed47 || lines_of(file(47)).size() == 2u) << what;
            continue;
        }
        EXPECT_EQ(file(47),
                  " a 3D output run                   run 7                     four nodes              \n"
                  "         10          4   0.1000000E+02         1          1\n"
                  "     1.0000000000E+001              1\n"
                  "         1    -1.5000000000E+002\n"
                  "         2    -3.0000000000E+002\n"
                  "         3    -4.5000000000E+002\n"
                  "         4    -6.0000000000E+002\n")
            << what;
    }
}

// --- Continuation after a hot start -------------------------------------------------------------

TEST_F(Output3D, ContinuedTextFileKeepsTheLinesItsCounterCounts) {
    using namespace global_3dvs;
    // Lines of one data set: the set line and 4 node lines. The earlier run below leaves 2 + 3 * 5
    // = 17 lines, with sets at steps 10, 20 and 30.
    const int set = 1 + mesh::NP;
    struct Case {
        int specifier;
        std::int32_t counter;
        std::vector<int> steps;  // of the file after the first step of the continued run
        bool short_file;
    };
    for (const Case& c : std::vector<Case>{
             // Header and one data set kept, two cut.
             {1, 2 + set, {10, 40}, false},
             // All three kept: nothing to cut.
             {1, 2 + 3 * set, {10, 20, 30, 40}, false},
             // More lines than the file holds: it keeps them all.
             {1, 2 + 5 * set, {10, 20, 30, 40}, true},
             // Never headed by the earlier run, or started anew: a new header.
             {1, 0, {40}, false},
             {-1, 2 + set, {40}, false},
         }) {
        back_to_mark();
        velocity_nodes(1, 0, 1000, 10);
        steps(1, 30);
        global::IHOT = 67;
        // Stands in for the counter a hot start restores. A value of 7 keeps the header and the
        // set of step 10 and cuts the ten lines after it; 27 asks for more than the 17 there are.
        i3dgvrec = c.counter;
        n3dgv = 0;
        const std::size_t log_before = log().size();
        velocity_nodes(c.specifier, 0, 1000, 10);
        // From a spool count of 0, ten steps make one set, due at step 40, so each case ends with
        // 40.
        steps(31, 40);
        const std::string text = file(45);
        const std::string what = std::to_string(c.specifier) + " " + std::to_string(c.counter);
        EXPECT_EQ(data_set_steps(text, mesh::NP), c.steps) << what;
        EXPECT_EQ(lines_of(text)[0].substr(0, 16), " a 3D output run") << what;
        const std::string errors = "ERROR: initOutput3D: There are not enough records in the output file.\n"
                                   "ERROR: initOutput3D: There will be a gap in the output data.\n"
                                   "ERROR: initOutput3D: I/O error ending output file.\n";
        EXPECT_EQ(log().substr(log_before).find(errors) != std::string::npos, c.short_file) << what << log();
        if (c.short_file) {
            EXPECT_NE(screen().find(errors), std::string::npos);
        }
        if (c.counter > 0 && c.specifier > 0) {
            // The counter goes on from the value given, not from the length of the file: in the
            // short case it ends at 27 + 5 = 32, while the file holds 22 lines.
            EXPECT_EQ(i3dgvrec, c.counter + set) << what;
        }
    }
}

TEST_F(Output3D, ContinuedBinaryFileGoesOnAfterItsCounter) {
    using namespace global_3dvs;
    // Time and step, then for each of 4 nodes its number and three values at 2 levels: 2 + 4 * 7 =
    // 30 records.
    const int set = 2 + mesh::NP * (1 + 3 * NFEN);
    struct Case {
        int specifier;
        std::int32_t counter;
        std::vector<int> steps;
    };
    for (const Case& c : std::vector<Case>{{2, 16 + set, {10, 40}}, {-2, 16 + set, {40}}, {2, 0, {40}}}) {
        back_to_mark();
        velocity_nodes(2, 0, 1000, 10);
        steps(1, 30);
        ASSERT_EQ(i3dgvrec, 16 + 3 * set);
        global::IHOT = 68;
        i3dgvrec = c.counter;
        velocity_nodes(c.specifier, 0, 1000, 10);
        steps(31, 40);
        io::RecordFile f;
        ASSERT_EQ(f.open((dir / "fort.45").string(), io::RecordFile::Mode::ReadOnly), 0);
        const std::string what = std::to_string(c.specifier) + " " + std::to_string(c.counter);
        // The earlier run left 106 records. Keeping 46 and adding one set gives 76, so the old
        // sets past the counter must be cut off and not merely written over in part.
        EXPECT_EQ(f.records(), 16 + static_cast<int>(c.steps.size()) * set) << what;
        EXPECT_EQ(i3dgvrec, f.records()) << what;
        for (std::size_t j = 0; j < c.steps.size(); ++j) {
            // The step is the second record of its set: record 18 for the first, 48 for the
            // second.
            EXPECT_EQ(f.read_int(16 + static_cast<int>(j) * set + 2), c.steps[j]) << what;
        }
        EXPECT_EQ(f.read_int(15), NFEN);
    }
}

}  // namespace
