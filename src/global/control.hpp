// Module global, its run control settings: the run identity, the elevation
// watch limits, the model formulation flags decoded from the model type code,
// and the switches that the namelist groups of the run control file set.
//
// read_input fills these once at start-up, from the namelist groups first and
// then from the fixed lines of "fort.15"; the hydrodynamic core, the output
// and the hot start read them for the rest of the run. Every value here starts
// at zero, false or the default the namelist group gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "KDTREE2/kdtree2.hpp"
#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace global {

// Length of the run description and identification texts.
inline constexpr std::size_t run_text_length = 80;

// --- Run identity ------------------------------------------------------------

// Rows 1 and 2 of the run control file, blank-padded to 80 characters, and
// the copies that the output headers write.
inline std::string rundes;
inline std::string runid;
inline std::string rdes4;
inline std::string rdes8;
inline std::string rid4;
inline std::string rid8;

// --- Elevation watch of the step report ----------------------------------------

inline double WarnElev = 0.0;
inline double errorelev = 0.0;
inline bool warnelevdump = false;
inline std::int32_t iwarnelevdump = 0;
inline std::int32_t WarnElevDumpLimit = 0;
inline std::int32_t warnelevdumpcounter = 0;

// --- Start mode and physics switches -------------------------------------------

// Set when the input asks for a NetCDF form of a file; refused at the end of
// the input.
inline bool usenetcdf = false;
// Density forcing of a baroclinic run (0 otherwise).
inline std::int32_t IDEN = 0;

// --- Formulation flags, decoded from IM ----------------------------------------

inline bool cgwce_new = false;
inline bool C2DDI = false;
inline bool C3D = false;
inline bool C3DDSS = false;
inline bool C3DVS = false;
inline bool C2D_BTrans = false;
inline bool C2D_PTrans = false;
inline bool CGWCE_Lump = false;
inline bool CGWCE_LS_KGQ = false;
inline bool CGWCE_LS_2PartQ = false;
inline bool CGWCE_LS_2PartV = false;
inline bool CGWCE_LS_2PartSQ = false;
inline bool CGWCE_LS_2PartSV = false;
inline bool CGWCE_Advec_NC = false;
inline bool CGWCE_Advec_C1 = false;
inline bool CGWCE_Advec_C2 = false;
// The first form of the momentum equations; no code sets it.
inline bool CME_Orig = false;
inline bool CME_New_NC = false;
inline bool CME_New_C1 = false;
inline bool CME_New_C2 = false;
inline bool CME_LS_IBPQ = false;
inline bool CME_LS_IBPV = false;
inline bool CME_LS_IBPSQ = false;
inline bool CME_LS_IBPSV = false;
inline bool CME_LS_2PartQ = false;
inline bool CME_LS_2PartV = false;
inline bool CME_AreaInt_Orig = false;
inline bool CME_AreaInt_Corr = false;

// --- Namelist settings -------------------------------------------------------

// TimeBathyControl: seconds between bathymetry records and of the transition.
inline double BTIMINC = 0.0;
inline double bchgtiminc = 0.0;
// metControl: the wind drag coefficient output.
inline bool outputwinddrag = false;
// tvwControl: time-varying weir crests and the output of their heights.
inline bool use_tvw = false;
inline std::int32_t nout_tvw = 0;
inline double touts_tvw = 0.0;
inline double toutf_tvw = 0.0;
inline std::int32_t nspool_tvw = 0;
// wetDryControl: the rule for station values in partly wet elements.
inline bool statpartwetfix = false;
inline std::int32_t how2fixstatpartwet = 0;
// inundationOutputControl.
inline bool inundationOutput = false;
// Smag_Control: the Smagorinsky form of the lateral eddy viscosity.
inline bool SMAG_COMP_FLAG = false;

// --- Forcing selection ---------------------------------------------------------

