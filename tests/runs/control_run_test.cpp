// Whole runs on a tiny mesh, on the first fourteen rows of the run control
// file: the banner, the search log and ECHO lines of the namelist groups,
// the echo of every row, the framed input errors with their exact layout on
// the screen and in the log, and the exit status of every way the reading
// ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

// Pins the whole log of an unchanged control file. Two exact comparisons cover it, the text before
// the search for unit 14 and the text after "fort.15" is opened; the stretch between them, where
// the mesh file is found, is not compared here.
TEST(ControlFile, LogsBannerDefaultGroupsAndEveryRowThenStartsUp) {
    auto r = run_control(control_file(Rows{}));
    EXPECT_EQ(r.status, 0);
    // The banner and build lines come before anything of the mesh.
    EXPECT_EQ(before(r.log, "INFO: openFileForRead: Searching for file to open on unit 14...\n"), log_start);
    // The pieces are joined in the order the program writes them: the namelist groups are searched
    // and echoed first, then come the fixed rows from the top of the file. Since this is an
    // equality and not a search, a log line added, dropped or moved in this stretch fails the test
    // until the constant for its section is changed too.
    EXPECT_EQ(after(r.log, fort15_opened), default_namelist_log + rows_1_to_6 + cartesian + im_lines("0") +
                                               im0_echo + flag_echo(default_flags) + rows_10_to_14 + rows_15_to_32 +
                                               rows_33_to_36 + rows_37_to_46 + rows_47_to_51 + tiny_summary + started);
    // The screen gets the banner between two rules once NSCREEN is read.
    EXPECT_NE(r.out.find(rule + banner + rule + neighbour_table_info + version_line + started), std::string::npos)
        << r.out;
    // Standard error has to stay empty on a good run; the other tests look there for failures to
    // read or create a file.
    EXPECT_EQ(r.err, "");
}

