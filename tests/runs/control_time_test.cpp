// Whole runs on the time, ramp and physical parameters of the run control
// file: the time step and the number of steps, the TAU0 bounds line, the
// ramp options with their table, the gravitational constant of a spherical
// run, the wetting and drying line, the mesh echo after the geometry set-up,
// the start fields of "fort.11" and "fort.10", the bottom friction and
// lateral viscosity lines and the Coriolis parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// One run and what its log must hold. The members are filled by position, so their order matters
// to every table below. An empty shown or end is met by any log, which leaves the other checks of
// that row to decide.
struct Case {
    Rows rows;
    std::string shown;  // a stretch of the log
    std::string end;    // how the log ends
    int status = -1;    // -1: 0 for a run that starts, 1 for one that stops
};

// A status given in the table wins. Otherwise only an end that equals started exactly means 0, and
// any other text means 1. A run that succeeds with a different ending therefore has to state 0
// itself, as the NABOUT 2 rows do, and a run that stops with 2 has to state that.
int expected_status(int status, const std::string& end) {
    if (status >= 0) return status;
    return end == started ? 0 : 1;
}

// Runs each case afresh with the same extra files and the same mesh. The checks are nonfatal, so
// one failing row does not hide the rows after it. Only the status and the log are looked at;
// tests of the screen or the error stream call run_control themselves.
void expect_runs(const std::vector<Case>& cases, const std::vector<std::pair<std::string, std::string>>& files = {},
                 const std::string& mesh_case = "control_tiny") {
    for (const Case& c : cases) {
        auto r = run_control(control_file(c.rows), {}, files, mesh_case);
        EXPECT_EQ(r.status, expected_status(c.status, c.end)) << c.shown;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.shown << "---\n" << r.log;
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.end << "---\n" << r.log;
    }
}

const std::string sphere = "control_sphere";

// Selects spherical coordinates first and then applies change, so a case adds its own rows on top
// or may override the choice.
Rows spherical(auto change) {
    return rows_with([&](Rows& r) {
        r.ics = "2";
        change(r);
    });
}

}  // namespace

TEST(ControlTime, TimeStepAndNumberOfSteps) {
    // The default run lasts one day: 86400 s at 30 s make the 2880 steps seen in the ramp test,
    // and a DTDP of -2.0 gives 86400 / 2 = 43200. The count is thus taken from the size of the
    // step, not from its signed value.
    expect_runs({
        {rows_with([](Rows&) {}), "          CPRECOR           =  F\n     TIME STEP =   30.000000     SECONDS\n\n" +
                                      std::string("     STARTING TIME"),
         started},
        // A negative step selects the predictor-corrector form and counts as
        // its size.
        {rows_with([](Rows& r) { r.dtdp = "-2.0"; }),
         "\n\n TIME INTEGRATION INFORMATION\n\n\n"
         "  HYLOMA is configured for a 2DDI run using\n"
         "  the predictor-corrector algorithm and\n"
         "  the HYLOMA logical variable is set to:    \n"
         "          CPRECOR           =  T\n"
         "     TIME STEP =    2.000000     SECONDS\n\n",
         started},
        {rows_with([](Rows& r) { r.dtdp = "-2.0"; }), "     NUMBER OF TIME STEPS  =   43200\n", started},
        // Not in a 3D run, whose corrector would have no bottom stress of the
        // old and the predicted level.
        {rows_with([](Rows& r) {
             // The same step is accepted with the default IM in the rows above, so it is the pair
             // that is refused. The report prints DTDP with its sign, before the size is taken.
             r.dtdp = "-2.0";
             r.im = "1";
         }),
         "",
         frame(" DTDP =  -2.0000000000000000       IM =           1",
               "\n The predictor-corrector time stepping (a negative DTDP) is not allowable in a 3D run (IM = 1)\n") +
             terminating},
        // 8.64 steps and a half, cut to 9.
        {rows_with([](Rows& r) {
             // 0.0001 days are 8.64 s. Cutting without the added half would give 8 steps, so this
             // row tells rounding from truncation.
             r.dtdp = "1.0";
             r.rnday = "0.0001";
         }),
         "     TOTAL LENGTH OF NUMERICAL SIMULATION =      0.0001     DAYS\n\n"
         "     NUMBER OF TIME STEPS  =       9\n",
         started},
        {rows_with([](Rows& r) { r.statim = "1.5"; }),
         "     STARTING TIME FOR SIMULATION =       1.500000 DAYS\n\n"
         "     Harmonic REFERENCE TIME =       0.000000 DAYS\n\n",
         started},
        {rows_with([](Rows& r) { r.dtdp = "0"; }), "",
         frame(" DTDP =   0.0000000000000000     ", not_allowable("DTDP")) + terminating},
        {rows_with([](Rows& r) {
             // 1e9 days at 1 s would be 8.64e13 steps, far beyond the 2147483647 a 32-bit integer
             // can hold. The refusal has to come before the count is converted.
             r.dtdp = "1.0";
             r.rnday = "1e9";
         }),
         "",
         frame(" RNDAY =   1000000000.0000000     ",
               "\n The number of time steps, RNDAY*86400/DTDP, does not fit a 32-bit integer: the run is too long for "
               "its time step\n") +
             terminating},
    });
}

