// The 3D hot start: the 3D block of the hot start file written by a 3D run
// and read back by one (every field restored bit for bit, the exact records
// of a tiny block, the block's length for each density option, the density
// fields of a file of another density option, and the refusals of a file
// that does not fit the run); the 3D forcing files replayed to the hot
// start step; the 3D output series re-timed and continued or started anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "hotstart_file/write_hotstart.hpp"
#include "hstart/hstart.hpp"
#include "hstart/read_hotstart.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "support/forcing_3d_files.hpp"
#include "support/run.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::read_file;
using testing_support::stop_and_stderr;
using testing_support::write_file;
using Complex = std::complex<double>;

// One triangle: the smallest mesh, for the exact records of a block.
const std::vector<testing_support::MeshNode> triangle = {{0.0, 0.0, 10.0}, {100.0, 0.0, 12.0}, {0.0, 100.0, 14.0}};
const std::vector<std::array<int, 3>> one_element = {{1, 2, 3}};

constexpr double step = 30.0;
constexpr int hot_step = 240;

// The records before the 3D block in a file of np nodes and ne elements:
// the header, five nodal arrays, the node and element wet/dry codes and the
// 18 output counters.
int records_before_block(int np, int ne) { return 8 + 5 * np + np + ne + 18; }

class Hotstart3D : public testing_support::ColumnsState {
protected:
    void TearDown() override {
        for (int unit : {35, 36, 37, 38, 39}) io::units::close(unit);
        ColumnsState::TearDown();
    }

    // A 3D run of density option iden on nodes and elements, nfen levels;
    // a baroclinic one when iden is not 0, with RES_BC_FLAG equal to IDEN.
    void set_up(const std::vector<testing_support::MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements,
                int nfen, int iden, int neta = 0, int rivers = 0) {
        reset();
        build_columns(nodes, elements, nfen, 0.0, neta, rivers);
        if (HasFatalFailure()) return;
        using namespace global;
        C3D = true;
        IM = 1;
        IDEN = iden;
        RES_BC_FLAG = iden;
        CBaroclinic = iden != 0;
        global_3dvs::Eqnstate = 1;
        dtdp = step;
        sizes::INPUTDIR = dir.path().string();
        sizes::LOCALDIR = dir.path().string();
        NHSTAR = 1;
        hss.unit = 67;
        hss.name = "fort.67";
    }

    // Every value of the block distinct and using all bits of its double;
    // seed tells two fillings apart.
    static void fill_block_state(double seed) {
        using namespace global_3dvs;
        auto value = [seed](int field, int i, int k) { return seed + field / 3.0 + i / 7.0 + k / 11.0; };
        int f = 0;
        for (hyloma::Array1<double>* a : {&duu, &duv, &dvv, &uu, &vv, &bsx, &bsy}) {
            ++f;
            for (int i = 1; i <= mesh::NP; ++i) (*a)(i) = value(f, i, 0);
        }
        for (int k = 1; k <= NFEN; ++k)
            for (int i = 1; i <= mesh::NP; ++i) {
                q(i, k) = Complex(value(10, i, k), -value(11, i, k));
                wz(i, k) = value(12, i, k);
                q20(i, k) = value(13, i, k);
                l(i, k) = value(14, i, k);
                sigt(i, k) = value(15, i, k);
                sal(i, k) = value(16, i, k);
                temp(i, k) = value(17, i, k);
            }
        std::int32_t c = static_cast<std::int32_t>(seed) * 100;
        for (std::int32_t* n : {&n3dsd, &i3dsdrec, &n3dsv, &i3dsvrec, &n3dst, &i3dstrec, &n3dgd, &i3dgdrec, &n3dgv,
                                &i3dgvrec, &n3dgt, &i3dgtrec})
            *n = ++c;
    }

