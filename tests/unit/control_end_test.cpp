// The last lines of the run control file read from in-memory text: the
// harmonic analysis window turned into steps, the harmonic result switches
// (the NetCDF forms recorded, the forms no writer has refused like an
// invalid value), the hot start output line in each of its forms, the
// solver line's report level, the notice on stations in partly wet
// elements, the refusal of a count or window that cannot be held, and the
// list of requests this version cannot run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "io/text_reader.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;

const std::string terminating = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";
const std::string solver_heading = "\n\n SOLVER INFORMATION OUTPUT : \n";

// Rows 47 to 51 without constituents, with the lines given.
struct EndRows {
    std::string nfreq = "0";
    std::string window = "0.0 1.0 10 0.0";
    std::string switches = "0 0 0 0";
    std::string hotstart = "0 0";
    std::string solver = "1 0 1.0e-5 25";
};

std::string end_rows(const EndRows& r) {
    return r.nfreq + "  ! NFREQ\n" + r.window + "  ! THAS THAF NHAINC FMV\n" + r.switches + "  ! NHASE ...\n" +
           r.hotstart + "  ! NHSTAR NHSINC\n" + r.solver + "  ! ITITER ISLDIA CONVCR ITMAX\n";
}

EndRows with(auto change) {
    EndRows r;
    change(r);
    return r;
}

class EndRowsTest : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // A day of 30-second steps from day 0 of a 2D run.
        global::dtdp = 30.0;
        global::nt = 2880;
        global::C2DDI = true;
        mark_state();
    }

    // Reads the rows; the stop status, -1 when the rows were read through.
    // What they logged is in the log from log_mark_ on.
    int read(const std::string& text) {
        global::initlogging();
        global::setmessagesource("read_input");
        log_mark_ = log().size();
        screen_mark_ = screen().size();
        return stop_status([&] {
            io::TextReader in = io::TextReader::from_text(text, "fort.15");
            read_input_steps::read_harmonics_hotstart_solver(in);
        });
    }
    std::string new_log() { return log().substr(log_mark_); }
    std::string new_screen() { return screen().substr(screen_mark_); }

private:
    std::size_t log_mark_ = 0;
    std::size_t screen_mark_ = 0;
};

}  // namespace

TEST_F(EndRowsTest, HotStartOutputLineInEachForm) {
    struct Case {
        std::string line;
        int status;
        std::string log;  // from the hot start heading to the solver heading or the stop
        int nhsinc;       // after the line
        bool netcdf;
    };
    const std::string head = "INFO: read_input: HOT START OUTPUT INFORMATION :\n";
    auto every = [](const std::string& steps) {
        return "\n     HOT START OUTPUT WILL BE WRITTEN TO UNIT 67 OR 68 EVERY " + steps + " TIME STEPS\n";
    };
    const std::string binary = "INFO: read_input: HOT START OUTPUT WILL BE GENERATED IN NON-PORTABLE BINARY FORMAT.\n";
    const std::vector<Case> cases = {
        {"0 0", -1,
         head + "ECHO: read_input: NHSTAR=  0 NHSINC=       0.\n"
                "INFO: read_input: HOT START OUTPUT WILL NOT BE GENERATED.\n" +
             every("         0"),
         1, false},
        {"68 100", -1,
         head + "ECHO: read_input: NHSTAR= 68 NHSINC=     100.\n" + binary + every("       100") +
             "\n     HYLOMA will stop after writing to unit  68\n",
         100, false},
        {"-1 -5", -1,
         head + "ECHO: read_input: NHSTAR= -1 NHSINC=      -5.\n"
                "INFO: read_input: HOT START OUTPUT WILL BE GENERATED IN NON-PORTABLE BINARY FORMAT IN "
                "TIME-STAMPED FILES.\n" +
             every("        -5"),
         1, false},
        {"367 10", -1,
         head + "ECHO: read_input: NHSTAR=367 NHSINC=      10.\n"
                "INFO: read_input: HOT START OUTPUT WILL BE GENERATED IN PORTABLE NETCDF CLASSIC / NETCDF3 FORMAT.\n" +
             every("        10") + "\n     HYLOMA will stop after writing to unit 367\n",
         10, true},
        {"5 10", -1,
         head + "ECHO: read_input: NHSTAR=  5 NHSINC=      10.\n"
                "INFO: read_input: HOT START OUTPUT WILL BE GENERATED IN PORTABLE NETCDF CLASSIC / NETCDF4 (HDF5) "
                "FORMAT.\n" +
             every("        10"),
         10, true},
        {"1 0", 1,
         head + "ECHO: read_input: NHSTAR=  1 NHSINC=       0.\n" + binary +
             "ERROR: read_input: Input value of NHSINC is 0 but the input value of NHSTAR is nonzero.\n"
             "ERROR: read_input: Please specify a time step increment for writing hotstart files.\n" +
             terminating,
         0, false},
        {"2 10", 1,
         head + "ECHO: read_input: NHSTAR=  2 NHSINC=      10.\n"
                "ERROR: read_input: Input value of NHSTAR is invalid.\n" +
             terminating,
         10, false},
    };
    for (const Case& c : cases) {
        back_to_mark();
        EXPECT_EQ(read(end_rows(with([&](EndRows& r) { r.hotstart = c.line; }))), c.status) << c.line;
        std::string text = new_log();
        text = text.substr(text.find(head));
        if (c.status < 0) text = text.substr(0, text.find(solver_heading));
        EXPECT_EQ(text, c.log) << c.line;
        EXPECT_EQ(global::NHSINC, c.nhsinc) << c.line;
        EXPECT_EQ(global::usenetcdf, c.netcdf) << c.line;
    }
}