TEST(ControlTime, Tau0BoundsLineFollowsOnlyForTheFullDomainOption) {
    // The bounds line is there exactly when expected, else the time step
    // would be read from the wrong line.
    const std::string step = "     TIME STEP =   30.000000     SECONDS\n";
    // The samples sit on both sides of the range that takes a bounds line: -5.0 and -5.5 have one,
    // -4.99 and -6.0 do not. If the line were expected wrongly, the reader would be off by one
    // line and the echo of 30 s would not appear. For -6.0 the echo also shows that the time step
    // was read correctly before the run stopped for the missing attribute.
    expect_runs({
        {rows_with([](Rows& r) {
             r.tau0 = "-5.5";
             r.tau0_bounds = "0.005 0.2";
         }),
         step, started},
        {rows_with([](Rows& r) {
             r.tau0 = "-5.0";
             r.tau0_bounds = "0.005 0.2";
         }),
         step, started},
        // The full-domain option -6 takes its base value from the nodal
        // attribute file, which the end of the input finds missing.
        {rows_with([](Rows& r) { r.tau0 = "-6.0"; }), step,
         " primitive_weighting_in_continuity_equation.\n\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n"},
        {rows_with([](Rows& r) { r.tau0 = "-4.99"; }), step, started},
    });
}

TEST(ControlTime, RampOptionsAndTheRampTable) {
    // Closes the NRAMP row in the control file and serves as the place to cut it. If the text of
    // that row changes, this has to change with it: a failed find plus the size of 8 would wrap
    // round to 7, and the run would get only the first seven characters.
    const std::string file_end = "! NRAMP\n";
    {
        // Too large: refused right after its line, with a plain stop.
        Rows rows;
        rows.nramp = "9";
        std::string file = control_file(rows);
        // The file ends right after the NRAMP row. Had the program read on before refusing the
        // value, it would have met the end of the input instead, so the report can only come from
        // the check at that row.
        auto r = run_control(file.substr(0, file.find(file_end) + file_end.size()));
        EXPECT_EQ(r.status, 1);
        const std::string report = frame(" NRAMP =           9", not_allowable("NRAMP"));
        // The report itself is the end of the log here, with no terminating text after it, unlike
        // the refusals of DTDP and RNDAY.
        EXPECT_TRUE(r.log.ends_with("DURING THE COMPUTATION\n" + report)) << r.log;
        EXPECT_TRUE(r.out.ends_with(report)) << r.out;
    }
    // Shared by the two cases below whose DRAMP line starts with 2.0, on different meshes.
    const std::string ramp_heading =
        "\n     VALUE FOR DRAMP USED IN RAMP EVALUATION =      2.0000     DAYS\n\n"
        "            DAYS OF SIMULATION   TIME          RAMP VALUE\n\n";
    // The two NRAMP 0 rows check both the echo and that the time weighting factors follow the step
    // count directly, with no table between. Table rows are half a day apart, so for a DRAMP of
    // 0.3 the limit of 0.375 days comes before the second row.
    expect_runs({
        // Negative: echoed as a ramp, refused at the DRAMP line.
        {rows_with([](Rows& r) { r.nramp = "-1"; }),
         "\n     NRAMP = -1\n         HYPERBOLIC TANGENT RAMP(S) WILL BE APPLIED TO THE FORCING FUNCTIONS\n",
         "     NUMBER OF TIME STEPS  =    2880\n\n" + frame(" NRAMP =          -1", not_allowable("NRAMP"))},
        {rows_with([](Rows& r) { r.nramp = "0"; }),
         "\n     NRAMP =  0\n         NO RAMP FUNCTION IS USED IN THE COMPUTATION\n",
         started},
        {rows_with([](Rows& r) { r.nramp = "0"; }),
         "     NUMBER OF TIME STEPS  =    2880\n\n\n\n     TIME WEIGHTING FACTORS", started},
        // Every duration on the line; the table keeps to DRAMP and STATIM.
        {rows_with([](Rows& r) {
             // NRAMP 8 is given nine durations, of which only the first shapes the table. The ramp
             // is tanh(2 t / DRAMP) with t counted from the start of the run: at t = 0.5 and DRAMP
             // = 2.0 it is tanh(0.5) = 0.4621172. The TIME column adds STATIM, 10.0 + 0.5 = 10.50.
             // The row at t = 2.5, which is 1.25 times DRAMP, is already left out, so the last one
             // is tanh(2) = 0.9640276.
             r.nramp = "8";
             r.statim = "10.0";
             r.dramp = "2.0 1.0 0.5 1.0 1.0 1.0 1.0 1.0 0.25";
         }),
         ramp_heading +
             "                   0.00         10.00        0.0000000\n"
             "                   0.50         10.50        0.4621172\n"
             "                   1.00         11.00        0.7615942\n"
             "                   1.50         11.50        0.9051483\n"
             "                   2.00         12.00        0.9640276\n"
             "\n\n     TIME WEIGHTING FACTORS",
         started},
        // The first row is always written; 1.25 DRAMP ends the table.
        {rows_with([](Rows& r) { r.dramp = "0.3"; }),
         "RAMP VALUE\n\n"
         "                   0.00          0.00        0.0000000\n\n\n     TIME WEIGHTING FACTORS",
         started},
        {rows_with([](Rows& r) { r.dramp = "1e-7"; }),
         "            DAYS OF SIMULATION   TIME          RAMP VALUE\n\n"
         " WARNING: DRAMP=   9.9999999999999995E-008 . It will be rounded to zero.\n"
         " All forcing and boundary conditions will be at full\n"
         " strength from the start of the simulation.\n\n\n     TIME WEIGHTING FACTORS",
         started},
    });
    // A flux/radiation boundary needs the settling time of NRAMP 2 and above.
    expect_runs({{rows_with([](Rows& r) { r.nramp = "1"; }), "",
                  "         HYPERBOLIC TANGENT RAMP(S) WILL BE APPLIED TO THE FORCING FUNCTIONS\n"
                  "ERROR: read_input: The mesh contains a flux/radiation boundary (ibtype=52) but the "
                  "fluxSettlingTime was not specified in the control file (fort.15). Please  set NRAMP to at least "
                  "2 and also provide a value for  fluxSettlingTime on the DRAMP line.\n" +
                      terminating},
                 {rows_with([](Rows& r) {
                      // The accepted counterpart of the case above: NRAMP 2 makes the program take
                      // further durations from the DRAMP line, the flux settling time among them.
                      r.nramp = "2";
                      r.dramp = "2.0 1.0 0.5";
                      // 0.01 days are 864 s, or 28.8 steps of 30 s, which round to 29 and keep
                      // this run short.
                      r.rnday = "0.01";
                      // The flux block is appended because it must come after all the default tide
                      // rows. It holds one constituent of zero frequency, so the inflow does not
                      // oscillate, followed by two rows of amplitude and phase.
                      r.tides = default_tides +
                                "1                     ! NFFR\nRIVER\n0.0 1.0 0.0\nRIVER\n0.01 0.0\n0.01 0.0\n";
                  }),
                  ramp_heading, started}},
                {}, "control_flux52");
}