// Each case leaves the fixed rows at their defaults and adds only its own tail behind them, so a
// change in the log against the default run comes from the groups in that tail.
TEST(ControlFile, FindsGroupsAnywhereAfterTheFixedLines) {
    struct Case {
        std::string tail;
        // The strings are searched for one by one, so their order in the log is not checked. Where
        // two log lines must be neighbours they are written as one string, as with the end-of-file
        // message and the warning that follows it for TimeBathyControl.
        std::vector<std::string> lines;
        // The defaults describe a run that starts up normally. A case whose run stops early has to
        // give both this text and the status: the time-varying bathymetry case ends with status 1
        // for its missing file, the water level correction case with status 2.
        std::string end = started;
        int status = 0;
    };
    const std::vector<Case> cases = {
        // Capital letters, after the last fixed line; only rhoAir given.
        {"some trailing text\n&METCONTROL RHOAIR = 1.2 /\n",
         {"INFO: logNameListReadStatus: The metControl namelist was found.\n",
          "ECHO: read_input:  WindDragLimit=   3.5000000000000001E-003  DragLawString=default    rhoAir=   "
          "1.2000000000000000       invertedBarometerOnElevationBoundary= F  outputWindDrag= F  "
          "nPowellSearchDomains=          -1\n"}},
        // A group closed by "/" as the very last byte is read, but met the
        // end of the file: with its switch on it counts as found after the
        // warning.
        {"&TimeBathyControl nddt = 1, btiminc = 3600.0, bchgtiminc = 600.0 /",
         {"INFO: logNameListReadStatus: End-of-file when searching for TimeBatyhControl.\n"
          "WARNING: read_input: TimeBathyControl NAMELIST PRESENT, BUT AT THE END OF FILE WITH NO ADVANCING "
          "CHARACTER.\n",
          "ECHO: read_input: found_tbc_nml= T nddt=1 btiminc= 0.36000000E+04 bchgtiminc= 0.60000000E+03\n"},
         bathymetry_file_missing, 1},
        // The tvwControl group at the very end counts as not found: the run
        // goes on without reading a weir file.
        {"&tvwControl use_tvw = .true. /", {"INFO: read_input: The tvwControl namelist was not found.\n"}},
        {"&wetDryControl outputNOFF = T, How2FixStatPartWet = 2 ! comment\n noffActive = .false. /\n"
         "&inundationOutputControl inundationOutput=T inunThresh=0.25 /\n",
         {"INFO: logNameListReadStatus: The wetDryControl namelist was found.\n",
          "ECHO: read_input: outputNOFF= T\nECHO: read_input: noffActive= F\n",
          "ECHO: read_input: How2FixStatPartWet=2\n",
          "INFO: logNameListReadStatus: The inundationOutputControl namelist was found.\n",
          "ECHO: read_input: inundationOutput= T\nECHO: read_input: inunThresh= 0.25000000E+00\n",
          // Without elevation output there is no file of the initially dry
          // nodes.
          "INFO: initInundationOutput: writeOutArray() called for ./initiallydry.63 but output for this file is "
          "turned off.\n"}},
        {"&Smag_Control SMAG_COMP_FLAG = T, SMAG_UPPER_LIM = 50.0 /\n",
         {"ECHO: read_input:  FOUND_SMAG_NML= T SMAG_COMP_FLAG= T SMAG_UPPER_LIM= 0.50000000E+02 SMAG_LOWER_LIM= "
          "0.10000000E-07\n"}},
        {"&dynamicWaterLevelCorrectionControl dynamicWaterLevelCorrectionFileName = 'offsets.dat',\n"
         "  dynamicWaterLevelCorrectionMultiplier = 0.5,\n"
         "  dynamicWaterLevelCorrectionRampReferenceTime = \"coldstart\" /\n",
         {"ECHO: read_input: dynamicWaterLevelCorrectionFileName=offsets.dat\n",
          "ECHO: read_input: dynamicWaterLevelCorrectionMultiplier=      0.5000000\n",
          "ECHO: read_input: dynamicWaterLevelCorrectionRampReferenceTime=coldstart\n"},
         // The run goes on to the correction's set-up, which looks for the
         // file in the output directory and under its bare name.
         "INFO: openFileForRead: The file './offsets.dat' was not found.\n"
         "INFO: openFileForRead: Searching for file to open on unit 21...\n"
         "INFO: openFileForRead: The file 'offsets.dat' was not found.\n"
         "ERROR: windTerminate: HYLOMA terminating.\n",
         2},
    };
    for (const Case& c : cases) {
        auto r = run_control(control_file(Rows{}, c.tail));
        EXPECT_EQ(r.status, c.status) << c.tail;
        for (const std::string& line : c.lines) EXPECT_NE(r.log.find(line), std::string::npos) << line << r.log;
        // The fixed lines are read from the first line all the same.
        EXPECT_NE(r.log.find(rows_1_to_6), std::string::npos) << c.tail;
        // On failure the last 400 characters of the log are printed. The size is tested first
        // because the subtraction is unsigned: for a log of 150 characters, 150 - 400 would wrap
        // to a huge position and substr would throw, hiding the real failure. A log of 1000
        // characters is printed from position 600.
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.tail << r.log.substr(r.log.size() > 400 ? r.log.size() - 400 : 0);
    }
}