TEST_F(EndRowsTest, SolverReportLevelOutsideItsRange) {
    const std::string warning =
        "\n\n\n\n !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR !!!!!!!!!\n\n"
        " ISLDIA (A UNIT 15 INPUT PARAMETER) MUST BE 0-5\n PLEASE CHECK YOUR INPUT\n";
    const std::string overridden =
        "\n PROGRAM WILL OVERRIDE SPECIFIED INPUT AND SET ISLDIA EQUAL TO 0 \n\n"
        " !!!!!! EXECUTION WILL CONTINUE !!!!!!\n\n\n";
    const std::string terminated = "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";
    struct Case {
        std::string line;
        int nfover;
        int status;
        std::string after_heading;
        int isldia;
    };
    const std::vector<Case> cases = {
        {"1 5 1.0e-6 30", 0, -1, "", 5},
        {"1 -1 1.0e-6 30", 1, -1, warning + overridden, 0},
        {"0 6 1.0e-6 30", 1, -1, warning + overridden, 0},
        // Without NFOVER the run stops with no further text.
        {"1 6 1.0e-6 30", 0, 1, warning + terminated, 6},
    };
    for (const Case& c : cases) {
        back_to_mark();
        global::NFOVER = c.nfover;
        EXPECT_EQ(read(end_rows(with([&](EndRows& r) { r.solver = c.line; }))), c.status) << c.line;
        EXPECT_TRUE(new_log().ends_with(solver_heading + c.after_heading)) << c.line << "\n" << new_log();
        EXPECT_EQ(new_screen(), c.after_heading) << c.line;
        EXPECT_EQ(gwce::ISLDIA, c.isldia) << c.line;
    }
    EXPECT_EQ(global::ititer, 1);
    EXPECT_EQ(gwce::convcr, 1.0e-6);
    EXPECT_EQ(gwce::itmax, 30);
}

TEST_F(EndRowsTest, HarmonicWindowFallsOnTimeSteps) {
    struct Case {
        double statim;
        std::string window;
        int ithas, ithaf, itmv;
        double thas, thaf;
    };
    const double step = 30.0 / 86400.0;
    const std::vector<Case> cases = {
        // 1.3 and 1.7 steps after the start round to steps 1 and 2; the
        // window's days move onto those steps.
        {1.0, "1.00045138888888889 1.000590277777777778 1 0.0", 1, 2, 2, 1.0 + step, 1.0 + 2 * step},
        // Means and variances over the last quarter of steps 100 to 500.
        {0.0, "0.034722222222222222 0.17361111111111111 1 0.25", 100, 500, 400, 100 * step, 500 * step},
        // A window that ends after the run keeps its step beyond NT.
        {0.0, "0.0 5.0 1 1.0", 0, 14400, 0, 0.0, 5.0},
    };
    for (const Case& c : cases) {
        back_to_mark();
        global::STATIM = c.statim;
        EXPECT_EQ(read(end_rows(with([&](EndRows& r) { r.window = c.window; }))), -1) << c.window;
        EXPECT_EQ(harm::ithas, c.ithas) << c.window;
        EXPECT_EQ(harm::ithaf, c.ithaf) << c.window;
        EXPECT_EQ(harm::itmv, c.itmv) << c.window;
        EXPECT_DOUBLE_EQ(harm::thas, c.thas) << c.window;
        EXPECT_DOUBLE_EQ(harm::thaf, c.thaf) << c.window;
        // Without constituents there is no analysis and no mean and
        // variance check, whatever the window says.
        EXPECT_FALSE(harm::CHARMV);
        EXPECT_EQ(sizes::MNHARF, 1);
        EXPECT_NE(new_log().find("\n\n\n\n     NO HARMONIC ANALYSIS WILL BE DONE\n"), std::string::npos);
    }
}