// Coriolis parameter: 0 constant (CORI), 1 from each node's latitude.
inline std::int32_t NCOR = 0;
// Tidal potential: 0 none, 1 tidal potential, 2 with self-attraction and load
// tide.
inline std::int32_t NTIP = 0;
// Seconds between wave radiation stress records and between ice
// concentration records.
inline double rstiminc = 0.0;
inline double cice_timinc = 0.0;
// Reference second of the fleet numeric wind file (NWS 3).
inline double refsec = 0.0;

// --- Time stepping and ramps ---------------------------------------------------

// Ramp option: 0 none, 1 to 8 hyperbolic tangent ramps with as many
// durations on the DRAMP line.
inline std::int32_t NRAMP = 0;
// Predictor-corrector time stepping (a negative DTDP).
inline bool CPRECOR = false;
// Time step, seconds (the same as dtdp).
inline double dt = 0.0;
// Harmonic reference time and length of the run, days.
inline double reftim = 0.0;
inline double RNDAY = 0.0;
// Ramp durations, days: general, specified flux, internal barrier flux,
// elevation boundary, tidal potential, meteorological, wave radiation stress;
// the time before the flux ramp starts and the delay of the meteorological
// ramp.
inline double dramp = 0.0;
inline double drampextflux = 0.0;
inline double drampintflux = 0.0;
inline double drampelev = 0.0;
inline double dramptip = 0.0;
inline double drampmete = 0.0;
inline double drampwrad = 0.0;
inline double fluxsettlingtime = 0.0;
inline double dunrampmete = 0.0;

// --- Depths, wetting and drying, lateral stress, Coriolis -------------------------

// Minimum depth of a wet node, metres.
inline double h0 = 0.0;
// Time steps a node must keep its state before it may dry or wet again.
inline std::int32_t NODEDRYMIN = 0;
inline std::int32_t NODEWETMIN = 0;
// Smagorinsky form of the lateral eddy viscosity (a negative ESLM).
inline bool csmag_eh = false;
// Constant Coriolis parameter, 1/s.
inline double cori = 0.0;

// --- Tidal and boundary forcing --------------------------------------------------

// Number of periodic elevation-boundary constituents; with none, elevation
// boundary values come from the aperiodic file on unit 19.
inline std::int32_t nbfr = 0;

// --- Tidal potential, elevation and flux boundary constituents -----------------

// Length of the name line of a boundary constituent block.
inline constexpr std::size_t block_name_length = 10;
// Number of tidal potential constituents.
inline std::int32_t ntif = 0;
// Number of periodic normal-flux constituents; 0 or -1 when the specified
// fluxes come as aperiodic records from "fort.20", and 0 when the mesh has
// no flux-specified boundary.
inline std::int32_t nffr = 0;
// The name line of each elevation-boundary constituent's block (nbfr
// entries), kept for the verification echo after the boundary set-up.
inline hyloma::Array1<std::string> elevalpha;
// The name line of the flux constituent block being read.
inline std::string alpha;

// --- Output controls and recording stations ------------------------------------

// One block per output of the run control file: the format code (its sign is
// the output's business, only its magnitude is checked at input), the start
// and stop days on the clock of STATIM, the spool interval in steps, and
// derived from them the first and last step and the number of data sets.
// A line that is absent (concentration unless IM = 10, meteorological unless
// NWS != 0) or switched off (code 0) leaves its days and steps at zero.