TEST(ControlTime, GravityMustBeInMetresPerSecondSquaredOnTheSphere) {
    // Used as the very end of the log, with no terminating text after it. In the 9.80 case it
    // follows the ramp echo directly, so G is judged as soon as the ramp selector has been echoed.
    const std::string message =
        "\n Your specifi" "cation of the gravitational constant, G, (a UNIT 15 input) is not \n"
        " consistant with the use of spherical coordinates.  G must be in units of m/s^2\n";
    // 9.82 passes while 9.80 and 9.83 on either side are refused. The reports show the nearest
    // double in full, which is why 9.80 appears as 9.8000000000000007.
    expect_runs(
        {
            {spherical([](Rows& r) { r.g = "9.82"; }), "     GRAVITATIONAL CONSTANT G =   9.82000\n", started},
            // The single-precision 9.81 lies just above 9.81, so 9.80 is out.
            {spherical([](Rows& r) { r.g = "9.80"; }), "",
             "     NRAMP =  1\n         HYPERBOLIC TANGENT RAMP(S) WILL BE APPLIED TO THE FORCING FUNCTIONS\n" +
                 frame(" G =   9.8000000000000007     ", message)},
            {spherical([](Rows& r) { r.g = "9.83"; }), "", frame(" G =   9.8300000000000001     ", message)},
        },
        {}, sphere);
    // Without spherical coordinates the units are free, and 32.2, gravity in feet per second
    // squared, is taken as it stands.
    expect_runs({{rows_with([](Rows& r) { r.g = "32.2"; }), "     GRAVITATIONAL CONSTANT G =  32.20000\n",
                  started}});
}