TEST_F(EndRowsTest, HarmonicSwitches) {
    struct Case {
        std::string line;
        int nfover;
        int status;
        std::vector<std::string> lines;  // logged after the echo, in order
        std::vector<int> after;
        bool netcdf;
    };
    const std::vector<Case> cases = {
        {"1 0 0 1", 0, -1,
         {"INFO: checkHarmonicParameters: STATION ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 51 IN ASCII "
          "FORMAT.\n",
          "INFO: checkHarmonicParameters: FULL DOMAIN VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 54 ASCII "
          "FORMAT.\n"},
         {1, 0, 0, 1}, false},
        // The NetCDF forms are recorded for the refusal at the end of input.
        {"0 3 5 0", 0, -1,
         {"INFO: checkHarmonicParameters: STATION VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 52 IN NETCDF "
          "FORMAT.\n",
          "INFO: checkHarmonicParameters: FULL DOMAIN ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 53 IN "
          "NETCDF FORMAT.\n"},
         {0, 3, 5, 0}, true},
        // 2 and 4 pass the check, but no writer has them: said at once.
        {"2 0 4 9", 1, -1,
         {"INFO: checkHarmonicParameters: STATION ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 51 IN NETCDF "
          "FORMAT.\n",
          "WARNING: checkHarmonicParameters: NHASE = 2 is not an output format this version writes: the station "
          "elevation harmonic analysis (\"fort.51\") will not be written.\n",
          "INFO: checkHarmonicParameters: FULL DOMAIN ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 53 IN "
          "NETCDF FORMAT.\n",
          "WARNING: checkHarmonicParameters: NHAGE = 4 is not an output format this version writes: the full domain "
          "elevation harmonic analysis (\"fort.53\") will not be written.\n",
          "WARNING: checkHarmonicParameters: Input value of NHAGV is not valid.\n",
          "WARNING: checkHarmonicParameters: NHAGV will be set to zero.\n"},
         {2, 0, 4, 0}, false},
        {"0 4 0 0", 0, -1,
         {"WARNING: checkHarmonicParameters: NHASV = 4 is not an output format this version writes: the station "
          "velocity harmonic analysis (\"fort.52\") will not be written.\n"},
         {0, 4, 0, 0}, false},
        {"0 0 0 10", 0, 1,
         {"WARNING: checkHarmonicParameters: Input value of NHAGV is not valid.\n",
          "ERROR: harmonicTerminate: HYLOMA terminating.\n"},
         {0, 0, 0, 10}, false},
    };
    for (const Case& c : cases) {
        back_to_mark();
        global::NFOVER = c.nfover;
        EXPECT_EQ(read(end_rows(with([&](EndRows& r) { r.switches = c.line; }))), c.status) << c.line;
        const std::string text = new_log();
        std::size_t at = text.find("ECHO: read_input: NHASE=");
        ASSERT_NE(at, std::string::npos) << text;
        for (const std::string& line : c.lines) {
            const std::size_t next = text.find(line, at);
            EXPECT_NE(next, std::string::npos) << c.line << ": " << line << text;
            if (next != std::string::npos) at = next;
        }
        EXPECT_EQ((std::vector<int>{harm::NHASE, harm::NHASV, harm::NHAGE, harm::NHAGV}), c.after) << c.line;
        EXPECT_EQ(global::usenetcdf, c.netcdf) << c.line;
        // Without constituents no analysis runs.
        EXPECT_EQ(harm::iharind, 0);
    }
    back_to_mark();
    ASSERT_EQ(read(end_rows(with([](EndRows& r) { r.switches = "0 5 0 0"; }))), -1);
    EXPECT_NE(new_log().find("ECHO: read_input: NHASE=0 NHASV=5 NHAGE=0 NHAGV=0.\n"), std::string::npos);
}