// A fault stops the run in Smag_Control, TimeBathyControl and dynamicWaterLevelCorrectionControl,
// while after one in metControl or tvwControl the run still starts up. The read error carries code
// 1 for an unknown key and code 2 for a value that does not convert.
TEST(ControlFile, FaultyGroupEndsTheRunOnlyWhereTheGroupSaysSo) {
    // The line reported is that of the faulty key, not of the group's first line. The tail used
    // below has its "&Smag_Control" on the first line after the fixed rows and SMAG_MIDDLE on the
    // second, hence first_tail_line() + 1.
    const std::string smag_error =
        "ERROR: logNameListReadStatus: Could not read Smag_Control namelist. The read ended with error code 1 "
        "(./fort.15, line " +
        std::to_string(first_tail_line() + 1) +
        ": unknown key \"SMAG_MIDDLE\" in group Smag_Control).\n"
        "ERROR: read_input: THERE WAS A PROBLEM PROCESSING THE Smag_Control NAMELIST IN THE FORT.15 FILE.  SHUTTING "
        "DOWN HYLOMA NOW.\n" +
        terminating;
    {
        auto r = run_control(control_file(Rows{}, "&Smag_Control SMAG_COMP_FLAG = T\n SMAG_MIDDLE = 3 /\n"));
        EXPECT_EQ(r.status, 1);
        // The echo of inunThresh comes from the group handled just before, so this ending also
        // shows that nothing of Smag_Control is echoed once its read has failed, not even the
        // SMAG_COMP_FLAG given ahead of the bad key.
        EXPECT_TRUE(r.log.ends_with("ECHO: read_input: inunThresh= 0.60000000E+00\n" + smag_error)) << r.log;
        EXPECT_TRUE(r.out.ends_with(smag_error)) << r.out;
    }
    {
        // In metControl the same fault is only reported; the key before it
        // keeps the value given and the run reads on.
        auto r = run_control(control_file(Rows{}, "&metControl rhoAir = 1.3, windDrag = 2 /\n"));
        // Here the group and its unknown key share the first line of the tail, so the line number
        // has no offset.
        const std::string error =
            "ERROR: logNameListReadStatus: Could not read metControl namelist. The read ended with error code 1 "
            "(./fort.15, line " +
            std::to_string(first_tail_line()) + ": unknown key \"windDrag\" in group metControl).\n";
        // The error has to sit between the echo of the group handled before and metControl's own
        // echo: unlike Smag_Control, this group is still echoed after a failed read.
        EXPECT_NE(r.log.find("INFO: logNameListReadStatus: End-of-file when searching for subdomainModeling.\n"
                             "ECHO: read_input:  subdomainOn= F\n" +
                             error + "ECHO: read_input:  WindDragLimit="),
                  std::string::npos)
            << r.log;
        EXPECT_NE(r.log.find("rhoAir=   1.3000000000000000  "), std::string::npos);
        // The report goes to the screen as well, although it does not stop the run.
        EXPECT_NE(r.out.find(error), std::string::npos);
        EXPECT_TRUE(r.log.ends_with(started));
    }
    {
        // The key is known but "one" is not a number, so the read ends with code 2, and the
        // message names the value, the key and the type expected.
        auto r = run_control(control_file(Rows{}, "&TimeBathyControl nddt = one /\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.log.ends_with(
            "ERROR: logNameListReadStatus: Could not read TimeBatyhControl namelist. The read ended with error code "
            "2 (./fort.15, line " +
            std::to_string(first_tail_line()) +
            ": value \"one\" of key nddt is not an integer of at most 32 bits).\n"
            "ERROR: read_input: THERE WAS A PROBLEM PROCESSING THE TimeBathyControl NAMELIST IN THE FORT.15 FILE.  "
            "SHUTTING DOWN HYLOMA NOW.\n" +
            terminating))
            << r.log;
    }
    {
        // The correction file named before the fault is echoed, then the run ends.
        auto r = run_control(control_file(
            Rows{}, "&dynamicWaterLevelCorrectionControl dynamicWaterLevelCorrectionFileName = 'a.dat' x /\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.log.find("ECHO: read_input: dynamicWaterLevelCorrectionFileName=a.dat\n"), std::string::npos);
        // The group gave only a file name before the stray "x", so "hotstart" is the value this
        // key has when nothing sets it. The terminating text follows the echo directly, without
        // the "THERE WAS A PROBLEM PROCESSING" line that the two groups above write.
        EXPECT_TRUE(r.log.ends_with("ECHO: read_input: dynamicWaterLevelCorrectionRampReferenceTime=hotstart\n" +
                                    terminating))
            << r.log;
    }
    {
        // A faulty tvwControl group is reported before it counts as absent.
        auto r = run_control(control_file(Rows{}, "&tvwControl use_tvw = maybe /\n"));
        EXPECT_NE(r.log.find("ERROR: logNameListReadStatus: Could not read tvwControl namelist."), std::string::npos);
        EXPECT_NE(r.log.find("INFO: read_input: The tvwControl namelist was not found.\n"), std::string::npos);
        EXPECT_TRUE(r.log.ends_with(started));
    }
}

// Every case must end with its report and the terminating text, in the log and on the screen
// alike, so nothing may be written after the refusal and no later row may be echoed.
TEST(ControlFile, RefusedValuesEndTheRunInTheFrame) {
    struct Case {
        Rows rows;
        std::string report;  // what follows the last echo line, on the screen and in the log
    };
    // Builds a row set from the defaults with just the given change applied, so that a case
    // differs from a valid file only in the rows it names. The parameter is auto because every
    // lambda passed in has a type of its own.
    auto with = [](auto change) {
        Rows r;
        change(r);
        return r;
    };
    // The offending value is printed right-aligned in twelve columns: 3 follows eleven blanks, 12
    // follows ten and 111110 follows six. The six-digit IM codes are refused for their digits and
    // not for their length, since 111112 and 611111 are accepted in a later test.
    const std::vector<Case> cases = {
        {with([](Rows& r) { r.ics = "3"; }), frame(" ICS =           3", not_allowable("ICS"))},
        {with([](Rows& r) { r.im = "3"; }), frame(" IM =           3", not_allowable("IM"))},
        {with([](Rows& r) { r.im = "12"; }), frame(" IM =          12", not_allowable("IM"))},
        {with([](Rows& r) { r.im = "-1"; }), frame(" IM =          -1", not_allowable("IM"))},
        {with([](Rows& r) { r.im = "111110"; }), frame(" IM =      111110", not_allowable("IM"))},
        {with([](Rows& r) { r.im = "634323"; }), frame(" IM =      634323", not_allowable("IM"))},
        {with([](Rows& r) { r.nolibf = "3"; }), frame(" NOLIBF =           3", not_allowable("NOLIBF"))},
        {with([](Rows& r) { r.nolifa = "-1"; }), frame(" NOLIFA =          -1", not_allowable("NOLIFA"))},
        {with([](Rows& r) { r.nolica = "2"; }), frame(" NOLICA =           2", not_allowable("NOLICA"))},
        {with([](Rows& r) { r.nolicat = "2"; }), frame(" NOLICAT =           2", not_allowable("NOLICAT"))},
        // NOLIFA = 3 with NFOVER = 0 explains what replaced it.
        {with([](Rows& r) {
             r.nfover = "0";
             r.nolifa = "3";
         }),
         "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n NOLIFA =           3\n" + not_allowable("NOLIFA") +
             "\n ERROR: NOLIFA=3 formerly triggered the loading of StartDry data.\n"
             " However, the StartDry file was replaced by surface_submergence_state in \n"
             " the Nodal Attributes file (unit 13). Please use NWP to load this data.\n\n"
             "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n"},
        // With another NFOVER only the frame is written.
        {with([](Rows& r) {
             r.nfover = "2";
             r.nolifa = "3";
         }),
         frame(" NOLIFA =           3", not_allowable("NOLIFA"))},
        // Disagreeing switches stop the run unless NFOVER = 1.
        {with([](Rows& r) {
             // NOLIFA = 0 is a legal value by itself. What is refused is its combination with the
             // NOLICAT = 1 of the default rows, which is why the frame shows NOLICAT and not the
             // row changed here.
             r.nfover = "0";
             r.nolifa = "0";
         }),
         frame(" NOLICAT =           1",
               "\n Your selection of NOLICAT (a UNIT 15 input parameter) is inconsistent with your \n"
               " selection of NOLIFA and may lead to mass balance problems\n")},
    };
    for (const Case& c : cases) {
        auto r = run_control(control_file(c.rows));
        EXPECT_EQ(r.status, 1) << c.report;
        EXPECT_TRUE(r.log.ends_with(c.report + terminating)) << c.report << "---\n" << r.log;
        EXPECT_TRUE(r.out.ends_with(c.report + terminating)) << c.report << "---\n" << r.out;
    }
}

// NFOVER is not set in either block because the default rows already carry the 1 that lets the run
// go on. The same faults with NFOVER = 0 end the run in the test above.
TEST(ControlFile, NonFatalInputErrorsContinueWithNfoverOne) {
    {
        // NOLIFA = 3 becomes 2 after the warning; the frame has no closing line.
        Rows rows;
        rows.nolifa = "3";
        // The H0 row is changed along with NOLIFA, to four values, because the run goes on with
        // NOLIFA = 2 and so reads this row with wetting and drying switched on.
        rows.h0 = "0.1 10 20 0.01";
        auto r = run_control(control_file(rows));
        const std::string report =
            "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n NOLIFA =           3\n" + not_allowable("NOLIFA") +
            "\n WARNING: The StartDry file was replaced by surface_submergence_state in \n"
            " the Nodal Attributes file (unit 13).\n\n"
            " ACTION: NOLIFA will be corrected to 2; the loading of StartDry data will not \n"
            " be triggered now, although it may be triggered later in the NWP section.\n\n";
        // The report belongs between the echo of NOLIBF and that of NOLIFA. The echo then shows 2,
        // the value the run uses, and not the 3 that was in the file.
        EXPECT_NE(r.log.find("         THE MODEL WILL USE LINEAR BOTTOM FRICTION\n" + report +
                             "\n     NOLIFA =   2\n"
                             "         THE MODEL WILL USE FINITE AMPLITUDE TERMS AND WETTING AND DRYING\n"),
                  std::string::npos)
            << r.log;
        // On the screen the report is followed at once by the normal start-up text, so a
        // terminating line or a second warning in between would fail here.
        EXPECT_NE(r.out.find(report + neighbour_table_info + version_line + started), std::string::npos) << r.out;
        EXPECT_TRUE(r.log.ends_with(started));
    }
    {
        // Two reports, NOLIFA then NOLICA, each closed by the continue line;
        // NOLICAT stays 1.
        Rows rows;
        // Both switches disagree with NOLICAT = 1, and each is compared with it separately, so one
        // file gives two reports.
        rows.nolifa = "0";
        rows.nolica = "0";
        auto r = run_control(control_file(rows));
        // The last argument of frame selects the closing line that says the run continues. Without
        // it the frame is the one expected for fatal errors.
        const std::string reports =
            frame(" NOLICAT =           1",
                  "\n Your selection of NOLICAT (a UNIT 15 input parameter) is inconsistent with your \n"
                  " selection of NOLIFA and may lead to mass balance problems\n",
                  true) +
            frame(" NOLICAT =           1",
                  "\n Your selection of NOLICAT (a UNIT 15 input parameter) is inconsistent with your \n"
                  " selection of NOLICA and may lead to mass balance problems\n",
                  true);
        // The comparison is made once NOLICA has been echoed and before NOLICAT is, with the two
        // reports back to back. The echo of NOLICAT = 1 shows that it is reported but not
        // corrected, unlike NOLIFA = 3 above.
        EXPECT_NE(r.log.find("COMPONENTS OF THE ADVECTIVE TERMS\n" + reports + "\n     NOLICAT =   1\n"),
                  std::string::npos)
            << r.log;
        EXPECT_NE(r.out.find(reports + neighbour_table_info + version_line + started), std::string::npos) << r.out;
        EXPECT_EQ(r.status, 0);
    }
}

// Three different fates are covered: 5 is refused as a value, 567 is accepted as a value but needs
// NetCDF, and 17 is accepted and then fails for want of its file. The first two end with status 1,
// the last with status 2.
TEST(ControlFile, StartModeIsCheckedAndRecorded) {
    struct Case {
        std::string ihot;
        // Searched for anywhere in the log, despite the name, because the hot start cases write
        // more after this text.
        std::string log_tail;
        int status;
    };
    // A hot start passes the input and looks for its file, here missing.
    const std::vector<Case> cases = {
        {"5", "ECHO: read_input: IHOT=  5.\nERROR: read_input: IHOT=5 is not valid.\n" + terminating, 1},
        // A NetCDF hot start is recorded and then refused with the system's message.
        {"567", "ECHO: read_input: IHOT=567.\n\n     HYLOMA will be hot started using information on UNIT 567.\n", 1},
        {"17", "\n     HYLOMA will be hot started using information on UNIT  17.\n", 2},
    };
    for (const Case& c : cases) {
        Rows rows;
        rows.ihot = c.ihot;
        auto r = run_control(control_file(rows));
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.log.find(c.log_tail), std::string::npos) << r.log;
    }
    // The table only showed that 567 is recorded, so it is run once more to check how the log
    // ends.
    Rows rows;
    rows.ihot = "567";
    auto r = run_control(control_file(rows));
    EXPECT_TRUE(r.log.ends_with(
        "ERROR: read_input: NetCDF input and/or output was indicated in the control parameters of the fort.15 file "
        "but it is not supported by this HYLOMA executable program. This program must be recompiled with NetCDF "
        "libraries in order to enable NetCDF input or output.\n" +
        terminating))
        << r.log;
    // The same row set is used again with only IHOT changed. The end expected for 68 is the
    // closing block of the hot start message itself, with no terminating text added to it.
    rows.ihot = "68";
    r = run_control(control_file(rows));
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.log.ends_with("ERROR: The hot start file\nwas not found.\n\n !!!!! EXECUTION WILL NOW BE "
                                "TERMINATED !!!!!\n\n\n"))
        << r.log;
}

