// The allocation groups of module global: each group's arrays with their
// registry names, shapes and start values, the optional arrays under their
// switches, the edge sizes, and the stop on a second allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "global/state.hpp"
#include "sizes/sizes.hpp"
#include "support/fresh_state.hpp"
#include "runtime/stop.hpp"

namespace {

using Value = std::variant<double, std::int32_t, std::string>;

// The start value is compared with != in expect_array. That is exact here, because -99999 is a
// whole number a double holds without rounding.
const double M = -99999.0;
// A 32-bit integer of its own, so that vec deduces an integer element type and the Value variant
// holds its integer alternative.
const std::int32_t MI = -99999;
// Five blanks, held as a std::string and not written as a literal in the tables: a literal would
// deduce a character pointer for T and clash with the element type of the tag arrays.
const std::string tag5 = "     ";

// One row of a table: what the registry must say about an array. Bounds are inclusive. The address
// is read from the variable when the row is built, so a table checked for its data must be built
// after its group was allocated.
struct Expected {
    std::string name;
    const void* data;
    int rank;
    int lo1, hi1, lo2, hi2;
    Value init;
};

// Builds the row of a one-dimensional array with bounds 1 to n. T is deduced from both the array
// and the start value, so a row whose start value has another type than the array's elements does
// not compile. The second pair of bounds, 1 and 0, only fills the struct and is not compared.
template <class T>
Expected vec(std::string name, const hyloma::Array1<T>& a, int n, T init) {
    return {std::move(name), a.data(), 1, 1, n, 1, 0, std::move(init)};
}

// Builds the row of a two-dimensional array. The lower bound of the first dimension is a parameter
// because it varies: tkm runs from 1 to 3, l_n from 0 to 2. The second dimension starts at 1 in
// each table.
template <class T>
Expected mat(std::string name, const hyloma::Array2<T>& a, int lo1, int hi1, int n2, T init) {
    return {std::move(name), a.data(), 2, lo1, hi1, 1, n2, std::move(init)};
}

// Sizes chosen all different, so that an array sized by the wrong dimension
// shows. The tables below read the sizes in force when they are built.
constexpr int NP = 7, NE = 13, NEI = 5, NETA = 3, NVEL = 4, NTIF = 2, NBFR = 6, NFFR = 8, NSTAE = 9, NSTAV = 10,
              NSTAC = 11, NSTAM = 12;

using namespace global;

// Only noff has the element count as its size; the other rows go by node. With 7 nodes and 13
// elements, an exchange of the two shows in the upper bound. Start values are mixed within the
// group, so each row carries its own.
std::vector<Expected> main1a() {
    return {vec("etas", etas, sizes::MNP, M),
            vec("gwce_lv", gwce_lv, sizes::MNP, M),
            vec("mom_lv_x", mom_lv_x, sizes::MNP, M),
            vec("mom_lv_y", mom_lv_y, sizes::MNP, M),
            vec("uu1", uu1, sizes::MNP, M),
            vec("vv1", vv1, sizes::MNP, M),
            vec("qx1", qx1, sizes::MNP, M),
            vec("qy1", qy1, sizes::MNP, M),
            vec("nnodecode", nnodecode, sizes::MNP, MI),
            vec("noff", noff, sizes::MNE, MI),
            vec("nibnodecode", nibnodecode, sizes::MNP, MI),
            vec("ch1", CH1, sizes::MNP, M),
            vec("trans_lv_b", trans_lv_b, sizes::MNP, M),
            vec("trans_lv_a", trans_lv_a, sizes::MNP, M),
            vec("soursin", soursin, sizes::MNP, M),
            vec("tk", tk, sizes::MNP, M),
            mat("tkm", tkm, 1, 3, sizes::MNP, M),
            vec("uu2", uu2, sizes::MNP, M),
            vec("vv2", vv2, sizes::MNP, M),
            vec("qx2", qx2, sizes::MNP, M),
            vec("qy2", qy2, sizes::MNP, M),
            vec("eta1", eta1, sizes::MNP, M),
            vec("eta2", eta2, sizes::MNP, M),
            vec("corif", corif, sizes::MNP, M),
            vec("nodecode", nodecode, sizes::MNP, MI),
            vec("dasigt", dasigt, sizes::MNP, M),
            vec("datemp", datemp, sizes::MNP, M),
            vec("dasalt", dasalt, sizes::MNP, M),
            vec("vidbcpdxoh", vidbcpdxoh, sizes::MNP, M),
            vec("vidbcpdyoh", vidbcpdyoh, sizes::MNP, M),
            vec("daconc", daconc, sizes::MNP, M),
            vec("uu0", uu0, sizes::MNP, 0.0),
            vec("vv0", vv0, sizes::MNP, 0.0),
            vec("qx0", qx0, sizes::MNP, 0.0),
            vec("qy0", qy0, sizes::MNP, 0.0),
            vec("tk0", tk0, sizes::MNP, 0.0),
            vec("tk2", tk2, sizes::MNP, 0.0),
            vec("q_heat1", q_heat1, sizes::MNP, 0.0),
            vec("q_heat2", q_heat2, sizes::MNP, 0.0),
            vec("hflux", hflux, sizes::MNP, 0.0),
            vec("sponge", sponge, sizes::MNP, 0.0),
            vec("eslonoff", eslonoff, sizes::MNP, 0.0),
            vec("etadisc", etadisc, sizes::MNP, M),
            vec("etamax", etamax, sizes::MNP, M),
            vec("etamax_time", etamax_time, sizes::MNP, 0.0),
            vec("umax", umax, sizes::MNP, 0.0),
            vec("umax_time", umax_time, sizes::MNP, 0.0)};
}

// The three lnm arrays are also listed in switched: this table describes them as they are when
// switched on, and the test with the switches off expects them to be absent.
std::vector<Expected> main2() {
    return {vec("esbin1", esbin1, sizes::MNETA, 0.0), vec("esbin2", esbin2, sizes::MNETA, 0.0),
            vec("lnm_bc1", lnm_bc1, sizes::MNETA, 0.0), vec("lnm_bc2", lnm_bc2, sizes::MNETA, 0.0),
            vec("lnm_bc", lnm_bc, sizes::MNETA, 0.0)};
}

// en2 is the exception here: it starts at -99999, while the other arrays of the group start at
// zero.
std::vector<Expected> main3() {
    return {vec("qn0", qn0, sizes::MNVEL, 0.0),          vec("qn1", qn1, sizes::MNVEL, 0.0),
            vec("qn2", qn2, sizes::MNVEL, 0.0),          vec("en0", en0, sizes::MNVEL, 0.0),
            vec("en1", en1, sizes::MNVEL, 0.0),          vec("en2", en2, sizes::MNVEL, M),
            vec("enin1", enin1, sizes::MNVEL, 0.0),      vec("enin2", enin2, sizes::MNVEL, 0.0),
            vec("qnin1", qnin1, sizes::MNVEL, 0.0),      vec("qnin2", qnin2, sizes::MNVEL, 0.0),
            vec("elevdisc", elevdisc, sizes::MNVEL, 0.0)};
}

// The group mixes two sizes: the constituent arrays go by MNTIF, while tip1, tip2 and l_n go by
// node and exist only under a switch.
std::vector<Expected> main4a() {
    return {vec("tpk", tpk, sizes::MNTIF, 0.0),          vec("amigt", amigt, sizes::MNTIF, 0.0),
            vec("fft", fft, sizes::MNTIF, 0.0),          vec("facet", facet, sizes::MNTIF, 0.0),
            vec("pert", pert, sizes::MNTIF, 0.0),        vec("etrf", etrf, sizes::MNTIF, 0.0),
            vec("tipotag", tipotag, sizes::MNTIF, tag5), vec("tip1", tip1, sizes::MNP, 0.0),
            vec("tip2", tip2, sizes::MNP, 0.0),          mat("l_n", l_n, 0, 2, sizes::MNP, 0.0)};
}

// Constituent first, node second. With 2 constituents and 7 nodes a transposed array would still
// have 14 elements, so the comparison of the bounds, not the element count, is what catches it.
std::vector<Expected> main4b() {
    return {mat("saltamp", saltamp, 1, sizes::MNTIF, sizes::MNP, 0.0),
            mat("saltpha", saltpha, 1, sizes::MNTIF, sizes::MNP, 0.0)};
}

// emo and efa are 6 by 3 with the sizes above: frequency first, boundary node second.
std::vector<Expected> main5() {
    return {vec("amig", amig, sizes::MNBFR, 0.0),
            vec("per", per, sizes::MNBFR, 0.0),
            vec("ff", ff, sizes::MNBFR, 0.0),
            vec("face", FACE, sizes::MNBFR, 0.0),
            mat("emo", emo, 1, sizes::MNBFR, sizes::MNETA, 0.0),
            mat("efa", efa, 1, sizes::MNBFR, sizes::MNETA, 0.0),
            vec("bountag", bountag, sizes::MNBFR, tag5)};
}

// The four matrices have the frequency as first dimension and MNVEL as second, 8 by 4 here; the
// remaining rows have one entry per frequency.
std::vector<Expected> main6() {
    return {mat("qnam", qnam, 1, sizes::MNFFR, sizes::MNVEL, 0.0),
            mat("qnph", qnph, 1, sizes::MNFFR, sizes::MNVEL, 0.0),
            mat("enam", enam, 1, sizes::MNFFR, sizes::MNVEL, 0.0),
            mat("enph", enph, 1, sizes::MNFFR, sizes::MNVEL, 0.0),
            vec("fbountag", fbountag, sizes::MNFFR, tag5),
            vec("famig", famig, sizes::MNFFR, 0.0),
            vec("fff", fff, sizes::MNFFR, 0.0),
            vec("fface", fface, sizes::MNFFR, 0.0),
            vec("fper", fper, sizes::MNFFR, 0.0)};
}

// The plain 0 of nne makes T an int, to match its integer elements; writing 0.0 there would not
// compile. dp00 exists only under a switch.
std::vector<Expected> main7() {
    return {vec("nne", nne, sizes::MNSTAE, 0),         vec("et00", et00, sizes::MNSTAE, 0.0),
            vec("staie1", staie1, sizes::MNSTAE, 0.0), vec("staie2", staie2, sizes::MNSTAE, 0.0),
            vec("staie3", staie3, sizes::MNSTAE, 0.0), vec("xel", xel, sizes::MNSTAE, 0.0),
            vec("yel", yel, sizes::MNSTAE, 0.0),       vec("slel", slel, sizes::MNSTAE, 0.0),
            vec("sfel", sfel, sizes::MNSTAE, 0.0),     vec("dp00", dp00, sizes::MNSTAE, 0.0)};
}

std::vector<Expected> main8() {
    return {vec("xev", xev, sizes::MNSTAV, 0.0),       vec("yev", yev, sizes::MNSTAV, 0.0),
            vec("slev", slev, sizes::MNSTAV, 0.0),     vec("sfev", sfev, sizes::MNSTAV, 0.0),
            vec("nnv", nnv, sizes::MNSTAV, 0),         vec("uu00", uu00, sizes::MNSTAV, 0.0),
            vec("vv00", vv00, sizes::MNSTAV, 0.0),     vec("staiv1", staiv1, sizes::MNSTAV, 0.0),
            vec("staiv2", staiv2, sizes::MNSTAV, 0.0), vec("staiv3", staiv3, sizes::MNSTAV, 0.0)};
}

std::vector<Expected> main9() {
    return {vec("xec", xec, sizes::MNSTAC, 0.0),       vec("yec", yec, sizes::MNSTAC, 0.0),
            vec("slec", slec, sizes::MNSTAC, 0.0),     vec("sfec", sfec, sizes::MNSTAC, 0.0),
            vec("nnc", nnc, sizes::MNSTAC, 0),         vec("cc00", cc00, sizes::MNSTAC, 0.0),
            vec("staic1", staic1, sizes::MNSTAC, 0.0), vec("staic2", staic2, sizes::MNSTAC, 0.0),
            vec("staic3", staic3, sizes::MNSTAC, 0.0)};
}

// rmice00 is the one switched array in this group; the other rows must exist whatever the switches
// say.
std::vector<Expected> main10() {
    return {vec("xem", xem, sizes::MNSTAM, 0.0),         vec("yem", yem, sizes::MNSTAM, 0.0),
            vec("slem", slem, sizes::MNSTAM, 0.0),       vec("sfem", sfem, sizes::MNSTAM, 0.0),
            vec("nnm", nnm, sizes::MNSTAM, 0),           vec("rmu00", rmu00, sizes::MNSTAM, 0.0),
            vec("rmv00", rmv00, sizes::MNSTAM, 0.0),     vec("rmp00", rmp00, sizes::MNSTAM, 0.0),
            vec("rmice00", rmice00, sizes::MNSTAM, 0.0), vec("staim1", staim1, sizes::MNSTAM, 0.0),
            vec("staim2", staim2, sizes::MNSTAM, 0.0),   vec("staim3", staim3, sizes::MNSTAM, 0.0)};
}

// obccoef has one column fewer than COEF: with MNEI at 5 its second dimension runs from 1 to 4,
// that of COEF from 1 to 5.
std::vector<Expected> main11() {
    return {mat("obccoef", obccoef, 1, sizes::MNETA, sizes::MNEI - 1, M),
            mat("coef", COEF, 1, sizes::MNP, sizes::MNEI, M)};
}

std::vector<Expected> main11_lumped() { return {vec("coefd", coefd, sizes::MNP, M)}; }

// prmin is the only array of the group that starts at plus 99999; the wind and stress maxima start
// at zero. Five rows, the three cice arrays and rsnxout and rsnyout, depend on switches.
std::vector<Expected> main12() {
    return {vec("wsx1", wsx1, sizes::MNP, M),
            vec("wsy1", wsy1, sizes::MNP, M),
            vec("pr1", pr1, sizes::MNP, M),
            vec("wsx2", wsx2, sizes::MNP, M),
            vec("wsy2", wsy2, sizes::MNP, M),
            vec("pr2", pr2, sizes::MNP, M),
            vec("wvnxout", wvnxout, sizes::MNP, M),
            vec("wvnyout", wvnyout, sizes::MNP, M),
            vec("rsnx1", rsnx1, sizes::MNP, 0.0),
            vec("rsny1", rsny1, sizes::MNP, 0.0),
            vec("rsnx2", rsnx2, sizes::MNP, 0.0),
            vec("rsny2", rsny2, sizes::MNP, 0.0),
            vec("cice1", cice1, sizes::MNP, 0.0),
            vec("cice2", cice2, sizes::MNP, 0.0),
            vec("ciceout", ciceout, sizes::MNP, 0.0),
            vec("winddragout", winddragout, sizes::MNP, 0.0),
            vec("rsnxout", rsnxout, sizes::MNP, 0.0),
            vec("rsnyout", rsnyout, sizes::MNP, 0.0),
            vec("prmin", prmin, sizes::MNP, 99999.0),
            vec("prmin_time", prmin_time, sizes::MNP, 0.0),
            vec("wvnoutmax", wvnoutmax, sizes::MNP, 0.0),
            vec("wvnoutmax_time", wvnoutmax_time, sizes::MNP, 0.0),
            vec("rsnmax", rsnmax, sizes::MNP, 0.0),
            vec("rsnmax_time", rsnmax_time, sizes::MNP, 0.0)};
}

std::vector<Expected> main13() { return {vec("dp1", dp1, sizes::MNP, 0.0), vec("dp2", dp2, sizes::MNP, 0.0)}; }

// Pairs an allocation routine with the function that builds its table. A function is stored and
// not a finished table, because the sizes are set and the data addresses exist only once a test is
// running.
struct Group {
    const char* name;
    void (*run)();
    std::vector<Expected> (*expected)();
};

// In the order a run allocates them.
const Group groups[] = {
    {"alloc_main1a", alloc_main1a, main1a},
    {"alloc_main2", alloc_main2, main2},
    {"alloc_main3", alloc_main3, main3},
    {"alloc_main4a", alloc_main4a, main4a},
    {"alloc_main4b", alloc_main4b, main4b},
    {"alloc_main5", alloc_main5, main5},
    {"alloc_main6", alloc_main6, main6},
    {"alloc_main7", alloc_main7, main7},
    {"alloc_main8", alloc_main8, main8},
    {"alloc_main9", alloc_main9, main9},
    {"alloc_main10", alloc_main10, main10},
    {"alloc_main13", alloc_main13, main13},
    {"alloc_main12", alloc_main12, main12},
    {"alloc_main11", alloc_main11, main11},
    {"alloc_main11_lumped", alloc_main11_lumped, main11_lumped},
};

// The arrays that exist only under a switch.
const std::set<std::string> switched = {"lnm_bc1", "lnm_bc2", "lnm_bc", "tip1",    "tip2",    "l_n",    "dp00",
                                        "rmice00", "cice1",   "cice2",  "ciceout", "rsnxout", "rsnyout"};

// Compares one row with the registry. A failed ASSERT leaves only this function, so the caller
// goes on to the next array; the trace puts the array's name on each failure.
void expect_array(const Expected& e) {
    SCOPED_TRACE(e.name);
    const hyloma::ArrayRecord* r = hyloma::find_array(e.name);
    ASSERT_NE(r, nullptr) << "not allocated";
    EXPECT_EQ(r->name, e.name);
    EXPECT_EQ(r->data, e.data) << "registered under another variable";
    ASSERT_EQ(r->rank, e.rank);
    EXPECT_EQ(r->lo[0], e.lo1);
    EXPECT_EQ(r->hi[0], e.hi1);
    // Rows of rank 1 carry filler in the second pair of bounds, so those are compared for matrices
    // only.
    if (e.rank == 2) {
        EXPECT_EQ(r->lo[1], e.lo2);
        EXPECT_EQ(r->hi[1], e.hi2);
    }
    // The visit turns the type held in the variant into T, and the values are then requested as
    // that type. A null answer is reported as a wrong element type before anything is read through
    // the pointer.
    std::visit(
        [&](const auto& init) {
            using T = std::decay_t<decltype(init)>;
            const T* v = r->values<T>();
            ASSERT_NE(v, nullptr) << "element type " << r->type_name;
            // Mismatches are counted over the flat storage, whatever the rank, so a badly filled
            // array gives one failure with a number and not one failure per element.
            std::size_t wrong = 0;
            for (std::size_t k = 0; k < r->count; ++k) wrong += v[k] != init;
            EXPECT_EQ(wrong, 0u) << "elements without the start value";
        },
        e.init);
}

// Called again from SetUp for each test, because some tests change the sizes. It has to come
// before both the allocation and the building of the tables, since the tables read the same
// variables.
void set_sizes() {
    sizes::MNP = NP;
    sizes::MNE = NE;
    sizes::MNEI = NEI;
    sizes::MNETA = NETA;
    sizes::MNVEL = NVEL;
    sizes::MNTIF = NTIF;
    sizes::MNBFR = NBFR;
    sizes::MNFFR = NFFR;
    sizes::MNSTAE = NSTAE;
    sizes::MNSTAV = NSTAV;
    sizes::MNSTAC = NSTAC;
    sizes::MNSTAM = NSTAM;
}

// Sets the conditions for the optional arrays. NRS is passed separately because its particular
// value matters, not just whether it is zero: 3 keeps rsnxout and rsnyout, 2 does not.
void set_switches(bool on, int nrs) {
    CBaroclinic = on;
    CTIP = on;
    NDDT = on ? 1 : 0;
    NCICE = on ? 12 : 0;
    NRS = nrs;
}

// The base set-up runs first, so the sizes and switches set here have the last word. Tests start
// with the switches off and turn on what they need.
class GlobalState : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        set_sizes();
        set_switches(false, 0);
    }
};