TEST(ControlTime, WettingAndDryingLine) {
    expect_runs({{rows_with([](Rows& r) {
                      r.nolifa = "2";
                      // The second and third values are the drying and wetting counts in that
                      // order, but the echo names them the other way round: NODEWETMIN = 20 comes
                      // first, NODEDRYMIN = 10 last. They differ here so that an exchange of the
                      // two would show.
                      r.h0 = "0.05 10 20 0.01";
                  }),
                  "\n\n     DRYING WILL OCCUR WHEN THE WATER DEPTH < H0\n"
                  "     H0 =   0.050000\n"
                  "     AND NODEREP > NODEWETMIN =     20 TIME STEPS\n"
                  "     NODEREP = NUMBER OF TIME STEPS SINCE A NODE CHANGED STATE (EITHER WETTED OR DRIED)\n\n"
                  "     WETTING WILL OCCUR WHEN THERE IS A FAVORABLE PRESSURE GRADIENT THAT\n"
                  "     WOULD DRIVE A STEADY VELOCITY TOWARDS A DRY NODE\n"
                  "     THAT IS GREATER THAN VELMIN =    0.01000\n"
                  "     AND NODEREP > NODEDRYMIN =     10 TIME STEPS\n\n" +
                      rule,
                  started}});
}

TEST(ControlTime, SphericalMeshEchoAndCoriolisFromLatitude) {
    // The geometry projects about (-79, 35); the shallow node 2 is deepened
    // to H0 before the echo.
    const std::string centre =
        "     LONGITUDE ABOUT WHICH CPP PROJECTION IS CENTERED  SLAM0 =  -79.0000 DEGREES\n"
        "     LATITUDE  ABOUT WHICH CPP PROJECTION IS CENTERED  SFEA0 =   35.0000 DEGREES\n\n";
    // One degree of latitude is 3896224.6 / 35 = 111320.7 m. An x distance is that times the
    // cosine of the central latitude, 111320.7 * cos(35 deg) = 91188.6 for one degree of
    // longitude. Node 3 at latitude 36 has the same XCP as node 2 at 35, because the cosine is
    // taken at the centre and not at the node.
    const std::string nodes =
        "\n NODAL COORDINATES AND BATHYMETRY :\n"
        "\n    NODE   LAMBDA(DEG)     FEA(DEG)           XCP              YCP           DP\n\n"
        " 1   -79.00000000    35.00000000             0.0       3896224.6       5.00\n"
        " 2   -78.00000000    35.00000000         91188.6       3896224.6       0.10\n"
        " 3   -78.00000000    36.00000000         91188.6       4007545.3       5.00\n"
        " 4   -79.00000000    36.00000000             0.0       4007545.3       5.00\n";
    // The values are 2 * omega * sin(latitude) with the earth's rotation rate of about 7.292e-5
    // rad/s: sin(35 deg) = 0.57358 gives 0.8365e-4 and sin(36 deg) = 0.58779 gives 0.8572e-4.
    // Nodes on the same latitude therefore share a value.
    const std::string coriolis =
        "\n     LATITUDES ARE USED TO COMPUTE VARIABLE CORIOLIS\n"
        "       AND ARE BASED ON INPUT NODAL COORDINATES\n\n"
        "\n           NODE      NODAL CORIOLIS CORIF\n\n"
        "            1           0.836517641E-04\n"
        "            2           0.836517641E-04\n"
        "            3           0.857240119E-04\n"
        "            4           0.857240119E-04\n";
    const std::string selectors =
        "\n     NCOR =  1\n"
        "         SPATIALLY VARYING CORIOLIS VALUES WILL BE COMPUTED FROM INPUT LATITUDES\n"
        "\n     NTIP =  2\n"
        "         TIDAL POTENTIAL FORCING IS USED IN THE COMPUTATION BASED ON INPUT LONGITUDES/LATITUDES\n"
        "         SELF ATTRACTION/LOAD TIDE FORCING IS ALSO USED IN THE COMPUTATION\n";
    // Only NABOUT varies between the runs. NCOR 1 brings in the Coriolis values from latitude, and
    // NTIP 2 makes the program open unit 24, which is why "fort.24" is supplied to all of them.
    auto with = [](const std::string& nabout) {
        return spherical([&](Rows& r) {
            r.nabout = nabout;
            r.ncor = "1";
            r.ntip = "2";
        });
    };
    const std::string elsewhere =
        "\n     NODAL COORDINATES AND BATHYMETRY INFORMATION IS AVAILABLE IN THE\n"
        "      UNIT 14 INPUT FILE\n"
        "\n     THE GLOBAL CONNECTIVITY TABLE INFORMATION IS AVAILABLE IN THE\n"
        "      UNIT 14 INPUT FILE\n";
    // Several rows repeat the same input, because each one can check only one stretch of the log.
    // NABOUT 2 drops the mesh tables like 1 but still lists the nodal Coriolis values. Its log is
    // not compared with the usual ending, so these rows give the status 0 explicitly; otherwise 1
    // would be expected.
    expect_runs({{with("0"), selectors, started},
                 {with("0"),
                  "     TOTAL NUMBER OF ELEMENTS =       2\n\n" + centre + nodes +
                      "\n\n     GLOBAL NODE NUMBERS FOR EACH ELEMENT :\n",
                  started},
                 {with("0"), coriolis, started},
                 // NABOUT 1 drops the tables and the nodal Coriolis values.
                 {with("1"), centre + elsewhere + "     Constant lateral", started},
                 {with("1"),
                  "       AND ARE BASED ON INPUT NODAL COORDINATES\n\n"
                  "INFO: openFileForRead: Searching for file to open on unit 24...\n",
                  started},
                 {with("2"), centre + elsewhere, "", 0},
                 {with("2"), coriolis, "", 0}},
                {{"fort.24", ""}}, sphere);
}