TEST(ControlFile, ModelTypeEchoAndDensityForcing) {
    {
        Rows rows;
        rows.im = "111112";
        auto r = run_control(control_file(rows));
        // The decoded description and the flag echo are compared as one piece, so they have to
        // agree and stand next to each other. The seven flags match the 2DDI heading and the six
        // option lines; CGWCE_Lump, for example, goes with "Lumped GWCE mass matrix".
        EXPECT_NE(r.log.find(im_lines("111112") +
                             "     HYLOMA is configured for a 2DDI run using\n"
                             "     the new GWCE routine and:\n"
                             "         Kolar-Gray, flux based lateral stress in GWCE\n"
                             "         Non conservative advection in GWCE\n"
                             "         Integration by parts, velocity based lateral stress in Momentum Eqs.\n"
                             "         Non conservative advection in Momentum Eqs.\n"
                             "         Corrected Area Integration in Momentum Eqs.\n"
                             "         Lumped GWCE mass matrix\n" +
                             flag_echo({"C2DDI", "CGWCE_Lump", "CGWCE_LS_KGQ", "CGWCE_Advec_NC", "CME_New_NC",
                                        "CME_LS_IBPV", "CME_AreaInt_Corr"})),
                  std::string::npos)
            << r.log;
        EXPECT_TRUE(r.log.ends_with(started));
    }
    {
        // A barotropic 3D code is decoded and echoed, and the run steps.
        Rows rows;
        rows.im = "611111";
        // The 3D code needs further input behind the fixed rows, which is passed in the place
        // where other tests put their namelist groups.
        auto r = run_control(control_file(rows, barotropic_3d_section));
        EXPECT_NE(r.log.find("     HYLOMA is configured for a 2DDI run using\n"
                             "     the new GWCE routine and:\n"
                             "     HYLOMA is configured for a Barotropic 3D run using: New GWCE and velocity based "
                             "Momentum Eqs.\n"
                             "         Kolar-Gray, flux based lateral stress in GWCE\n"),
                  std::string::npos)
            << r.log;
        // Only the start of time stepping is checked, not the exit status or the end of the log.
        EXPECT_NE(r.log.find("Begin timestepping."), std::string::npos) << r.log;
    }
    {
        Rows rows;
        rows.im = "20";
        rows.iden = "-2";
        // A salinity file with values for nodes 1 to 4 is supplied so that the run can end at the
        // message checked last, the one for a forcing that is not built, rather than at a missing
        // "fort.11".
        auto r = run_control(control_file(rows), {}, {{"fort.11", "salinity\n\n4\n1 30\n2 31\n3 32\n4 33\n"}});
        // This piece runs from the IM lines to the echo of NOLIBF without a gap, which fixes where
        // the IDEN lines belong: after the model type and before the flags.
        EXPECT_NE(r.log.find(im_lines("20") +
                             "     HYLOMA is configured for a Baroclinic 2DDI run using: New GWCE and Momentum Eq "
                             "formulations\n"
                             "ECHO: read_input: IDEN is set to -2.\n"
                             "INFO: read_input: This run will be 2DDI prognostic baroclinic with salinity forcing.\n" +
                             flag_echo({"C2DDI", "C2D_BTrans", "CBaroclinic", "CGWCE_LS_KGQ", "CGWCE_Advec_NC",
                                        "CME_New_NC", "CME_LS_IBPV", "CME_AreaInt_Corr"}) +
                             "\n     NOLIBF =   0\n"),
                  std::string::npos)
            << r.log;
        EXPECT_TRUE(r.log.ends_with(unbuilt("The 2D baroclinic pressure gradient with IDEN = -2 (only the "
                                            "diagnostic sigma-t forcing, IDEN = 1, is built)")));
    }
    {
        Rows rows;
        rows.im = "21";
        // Zero fails because the check is on the absolute value, which must lie from 1 to 4. The
        // -2 of the block above passes the same check as 2.
        rows.iden = "0";
        auto r = run_control(control_file(rows));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.log.ends_with("ECHO: read_input: IDEN is set to 0.\n"
                                    "ERROR: read_input: The absolute value of IDEN must be 1, 2, 3, or 4.\n" +
                                    terminating))
            << r.log;
    }
}