// With everything switched on, each group is run and checked in turn. The inner search makes sure
// that a routine does not also create arrays of a group that comes after it: after alloc_main1a,
// for instance, no name from the other fourteen tables may be registered. Only the names of those
// later tables are used, as their data addresses are not there yet.
TEST_F(GlobalState, EachGroupAllocatesItsArraysWithTheirShapesAndStartValues) {
    set_switches(true, 3);
    const int n = static_cast<int>(std::size(groups));
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(groups[k].name);
        groups[k].run();
        for (const Expected& e : groups[k].expected()) expect_array(e);
        // Nothing belonging to a later group exists yet.
        for (int later = k + 1; later < n; ++later)
            for (const Expected& e : groups[later].expected()) EXPECT_EQ(hyloma::find_array(e.name), nullptr) << e.name;
    }
}

// All groups are allocated before any is checked, so a later routine that disturbed an earlier
// group's arrays would show as well. A switched array must be missing in two places: its name from
// the registry, and the storage from the variable itself.
TEST_F(GlobalState, SwitchedArraysAreAbsentWhenTheirSwitchesAreOff) {
    // Replaces the 2 from SetUp. It must be set before the groups run; the tables follow by
    // themselves, because they read the size when they are built.
    sizes::MNTIF = 1;
    for (const Group& group : groups) group.run();
    for (const Group& group : groups) {
        SCOPED_TRACE(group.name);
        for (const Expected& e : group.expected()) {
            if (switched.count(e.name)) {
                EXPECT_EQ(hyloma::find_array(e.name), nullptr) << e.name;
                EXPECT_EQ(e.data, nullptr) << e.name;
            } else {
                expect_array(e);
            }
        }
    }
    // With no tidal potential constituents the tidal arrays keep one element.
    EXPECT_EQ(tipotag.size(), 1u);
    EXPECT_EQ(saltamp.size(1), 1);
}