    // The state the block holds, in a form to compare bit for bit.
    static std::vector<std::uint64_t> block_state() {
        using namespace global_3dvs;
        std::vector<std::uint64_t> s;
        for (std::int32_t n : {n3dsd, i3dsdrec, n3dsv, i3dsvrec, n3dst, i3dstrec, n3dgd, i3dgdrec, n3dgv, i3dgvrec,
                               n3dgt, i3dgtrec})
            s.push_back(static_cast<std::uint64_t>(n));
        for (hyloma::Array1<double>* a : {&duu, &duv, &dvv, &uu, &vv, &bsx, &bsy})
            for (int i = 1; i <= mesh::NP; ++i) s.push_back(std::bit_cast<std::uint64_t>((*a)(i)));
        for (int k = 1; k <= NFEN; ++k)
            for (int i = 1; i <= mesh::NP; ++i)
                for (double v : {q(i, k).real(), q(i, k).imag(), wz(i, k), q20(i, k), l(i, k), sigt(i, k), sal(i, k),
                                 temp(i, k)})
                    s.push_back(std::bit_cast<std::uint64_t>(v));
        return s;
    }

    std::filesystem::path hot_file() const { return dir / "fort.67"; }

    void write_hot_start() {
        const auto [status, err] = stop_and_stderr([] { write_output::writeHotstart(hot_step * step, hot_step); });
        ASSERT_EQ(status, -1) << err << log();
    }

    // Reads the hot start file of form ihot (67 binary, 17 text): the stop
    // status (-1 none) and the log.
    std::pair<int, std::string> read_hot_start(int ihot = 67) {
        global::IHOT = ihot;
        const std::size_t before = log().size();
        const auto [status, err] = stop_and_stderr([] { hstart::readHotstartFile(); });
        return {status, log().substr(before) + err};
    }
};

// --- The block written and read back --------------------------------------------------

// Both forms restore every 3D value exactly, and a run that reads a file of
// its own density option ends reading where the file ends.
TEST_F(Hotstart3D, EveryFieldOfTheBlockComesBackBitForBit) {
    set_up(testing_support::grid_nodes(100.0, 10.0), testing_support::grid_elements, 3, 4);
    ASSERT_FALSE(HasFatalFailure());
    fill_block_state(1.0);
    const std::vector<std::uint64_t> written = block_state();
    // A block of IDEN 4 holds no sigma-t: the run derives it.
    const std::vector<double> sigma_t(global_3dvs::sigt.data(), global_3dvs::sigt.data() + 9 * 3);
    for (int ihot : {67, 17}) {
        SCOPED_TRACE(ihot);
        if (ihot == 67) {
            write_hot_start();
        } else {
            hstart::writeTextHotstart((dir / "fort.17").string(), "a 3D hot start", hot_step * step, hot_step);
        }
        fill_block_state(2.0);
        std::copy(sigma_t.begin(), sigma_t.end(), global_3dvs::sigt.data());
        const auto [status, text] = read_hot_start(ihot);
        ASSERT_EQ(status, -1) << text;
        const std::vector<std::uint64_t> read = block_state();
        ASSERT_EQ(read.size(), written.size());
        for (std::size_t r = 0; r < read.size(); ++r) EXPECT_EQ(read[r], written[r]) << "value " << r;
        EXPECT_EQ(global::IDEN, 4);
    }
    // The binary form says both density options on the screen.
    EXPECT_NE(screen().find(" IDEN =            4\n IDENHS =            4\n"), std::string::npos) << screen();
}