// Elevation stations, unit 61.
inline std::int32_t NOUTE = 0;
inline double toutse = 0.0;
inline double toutfe = 0.0;
inline std::int32_t nspoole = 0;
inline std::int32_t ntcyse = 0;
inline std::int32_t ntcyfe = 0;
inline std::int32_t ntrspe = 0;
// Velocity stations, unit 62.
inline std::int32_t NOUTV = 0;
inline double toutsv = 0.0;
inline double toutfv = 0.0;
inline std::int32_t nspoolv = 0;
inline std::int32_t ntcysv = 0;
inline std::int32_t ntcyfv = 0;
inline std::int32_t ntrspv = 0;
// Concentration stations, unit 81.
inline std::int32_t NOUTC = 0;
inline double toutsc = 0.0;
inline double toutfc = 0.0;
inline std::int32_t nspoolc = 0;
inline std::int32_t ntcysc = 0;
inline std::int32_t ntcyfc = 0;
inline std::int32_t ntrspc = 0;
// Meteorological stations, units 71 and 72.
inline std::int32_t NOUTM = 0;
inline double toutsm = 0.0;
inline double toutfm = 0.0;
inline std::int32_t nspoolm = 0;
inline std::int32_t ntcysm = 0;
inline std::int32_t ntcyfm = 0;
inline std::int32_t ntrspm = 0;
// Elevation at every node, unit 63.
inline std::int32_t NOUTGE = 0;
inline double toutsge = 0.0;
inline double toutfge = 0.0;
inline std::int32_t nspoolge = 0;
inline std::int32_t ntcysge = 0;
inline std::int32_t ntcyfge = 0;
inline std::int32_t ndsetse = 0;
// Velocity at every node, unit 64.
inline std::int32_t NOUTGV = 0;
inline double toutsgv = 0.0;
inline double toutfgv = 0.0;
inline std::int32_t nspoolgv = 0;
inline std::int32_t ntcysgv = 0;
inline std::int32_t ntcyfgv = 0;
inline std::int32_t ndsetsv = 0;
// Concentration at every node, unit 83.
inline std::int32_t noutgc = 0;
inline double toutsgc = 0.0;
inline double toutfgc = 0.0;
inline std::int32_t nspoolgc = 0;
inline std::int32_t ntcysgc = 0;
inline std::int32_t ntcyfgc = 0;
inline std::int32_t ndsetsc = 0;
// Wind stress and pressure at every node, units 73 and 74.
inline std::int32_t NOUTGW = 0;
inline double toutsgw = 0.0;
inline double toutfgw = 0.0;
inline std::int32_t nspoolgw = 0;
inline std::int32_t ntcysgw = 0;
inline std::int32_t ntcyfgw = 0;
inline std::int32_t ndsetsw = 0;

// Time-varying weir heights output: first and last step and data sets,
// from the tvwControl settings; the heights themselves, one per node,
// allocated only when that output is on.
inline std::int32_t ntcys_tvw = 0;
inline std::int32_t ntcyf_tvw = 0;
inline std::int32_t ndsets_tvw = 0;
inline hyloma::Array1<double> tvw;

// Number of recording stations of each group (elevation, velocity,
// concentration, meteorological), as finally read from "fort.15" or from
// the group's station file.
inline std::int32_t NSTAE = 0;
inline std::int32_t NSTAV = 0;
inline std::int32_t nstac = 0;
inline std::int32_t nstam = 0;

// --- Hot start output, solver line and full-domain counts ----------------------

// Hot start output: 0 none, 1, 67 or 68 binary files (67 and 68 stop the
// run after the first file), -1 binary files named by their step, 3xx and
// 5xx the NetCDF forms; and the interval in steps (at least 1 after input).
inline std::int32_t NHSTAR = 0;
inline std::int32_t NHSINC = 0;
// The solver selection of the solver line; read, never used.
inline std::int32_t ititer = 0;
// Node, element and station counts of the whole domain; a single-process
// run sets them equal to its own counts at the end of input.
inline std::int32_t np_g = 0;
inline std::int32_t ne_g = 0;
inline std::int32_t nstae_g = 0;
inline std::int32_t nstav_g = 0;
inline std::int32_t nstam_g = 0;
inline std::int32_t nstac_g = 0;

// --- Station search ----------------------------------------------------------------

// The k-d tree over the element centres and the result buffer of its
// queries (srchdp entries), built once the mesh geometry stands.
inline std::unique_ptr<kdtree2_module::Kdtree2> tree;
inline hyloma::Array1<kdtree2_module::Kdtree2_result> kdresults;

// --- Time step -------------------------------------------------------------------
// Set by timestep at the start of every step and read by every routine the
// step calls.