TEST(ControlTime, StartFieldFilesOfA2DRun) {
    // Two heading lines, the number of nodes, then one row per node that starts with the node
    // number. The rows are out of order, 3, 1, 2, 4, so the number in the row and not its position
    // has to decide where the values go.
    const std::string density = "sigma-t, salinity\nfirst field\n4\n3 10.0 30.0\n1 11.0 31.0\n2 12.0 32.0\n4 13.0 "
                                "33.0\n";
    auto baroclinic = [] {
        return rows_with([](Rows& r) {
            r.im = "20";
            r.iden = "4";
        });
    };
    // Unlike Case, each row carries its own files, since the file contents are what is tested
    // here. shown comes last so that most rows can leave it out; a row that sets it must also
    // write the status -1 before it.
    struct FileCase {
        Rows rows;
        std::vector<std::pair<std::string, std::string>> files;
        std::string end;
        int status = -1;
        std::string shown = {};  // a stretch of the log
    };
    const std::vector<FileCase> cases = {
        // Temperature and salinity are read; the 2D gradient needs sigma-t.
        {baroclinic(), {{"fort.11", density}},
         unbuilt("The 2D baroclinic pressure gradient with IDEN = 4 (only the diagnostic sigma-t forcing, IDEN = "
                 "1, is built)")},
        {rows_with([](Rows& r) {
             // IDEN 1 has one value per node, where IDEN 4 has two. This is the form that runs to
             // the usual ending, while IDEN 4 stops once its file has been read.
             r.im = "20";
             r.iden = "1";
         }),
         {{"fort.11", "sigma-t\nfirst field\n4\n3 10.0\n1 11.0\n2 12.0\n4 13.0\n"}},
         started},
        {baroclinic(), {}, "INFO: openFileForRead: The file './fort.11' was not found.\n"
                           "ERROR: read_input: The initial condition file ./fort.11 that this run needs cannot be "
                           "read.\n" +
                               terminating},
        {baroclinic(),
         {{"fort.11", "a\nb\n5\n"}},
         "\n\n\n\n !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!\n\n"
         " THE NUMBER OF NODES IN THE BAROCLINIC INITIAL CONDITION FILE (UNIT 11) \n"
         " MUST EQUAL THE NUMBER OF NODES (NP) IN THE HYLOMA GRID FILE (UNIT 14)\n\n"
         " !!!!! EXECUTION WILL NOW BE TERMINATED !!!!!\n" +
             terminating},
        {baroclinic(),
         {{"fort.11", "a\nb\n4\n1 1 1\n2 1 1\n7 1 1\n3 1 1\n"}},
         "ERROR: read_input: At line 6 of file ./fort.11: the node number 7 is not a node of the mesh (1 to 4).\n" +
             terminating},
        {baroclinic(), {{"fort.11", "a\nb\n4\n1 1 1\n2 1 1\n"}}, "", 2},
        // A passive scalar run reads its field and both lateral coefficients,
        // keeping a negative viscosity, then runs.
        {rows_with([](Rows& r) {
             // With IM 10 the line holds two numbers, viscosity and diffusivity. The sign of -5.0
             // survives in the echo, whereas in the default run a negative value is turned into a
             // Smagorinsky constant.
             r.im = "10";
             r.eslm = "-5.0 2.0";
         }),
         {{"fort.10", "concentration\n\n4\n1 0.5\n2 0.5\n3 0.5\n4 0.5\n"}},
         started,
         -1,
         "     EVM, EDDY VISCOSITY COEFFICIENT =-0.50000000E+01\n"
         "     EVC, EDDY DIFFUSIVITY COEFFICIENT = 0.20000000E+01\n\n\n" +
             rule + "\n\n CORIOLIS INFORMATION \n\n\n"
                    "     CONSTANT CORIOLIS COEFFICIENT = 0.10000000E-03     1/SEC\n\n" +
             rows_33_to_36},
        {rows_with([](Rows& r) { r.im = "10"; }),
         {{"fort.10", "concentration\n\n3\n"}},
         "\n\n\n\n !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!\n\n"
         " THE NUMBER OF NODES IN THE SCALAR  INITIAL CONDITION FILE (UNIT 10) \n"
         " MUST EQUAL THE NUMBER OF NODES (NP) IN THE HYLOMA GRID FILE (UNIT 14)\n\n"
         " !!!!! EXECUTION WILL NOW BE TERMINATED !!!!!\n" +
             terminating},
    };
    for (const FileCase& c : cases) {
        auto r = run_control(control_file(c.rows), {}, c.files);
        EXPECT_EQ(r.status, expected_status(c.status, c.end)) << c.end;
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.end << "---\n" << r.log;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.shown << "---\n" << r.log;
        // A file that ends too early stops the run with status 2, and the file's name is looked
        // for on the error stream instead of in the log.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("./fort.11"), std::string::npos) << r.err;
        }
    }
}