std::uint64_t int_record(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::uint64_t real_record(double v) { return std::bit_cast<std::uint64_t>(v); }

// The exact records of the block of a run of 3 nodes, 2 levels and IDEN 1:
// the integers in the low 4 bytes, the node-by-level arrays level by level.
TEST_F(Hotstart3D, TheRecordsOfATinyBlockInTheirOrder) {
    set_up(triangle, one_element, 2, 1);
    ASSERT_FALSE(HasFatalFailure());
    using namespace global_3dvs;
    std::int32_t c = 100;
    for (std::int32_t* n : {&n3dsd, &i3dsdrec, &n3dsv, &i3dsvrec, &n3dst, &i3dstrec, &n3dgd, &i3dgdrec, &n3dgv,
                            &i3dgvrec, &n3dgt, &i3dgtrec})
        *n = ++c;
    int f = 0;
    for (hyloma::Array1<double>* a : {&duu, &duv, &dvv, &uu, &vv, &bsx, &bsy}) {
        f += 10;
        for (int i = 1; i <= 3; ++i) (*a)(i) = f + i + 0.5;
    }
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 3; ++i) {
            q(i, k) = Complex(100 * k + i, -(100 * k + i));
            wz(i, k) = 1000 * k + i;
            q20(i, k) = 2000 * k + i;
            l(i, k) = 3000 * k + i;
            sigt(i, k) = 4000 * k + i;
            sal(i, k) = -1.0;  // not in a block of IDEN 1
            temp(i, k) = -2.0;
        }
    write_hot_start();
    ASSERT_FALSE(HasFatalFailure());

    std::vector<std::uint64_t> expected = {int_record(1)};
    for (std::int32_t v = 101; v <= 112; ++v) expected.push_back(int_record(v));
    for (double v : {11.5, 12.5, 13.5, 21.5, 22.5, 23.5, 31.5, 32.5, 33.5, 41.5, 42.5, 43.5, 51.5, 52.5,
                     53.5, 61.5, 62.5, 63.5, 71.5, 72.5, 73.5})
        expected.push_back(real_record(v));
    for (double v : {101.0, 102.0, 103.0, 201.0, 202.0, 203.0, -101.0, -102.0, -103.0, -201.0, -202.0, -203.0, 1001.0,
                     1002.0, 1003.0, 2001.0, 2002.0, 2003.0, 2001.0, 2002.0, 2003.0, 4001.0, 4002.0, 4003.0, 3001.0,
                     3002.0, 3003.0, 6001.0, 6002.0, 6003.0, 4001.0, 4002.0, 4003.0, 8001.0, 8002.0, 8003.0})
        expected.push_back(real_record(v));
    ASSERT_EQ(expected.size(), 13u + 7 * 3 + 6 * 3 * 2);

    const std::string bytes = read_file(hot_file());
    const std::size_t first = static_cast<std::size_t>(records_before_block(3, 1)) * 8;
    // The block ends the file of a run without harmonic analysis.
    ASSERT_EQ(bytes.size(), first + expected.size() * 8);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        std::uint64_t got = 0;
        for (int b = 7; b >= 0; --b) got = got << 8 | static_cast<unsigned char>(bytes[first + r * 8 + b]);
        EXPECT_EQ(got, expected[r]) << "record " << r + 1 << " of the block";
    }
}

// 13 + 7 NP + (5 + m) NP NFEN records, m the density fields of IDEN.
TEST_F(Hotstart3D, TheBlockHoldsTheDensityFieldsOfItsOption) {
    const struct {
        int iden;
        int m;
    } cases[] = {{0, 0}, {1, 1}, {-1, 1}, {2, 1}, {3, 1}, {-3, 1}, {4, 2}, {-4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iden);
        set_up(triangle, one_element, 2, c.iden);
        ASSERT_FALSE(HasFatalFailure());
        write_hot_start();
        const auto size = static_cast<int>(std::filesystem::file_size(hot_file()));
        EXPECT_EQ(size / 8 - records_before_block(3, 1), 13 + 7 * 3 + (5 + c.m) * 3 * 2);
        io::RecordFile file;
        ASSERT_EQ(file.open(hot_file().string(), io::RecordFile::Mode::ReadOnly), 0);
        EXPECT_EQ(file.read_int(records_before_block(3, 1) + 1), c.iden);
    }
}

// --- A file of another density option, and files that do not fit -----------------