TEST_F(EndRowsTest, CountsAndWindowsThatCannotBeHeldAreRefused) {
    {
        EXPECT_EQ(read(end_rows(with([](EndRows& r) { r.nfreq = "-2"; }))), 1);
        const std::string refused =
            "\n\n\n\n !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!\n\n"
            " YOUR SELECTION OF NFREQ (A UNIT 15 INPUT PARAMETER) IS NOT AN ALLOWABLE VALUE\n"
            " PLEASE CHECK YOUR INPUT\n\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";
        EXPECT_TRUE(new_log().ends_with("CONSTITUENTS\n\n" + refused + terminating)) << new_log();
        EXPECT_TRUE(new_screen().starts_with(refused)) << new_screen();
    }
    {
        // A count far beyond the lines of the file ends at the file's end,
        // with nothing allocated for it.
        back_to_mark();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read("2000000000\nM2\n"), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "At line 2 of file fort.15: end of file reached while reading values\n");
        EXPECT_FALSE(harm::hafreq.allocated());
    }
    {
        // A nodal factor of 0 would make every amplitude infinite.
        back_to_mark();
        EXPECT_EQ(read(end_rows(with([](EndRows& r) { r.nfreq = "1\nM2\n0.000140518902509 0.0 10.0"; }))), 1);
        EXPECT_NE(new_log().find("\n The harmonic analysis constituent M2 (line 3 of fort.15) needs a finite "
                                 "frequency and equilibrium argument and a nodal factor other than 0\n"),
                  std::string::npos)
            << new_log();
        back_to_mark();
        EXPECT_EQ(read(end_rows(with([](EndRows& r) { r.nfreq = "1\nM2\nnan 1.0 10.0"; }))), 1);
    }
    struct Case {
        std::string window;
        std::string label;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"1.0e12 2.0 1 0.0", " THAS =   1000000000000.0000     ",
         " The harmonic analysis step (THAS-STATIM)*86400/DTDP does not fit a 32-bit integer"},
        {"0.0 nan 1 0.0", " THAF =                       NaN",
         " The harmonic analysis step (THAF-STATIM)*86400/DTDP does not fit a 32-bit integer"},
        {"0.0 1.0 1 -1.0e9", " FMV =  -1000000000.0000000     ",
         " The harmonic analysis step of the means and variances, THAF-(THAF-THAS)*FMV, does not fit a 32-bit "
         "integer"},
    };
    for (const Case& c : cases) {
        back_to_mark();
        EXPECT_EQ(read(end_rows(with([&](EndRows& r) { r.window = c.window; }))), 1) << c.window;
        EXPECT_TRUE(new_log().ends_with("\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n" + c.label + "\n\n" +
                                        c.message + "\n\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n" +
                                        terminating))
            << new_log();
    }
}

TEST_F(EndRowsTest, PartlyWetStationNoticeOnlyWithTheScreenOn) {
    const std::string notice =
        "\n\nINFO:  ELEVATION STATIONS LOCATED IN A PARTIALLY WET ELEMENT WILL USE\n"
        "       NEAREST NEIGHBOR INTERPOLATION INSTEAD OF DEFAULTING TO -99999.0\n\n\n";
    global::statpartwetfix = true;
    ASSERT_EQ(read(end_rows(EndRows{})), -1);
    EXPECT_TRUE(new_log().ends_with(solver_heading + notice));
    EXPECT_EQ(new_screen(), notice);

    global::NSCREEN = 0;
    ASSERT_EQ(read(end_rows(EndRows{})), -1);
    EXPECT_TRUE(new_log().ends_with(solver_heading));
    EXPECT_EQ(new_screen(), "");
}

TEST_F(EndRowsTest, RequestsThatThisVersionCannotRun) {
    using Features = std::vector<std::string>;
    EXPECT_EQ(read_input_steps::unbuilt_requests(), Features{});

    global::NHSTAR = -1;
    global::use_tvw = true;
    subdomain::subdomainOn = true;
    global::IHOT = 67;
    global::usingdynamicwaterlevelcorrection = true;
    wind::dynamicwaterlevelcorrectionfilename = "offsets.dat";
    EXPECT_EQ(read_input_steps::unbuilt_requests(), Features{});

    // A hot start runs, unless a forcing it would continue has no restart
    // yet: radiation boundaries. The record files, flux and barrier
    // boundaries, the tidal potential and the meteorological inputs this
    // version reads all continue.
    back_to_mark();
    global::IHOT = 17;
    EXPECT_EQ(read_input_steps::unbuilt_requests(), Features{});
    boundaries::nope = 1;
    global::nbfr = 0;
    boundaries::nfluxf = 1;
    global::nffr = -1;
    boundaries::nfluxib = 1;
    boundaries::nfluxrbc = 1;
    global::NDDT = 2;
    global::CTIP = true;
    global::NTIP = 1;
    global::NWS = 5;  // continued from its node-list file: not refused
    const std::string run = "The hot start of a run with ";
    EXPECT_EQ(read_input_steps::unbuilt_requests(),
              (Features{run + "radiation boundaries"}));
    // The same run from rest.
    global::IHOT = 0;
    EXPECT_EQ(read_input_steps::unbuilt_requests(), Features{});

    // The harmonic analysis and the hot start output run.
    back_to_mark();
    global::NHSTAR = -1;
    harm::NFREQ = 2;
    harm::NHAGV = 1;
    EXPECT_EQ(read_input_steps::unbuilt_requests(), Features{});
}
