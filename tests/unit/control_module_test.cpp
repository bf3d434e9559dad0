// The stand-alone control-file module on small files: the echo of a complete
// reading line for line, the meteorological line of each kind with its wave
// and ice intervals, the rows whose presence depends on earlier values, the
// report of a line that cannot be read (its number, then the echo of what was
// read), the three values the module refuses, and a second reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "control/control.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wind/wind.hpp"

namespace {

// The rows of a control file, as whole lines ending in a line end.
struct Rows {
    std::string head = "A test of the control module\nctl1\n1 ! NFOVER\n0 ! NABOUT\n1 ! NSCREEN\n0 ! IHOT\n1 ! ICS\n";
    std::string im = "0 ! IM\n";
    std::string nolibf = "1 ! NOLIBF\n";
    std::string nolifa = "1 ! NOLIFA\n";
    std::string attributes = "1 ! NOLICA\n1 ! NOLICAT\n0 ! NWP\n";
    std::string nws = "0 ! NWS\n";
    std::string nramp = "1 ! NRAMP\n";
    std::string tau0 = "0.005 ! TAU0\n";
    // Empty for NWS 0, which has no meteorological line. A test that sets another NWS must fill
    // this and, where meteorological output is due, met_outputs and the NOUTGW row too.
    std::string met;
    std::string dramp = "0.5 ! DRAMP\n";
    std::string h0 = "0.1 ! H0\n";
    std::string friction = "0.0025 ! CF\n";
    std::string eslm = "5.0 ! ESLM\n";
    std::string tides = "0 ! NTIF\n0 ! NBFR\n110.0 ! ANGINN\n";
    std::string outputs = "1 0.5 2.0 90 ! NOUTE\n0 ! NSTAE\n1 0.5 2.0 90 ! NOUTV\n0 ! NSTAV\n";
    std::string met_outputs;
    std::string global_outputs = "1 0.5 2.0 360 ! NOUTGE\n0 0.0 0.0 0 ! NOUTGV\n";
    std::string end = "0 ! NFREQ\n0.5 2.0 10 0.0 ! THAS\n0 0 0 0 ! NHASE\n0 0 ! NHSTAR\n1 0 1.0e-10 25 ! ITITER\n";
    // Stays empty unless an output is in a NetCDF form; the reader then wants ten more rows after
    // ITITER.
    std::string metadata;
};

// Joins the rows in the order the reader takes them, with the rows no test varies written in
// place. A member may hold no line, one or several, so each must end in a line end or two rows
// would run together.
std::string control_file(const Rows& r) {
    return r.head + r.im + r.nolibf + r.nolifa + r.attributes + "0 ! NCOR\n0 ! NTIP\n" + r.nws + r.nramp +
           "9.81 ! G\n" + r.tau0 + "10.0 ! DTDP\n0.0 ! STATIM\n0.0 ! REFTIM\n" + r.met + "2.0 ! RNDAY\n" + r.dramp +
           "0.35 0.30 0.35 ! A00 B00 C00\n" + r.h0 + "-70.0 42.0 ! SLAM0 SFEA0\n" + r.friction + r.eslm +
           "0.0001 ! CORI\n" + r.tides + r.outputs + r.met_outputs + r.global_outputs + r.end + r.metadata;
}

// Hands a fresh set of default rows to the change by reference, so a test states just what differs
// and no change leaks into another case.
Rows rows_with(auto change) {
    Rows r;
    change(r);
    return r;
}

// A free-form line without its trailing blanks, as the meteorological echo
// joins its parts.
template <class... A>
std::string values(const A&... v) {
    std::string line = io::list_line(v...);
    // For a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // result is an empty string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Counts line ends, so a last line without one would not be counted.
int lines_in(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string echo_header(int count) {
    return io::list_line("INFO: Echoing control file after reading ", count, " lines.") + "\n";
}

// Fixture that writes a control file, reads it and captures what reaches the screen. The module
// keeps its values in globals, so a test with several cases calls back_to_mark before each one to
// drop what the last case left.
class ControlModule : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // Marked after the base set-up, so back_to_mark returns to a state in which no control
        // file has been read.
        mark_state();
    }
    void TearDown() override {
        // Unit 15 is the one the control file is read on; closing it here keeps a failed test from
        // leaving it open for the next.
        io::units::close(15);
        LogCapture::TearDown();
    }

    struct Reading {
        int status = -1;  // the stop's status, -1 when the reading completed
        std::string screen;
    };
    // Reads the text as "fort.15" with the echo on; what reached the screen.
    Reading read(const std::string& text, bool echo = true) {
        // Rewrites the same file on each call, so a test can read several texts in turn.
        testing_support::write_file(dir / "fort.15", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Reading r;
        // A stop inside the reader comes back as a status instead of ending the test program, so
        // the captures below are still ended.
        r.status = testing_support::stop_status([&] { control::readcontrolfile((dir / "fort.15").string(), echo); });
        r.screen = testing::internal::GetCapturedStdout();
        // The text is dropped, but the capture must be ended: GoogleTest allows one capture of a
        // stream at a time, and the next call would fail.
        testing::internal::GetCapturedStderr();
        return r;
    }
    // The echo of the values held, on a file unit; the screen gets the header.
    std::string echo() {
        // Replace empties the file, so a second echo in the same test does not follow the text of
        // the first.
        io::units::open(echo_unit, (dir / "echo").string(), io::units::Status::Replace, io::units::Action::Write);
        testing::internal::CaptureStdout();
        control::echocontrolfile(echo_unit);
        testing::internal::GetCapturedStdout();
        // Closed before the file is read back, so that the whole echo is in it.
        io::units::close(echo_unit);
        return testing_support::read_file(dir / "echo");
    }
    // A mesh with an elevation boundary of neta nodes and the flow-boundary
    // entries of the given codes, as the set-up leaves them.
    static void boundary_model(int neta, const std::vector<int>& codes) {
        boundaries::neta = neta;
        boundaries::NVEL = static_cast<int>(codes.size());
        // The array is indexed from 1 to NVEL while the vector starts at 0, hence the j - 1 below.
        hyloma::allocate(boundaries::lbcodei, "lbcodei", boundaries::NVEL, 0);
        for (int j = 1; j <= boundaries::NVEL; ++j) {
            boundaries::lbcodei(j) = codes[static_cast<std::size_t>(j - 1)];
            // A last digit of 2 marks a flux boundary here: 2, 22 and 52 set nfluxf, 0 does not.
            // The flag is not cleared for a list without such a code, so it relies on the state
            // before the call.
            if (codes[static_cast<std::size_t>(j - 1)] % 10 == 2) boundaries::nfluxf = 1;
        }
    }
    static constexpr int echo_unit = 997;
};

TEST_F(ControlModule, CompleteReadingIsEchoedLineForLine) {
    // Two elevation nodes call for two amplitude rows under M2. Of the five flow entries 2, 2 and
    // 52 end in 2, so the S2 flux block needs three rows.
    boundary_model(2, {0, 2, 2, 52, 0});
    const Rows rows = rows_with([](Rows& r) {
        // IM 21 brings the extra IDEN row.
        r.im = "21 ! IM\n2 ! IDEN\n";
        r.nolibf = "2 ! NOLIBF\n";
        r.nolifa = "2 ! NOLIFA\n";
        // NWP 2 calls for two attribute names. The second contains blanks and is quoted in the
        // file; it is held and echoed without its quotes.
        r.attributes = "1 ! NOLICA\n1 ! NOLICAT\n2 ! NWP\nmannings_n_at_sea_floor\n'surface directional "
                       "effective roughness length' ! quoted\n";
        // The code packs several settings: -1012 splits into NCICE 1, NRS 0 and NWS -12, the sign
        // staying with the wind kind. The echo puts the parts together again as -1012.
        r.nws = "-1012 ! NWS\n";
        // NRS is 0, so there is no wave interval and the ice interval comes directly after the
        // wind interval.
        r.met = "600.0 1200.0 ! WTIMINC CICE_TIMINC\n";
        // NRAMP 5 goes with the six ramp values on the DRAMP line below, where the default 1 has a
        // single value.
        r.nramp = "5 ! NRAMP\n";
        r.tau0 = "-5.0 ! TAU0\n0.005 0.02 ! bounds\n";
        r.dramp = "0.5 0.25 0.1 0.3 0.35 0.4 ! ramps\n";
        // With NOLIFA and NOLIBF both 2, the H0 and CF lines hold four values each instead of the
        // one value of the defaults.
        r.h0 = "0.05 2 3 0.01 ! H0 NODEDRYMIN NODEWETMIN VELMIN\n";
        r.friction = "0.0025 2.0 10.0 0.3333333 ! CF HBREAK FTHETA FGAMMA\n";
        // The rows from NFFR on are there because boundary_model has set nfluxf. The name "M2 at
        // mouth" is longer than its ten-character field and comes back as "M2 at mout".
        r.tides = "1 ! NTIF\nK1\n0.141565 0.000072921158358 0.736 1.0 20.5\n1 ! NBFR\nM2\n"
                  "0.000140518902509 1.0 30.25 ! AMIG FF FACE\nM2 at mouth\n0.5 10.0\n0.25 20.0\n95.0 ! ANGINN\n"
                  "1 ! NFFR\nS2\n0.00014544 1.0 45.0\nS2 flux\n0.5 10.0\n0.25 20.0\n0.125 30.0\n";
        // NSTAE 2 is followed by two station rows; the negative NSTAV has none, as its stations
        // come from a file.
        r.outputs = "1 0.5 2.0 90 ! NOUTE\n2 ! NSTAE\n500.0 0.0 ! mouth\n6000.0 -25.5 ! middle\n"
                    "1 0.5 2.0 90 ! NOUTV\n-2 ! NSTAV from a file\n";
        r.met_outputs = "0 0.0 0.0 0 ! NOUTM\n0 ! NSTAM\n";
        r.global_outputs = "1 0.5 2.0 360 ! NOUTGE\n0 0.0 0.0 0 ! NOUTGV\n0 0.0 0.0 0 ! NOUTGW\n";
        r.end = "1 ! NFREQ\nM2\n0.000140518902509 1.0 0.0\n0.5 2.0 10 0.0 ! THAS\n1 0 0 0 ! NHASE\n0 0 ! NHSTAR\n"
                "1 0 1.0e-10 25 ! ITITER\n";
    });
    const std::string text = control_file(rows);
    const Reading r = read(text);
    ASSERT_EQ(r.status, -1) << r.screen;
    // linenum is the number of the line being read and moves on after each one, so at the end it
    // stands one past the last row.
    EXPECT_EQ(control::linenum, lines_in(text) + 1);
    EXPECT_EQ(control::NWS, -12);
    EXPECT_EQ(control::NCICE, 1);
    EXPECT_EQ(control::NRS, 0);
    EXPECT_EQ(control::attrname(2), "surface directional effective roughness length");
    EXPECT_FALSE(io::units::is_open(15));

    // The echo uses fixed formats, so small values lose digits (1.0e-10 prints as 0.0000000) and
    // full fields touch (1.000 and 45.000 print as 1.00045.000). The blanks are part of what is
    // compared.
    const std::string expected =
        "A test of the control module          ! rundes\n"
        "ctl1          ! runid\n"
        "1          ! nfover\n"
        "0          ! nabout\n"
        "1          ! nscreen\n"
        "0          ! ihot\n"
        "1          ! ics\n"
        "21          ! im\n"
        "2          ! iden\n"
        "2          ! nolibf\n"
        "2          ! nolifa\n"
        "1          ! nolica\n"
        "1          ! nolicat\n"
        "2          ! nwp\n"
        "mannings_n_at_sea_floor          ! attrname\n"
        "surface directional effective roughness length          ! attrname\n"
        "0          ! ncor\n"
        "0          ! ntip\n"
        "-1012          ! nws\n"
        "5          ! nramp\n"
        "   9.81000          ! g\n"
        "-5.000          ! tau0\n"
        " 0.005 0.020          ! tau0fulldomainmin tau0fulldomainmax\n"
        "     10.0000000          1 dtdp\n"
        "      0.0000000          ! statim\n"
        "      0.0000000          ! reftim\n" +
        values(600.0) + " " + values(1200.0) + " ! wtiminc,cice_timinc\n" +
        "    0.2000000000E+01          ! rnday\n"
        " 0.500 0.250 0.100 0.300 0.350 0.400          ! dramp,drampextflux,fluxsettlingtime,drampintflux,"
        "drampelev,dramptip\n"
        " 0.350 0.300 0.350          ! a00, b00, c00\n"
        "      0.0500000 2 3 0.010          ! h0, int, int, velmin\n"
        "    -70.0000000     42.0000000          ! slam0, sfea0\n"
        "      0.0025000      2.0000000     10.0000000      0.3333333          ! cf, hbreak, ftheta, fgamma\n"
        "      5.0000000          ! eslm\n"
        "      0.0001000          ! cori\n"
        "1          ! ntif\n"
        "   K1          ! tipotag\n"
        "      0.1415650      0.0000729      0.7360000      1.0000000     20.5000000          ! "
        "tpk(i),amigt(i),etrf(i),fft(i),facet(i)\n"
        "1          ! nbfr\n"
        "   M2          ! bountag\n"
        "      0.0001405      1.0000000     30.2500000          ! amig(i),ff(i),face(i)\n"
        "M2 at mout          ! alpha(i)\n"
        "      0.5000000     10.0000000          ! emo(i,j), efa(i,j)\n"
        "      0.2500000     20.0000000          ! emo(i,j), efa(i,j)\n"
        "     95.0000000          ! anginn\n"
        "1          ! nffr\n"
        "S2             ! fbountag(i)\n"
        " 0.000 1.00045.000          ! famig(i),fff(i),fface(i)\n"
        "S2 flux             ! nffr_alpha(i)\n"
        " 0.50010.000          ! qnam(i,j), qnph(i,j)\n"
        " 0.25020.000          ! qnam(i,j), qnph(i,j)\n"
        " 0.12530.000          ! qnam(i,j), qnph(i,j)\n"
        "1  0.500 2.000 90          ! noute,toutse,toutfe,nspoole\n"
        "2          ! nstae\n"
        "    500.0000000      0.0000000          ! lon lat\n"
        "   6000.0000000    -25.5000000          ! lon lat\n"
        "1       0.5000000      2.0000000 90          ! noutv,toutsv,toutfv,nspoolv\n"
        "-2          ! nstav\n"
        "0       0.0000000      0.0000000 0          ! noutm,toutsm,toutfm,nspoolm\n"
        "0          ! nstam\n"
        "1       0.5000000      2.0000000 360          ! noutge,toutsge,toutfge,nspoolge\n"
        "0       0.0000000      0.0000000 0          ! noutgv,toutsgv,toutfgv,nspoolgv\n"
        "0       0.0000000      0.0000000 0          ! noutgw,toutsgw,toutfgw,nspoolgw\n"
        "1          ! nfreq\n"
        "M2                  ! namefr(i)\n"
        "      0.0001405      1.0000000      0.0000000          ! hafreq(i),haff(i),haface(i)\n"
        "      0.5000000      2.0000000 10       0.0000000          ! thas,thaf,nhainc,fmv\n"
        "1 0 0 0          ! nhase,nhasv,nhage,nhagv\n"
        "0 0          ! nhstar,nhsinc\n"
        "1 0      0.0000000 25          ! ititer,isldia,convcr,itmax\n";
    EXPECT_EQ(r.screen, echo_header(lines_in(text) + 1) + expected);
    // Each row gives one echo line, whatever the number of values on it, so a mismatch here points
    // at a row missing from the expected text.
    EXPECT_EQ(lines_in(expected), lines_in(text));
    // The echo may be repeated, to any unit, with the values held then.
    EXPECT_EQ(echo(), expected);
}

// The digits of NWS decide which intervals are on the line: in 1205 the thousands digit brings the
// ice interval, the hundreds digit the wave interval and the 5 the wind interval, in the order
// wind, wave, ice.
TEST_F(ControlModule, MeteorologicalLineOfEachKindWithItsIntervals) {
    struct Case {
        std::string nws;
        std::string met;  // whole lines
        double wtiminc, rstiminc, cice_timinc;
        std::string echo;  // the echo of the meteorological lines
    };
    // Kind 1 reads its line but uses nothing of it, and the echo is an empty line. Kind 11 takes
    // nothing from its line either, yet has a fixed interval of 10800. Kind 103 needs two lines, a
    // date and a grid, with the wave interval after the wind interval on the second.
    const std::vector<Case> cases = {
        {"1205", "900 3600 1800 ! three words\n", 900.0, 3600.0, 1800.0,
         values(900.0) + " " + values(3600.0) + " " + values(1800.0) + " ! wtiminc,rstiminc,cice_timinc\n"},
        {"100", "3600\n", 0.0, 3600.0, 0.0, " " + values(3600.0) + ",rstiminc\n"},
        {"1", "anything at all\n", 0.0, 0.0, 0.0, "\n"},
        {"11", "\n", 10800.0, 0.0, 0.0, values(10800.0) + " ! wtiminc\n"},
        {"103", "2012 10 29 6 30 15.5\n73 61 45.0 -80.0 0.25 0.25 21600 7200\n", 21600.0, 7200.0, 0.0,
         values(2012, 10, 29, 6, 30, 15.5) + " ! irefyr,irefmo,irefday,irefhr,irefmin,refsec\n" +
             values(73, 61, 45.0, -80.0, 0.25, 0.25, 21600.0) + " " + values(7200.0) +
             " ! nwlat,nwlon,wlatmax,wlonmin,wlatinc,wloninc,wtiminc,rstiminc\n"},
        {"129", "2012 10 29 6 18 0.9 900 1 0 3600\n", 900.0, 3600.0, 0.0,
         values(2012, 10, 29, 6, 18, 0.9, 900.0, 1.0, 0.0) + " " + values(3600.0) +
             " ! irefyr,irefmo,irefday,irefhr,stormnumber,bladj,wtiminc, purevortex, purebackg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nws);
        back_to_mark();
        const Rows rows = rows_with([&](Rows& r) {
            r.nws = c.nws + " ! NWS\n";
            r.met = c.met;
            // NWS 100 is waves without wind, so its wind kind is 0 and the three meteorological
            // output rows must be left out; with them the rows after would be read out of place.
            if (c.nws != "100") {
                r.met_outputs = "0 0.0 0.0 0 ! NOUTM\n0 ! NSTAM\n";
                r.global_outputs += "0 0.0 0.0 0 ! NOUTGW\n";
            }
        });
        const std::string text = control_file(rows);
        const Reading r = read(text, false);
        ASSERT_EQ(r.status, -1) << r.screen;
        EXPECT_EQ(control::WTIMINC, c.wtiminc);
        EXPECT_EQ(control::RSTIMINC, c.rstiminc);
        EXPECT_EQ(control::CICE_TIMINC, c.cice_timinc);
        const std::string e = echo();
        // The leading line end makes the whole number match; without it a search for 1 would also
        // find the end of 11.
        EXPECT_NE(e.find("\n" + c.nws + "          ! nws\n"), std::string::npos) << e;
        // Tied to the REFTIM row before and the RNDAY row after, so an extra or missing
        // meteorological line fails the test.
        EXPECT_NE(e.find("      0.0000000          ! reftim\n" + c.echo + "    0.2000000000E+01          ! rnday\n"),
                  std::string::npos)
            << e;
        EXPECT_EQ(lines_in(e), lines_in(text));
        // The gridded kinds set the grid of their fixed sizes in the wind
        // module.
        const std::vector<int> grid = {wind::nwlat, wind::nwlon};
        // The line of kind 11 is empty, so these sizes come from the module itself; those of kind
        // 103 are the 73 and 61 on its grid line.
        if (c.nws == "11") {
            EXPECT_EQ(grid, std::vector<int>({271, 181}));
        }
        if (c.nws == "103") {
            EXPECT_EQ(grid, std::vector<int>({73, 61}));
        }
    }
}

TEST_F(ControlModule, RowsPresentByEarlierValues) {
    struct Case {
        const char* what;
        Rows rows;
        int expected_lines;  // lines read
    };
    // 44 lines; the cases state their length as a difference from it.
    const int base = lines_in(control_file(Rows{}));
    const std::vector<Case> cases = {
        // IDEN only for IM 21 and 31: an IM of 20 has none.
        {"IM 20", rows_with([](Rows& r) { r.im = "20 ! IM\n"; }), base},
        {"IM 31", rows_with([](Rows& r) { r.im = "31 ! IM\n-1 ! IDEN\n"; }), base + 1},
        // The TAU0 bounds from -5.99 (as a 4-byte real) to -5.0.
        {"TAU0 -5.9899", rows_with([](Rows& r) { r.tau0 = "-5.9899 ! TAU0\n0.005 0.02 ! bounds\n"; }), base + 1},
        {"TAU0 -5.99", rows_with([](Rows& r) { r.tau0 = "-5.99 ! TAU0\n"; }), base},
        {"TAU0 -6.0", rows_with([](Rows& r) { r.tau0 = "-6.0 ! TAU0\n"; }), base},
        // Stations from a file: no station line.
        {"NSTAE -2", rows_with([](Rows& r) { r.outputs = "1 0.5 2.0 90\n-2\n1 0.5 2.0 90\n0\n"; }), base},
        // The metadata lines of the NetCDF forms.
        {"NOUTGE 5", rows_with([](Rows& r) {
             // One output in NetCDF form is enough to call for the ten metadata rows: nine texts
             // and a date.
             r.global_outputs = "5 0.5 2.0 360\n0 0.0 0.0 0\n";
             r.metadata = "t\ni\ns\nh\nr\nc\nho\nco\nct\n2012-01-01\n";
         }),
         base + 10},
        {"NHSTAR 367", rows_with([](Rows& r) {
             // The global outputs keep their ASCII default here, so it is NHSTAR alone that calls
             // for the metadata.
             r.end = "0\n0.5 2.0 10 0.0\n0 0 0 0\n367 100\n1 0 1.0e-10 25\n";
             r.metadata = "t\ni\ns\nh\nr\nc\nho\nco\nct\n2012-01-01\n";
         }),
         base + 10},
        // The passive scalar lines and the lateral viscosity pair of IM 10.
        {"IM 10", rows_with([](Rows& r) {
             // Adds three rows: two for the scalar stations and one for the scalar output at every
             // node. The second viscosity shares the ESLM row and adds none.
             r.im = "10 ! IM\n";
             r.eslm = "5.0 2.0 ! ESLM ESLC\n";
             r.outputs += "0 0.0 0.0 0\n0\n";
             r.global_outputs += "0 0.0 0.0 0\n";
         }),
         base + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        const std::string text = control_file(c.rows);
        // Checks the text of the case before the reader sees it, so a slip in the table is not
        // taken for a fault of the reader.
        ASSERT_EQ(lines_in(text), c.expected_lines);
        const Reading r = read(text, false);
        ASSERT_EQ(r.status, -1) << r.screen;
        // A reader that skipped a row the file holds would finish with a smaller number; one that
        // wanted a row too many would run into the end of the file and stop.
        EXPECT_EQ(control::linenum, c.expected_lines + 1);
        EXPECT_EQ(lines_in(echo()), c.expected_lines);
    }
    // The last case kept its values: the metadata switch stays as read.
    EXPECT_FALSE(control::readmetadata);
    EXPECT_EQ(control::ESLC, 2.0);
}

TEST_F(ControlModule, FluxBoundariesWithoutPeriodicConstituents) {
    // Code 22 ends in 2, so the NFFR row is due although there are no elevation nodes. With NFFR 0
    // no constituent rows follow it, and the NOUTE row comes next.
    boundary_model(0, {0, 22, 22});
    const Rows rows = rows_with([](Rows& r) { r.tides = "0\n0\n110.0\n0 ! NFFR\n"; });
    const std::string text = control_file(rows);
    ASSERT_EQ(read(text, false).status, -1);
    const std::string e = echo();
    EXPECT_NE(e.find("    110.0000000          ! anginn\n0          ! nffr\n1  0.500"), std::string::npos) << e;
    EXPECT_EQ(lines_in(e), lines_in(text));
}

TEST_F(ControlModule, UnreadableLineIsReportedWithTheLinesReadSoFar) {
    // A read error on line 7: its number, then seven echo lines, the seventh
    // with ICS as held.
    {
        const Rows rows = rows_with([](Rows& r) {
            r.head = "A test of the control module\nctl1\n1 ! NFOVER\n0 ! NABOUT\n1 ! NSCREEN\n0 ! IHOT\nx ! ICS\n";
        });
        const Reading r = read(control_file(rows));
        // Status 2 stands for a file that could not be read; a value that was read but refused
        // stops with 1.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.screen, "ERROR: Reading line 7 gave the following error code: 1.\n" + echo_header(7) +
                                "A test of the control module          ! rundes\nctl1          ! runid\n"
                                "1          ! nfover\n0          ! nabout\n1          ! nscreen\n"
                                "0          ! ihot\n0          ! ics\n");
        EXPECT_FALSE(io::units::is_open(15));
    }
    // The file ends after line 30 where line 31 is due.
    {
        back_to_mark();
        const std::string whole = control_file(Rows{});
        std::string cut;
        // Copies the first 30 rows with their line ends, up to and including CORI, so the NTIF row
        // is the first one missing.
        for (std::size_t pos = 0, n = 0; n < 30; ++n) {
            const std::size_t end = whole.find('\n', pos);
            cut += whole.substr(pos, end - pos + 1);
            pos = end + 1;
        }
        const Reading r = read(cut);
        EXPECT_EQ(r.status, 2);
        ASSERT_TRUE(r.screen.starts_with("ERROR: Reached premature end of file on line 31.\n" + echo_header(31)))
            << r.screen;
        // The error line and the echo header, then 31 echo rows, the last one for the line that
        // was not there.
        EXPECT_EQ(lines_in(r.screen), 2 + 31);
    }
    // With NWS 0 there is no meteorological line, so a fault on the RNDAY
    // line names the RNDAY line itself.
    {
        back_to_mark();
        std::string text = control_file(Rows{});
        text.replace(text.find("2.0 ! RNDAY"), 3, "2.x");
        const Reading r = read(text, false);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.screen.starts_with("ERROR: Reading line 23 gave the following error code: 1.\n")) << r.screen;
    }
    // A meteorological line short of the words its intervals need: the
    // comma does not divide words, so "900,3600" is one word.
    {
        back_to_mark();
        const Rows rows = rows_with([](Rows& r) {
            r.nws = "102 ! NWS\n";
            r.met = "900,3600\n";
            r.met_outputs = "0 0.0 0.0 0\n0\n";
            r.global_outputs += "0 0.0 0.0 0\n";
        });
        const Reading r = read(control_file(rows), false);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.screen.starts_with("ERROR: Reached premature end of file on line 23.\n")) << r.screen;
        // The number in the single word ends at the comma, so the wind interval has been stored as
        // 900 before the missing word is noticed.
        EXPECT_EQ(control::WTIMINC, 900.0);
    }
}

TEST_F(ControlModule, RefusesValuesThatGiveNoLayout) {
    struct Case {
        Rows rows;
        std::string message;
        double rnday;  // RNDAY as held at the stop
    };
    // The held RNDAY shows how far the reading got. A wrong NRAMP or NOLIBF is refused after RNDAY
    // has been read as 2.0, while NWS 20 and -30 are refused earlier, with RNDAY still 0.
    const std::vector<Case> cases = {
        {rows_with([](Rows& r) { r.nramp = "9 ! NRAMP\n"; }),
         "ERROR: The value of nramp is 9 but this is not a valid value.\n", 2.0},
        {rows_with([](Rows& r) { r.nramp = "-1 ! NRAMP\n"; }),
         "ERROR: The value of nramp is -1 but this is not a valid value.\n", 2.0},
        {rows_with([](Rows& r) { r.nolibf = "3 ! NOLIBF\n"; }),
         "ERROR: The value of nolibf is 3 but this is not a valid value.\n", 2.0},
        {rows_with([](Rows& r) {
             r.nws = "20 ! NWS\n";
             r.met = "2012 10 29 6 18 0.9 1\n";
         }),
         "ERROR: The value of nws is     20 but this is not a valid value.\n", 0.0},
        {rows_with([](Rows& r) {
             r.nws = "-30 ! NWS\n";
             r.met = "2012 10 29 6 18 0.9 1\n";
         }),
         "ERROR: The value of nws is    -30 but this is not a valid value.\n", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        back_to_mark();
        const Reading r = read(control_file(c.rows));
        EXPECT_EQ(r.status, 1);
        // The echo is switched on, yet the message is all that reaches the screen: a refused value
        // stops the reading without an echo.
        EXPECT_EQ(r.screen, c.message);
        EXPECT_EQ(control::RNDAY, c.rnday);
        EXPECT_FALSE(io::units::is_open(15));
    }

    // The echo refuses the same values at their rows, on its own unit.
    back_to_mark();
    // A good reading first, so that the values echoed below are valid apart from the one changed
    // on each pass.
    ASSERT_EQ(read(control_file(Rows{}), false).status, -1);
    for (auto [value, text] : {std::pair{&control::NRAMP, "ERROR: The value of nramp is 9"},
                               std::pair{&control::NOLIBF, "ERROR: the value of nolibf is 9"}}) {
        // The old value is put back at the end of the pass, so that each echo meets one wrong
        // value.
        const int kept = *value;
        *value = 9;
        io::units::open(echo_unit, (dir / "echo").string(), io::units::Status::Replace, io::units::Action::Write);
        testing::internal::CaptureStdout();
        EXPECT_EQ(testing_support::stop_status([] { control::echocontrolfile(echo_unit); }), 1);
        testing::internal::GetCapturedStdout();
        io::units::close(echo_unit);
        const std::string e = testing_support::read_file(dir / "echo");
        // The message goes to the unit of the echo, after the rows already written, and nothing
        // may follow it.
        EXPECT_TRUE(e.ends_with(std::string(text) + " but this is not a valid value.\n")) << e;
        *value = kept;
    }
}

TEST_F(ControlModule, ReadsAgainWithFreshArraysAndRefusesAMissingFile) {
    const Rows rows = rows_with([](Rows& r) {
        // One attribute, one tidal constituent and one station make the reader allocate arrays
        // whose sizes come from the file.
        r.attributes = "1\n1\n1 ! NWP\nprimitive_weighting_in_continuity_equation\n";
        r.tides = "1\nK1\n0.14 0.0000729 0.736 1.0 20.5\n0\n110.0\n";
        r.outputs = "1 0.5 2.0 90\n1\n500.0 0.0\n1 0.5 2.0 90\n0\n";
    });
    const std::string text = control_file(rows);
    ASSERT_EQ(read(text, false).status, -1);
    // There is no back_to_mark in between, so the second reading meets the arrays of the first and
    // must be able to allocate them again.
    const Reading again = read(text, false);
    ASSERT_EQ(again.status, -1) << again.screen;
    // The name is padded with blanks to five characters.
    EXPECT_EQ(control::TIPOTAG(1), "K1   ");
    EXPECT_EQ(control::XEL(1), 500.0);

    // From here the reader is called directly, because read() would write the file again.
    std::filesystem::remove(dir / "fort.15");
    testing::internal::CaptureStdout();
    EXPECT_EQ(testing_support::stop_status([&] { control::readcontrolfile((dir / "fort.15").string(), true); }), 2);
    testing::internal::GetCapturedStdout();
    // The reason is looked for in the log; the captured screen text is dropped.
    EXPECT_NE(log().find("was not found."), std::string::npos);
}

}  // namespace