TEST_F(Hotstart3D, TheDensityFieldsOfTheFileMeetThoseOfTheRun) {
    const struct {
        const char* name;
        int file_iden;
        int run_iden;
        int run_flag;  // RES_BC_FLAG of the reading run
        int iden_after;
        bool sigt_back, sal_back, temp_back;
    } cases[] = {
        {"salinity and temperature into a salinity run: the temperature passed over", 4, 2, 2, 2, false, true, false},
        {"sigma-t into a barotropic run: passed over", 1, 0, 0, 0, false, false, false},
        {"a diagnostic run takes the file's option", 4, -1, -1, 4, false, true, true},
        {"the same option with the opposite sign", -3, 3, 3, 3, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(triangle, one_element, 2, c.file_iden);
        ASSERT_FALSE(HasFatalFailure());
        fill_block_state(1.0);
        write_hot_start();
        const std::vector<std::uint64_t> written = block_state();
        global::IDEN = c.run_iden;
        global::RES_BC_FLAG = c.run_flag;
        global::CBaroclinic = c.run_iden != 0;
        fill_block_state(2.0);
        const std::vector<std::uint64_t> kept = block_state();
        const auto [status, text] = read_hot_start();
        ASSERT_EQ(status, -1) << text;
        EXPECT_EQ(global::IDEN, c.iden_after);
        const std::vector<std::uint64_t> now = block_state();
        // Counters and 7 nodal arrays, then per node and level 8 values, of
        // which the last three are sigma-t, salinity and temperature.
        const std::size_t head = 12 + 7 * 3;
        for (std::size_t r = 0; r < now.size(); ++r) {
            bool restored = true;
            if (r >= head) {
                const std::size_t v = (r - head) % 8;
                if (v == 5) restored = c.sigt_back;
                if (v == 6) restored = c.sal_back;
                if (v == 7) restored = c.temp_back;
            }
            EXPECT_EQ(now[r], restored ? written[r] : kept[r]) << "value " << r;
        }
        const bool barotropic_line = text.find("IDEN=0; This is a barotropic model run.") != std::string::npos;
        EXPECT_EQ(barotropic_line, c.iden_after == 0) << text;
    }
}

TEST_F(Hotstart3D, AFileThatDoesNotFitTheRunIsRefused) {
    const int before = records_before_block(3, 1);
    const struct {
        const char* name;
        int file_iden;
        int file_levels;
        int run_iden;
        int run_levels;
        std::function<void(const std::filesystem::path&)> damage;
        int status;
        std::string message;
    } cases[] = {
        {"more levels than the run has", 1, 3, 1, 2, nullptr, 1, "IDEN = 1 of its 3D block and NFEN = 2 levels of this run"},
        {"fewer levels than the run has", 1, 2, 1, 3, nullptr, 2,
         "holds " + std::to_string(before + 13 + 21 + 36) + " records, but this run reads " +
             std::to_string(before + 13 + 21 + 54) + " (its 3D block of IDEN = 1 with NFEN = 3 levels)."},
        {"a block cut short", 1, 2, 1, 2,
         [before](const std::filesystem::path& p) { std::filesystem::resize_file(p, (before + 20) * 8); }, 2,
         " records, but this run reads " + std::to_string(before + 13 + 21 + 36) + " (its 3D block"},
        {"a density option outside -4 to 4", 1, 2, 1, 2,
         [before](const std::filesystem::path& p) {
             io::RecordFile f;
             ASSERT_EQ(f.open(p.string(), io::RecordFile::Mode::Update), 0);
             f.write_int(before + 1, 7);
             f.close();
         },
         1, "IDEN is  7 but the valid range is +/- 0 to 4."},
        {"a turbulence value that is not a number", 1, 2, 1, 2,
         [before](const std::filesystem::path& p) {
             io::RecordFile f;
             ASSERT_EQ(f.open(p.string(), io::RecordFile::Mode::Update), 0);
             // q^2 follows the counters, the seven nodal arrays, u, v and w.
             f.write_real(before + 13 + 21 + 3 * 6 + 2, std::nan(""));
             f.close();
         },
         1, "holds Q20 = nan at node 2, level 1, which is not a finite number."},
        {"a run that needs temperature from a salinity file", 2, 2, 4, 2, nullptr, 1,
         "was written by a run of density option IDEN = 2 and holds salinity, but this run (IDEN = 4) needs "
         "salinity and temperature."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(triangle, one_element, c.file_levels, c.file_iden);
        ASSERT_FALSE(HasFatalFailure());
        write_hot_start();
        if (c.damage) c.damage(hot_file());
        set_up(triangle, one_element, c.run_levels, c.run_iden);
        ASSERT_FALSE(HasFatalFailure());
        const auto [status, text] = read_hot_start();
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find(hot_file().string()), std::string::npos) << text;
    }
}

// --- The 3D forcing files at the hot start step -------------------------------------

constexpr int np9 = 9;
constexpr int nfen3 = 3;
constexpr int river_nodes = 2;
constexpr int boundary_nodes[] = {3, 6, 9};
constexpr int sets = 6;

// Set s of each file: its values tell the set, the position and the level.
double lnm_value(int s, int j) { return s + 0.001 * j; }
double profile_value(double base, int s, int j, int k) { return base + s + 0.1 * j + 0.01 * k; }
double flux_value(int s, int i) { return 100.0 * s + i; }
constexpr double salinity_base = 30.0, temperature_base = 10.0, river_salinity = 5.0, river_temperature = 15.0;

std::string num(double v) { return testing_support::exact_text(v); }

std::string profile_file(double base) {
    std::string text;
    for (int s = 1; s <= sets; ++s) {
        text += "profiles, set " + std::to_string(s) + "\n";
        for (int j = 1; j <= 3; ++j) {
            text += std::to_string(boundary_nodes[j - 1]);
            for (int k = 1; k <= nfen3; ++k) text += " " + num(profile_value(base, s, j, k));
            text += "\n";
        }
    }
    return text;
}

// An interval of 3600 s from day 0.
std::string river_file() {
    std::string text = "3600.0 0.0\n";
    for (int s = 1; s <= sets; ++s)
        for (int j = 1; j <= river_nodes; ++j) {
            for (int k = 1; k <= nfen3; ++k)
                text += " " + num(profile_value(river_salinity, s, j, k)) + " " +
                        num(profile_value(river_temperature, s, j, k));
            text += "\n";
        }
    return text;
}

class Hotstart3DForcing : public Hotstart3D {
protected:
    // A prognostic run of IDEN 4 with every 3D forcing file: each file's
    // sets an hour apart from day 0, the writing run's step 30 s.
    void set_up_forcing() {
        set_up(testing_support::grid_nodes(100.0, 10.0), testing_support::grid_elements, nfen3, 4, 3, river_nodes);
        if (HasFatalFailure()) return;
        sizes::MNETA = 3;
        global::alloc_main2();
        using namespace global;
        boundaries::nope = 1;
        boundaries::neta = 3;
        if (boundaries::nbd.allocated()) hyloma::deallocate(boundaries::nbd);
        hyloma::allocate(boundaries::nbd, "nbd", 3, 0);
        for (int j = 1; j <= 3; ++j) boundaries::nbd(j) = boundary_nodes[j - 1];
        boundaries::bndbcriver = true;
        boundaries::totalbcrivernodes = river_nodes;
        BCFLAG_LNM = 1;
        BCFLAG_TEMP = 1;
        bcstatim = sbcstatim = tbcstatim = ttbcstatim = 0.0;
        rbctimeinc = sbctimeinc = tbctimeinc = ttbctimeinc = 3600.0;
        dtdphs = step;
        STATIM = 0.0;
        IHOT = 67;
        write_file(dir / "fort.35", testing_support::lnm_file_text(sets, boundary_nodes, lnm_value));
        write_file(dir / "fort.36", profile_file(salinity_base));
        write_file(dir / "fort.37", profile_file(temperature_base));
        write_file(dir / "fort.38", testing_support::flux_file_text(sets, np9, flux_value));
        write_file(dir / "fort.39", river_file());
    }
};

// After the replay each file holds the two sets a straight run holds after
// step iths and stands before the set after them; the weights are those of
// the time of step iths. A hot start exactly on a set's time does not move
// on (the test is strict) and weighs the newer set 1.
TEST_F(Hotstart3DForcing, EachFileHoldsTheSetsOfTheHotStartStep) {
    const struct {
        const char* name;
        int iths;
        int older;  // the set held as the older one
        double weight;
    } cases[] = {
        {"between two sets", 200, 2, (6000.0 - 3600.0) / 3600.0},
        {"on the time of a set", 240, 2, 1.0},
        {"one step past it", 241, 3, 30.0 / 3600.0},
        {"the first step", 1, 1, 30.0 / 3600.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_forcing();
        ASSERT_FALSE(HasFatalFailure());
        global::iths = c.iths;
        const auto [status, err] = stop_and_stderr([&c] { hotstart_3D(c.iths); });
        ASSERT_EQ(status, -1) << err << log();

        using namespace global;
        using namespace global_3dvs;
        const int s1 = c.older, s2 = c.older + 1;
        const double t1 = (s1 - 1) * 3600.0, t2 = (s2 - 1) * 3600.0;
        for (double* t : {&rbctime1, &sbctime1, &tbctime1, &ttbctime1, &rivbctime1}) EXPECT_EQ(*t, t1);
        for (double* t : {&rbctime2, &sbctime2, &tbctime2, &ttbctime2, &rivbctime2}) EXPECT_EQ(*t, t2);
        const hstart::ForcingWeights3D& w = hstart::forcing_weights_3d;
        for (double x : {w.lnm, w.salinity, w.temperature, w.heat_flux, w.river}) EXPECT_DOUBLE_EQ(x, c.weight);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(lnm_bc1(j), lnm_value(s1, j));
            EXPECT_EQ(lnm_bc2(j), lnm_value(s2, j));
            for (int k = 1; k <= nfen3; ++k) {
                EXPECT_EQ(ressal1(j, k), profile_value(salinity_base, s1, j, k));
                EXPECT_EQ(ressal2(j, k), profile_value(salinity_base, s2, j, k));
                EXPECT_EQ(restemp1(j, k), profile_value(temperature_base, s1, j, k));
                EXPECT_EQ(restemp2(j, k), profile_value(temperature_base, s2, j, k));
            }
        }
        for (int i = 1; i <= np9; ++i) {
            EXPECT_EQ(q_heat1(i), flux_value(s1, i));
            EXPECT_EQ(q_heat2(i), flux_value(s2, i));
            // The flux of the step as the transport last set it, with its sign.
            const double flux = flux_value(s1, i) + w.heat_flux * (flux_value(s2, i) - flux_value(s1, i));
            EXPECT_EQ(hflux(i), flux);
            EXPECT_EQ(qsurf(i), flux);
            EXPECT_EQ(qsurfkp1(i), flux);
        }
        for (int j = 1; j <= river_nodes; ++j)
            for (int k = 1; k <= nfen3; ++k) {
                const double s = profile_value(river_salinity, s1, j, k);
                const double t = profile_value(river_temperature, s1, j, k);
                EXPECT_EQ(bcrivsaln1(j, k), s);
                EXPECT_EQ(bcrivtempn1(j, k), t);
                EXPECT_EQ(bcrivsal(j, k), s + w.river * (profile_value(river_salinity, s2, j, k) - s));
                EXPECT_EQ(bcrivtemp(j, k), t + w.river * (profile_value(river_temperature, s2, j, k) - t));
            }

        // The next reads of the time steps give the set after the newer one.
        const int s3 = s2 + 1;
        hyloma::Array1<double> lnm;
        hyloma::allocate(lnm, "lnm_next", 3, 0.0);
        baroclinic_3d::read_lnm_record_set(lnm);
        EXPECT_EQ(lnm(1), lnm_value(s3, 1));
        baroclinic_3d::read_boundary_profile_set(baroclinic_3d::salinity_unit, ressal1);
        EXPECT_EQ(ressal1(2, 3), profile_value(salinity_base, s3, 2, 3));
        baroclinic_3d::read_boundary_profile_set(baroclinic_3d::temperature_unit, restemp1);
        EXPECT_EQ(restemp1(3, 1), profile_value(temperature_base, s3, 3, 1));
        baroclinic_3d::read_heat_flux_set(q_heat1);
        EXPECT_EQ(q_heat1(9), flux_value(s3, 9));
        baroclinic_3d::read_river_record_set(bcrivsaln1, bcrivtempn1);
        EXPECT_EQ(bcrivsaln1(2, 2), profile_value(river_salinity, s3, 2, 2));
        EXPECT_EQ(bcrivtempn1(1, 3), profile_value(river_temperature, s3, 1, 3));
        hyloma::deallocate(lnm);
        for (int unit : {35, 36, 37, 38, 39}) io::units::close(unit);
    }
}

// --- The 3D output series ------------------------------------------------------------

// A series started anew at the hot start begins on its output grid at or
// after the hot start step, and counts its data sets from there, in the
// steps of both runs when they differ.
TEST(SetOutputTiming, ANewFileStartsOnTheOutputGridAtOrAfterTheHotStart) {
    const struct {
        const char* name;
        std::int32_t start, end, interval, iths;
        double dtdp, dtdphs;
        std::int32_t start_after, sets_after;
    } cases[] = {
        {"the hot start on the grid", 10, 1000, 20, 250, 30.0, 30.0, 250, 37},
        {"between two grid steps", 10, 1000, 20, 255, 30.0, 30.0, 270, 36},
        {"a window that starts later stays", 300, 1000, 20, 255, 30.0, 30.0, 300, 99},
        {"no interval", 10, 1000, 0, 255, 30.0, 30.0, 10, 99},
        {"a changed step", 10, 1000, 20, 250, 15.0, 30.0, 250, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        global::dtdp = c.dtdp;
        std::int32_t spool = 5, record = 9, start = c.start, sets = 99;
        hstart::setOutputTiming(spool, record, start, c.end, c.interval, sets, c.iths, c.dtdphs);
        EXPECT_EQ(spool, 0);
        EXPECT_EQ(record, 0);
        EXPECT_EQ(start, c.start_after);
        EXPECT_EQ(sets, c.sets_after);
    }
}

// I3DGV -1 starts a new node velocity file with its header; I3DGD 1
// continues the node density file and leaves the heat flux file as it
// stands, and I3DGD -1 writes the heat flux file's header anew.
TEST_F(Hotstart3DForcing, OutputFilesAreContinuedOrStartedAnewByTheirSpecifier) {
    for (int gd : {1, -1}) {
        SCOPED_TRACE(gd);
        set_up_forcing();
        ASSERT_FALSE(HasFatalFailure());
        using namespace global_3dvs;
        global::iths = 250;
        I3DGV = -1;
        nto3dgvs = 10;
        nto3dgvf = 1000;
        nspo3dgv = 20;
        n3dgv = 7;
        i3dgvrec = 40;
        I3DGD = gd;
        nto3dgds = 10;
        nto3dgdf = 1000;
        nspo3dgd = 20;
        ndset3dgd = 49;
        i3dgdrec = 2;
        write_file(dir / "fort.45", "an older velocity file\n");
        const std::string density = "density header 1\ndensity header 2\na data set after the hot start\n";
        write_file(dir / "fort.44", density);
        const std::string flux = "flux file of the writing run\n";
        write_file(dir / "fort.47", flux);
        const auto [status, err] = stop_and_stderr([] { hotstart_3D(250); });
        ASSERT_EQ(status, -1) << err << log();

        EXPECT_EQ(nto3dgvs, 250);
        EXPECT_EQ(n3dgv, 0);
        EXPECT_EQ(i3dgvrec, 2);
        const std::string velocity = read_file(dir / "fort.45");
        EXPECT_EQ(velocity.find("an older"), std::string::npos);
        EXPECT_NE(velocity.find("\n         37          9  6.0000000E+002         20          3   3\n"),
                  std::string::npos)
            << velocity;
        if (gd == 1) {
            EXPECT_EQ(read_file(dir / "fort.47"), flux);
            EXPECT_EQ(read_file(dir / "fort.44"), "density header 1\ndensity header 2\n");
        } else {
            EXPECT_NE(read_file(dir / "fort.47").find("\n         37          9   0.6000000E+03        20          1\n"),
                      std::string::npos)
                << read_file(dir / "fort.47");
        }
    }
}

// After a change of time step the 3D windows move onto this run's steps
// from their day values: a time after the hot start counts from its step
// at the new size, one before it stays.
TEST_F(Hotstart3DForcing, AChangedStepMovesTheWindowsOntoTheNewSteps) {
    set_up_forcing();
    ASSERT_FALSE(HasFatalFailure());
    using namespace global_3dvs;
    global::iths = 240;  // 7200 s at the writing run's 30 s
    global::dtdp = 15.0;
    to3dgvs = 0.125;  // 10800 s
    to3dgvf = 1.0;
    nto3dgvs = 360;
    nto3dgvf = 2880;
    to3dsds = 0.05;  // 4320 s, before the hot start
    nto3dsds = 144;
    const auto [status, err] = stop_and_stderr([] { hotstart_3D(240); });
    ASSERT_EQ(status, -1) << err << log();
    EXPECT_EQ(nto3dgvs, 240 + 240);
    EXPECT_EQ(nto3dgvf, 240 + 5280);
    EXPECT_EQ(nto3dsds, 144);
}

}  // namespace