TEST(ControlFile, ScreenOutputAndLogThreshold) {
    {
        // NSCREEN < 0: the screen goes to "hyloma.log" in the output
        // directory, replacing an earlier one.
        TempDir dir;
        // The directory is set up by hand because the output directory has to exist before the
        // program starts. The control file and the log "fort.16" stay in the case directory; only
        // the screen file is expected in "out".
        copy_case("control_tiny", dir.path());
        std::filesystem::create_directory(dir / "out");
        std::filesystem::copy_file(dir / "fort.14", dir / "out" / "fort.14");
        Rows rows;
        rows.nscreen = "-5";
        write_file(dir / "fort.15", control_file(rows));
        // The old text makes the comparison below meaningful: if the program appended to the file,
        // it would begin with "old content" and not with the rule above the banner.
        write_file(dir / "out" / "hyloma.log", "old content\n");
        auto r = run_program(dir.path(), {"-O", "out"});
        EXPECT_EQ(r.status, 0);
        // The comparison stops at the first time step line, so the screen output of the stepping
        // itself is left out.
        EXPECT_EQ(before(read_file(dir / "out" / "hyloma.log"), " TIME STEP ="),
                  rule + banner + rule + neighbour_table_info + version_line + started);
        // The real screen ends with a line written before NSCREEN is known. The banner must not
        // follow it, as it now goes to the file.
        EXPECT_TRUE(r.out.ends_with(" INFO: The LOCALDIR is 'out'.\n")) << r.out;
        EXPECT_NE(read_file(dir / "fort.16").find("\n     NSCREEN =     -5\n"
                                                  "         SCREEN OUTPUT WILL BE PROVIDED TO hyloma.log\n\n"),
                  std::string::npos);
    }
    {
        // An output directory that does not exist: a file error.
        Rows rows;
        rows.nscreen = "-1";
        TempDir dir;
        copy_case("control_tiny", dir.path());
        write_file(dir / "fort.15", control_file(rows));
        auto r = run_program(dir.path(), {"-MFN", "fort.14", "-O", "missing"});
        EXPECT_EQ(r.status, 2);
        // The message is expected on standard error, as the file that should receive the screen
        // output is the very one that could not be created.
        EXPECT_NE(r.err.find("Cannot create the screen output file 'missing/hyloma.log'"), std::string::npos)
            << r.err;
    }
    {
        // NSCREEN = 0: nothing more on the screen; NABOUT = 1 drops the
        // ECHO lines of the rows after it, but not those of the groups.
        Rows rows;
        rows.nscreen = "0";
        rows.nabout = "1";
        auto r = run_control(control_file(rows));
        EXPECT_TRUE(r.out.ends_with(" INFO: The LOCALDIR is '.'.\n")) << r.out;
        // The groups are handled before the fixed rows, so NABOUT has not been read when their
        // ECHO lines are written and cannot hold them back.
        EXPECT_NE(r.log.find("ECHO: read_input:  subdomainOn= F\n"), std::string::npos);
        // The cold start line has to follow the NSCREEN lines directly. With the ECHO lines on, an
        // "ECHO: read_input: IHOT=" line is written for that row, so its absence here shows that
        // NABOUT = 1 took effect.
        EXPECT_NE(r.log.find("\n     NABOUT =  1\n         ABREVIATED OUTPUT WILL BE PROVIDED TO UNIT 16\n"
                             "         UNIT 14, 21, 22 INPUT DATA WILL NOT BE ECHO PRINTED\n\n"
                             "\n     NSCREEN =      0\n         SCREEN OUTPUT WILL NOT BE PROVIDED\n\n"
                             "INFO: read_input: HYLOMA will be cold started.\n"),
                  std::string::npos)
            << r.log;
        EXPECT_TRUE(r.log.ends_with(started));
    }
}

