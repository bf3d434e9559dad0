// The set-up of the output descriptors: every file gets its name, whether
// or not it is written, in the directory its format asks for; the format
// specifiers that the end-of-run files derive from the elevation output; the
// start values of the running extremes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "write_output/write_output.hpp"

namespace {

using namespace write_output;

// Fixture for the descriptor tests: two nodes, two distinct directory names and three
// running-extreme arrays holding values that set-up must replace. Each test sets what it needs in
// the globals, calls initOutput2D and reads the descriptors back.
class OutputSetup : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // The two directories differ so that the prefix of a file name alone shows which one was
        // chosen.
        sizes::LOCALDIR = "/local";
        sizes::GLOBALDIR = "/global";
        mesh::NP = 2;
        hyloma::allocate(global::etamax, "etamax", 2, 0.0);
        hyloma::allocate(global::etamax_time, "etamax_time", 2, 0.0);
        // Starts at 5.0 because its expected start value is 0.0; an array already at zero could
        // not show that set-up had written to it.
        hyloma::allocate(global::umax, "umax", 2, 5.0);
    }
};

TEST_F(OutputSetup, EveryFileIsNamedInTheDirectoryOfItsFormat) {
    global::NOUTGE = 0;
    initOutput2D(0.0);
    struct Case {
        // A reference, so the check reads the live descriptor that initOutput2D filled and not a
        // copy.
        const Outputdatadescript_t& d;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{elevstadescript, "/local/fort.61"},
                                           {elevdescript, "/local/fort.63"},
                                           {etamaxdescript, "/local/maxele.63"},
                                           {rsdescript, "/local/rads.64"},
                                           {nodecodeoutdescript, "/local/nodecode.63"},
                                           {noffoutdescript, "/local/noff.100"},
                                           {winddragdescript, "/local/windDrag.173"},
                                           {dynamicwaterlevelcorrectionstadescript,
                                            "/local/dynamicWaterlevelCorrection.61"},
                                           // Without weirs the record keeps its defaults.
                                           {weirelevdescript, "/local/fort.0"}}) {
        EXPECT_EQ(c.d.file_name, c.name);
    }
    // A NetCDF specifier would put the file in the global directory; its
    // negative form does not.
    global::NOUTGE = 3;
    // Names are worked out during set-up, so each change of NOUTGE needs another call before the
    // name is read.
    initOutput2D(0.0);
    EXPECT_EQ(elevdescript.file_name, "/global/fort.63");
    global::NOUTGE = -3;
    initOutput2D(0.0);
    EXPECT_EQ(elevdescript.file_name, "/local/fort.63");
}

TEST_F(OutputSetup, EndOfRunFilesDeriveTheirFormatFromTheElevationOutput) {
    struct Case {
        int noutge;
        int maxele;
        int bathy;
        int rising;
        int nodecode;
    };
    // The maximum elevation file keeps the specifiers 1, 2 and 4 with their sign, while 7 falls
    // back to 1. Bathymetry also turns 4 and -4 into 1. The rising file takes the negative of the
    // magnitude, so 2 gives -2 and -4 stays -4. The nodecode file gets 1 for every nonzero row.
    // The closing zero row follows nonzero ones, so it also shows that old specifiers are cleared.
    for (const Case& c : std::vector<Case>{{1, 1, 1, -1, 1},
                                           {2, 2, 2, -2, 1},
                                           {-1, -1, -1, -1, 1},
                                           {4, 4, 1, -4, 1},
                                           {-4, -4, 1, -4, 1},
                                           {7, 1, 1, -1, 1},
                                           {0, 0, 0, 0, 0}}) {
        global::NOUTGE = c.noutge;
        initOutput2D(0.0);
        EXPECT_EQ(etamaxdescript.specifier, c.maxele) << c.noutge;
        EXPECT_EQ(bathydescript.specifier, c.bathy) << c.noutge;
        EXPECT_EQ(endrisinginundescript.specifier, c.rising) << c.noutge;
        EXPECT_EQ(nodecodeoutdescript.specifier, c.nodecode) << c.noutge;
        // A nonzero specifier does not by itself turn writing on: the switch stays false in every
        // row.
        EXPECT_FALSE(endrisinginundescript.write_switch);
        EXPECT_FALSE(etamaxdescript.write_switch);
    }
}

TEST_F(OutputSetup, RunningExtremesStartFromTheirMissingValues) {
    initOutput2D(0.0);
    EXPECT_EQ(global::etamax(2), -99999.0);
    EXPECT_EQ(global::etamax_time(1), -99999.0);
    EXPECT_EQ(global::umax(1), 0.0);
    // The table is indexed from 0, unlike the node arrays, and holds pointers, so these checks
    // compare addresses and fix the position of each descriptor.
    EXPECT_EQ(ptr[0].descript, &elevstadescript);
    EXPECT_EQ(ptr[33].descript, &dynamicwaterlevelcorrectionstadescript);
}

}  // namespace