// The sign of NRS does not matter, only its magnitude: -3 and -4 keep the arrays just as 3 and 4
// do, while -2 drops them like 2. The other switches stay off from SetUp.
TEST_F(GlobalState, RadiationStressForOutputOnlyForWaveInputsThreeAndFour) {
    const struct {
        int nrs;
        bool kept;
    } cases[] = {{3, true},  {-3, true}, {4, true},   {-4, true}, {0, false},
                 {1, false}, {2, false}, {-2, false}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nrs);
        // Without the release, the second round would allocate the group again and stop the
        // program.
        hyloma::release_arrays();
        NRS = c.nrs;
        alloc_main12();
        for (const char* name : {"rsnxout", "rsnyout"}) {
            const hyloma::ArrayRecord* r = hyloma::find_array(name);
            EXPECT_EQ(r != nullptr, c.kept) << name;
            // The EXPECT above does not end the test on failure, so the pointer has to be checked
            // before it is used.
            if (r) {
                EXPECT_EQ(r->count, static_cast<std::size_t>(NP));
                // The last element, index 6 of 7 counted from zero, shows that the start value
                // reaches the end of the array.
                EXPECT_EQ(r->values<double>()[NP - 1], 0.0);
            }
        }
    }
}

// Dimensions of zero must give arrays that are allocated but empty, which differs from never
// having been allocated. Sizes are set anew in each round after the release, so no round inherits
// arrays from the one before.
TEST_F(GlobalState, EmptyBoundariesAndNarrowNeighbourTables) {
    const struct {
        int np, neta, nei;
    } cases[] = {
        {NP, 0, NEI},   // no elevation-boundary nodes
        {NP, NETA, 1},  // one neighbour position: no boundary columns
        {NP, 0, 1},
        {0, 0, 0},  // an empty mesh
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "MNP " << c.np << " MNETA " << c.neta << " MNEI " << c.nei);
        hyloma::release_arrays();
        sizes::MNP = c.np;
        sizes::MNETA = c.neta;
        sizes::MNEI = c.nei;
        // SetUp leaves the switches off, but lnm_bc, whose size is checked below, exists only
        // under one.
        CBaroclinic = true;
        alloc_main1a();
        alloc_main2();
        alloc_main5();
        alloc_main11();
        EXPECT_EQ(eta2.size(), static_cast<std::size_t>(c.np));
        EXPECT_EQ(esbin1.size(), static_cast<std::size_t>(c.neta));
        EXPECT_EQ(lnm_bc.size(), static_cast<std::size_t>(c.neta));
        EXPECT_EQ(emo.size(1), NBFR);
        EXPECT_EQ(emo.size(2), c.neta);
        EXPECT_EQ(obccoef.size(1), c.neta);
        // The column count is one less than MNEI but not below zero: 5 gives 4, 1 gives 0, and 0
        // gives 0 instead of -1.
        EXPECT_EQ(obccoef.size(2), std::max(c.nei - 1, 0));
        EXPECT_EQ(COEF.size(1), c.np);
        EXPECT_EQ(COEF.size(2), c.nei);
        // A size of zero alone would not tell an empty array from a missing one, hence the
        // separate question.
        EXPECT_TRUE(obccoef.allocated());
        EXPECT_TRUE(esbin1.allocated());
    }
}

// The second call must stop at etas, the first array of the group, and leave existing data alone:
// the 0.25 written into eta2 between the calls has to survive.
TEST_F(GlobalState, AllocatingAGroupTwiceStopsWithStatusTwo) {
    alloc_main1a();
    eta2(1) = 0.25;
    // Capture starts after the first allocation, so the text compared below comes from the second
    // call alone.
    testing::internal::CaptureStderr();
    // Stays at -1 if nothing is thrown, so a second allocation that goes through unnoticed fails
    // the comparison with 2.
    int status = -1;
    try {
        alloc_main1a();
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Attempting to allocate already allocated variable 'etas'\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(eta2(1), 0.25);
}

// The nearest single-precision number to 9.80665 is larger by about 1.6e-7, and widening it to
// double keeps that difference. The second check makes sure the constant is not the double
// literal, which would change results in their last digits.
TEST(GlobalScalars, GravityIsTheSinglePrecisionValueWidened) {
    EXPECT_EQ(global::g, static_cast<double>(9.80665f));
    EXPECT_NE(global::g, 9.80665);
}

}  // namespace