TEST(ControlFile, MissingOrUnreadableFileEndsTheRun) {
    {
        TempDir dir;
        copy_case("control_tiny", dir.path());
        // The program is run directly because run_control is handed the text of a control file,
        // and here there must be none.
        auto r = run_program(dir.path(), {});
        // A missing input file is a file error.
        EXPECT_EQ(r.status, 2);
        const std::string tail = "INFO: openFileForRead: The file './fort.15' was not found.\n" + terminating;
        EXPECT_TRUE(read_file(dir / "fort.16").ends_with(
            "INFO: openFileForRead: Searching for file to open on unit 15...\n" + tail));
        EXPECT_TRUE(r.out.ends_with(tail)) << r.out;
    }
    struct Case {
        std::string file;
        std::string err;
    };
    const std::vector<Case> cases = {
        // The file ends before NOLIBF.
        {"Test run description\nrun1\n1\n0\n1\n0\n1\n0\n", "At line 8 of file ./fort.15: "},
        {"Test run description\nrun1\n1\n0\n1\n0\n1\nzero\n", "At line 8 of file ./fort.15: "},
        // An integer must not be written with a point.
        {"Test run description\nrun1\n1.0\n", "At line 3 of file ./fort.15: "},
        {"", "fort.15"},
    };
    for (const Case& c : cases) {
        auto r = run_control(c.file);
        // A file that cannot be read as numbers ends with status 2, while a number that is read
        // and then refused, such as ICS = 3, ends with status 1.
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}
