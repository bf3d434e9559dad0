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
#include "arrays.hpp"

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

// --- Station search ----------------------------------------------------------------

// The k-d tree over the element centres and the result buffer of its
// queries (srchdp entries), built once the mesh geometry stands.
inline std::unique_ptr<kdtree2_module::Kdtree2> tree;
inline hyloma::Array1<kdtree2_module::Kdtree2_result> kdresults;

}  // namespace global
