// The run directory of the whole-run tests of the run control file: the
// fixed rows 1 to 32 of "fort.15" with their defaults, a run of the program
// on a bundled mesh case, and the log texts that several tests expect (the
// banner, the namelist search log, the echo of the default rows, the framed
// input error).
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "support/run.hpp"

namespace control_case {

using testing_support::copy_case;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;
using testing_support::write_file;

// Rows 33 to 36 with no constituents, as whole lines; a mesh with
// flux-specified boundaries also needs an NFFR line.
inline const std::string default_tides =
    "0                     ! NTIF\n0                     ! NBFR\n110.0                     ! ANGINN\n";

// Rows 37 to 46 with every output off and no recording stations, as whole
// lines: the concentration lines only for a passive scalar run, the
// meteorological lines only for a run with meteorological forcing.
inline std::string quiet_outputs(bool concentration, bool meteorology) {
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    std::string f = off + none + off + none;
    if (concentration) f += off + none;
    if (meteorology) f += off + none;
    f += off + off;
    if (concentration) f += off;
    if (meteorology) f += off;
    return f;
}

// Whether the NWS row's value asks for meteorological forcing (a wind type
// in its last two digits); a value that is not a number asks for none.
inline bool meteorology_requested(const std::string& nws) {
    long long value = 0;
    const auto [end, fault] = std::from_chars(nws.data(), nws.data() + nws.size(), value);
    if (fault != std::errc()) return false;
    return value % 1000 % 100 != 0;
}

// Rows 47 to 51 with no harmonic analysis and no hot start output, as whole
// lines.
inline const std::string default_end_rows =
    "0                     ! NFREQ\n0.0 0.0 0 0.0                     ! THAS THAF NHAINC FMV\n"
    "0 0 0 0                     ! NHASE NHASV NHAGE NHAGV\n0 0                     ! NHSTAR NHSINC\n"
    "1 0 1.0e-5 25                     ! ITITER ISLDIA CONVCR ITMAX\n";

// The 3D section of a barotropic 3D run that follows the solver line, as
// whole lines: IDEN 0, no slip, three uniform levels, a constant eddy
// viscosity and every 3D output off with no 3D stations.
inline const std::string barotropic_3d_section =
    "0                     ! IDEN\n0 0.0                     ! ISLIP KP\n0.001 0.001                     ! Z0S Z0B\n"
    "0.5 0.5 0.5                     ! ALP1 ALP2 ALP3\n1 3                     ! IGC NFEN\n"
    "1 1.0e-6 0.01                     ! IEVC EVMIN EVCON\n"
    "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n0 0.0 0.0 0\n";

// The fixed rows 1 to 32, as written in "fort.15". Empty optional rows
// (IDEN, the TAU0 bounds, the meteorological line) are left out of the
// file; met holds whole lines, each ending in a line end.
struct Rows {
    std::string nfover = "1";
    std::string nabout = "0";
    std::string nscreen = "1";
    std::string ihot = "0";
    std::string ics = "1";
    std::string im = "0";
    std::string iden;
    std::string nolibf = "0";
    std::string nolifa = "1";
    std::string nolica = "1";
    std::string nolicat = "1";
    std::string nwp = "0";
    std::string ncor = "0";
    std::string ntip = "0";
    std::string nws = "0";
    std::string nramp = "1";
    std::string g = "9.81";
    std::string tau0 = "0.005";
    std::string tau0_bounds;
    std::string dtdp = "30.0";
    std::string statim = "0.0";
    std::string reftim = "0.0";
    std::string met;
    std::string rnday = "1.0";
    std::string dramp = "2.0";
    std::string weights = "0.35 0.30 0.35";
    std::string h0 = "0.1";
    std::string centre = "-79.0 35.0";
    std::string friction = "0.005";
    std::string eslm = "5.0";
    std::string cori = "0.0001";
    // Rows 33 to 36, whole lines.
    std::string tides = default_tides;
    // Rows 37 to 46, whole lines; empty: quiet_outputs for the run's IM
    // and NWS.
    std::string outputs;
    // Rows 47 to 51, whole lines.
    std::string end_rows = default_end_rows;
};

inline std::string control_file(const Rows& r, const std::string& tail = "") {
    std::string f = "Test run description\nrun1\n";
    auto row = [&f](const std::string& value, const char* name) {
        if (!value.empty()) f += value + "                     ! " + name + "\n";
    };
    row(r.nfover, "NFOVER");
    row(r.nabout, "NABOUT");
    row(r.nscreen, "NSCREEN");
    row(r.ihot, "IHOT");
    row(r.ics, "ICS");
    row(r.im, "IM");
    row(r.iden, "IDEN");
    row(r.nolibf, "NOLIBF");
    row(r.nolifa, "NOLIFA");
    row(r.nolica, "NOLICA");
    row(r.nolicat, "NOLICAT");
    row(r.nwp, "NWP");
    row(r.ncor, "NCOR");
    row(r.ntip, "NTIP");
    row(r.nws, "NWS");
    row(r.nramp, "NRAMP");
    row(r.g, "G");
    row(r.tau0, "TAU0");
    row(r.tau0_bounds, "TAU0 bounds");
    row(r.dtdp, "DTDP");
    row(r.statim, "STATIM");
    row(r.reftim, "REFTIM");
    f += r.met;
    row(r.rnday, "RNDAY");
    row(r.dramp, "DRAMP");
    row(r.weights, "A00 B00 C00");
    row(r.h0, "H0");
    row(r.centre, "SLAM0 SFEA0");
    row(r.friction, "friction");
    row(r.eslm, "ESLM");
    row(r.cori, "CORI");
    f += r.tides;
    f += r.outputs.empty() ? quiet_outputs(r.im == "10", meteorology_requested(r.nws)) : r.outputs;
    f += r.end_rows;
    return f + tail;
}

// The rows changed from the defaults by change.
inline Rows rows_with(auto change) {
    Rows r;
    change(r);
    return r;
}

struct ControlRun {
    int status = -1;
    std::string out;
    std::string err;
    std::string log;
};

// Runs the program in a fresh copy of the mesh case with the given
// "fort.15" and further files (name, content).
inline ControlRun run_control(const std::string& fort15, const std::vector<std::string>& args = {},
                              const std::vector<std::pair<std::string, std::string>>& files = {},
                              const std::string& mesh_case = "control_tiny") {
    TempDir dir;
    copy_case(mesh_case, dir.path());
    write_file(dir / "fort.15", fort15);
    for (const auto& [name, text] : files) write_file(dir / name, text);
    auto r = run_program(dir.path(), args);
    return {r.status, r.out, r.err, read_file(dir / "fort.16")};
}

// The text after the first occurrence of marker (the whole text when absent,
// so a failed expectation shows everything).
inline std::string after(const std::string& text, const std::string& marker) {
    const auto at = text.find(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

inline std::string before(const std::string& text, const std::string& marker) {
    const auto at = text.find(marker);
    return at == std::string::npos ? text : text.substr(0, at);
}

inline const std::string fort15_opened = "INFO: openFileForRead: The file './fort.15' was opened successfully.\n";
inline const std::string rows_start = "\n\n RUN DESCRIPTION";
inline const std::string terminating = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";

inline const std::string rule = "\n _______________________________________________________________________________\n";

// How the log and the screen of a run that reads its whole input end: the
// run-time heading and the time steps. On the screen the version line comes
// first, right after the input's last screen line.
inline const std::string started =
    rule + "\n\n LIMITED RUNTIME INFORMATION SECTION \n\n\nINFO: HYLOMA_Run: Begin timestepping.\n";
inline const std::string version_line = "HYLOMA Version is v54.00" + std::string(74, ' ') + "\n";
inline const std::string banner =
    "\n\n HYLOMA  -  FINITE ELEMENT MODEL OF COASTAL WATER LEVELS AND CURRENTS\n VERSION v54.00\n\n";

inline const std::string log_start = rule + rule + banner + rule +
                              "\n\n THE HYLOMA SOURCE CODE HAS BEEN CONFIGURED BY THE PREPROCESSOR AS FOLLOWS:\n\n"
                              "       - CODE SETUP TO RUN WITH 8 byte REALS\n"
                              "       - CODE OPTIMIZED FOR A SCALAR COMPUTER\n" +
                              rule;

inline const std::string default_namelist_log =
    "INFO: logNameListReadStatus: End-of-file when searching for TimeBatyhControl.\n"
    "ECHO: read_input: found_tbc_nml= F nddt=0 btiminc= 0.00000000E+00 bchgtiminc= 0.00000000E+00\n"
    "INFO: logNameListReadStatus: End-of-file when searching for subdomainModeling.\n"
    "ECHO: read_input:  subdomainOn= F\n"
    "INFO: logNameListReadStatus: End-of-file when searching for metControl.\n"
    "ECHO: read_input:  WindDragLimit=   3.5000000000000001E-003  DragLawString=default    rhoAir=   "
    "1.1499999999999999       invertedBarometerOnElevationBoundary= F  outputWindDrag= F  nPowellSearchDomains=  "
    "        -1\n"
    "INFO: read_input: The tvwControl namelist was not found.\n"
    "INFO: logNameListReadStatus: End-of-file when searching for waveCoupling.\n"
    "ECHO: read_input:  WaveWindMultiplier=   1.0000000000000000\n"
    "INFO: logNameListReadStatus: End-of-file when searching for wetDryControl.\n"
    "ECHO: read_input: outputNodeCode= F\n"
    "ECHO: read_input: outputNOFF= F\n"
    "ECHO: read_input: noffActive= T\n"
    "ECHO: read_input: StatPartWetFix= F\n"
    "ECHO: read_input: How2FixStatPartWet=0\n"
    "INFO: logNameListReadStatus: End-of-file when searching for inundationOutputControl.\n"
    "ECHO: read_input: inundationOutput= F\n"
    "ECHO: read_input: inunThresh= 0.60000000E+00\n"
    "INFO: logNameListReadStatus: End-of-file when searching for Smag_Control.\n"
    "ECHO: read_input:  FOUND_SMAG_NML= F SMAG_COMP_FLAG= F SMAG_UPPER_LIM= 0.10000000E+03 SMAG_LOWER_LIM= "
    "0.10000000E-07\n"
    "INFO: logNameListReadStatus: End-of-file when searching for dynamicWaterLevelCorrectionControl.\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionFileName=null\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionSkipSnaps=0\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionMultiplier=      1.0000000\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionRampStart=      0.0000000\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionRampEnd=      0.0000000\n"
    "ECHO: read_input: dynamicWaterLevelCorrectionRampReferenceTime=hotstart\n";

inline std::string padded80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// The flag echo with the flags named in on set to T.
inline std::string flag_echo(const std::vector<std::string>& on) {
    static const char* const names[] = {
        "C2DDI",          "C3D",           "C3DDSS",          "C3DVS",           "C2D_BTrans",       "C2D_PTrans",
        "C3D_PTrans",     "CBaroclinic",   "CGWCE_Lump",      "CGWCE_LS_KGQ",    "CGWCE_LS_2PartQ",  "CGWCE_LS_2PartV",
        "CGWCE_LS_2PartSQ", "CGWCE_LS_2PartSV", "CGWCE_Advec_NC", "CGWCE_Advec_C1", "CGWCE_Advec_C2", "CME_Orig",
        "CME_New_NC",     "CME_New_C1",    "CME_New_C2",      "CME_LS_IBPQ",     "CME_LS_IBPV",      "CME_LS_IBPSQ",
        "CME_LS_IBPSV",   "CME_LS_2PartQ", "CME_LS_2PartV",   "CME_AreaInt_Orig", "CME_AreaInt_Corr", "CTIP",
        "CHARMV",
    };
    std::string text = "  \n      The HYLOMA logical variables are set to:\n";
    for (const char* name : names) {
        std::string label = std::string("          ") + name;
        label.resize(27, ' ');
        const bool set = std::find(on.begin(), on.end(), name) != on.end();
        text += label + "=  " + (set ? "T" : "F") + "\n";
    }
    return text;
}

inline const std::vector<std::string> default_flags = {"C2DDI",      "CGWCE_LS_KGQ", "CGWCE_Advec_NC",
                                                "CME_New_NC", "CME_LS_IBPV",  "CME_AreaInt_Corr"};

inline const std::string rows_1_to_6 =
    "\n\n RUN DESCRIPTION : " + padded80("Test run description") + "\n\n RUN IDENTIFICATION : " + padded80("run1") +
    "\n" + rule +
    "\n\n GENERAL RUN INFORMATION\n\n"
    "     NFOVER =  1\n"
    "         IF NON-FATAL INPUT ERRORS ARE DETECTED, THEY WILL BE CORRECTED AND EXECUTION CONTINUED\n"
    "\n     NABOUT =   0\n"
    "         DETAILED OUTPUT WILL BE PROVIDED TO UNIT 16\n"
    "         UNIT 14, 15, 21, 22 INPUT DATA WILL BE ECHO PRINTED\n\n"
    "     NSCREEN =      1\n"
    "         SCREEN OUTPUT WILL BE PROVIDED TO UNIT 6\n"
    "         EVERY NSCREEN TIME STEPS.\n\n"
    "ECHO: read_input: IHOT=  0.\n"
    "INFO: read_input: HYLOMA will be cold started.\n";

inline const std::string cartesian = "\n     ICS =  1\n         Governing equations are in Cartesian coordinates\n";

inline std::string im_lines(const std::string& im) {
    std::string value(11 - im.size(), ' ');
    return "  \n     IM =  " + value + im + "\n  \n";
}

inline const std::string im0_echo =
    "     HYLOMA is configured for a Barotropic 2DDI run using: New GWCE and Momentum Eq formulations\n";

inline const std::string rows_10_to_14 =
    "\n     NOLIBF =   0\n"
    "         THE MODEL WILL USE LINEAR BOTTOM FRICTION\n"
    "\n     NOLIFA =   1\n"
    "         THE MODEL WILL USE FINITE AMPLITUDE TERMS BUT NO WETTING AND DRYING\n"
    "\n     NOLICA =   1\n"
    "         THE MODEL WILL USE SPATIAL DERIVATIVE COMPONENTS OF THE ADVECTIVE TERMS\n"
    "\n     NOLICAT =   1\n"
    "         THE MODEL WILL USE TIME DERIVATIVE COMPONENTS \n"
    "         OF THE ADVECTIVE TERMS IN THE GWCE\n"
    "\n     NWP =  0\n"
    "         A Nodal Attributes File (unit 13)\n"
    "         will not be used.\n";

// A framed input error as the log and the screen show it.
inline std::string frame(const std::string& label_line, const std::string& message, bool continues = false) {
    return "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n" + label_line + "\n" + message +
           (continues ? "\n !!!!!! EXECUTION WILL CONTINUE !!!!!!!!\n\n\n"
                      : "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n");
}

inline std::string not_allowable(const std::string& name) {
    return "\n Your selection of " + name + " (a UNIT 15 input parameter) is not an allowable value\n";
}


// What the mesh geometry set-up reports, on the screen and in the log, for
// the tiny mesh.
inline const std::string neighbour_table_info =
    "INFO: initializeMesh: THE NEIGHBOR TABLE IS BEING COMPUTED.\n"
    "INFO: initializeMesh: THE NEIGHBOR TABLE IS COMPLETED. THE MINIMUM NUMBER OF NEIGHBORS FOR ANY NODE = 3. "
    "1+THE MAXIMUM NUMBER OF NEIGHBORS FOR ANY NODE = 4. THE PARAMETER MNEI CAN BE SET AS SMALL AS 4.\n";

// The echo of the default rows 15 to 32 on the tiny Cartesian mesh.
inline const std::string rows_15_to_32 =
    "\n     NCOR =  0\n"
    "         A CONSTANT VALUE OF THE CORIOLIS PARAMETER WILL BE \n"
    "         USED THROUGHOUT THE DOMAIN\n"
    "\n     NTIP =  0\n"
    "         TIDAL POTENTIAL FORCING IS NOT USED IN THE COMPUTATION\n"
    "\n     NWS =   0\n"
    "         WIND STRESS OR SURFACE PRESSURE ARE NOT USED TO FORCE THE COMPUTATION\n"
    "\n     NRS =   0\n"
    "         WAVE RADIATION STRESS IS NOT USED TO FORCE THE COMPUTATION\n"
    "\n     NCICE =  0\n"
    "         ICE CONCENTRATION FIELDS ARE NOT USED TO ADJUST WIND STRESS COMPUTATIONS\n"
    "\n     NDDT =  0\n"
    "         A TIME VARYING BATHYMETRY IS NOT USED DURING THE COMPUTATION\n"
    "\n     NRAMP =  1\n"
    "         HYPERBOLIC TANGENT RAMP(S) WILL BE APPLIED TO THE FORCING FUNCTIONS\n"
    "\n\n\n     GRAVITATIONAL CONSTANT G =   9.81000\n\n" +
    rule +
    "\n\n TIME INTEGRATION INFORMATION\n\n\n"
    "  HYLOMA is configured for a 2DDI run \n"
    "  without the predictor-corrector algorithm and\n"
    "  the HYLOMA logical variable is set to:  \n"
    "          CPRECOR           =  F\n"
    "     TIME STEP =   30.000000     SECONDS\n\n"
    "     STARTING TIME FOR SIMULATION =       0.000000 DAYS\n\n"
    "     Harmonic REFERENCE TIME =       0.000000 DAYS\n\n"
    "     TOTAL LENGTH OF NUMERICAL SIMULATION =      1.0000     DAYS\n\n"
    "     NUMBER OF TIME STEPS  =    2880\n\n"
    "\n     VALUE FOR DRAMP USED IN RAMP EVALUATION =      2.0000     DAYS\n\n"
    "            DAYS OF SIMULATION   TIME          RAMP VALUE\n\n"
    "                   0.00          0.00        0.0000000\n"
    "                   0.50          0.50        0.4621172\n"
    "                   1.00          1.00        0.7615942\n"
    "                   1.50          1.50        0.9051483\n"
    "                   2.00          2.00        0.9640276\n"
    "\n\n     TIME WEIGHTING FACTORS IN THE WAVE EQUATION :\n\n"
    "         AT TIME LEVEL K+1 :  0.35000\n"
    "         AT TIME LEVEL K   :  0.30000\n"
    "         AT TIME LEVEL K-1 :  0.35000\n\n"
    "\n\n     THE BATHYMETRIC DEPTH AT ALL NODES WILL BE INCREASED TO H0=       0.1000 IF NECESSARY\n\n" +
    rule + "\n\n GRID INFORMATION\n\n\n" + neighbour_table_info + rule + "\n\n BOTTOM FRICTION INFORMATION\n\n\n"
    "     LINEAR BOTTOM FRICTION TAU =  0.00500000     1/sec\n\n"
    "\n     GRID IDENTIFICATION : " + padded80("tiny mesh") + "\n\n"
    "     TOTAL NUMBER OF NODES =       4\n\n"
    "     TOTAL NUMBER OF ELEMENTS =       2\n\n"
    "\n NODAL COORDINATES AND BATHYMETRY :\n"
    "\n          NODE NO.          X                    Y               DP\n\n"
    "          1                  0.00                  0.00          5.00\n"
    "          2                100.00                  0.00          5.00\n"
    "          3                100.00                100.00          5.00\n"
    "          4                  0.00                100.00          5.00\n"
    "\n\n     GLOBAL NODE NUMBERS FOR EACH ELEMENT :\n"
    "\n         ELEMENT        N1         N2          N3\n\n"
    "              1          1          2          3\n"
    "              2          1          3          4\n"
    "     Constant lateral stress coefficient = 0.50000000E+01\n\n\n" +
    rule + "\n\n CORIOLIS INFORMATION \n\n\n"
    "     CONSTANT CORIOLIS COEFFICIENT = 0.10000000E-03     1/SEC\n\n";

// The echo of the default rows 33 to 36 on the tiny mesh, the flow-boundary
// set-up's log after ANGINN included.
inline const std::string rows_33_to_36 =
    rule + "\n\n TIDAL POTENTIAL FORCING INFORMATION \n\n\n"
           "\n TIDAL POTENTIAL IS FORCED FOR     0 CONSTITUENT(S) \n" +
    rule + "\n\n ELEVATION SPECIFIED BOUNDARY FORCING INFORMATION \n\n\n"
           "\n     NUMBER OF PERIODIC, ELEVATION SPECIFIED CONSTITUENTS =    0\n" +
    rule + "\n\n     ANGINN =   110.00 DEGREES\n"
           "     ALL FLOW BOUNDARY NODES WITH NORMAL FLOW AS AN ESSENTIAL B.C. AND \n"
           "         INNER ANGLES LESS THAN ANGINN WILL HAVE BOTH NORMAL \n"
           "         AND TANGENTIAL VELOCITY COMPONENTS ZEROED\n\n"
           "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :0.\n"
           "ECHO: initializeBoundaries: Total number of elevation specified boundary nodes :0.\n" +
    rule + "\n\n FLOW BOUNDARY INFORMATION \n\n\n"
           "\n     THE TOTAL NUMBER OF FLOW BOUNDARY SEGMENTS = 0\n"
           "\n     THE TOTAL NUMBER OF FLOW BOUNDARY NODES = 0\n";

// The echo of the quiet rows 37 to 46 of a 2D run without meteorology.
inline const std::string rows_37_to_46 =
    rule + "\n\n OUTPUT INFORMATION WILL BE PROVIDED AS FOLLOWS :\n"
           "\n\n\n ELEVATION RECORDING STATION OUTPUT : \n\n     NOUTE =  0\n"
           "INFO: read_input: NO OUTPUT WILL BE SPOOLED AT ELEVATION RECORDING STATIONS.\n"
           "\n\n\n     NUMBER OF INPUT ELEVATION RECORDING STATIONS =     0\n"
           "\n\n\n\n VELOCITY RECORDING STATION OUTPUT : \n\n     NOUTV =  0\n"
           "INFO: read_input: NO OUTPUT WILL BE SPOOLED AT VELOCITY RECORDING STATIONS\n"
           "\n\n\n\n     NUMBER OF INPUT VELOCITY RECORDING STATIONS =     0\n"
           "\n\n\n\n GLOBAL NODAL ELEVATION INFORMATION OUTPUT: \n\n     NOUTGE =  0\n"
           "INFO: read_input: NO GLOBAL ELEVATION OUTPUT WILL BE SPOOLED.\n"
           "\n\n\n\n GLOBAL NODAL VELOCITY INFORMATION OUTPUT : \n\n     NOUTGV =  0\n"
           "INFO: read_input: NO GLOBAL VELOCITY OUTPUT WILL BE SPOOLED.\n";

// The echo of the default rows 47 to 51 and the start values of the nodal
// attributes that follow them.
inline const std::string rows_47_to_51 =
    "\n\n\n\n HARMONIC ANALYSIS INFORMATION OUTPUT : \n\n     HARMONIC ANALYSIS PERFORMED FOR    0 CONSTITUENTS\n\n"
    "\n\n\n     NO HARMONIC ANALYSIS WILL BE DONE\n"
    "ECHO: read_input: NHASE=0 NHASV=0 NHAGE=0 NHAGV=0.\n"
    "INFO: read_input: HOT START OUTPUT INFORMATION :\n"
    "ECHO: read_input: NHSTAR=  0 NHSINC=       0.\n"
    "INFO: read_input: HOT START OUTPUT WILL NOT BE GENERATED.\n"
    "\n     HOT START OUTPUT WILL BE WRITTEN TO UNIT 67 OR 68 EVERY          0 TIME STEPS\n"
    "\n\n SOLVER INFORMATION OUTPUT : \n"
    "\n     A SPATIALLY CONSTANT WEIGHTING COEFFICIENT (Tau0)\n"
    "      WILL BE USED IN THE GENERALIZED WAVE CONTINUITY EQUATION.\n"
    "     Tau0 =  0.50000000E-02  1/sec\n\n";

// The parameter summary of the default run on the tiny mesh.
inline const std::string tiny_summary =
    " *****************************************************\n"
    " *   Based on information extracted from the HYLOMA  *\n"
    " *   UNIT 14 and 15 (grid and horiz run info) files  *\n"
    " *   the following paramter values will be set:      *\n"
    " *                                                   *\n"
    " *       MNPROC =     1      MWPROC =     0          *\n"
    " *       MWPROH =     0                              *\n"
    " *       MNE =        2      MNP  =        4         *\n"
    " *       MNEI =       4                              *\n"
    " *       MNOPE =      0      MNETA =      0          *\n"
    " *       MNBOU =      0      MNVEL =      0          *\n"
    " *       MNTIF =      1      MNBFR =      1          *\n"
    " *       MNSTAE =     1      MNSTAV =     1          *\n"
    " *       MNSTAC =     0      MNSTAM =     0          *\n"
    " *       MNWLAT =     0      MNWLON =     0          *\n"
    " *       MNHARF =     1      MNFFR =      0          *\n"
    " *                                                   *\n"
    " *   Also, NO wind forcing will be used,             *\n"
    " *   means and variance calculation will NOT be made,*\n"
    " *   the GWCE matrix will be left in consistent form *\n"
    " *   the model will be set up for a 2DDI run,        *\n"
    " *   and an iterative solver will be used            *\n"
    " *****************************************************\n\n";

// The number of the first line after the fixed rows of the default file,
// where the tail of control_file begins.
inline int first_tail_line() {
    const std::string f = control_file(Rows{});
    return static_cast<int>(std::count(f.begin(), f.end(), '\n')) + 1;
}

// The ERROR on one feature this version cannot run, at the end of the
// input; unbuilt is that ERROR for the last (or only) such feature, with the
// stop that follows.
inline std::string refused(const std::string& feature) {
    return "ERROR: read_input: " + feature + " is not available in this version of the program; the run stops.\n";
}
inline std::string unbuilt(const std::string& feature) { return refused(feature) + terminating; }

// The end of the log of a run with a time-varying bathymetry but no
// "fort.141" in its input directory.
inline const std::string bathymetry_file_missing =
    "INFO: openFileForRead: Searching for file to open on unit 141...\n"
    "INFO: openFileForRead: The file './fort.141' was not found.\n" + terminating;

}  // namespace control_case