// Model time of the step, and the time since the harmonic reference time,
// seconds.
inline double TimeLoc = 0.0;
inline double TimeH = 0.0;
// The step at which the flux settling period ends.
inline std::int32_t fluxsettlingit = 0;
// Ramp factors of the step, 0 to 1: general, specified boundary flux,
// barrier flux, elevation boundary, tidal potential, meteorological, wave
// radiation stress.
inline double ramp = 0.0;
inline double rampextflux = 0.0;
inline double rampintflux = 0.0;
inline double rampelev = 0.0;
inline double ramptip = 0.0;
inline double rampmete = 0.0;
inline double rampwrad = 0.0;
// After a hot start with a changed step size: the hot-start time counted
// with the old step, and the start time counted with the new one, days; set
// at the first step after the hot start.
inline double statimhs = 0.0;
inline double reftimhs = 0.0;
// The river-boundary elevations still have to be captured at the end of the
// flux settling period.
inline bool etadisc_fill = true;
// A meteorology-only run: the steps advance the meteorological forcing and
// leave the water at rest.
inline bool metonly = false;
// Set when the largest elevation of a step passed errorelev, just before the
// run ends.
inline bool flag_eleverror = false;

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup run_controls{"global: run control", rundes, runid, rdes4, rdes8, rid4, rid8, WarnElev,
    errorelev, warnelevdump, iwarnelevdump, WarnElevDumpLimit, warnelevdumpcounter, usenetcdf, IDEN, cgwce_new, C2DDI,
    C3D, C3DDSS, C3DVS, C2D_BTrans, C2D_PTrans, CGWCE_Lump, CGWCE_LS_KGQ, CGWCE_LS_2PartQ, CGWCE_LS_2PartV,
    CGWCE_LS_2PartSQ, CGWCE_LS_2PartSV, CGWCE_Advec_NC, CGWCE_Advec_C1, CGWCE_Advec_C2, CME_Orig, CME_New_NC,
    CME_New_C1, CME_New_C2, CME_LS_IBPQ, CME_LS_IBPV, CME_LS_IBPSQ, CME_LS_IBPSV, CME_LS_2PartQ, CME_LS_2PartV,
    CME_AreaInt_Orig, CME_AreaInt_Corr, BTIMINC, bchgtiminc, outputwinddrag, use_tvw, nout_tvw, touts_tvw, toutf_tvw,
    nspool_tvw, statpartwetfix, how2fixstatpartwet, inundationOutput, SMAG_COMP_FLAG, NCOR, NTIP, rstiminc, cice_timinc,
    refsec, NRAMP, CPRECOR, dt, reftim, RNDAY, dramp, drampextflux, drampintflux, drampelev, dramptip, drampmete,
    drampwrad, fluxsettlingtime, dunrampmete, h0, NODEDRYMIN, NODEWETMIN, csmag_eh, cori, nbfr, ntif, nffr, alpha,
    NOUTE, toutse, toutfe, nspoole, ntcyse, ntcyfe, ntrspe, NOUTV, toutsv, toutfv, nspoolv, ntcysv, ntcyfv, ntrspv,
    NOUTC, toutsc, toutfc, nspoolc, ntcysc, ntcyfc, ntrspc, NOUTM, toutsm, toutfm, nspoolm, ntcysm, ntcyfm, ntrspm,
    NOUTGE, toutsge, toutfge, nspoolge, ntcysge, ntcyfge, ndsetse, NOUTGV, toutsgv, toutfgv, nspoolgv, ntcysgv, ntcyfgv,
    ndsetsv, noutgc, toutsgc, toutfgc, nspoolgc, ntcysgc, ntcyfgc, ndsetsc, NOUTGW, toutsgw, toutfgw, nspoolgw, ntcysgw,
    ntcyfgw, ndsetsw, ntcys_tvw, ntcyf_tvw, ndsets_tvw, NSTAE, NSTAV, nstac, nstam, NHSTAR, NHSINC, ititer, np_g, ne_g,
    nstae_g, nstav_g, nstam_g, nstac_g, TimeLoc, TimeH, fluxsettlingit, ramp, rampextflux, rampintflux, rampelev,
    ramptip, rampmete, rampwrad, statimhs, reftimhs, etadisc_fill, metonly, flag_eleverror};

}  // namespace global