TEST(ControlTime, BottomFrictionAndLateralViscosity) {
    const std::string heading = "\n\n BOTTOM FRICTION INFORMATION\n\n\n";
    // Begins with the rule that closes the section before it, so the refusal must come directly
    // after that section. It ends the log without the terminating text and thus counts as status
    // 1.
    const std::string kolar_gray_conflict =
        rule + "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n"
               "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n"
               "     The Smagorinski lateral stress coefficient is not compatible with the\n\n"
               "     Momentum Eqn formulations or with the Kolar & Gray GWCE lateral stress formulation\n\n\n";
    // The first two friction rows check up to the grid heading, which shows that nothing, such as
    // the TAU0 warning of the linear case, comes in between.
    expect_runs({
        {rows_with([](Rows& r) {
             r.nolibf = "1";
             r.friction = "0.0025";
         }),
         heading + "     NONLINEAR FRICTION COEFFICIENT CF =  0.00250000\n\n\n     GRID IDENTIFICATION",
         started},
        {rows_with([](Rows& r) {
             // NOLIBF 2 takes four numbers from the friction row, echoed in the order they are
             // given: CFMIN, HBREAK, FTHETA, FGAMMA.
             r.nolibf = "2";
             r.friction = "0.0025 2.0 10.0 0.3333";
         }),
         heading +
             "     HYBRID FRICTION RELATIONSHIP PARAMTERS, CFMIN =  0.00250000  HBREAK =     2.00\n"
             "     FTHETA =    10.00  FGAMMA =     0.3333\n\n\n"
             "\n     GRID IDENTIFICATION",
         started},
        // The linear coefficient differs from TAU0: a warning only.
        {rows_with([](Rows& r) { r.friction = "0.01"; }),
         "     LINEAR BOTTOM FRICTION TAU =  0.01000000     1/sec\n\n"
         "\n\n\n\n !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR  !!!!!!!!!\n\n"
         " TYPICALLY YOUR INPUT VALUE FOR TAU0 SHOULD BE SET EQUAL TO TAU\n"
         "\n     GRID IDENTIFICATION",
         started},
        // A negative viscosity is the Smagorinsky coefficient, which the
        // Kolar-Gray lateral stress of IM 0 cannot take.
        {rows_with([](Rows& r) { r.eslm = "-0.2"; }),
         "     Smagorinski lateral stress coefficient with constant = 0.20000000E+00\n\n\n", kolar_gray_conflict},
        {rows_with([](Rows& r) {
             // The same coefficient as in the refused case, now with another choice of
             // formulations, is accepted. The echo shows 0.2 in both: the sign only selects the
             // option, and the size is the constant.
             r.im = "211111";
             r.eslm = "-0.2";
         }),
         "     Smagorinski lateral stress coefficient with constant = 0.20000000E+00\n\n\n" + rule, started},
    });
    // expect_runs looks only at the log, so the refusal and the TAU0 warning are checked here on
    // the screen as well.
    Rows rows;
    rows.eslm = "-0.2";
    auto r = run_control(control_file(rows));
    EXPECT_TRUE(r.out.ends_with(kolar_gray_conflict)) << r.out;
    // The rows are used again, so the viscosity has to become positive first; with -0.2 left in
    // place this run would end in the same conflict.
    rows.eslm = "5.0";
    rows.friction = "0.01";
    r = run_control(control_file(rows));
    // This run goes on after the warning, so the text is searched for anywhere on the screen, not
    // at its end.
    EXPECT_NE(r.out.find(" TYPICALLY YOUR INPUT VALUE FOR TAU0 SHOULD BE SET EQUAL TO TAU\n"), std::string::npos);
}
