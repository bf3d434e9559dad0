// Module global, its model state: the two-dimensional nodal, elemental,
// boundary, station and forcing arrays, the scalars that start with a value,
// the run switches that decide which arrays exist, and the allocation groups.
//
// Every subsystem reads and writes these variables directly. The arrays stay
// unallocated until start-up knows their size: read_input runs the groups
// alloc_main1a to alloc_main10, alloc_main13 and alloc_main12 as the mesh and
// the run control file give the sizes, gwce::initgwce adds the continuity
// matrix (alloc_main11 or alloc_main11_lumped), and HYLOMA_Init the dynamic
// water level correction arrays. Each array is allocated once and kept until
// the program ends; a second allocation stops the run with status 2.
//
// A group reads its sizes from module sizes, and the switches of its optional
// arrays (CBaroclinic, CTIP, NDDT, NCICE, NRS) from here, at the moment it
// runs. Values the model has not yet computed hold the missing value -99999
// where the group gives one, and zero (blanks for texts) everywhere else.
// Texts held in arrays are blank-padded to their declared length; scalar
// texts are kept without trailing blanks, as the namelist reader stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace global {

// The missing value of files and unset arrays.
inline constexpr double missing_real = -99999.0;
inline constexpr std::int32_t missing_int = -99999;

// Declared lengths of the texts of this module.
inline constexpr std::size_t tag_length = 5;  // constituent names
inline constexpr std::size_t tvw_file_length = 80;
inline constexpr std::size_t hotstart_name_length = 20;

// Next hot start file to write: "fort.67" on unit 67 or "fort.68" on unit 68.
struct Hotstart_t {
    std::string name;
    std::int32_t unit = 0;
};

// --- Scalars that start with a value -------------------------------------

// The 4-byte value of 9.80665, widened; the run control file may replace it.
inline double g = 9.806650161743164;
inline double rhoair = 1.15;
inline double windreduction = 0.9;
inline double one2ten = 0.8928;
inline double WaveWindMultiplier = 1.0;
inline std::string tvw_file = "fort.tvw";
inline std::int32_t srchdp = 100;
inline double smag_upper_lim = 100.0;
inline double smag_lower_lim = 1.0e-8;
inline double inunthresh = 0.6;

inline Hotstart_t hss;

// --- Run control and time-stepping scalars (all start at zero) -----------

inline std::int32_t NFOVER = 0;
inline std::int32_t IHOT = 0;
inline std::int32_t IM = 0;
inline std::int32_t ilump = 0;
inline std::int32_t NOLIFA = 0;
inline std::int32_t NOLICA = 0;
inline std::int32_t NOLICAT = 0;
inline std::int32_t NWS = 0;
inline std::int32_t NRS = 0;
inline std::int32_t NCICE = 0;
inline std::int32_t NDDT = 0;
inline std::int32_t nt = 0;
inline std::int32_t iths = 0;
inline std::int32_t itime = 0;
inline std::int32_t FileFmtVersion = 0;
// Running record counter of the binary hot start file: the record of the
// next value written or read.
inline std::int32_t ihotstp = 0;
inline std::int32_t ifnlfa = 0;
inline std::int32_t ifnlct = 0;
inline std::int32_t ifnlcte = 0;
inline std::int32_t ifnlcat = 0;
inline std::int32_t ifnlcate = 0;
inline std::int32_t ifwind = 0;
inline std::int32_t ncchange = 0;
inline bool CBaroclinic = false;
inline bool CTIP = false;
inline bool usingdynamicwaterlevelcorrection = false;
inline bool choths = false;
inline double STATIM = 0.0;
inline double dtdp = 0.0;
inline double dtdphs = 0.0;
// The model time (s) of the last step of the run, set once NT is final:
// from the start time at DTDP, or, after a hot start with a changed step,
// the hot-start time and then the steps of DTDP to NT.
inline double run_end_time = 0.0;
// After a hot start: the model type code of the run that wrote the file, and
// the model time of a step of the writing run while forcing input is
// replayed up to the hot start (seconds).
inline std::int32_t imhs = 0;
inline double timeit = 0.0;

// --- alloc_main1a: nodal state, (MNP) unless shown ------------------------

inline hyloma::Array1<double> etas;
inline hyloma::Array1<double> gwce_lv;
inline hyloma::Array1<double> mom_lv_x;
inline hyloma::Array1<double> mom_lv_y;
inline hyloma::Array1<double> uu1;
inline hyloma::Array1<double> vv1;
inline hyloma::Array1<double> qx1;
inline hyloma::Array1<double> qy1;
inline hyloma::Array1<std::int32_t> nnodecode;
inline hyloma::Array1<std::int32_t> noff;  // (MNE)
inline hyloma::Array1<std::int32_t> nibnodecode;
inline hyloma::Array1<double> CH1;
inline hyloma::Array1<double> trans_lv_b;
inline hyloma::Array1<double> trans_lv_a;
inline hyloma::Array1<double> soursin;
inline hyloma::Array1<double> tk;
inline hyloma::Array2<double> tkm;  // (3, MNP)
inline hyloma::Array1<double> uu2;
inline hyloma::Array1<double> vv2;
inline hyloma::Array1<double> qx2;
inline hyloma::Array1<double> qy2;
inline hyloma::Array1<double> eta1;
inline hyloma::Array1<double> eta2;
inline hyloma::Array1<double> corif;
inline hyloma::Array1<std::int32_t> nodecode;
inline hyloma::Array1<double> dasigt;
inline hyloma::Array1<double> datemp;
inline hyloma::Array1<double> dasalt;
inline hyloma::Array1<double> vidbcpdxoh;
inline hyloma::Array1<double> vidbcpdyoh;
inline hyloma::Array1<double> daconc;
inline hyloma::Array1<double> uu0;
inline hyloma::Array1<double> vv0;
inline hyloma::Array1<double> qx0;
inline hyloma::Array1<double> qy0;
inline hyloma::Array1<double> tk0;
inline hyloma::Array1<double> tk2;
inline hyloma::Array1<double> q_heat1;
inline hyloma::Array1<double> q_heat2;
inline hyloma::Array1<double> hflux;
inline hyloma::Array1<double> sponge;
inline hyloma::Array1<double> eslonoff;
inline hyloma::Array1<double> etadisc;
inline hyloma::Array1<double> etamax;
inline hyloma::Array1<double> etamax_time;
inline hyloma::Array1<double> umax;
inline hyloma::Array1<double> umax_time;

// --- alloc_main2: elevation-boundary state, (MNETA) -----------------------

inline hyloma::Array1<double> esbin1;
inline hyloma::Array1<double> esbin2;
inline hyloma::Array1<double> lnm_bc1;  // only in baroclinic runs
inline hyloma::Array1<double> lnm_bc2;
inline hyloma::Array1<double> lnm_bc;

// --- alloc_main3: flow-boundary state, (MNVEL) ----------------------------

inline hyloma::Array1<double> qn0;
inline hyloma::Array1<double> qn1;
inline hyloma::Array1<double> qn2;
inline hyloma::Array1<double> en0;
inline hyloma::Array1<double> en1;
inline hyloma::Array1<double> en2;
inline hyloma::Array1<double> enin1;
inline hyloma::Array1<double> enin2;
inline hyloma::Array1<double> qnin1;
inline hyloma::Array1<double> qnin2;
inline hyloma::Array1<double> elevdisc;

// --- alloc_main4a: tidal potential, (MNTIF) unless shown ------------------

inline hyloma::Array1<double> tpk;
inline hyloma::Array1<double> amigt;
inline hyloma::Array1<double> fft;
inline hyloma::Array1<double> facet;
inline hyloma::Array1<double> pert;
inline hyloma::Array1<double> etrf;
inline hyloma::Array1<std::string> tipotag;
inline hyloma::Array1<double> tip1;  // (MNP), only with tidal potential forcing
inline hyloma::Array1<double> tip2;  // (MNP), only with tidal potential forcing
inline hyloma::Array2<double> l_n;   // (0:2, MNP), only with tidal potential forcing

// --- alloc_main4b: self-attraction and load tide, (MNTIF, MNP) ------------

inline hyloma::Array2<double> saltamp;
inline hyloma::Array2<double> saltpha;

// --- alloc_main5: elevation-boundary constituents -------------------------

inline hyloma::Array1<double> amig;  // (MNBFR)
inline hyloma::Array1<double> per;
inline hyloma::Array1<double> ff;
inline hyloma::Array1<double> FACE;
inline hyloma::Array2<double> emo;  // (MNBFR, MNETA)
inline hyloma::Array2<double> efa;
inline hyloma::Array1<std::string> bountag;  // (MNBFR)

// --- alloc_main6: flux-boundary constituents ------------------------------

inline hyloma::Array2<double> qnam;  // (MNFFR, MNVEL)
inline hyloma::Array2<double> qnph;
inline hyloma::Array2<double> enam;
inline hyloma::Array2<double> enph;
inline hyloma::Array1<std::string> fbountag;  // (MNFFR)
inline hyloma::Array1<double> famig;
inline hyloma::Array1<double> fff;
inline hyloma::Array1<double> fface;
inline hyloma::Array1<double> fper;

// --- Station names, 50 characters each, allocated by the output control
// rows together with their station group ------------------------------------

inline hyloma::Array1<std::string> statname;
inline hyloma::Array1<std::string> statnamev;
inline hyloma::Array1<std::string> statnamec;
inline hyloma::Array1<std::string> statnamem;

// --- alloc_main7: elevation stations, (MNSTAE) ----------------------------

inline hyloma::Array1<std::int32_t> nne;
inline hyloma::Array1<double> et00;
inline hyloma::Array1<double> staie1;
inline hyloma::Array1<double> staie2;
inline hyloma::Array1<double> staie3;
inline hyloma::Array1<double> xel;
inline hyloma::Array1<double> yel;
inline hyloma::Array1<double> slel;
inline hyloma::Array1<double> sfel;
inline hyloma::Array1<double> dp00;  // only with time-varying bathymetry

// --- alloc_main8: velocity stations, (MNSTAV) -----------------------------

inline hyloma::Array1<double> xev;
inline hyloma::Array1<double> yev;
inline hyloma::Array1<double> slev;
inline hyloma::Array1<double> sfev;
inline hyloma::Array1<std::int32_t> nnv;
inline hyloma::Array1<double> uu00;
inline hyloma::Array1<double> vv00;
inline hyloma::Array1<double> staiv1;
inline hyloma::Array1<double> staiv2;
inline hyloma::Array1<double> staiv3;

// --- alloc_main9: concentration stations, (MNSTAC) ------------------------

inline hyloma::Array1<double> xec;
inline hyloma::Array1<double> yec;
inline hyloma::Array1<double> slec;
inline hyloma::Array1<double> sfec;
inline hyloma::Array1<std::int32_t> nnc;
inline hyloma::Array1<double> cc00;
inline hyloma::Array1<double> staic1;
inline hyloma::Array1<double> staic2;
inline hyloma::Array1<double> staic3;

// --- alloc_main10: meteorological stations, (MNSTAM) ----------------------

inline hyloma::Array1<double> xem;
inline hyloma::Array1<double> yem;
inline hyloma::Array1<double> slem;
inline hyloma::Array1<double> sfem;
inline hyloma::Array1<std::int32_t> nnm;
inline hyloma::Array1<double> rmu00;
inline hyloma::Array1<double> rmv00;
inline hyloma::Array1<double> rmp00;
inline hyloma::Array1<double> rmice00;  // only with ice input
inline hyloma::Array1<double> staim1;
inline hyloma::Array1<double> staim2;
inline hyloma::Array1<double> staim3;

// --- alloc_main11 / alloc_main11_lumped: continuity matrix ----------------

inline hyloma::Array2<double> obccoef;  // (MNETA, MNEI - 1)
inline hyloma::Array2<double> COEF;     // (MNP, MNEI)
inline hyloma::Array1<double> coefd;    // (MNP), lumped matrix

// --- alloc_main12: meteorological, wave and ice forcing, (MNP) ------------

inline hyloma::Array1<double> wsx1;
inline hyloma::Array1<double> wsy1;
inline hyloma::Array1<double> pr1;
inline hyloma::Array1<double> wsx2;
inline hyloma::Array1<double> wsy2;
inline hyloma::Array1<double> pr2;
inline hyloma::Array1<double> wvnxout;
inline hyloma::Array1<double> wvnyout;
inline hyloma::Array1<double> rsnx1;
inline hyloma::Array1<double> rsny1;
inline hyloma::Array1<double> rsnx2;
inline hyloma::Array1<double> rsny2;
inline hyloma::Array1<double> cice1;  // only with ice input
inline hyloma::Array1<double> cice2;
inline hyloma::Array1<double> ciceout;
inline hyloma::Array1<double> winddragout;
inline hyloma::Array1<double> rsnxout;  // only when |NRS| is 3 or 4
inline hyloma::Array1<double> rsnyout;
inline hyloma::Array1<double> prmin;
inline hyloma::Array1<double> prmin_time;
inline hyloma::Array1<double> wvnoutmax;
inline hyloma::Array1<double> wvnoutmax_time;
inline hyloma::Array1<double> rsnmax;
inline hyloma::Array1<double> rsnmax_time;

// --- alloc_main13: time-varying bathymetry, (MNP) -------------------------

inline hyloma::Array1<double> dp1;
inline hyloma::Array1<double> dp2;

// --- Allocated by HYLOMA_Init -----------------------------------------------

inline hyloma::Array1<double> dynamicwaterlevelcorrection1;    // (MNP)
inline hyloma::Array1<double> dynamicwaterlevelcorrection2;    // (MNP)
inline hyloma::Array1<double> dynamicwaterlevelcorrectionsta;  // (MNSTAE)

// --- 3D runs only, (MNP): allocated by global_3dvs::alloc_3dvs -----------
// The depth-integrated momentum dispersion terms and the bottom stress of
// the velocity profile, which the continuity equation of the next step
// reads.

inline hyloma::Array1<double> duu1;
inline hyloma::Array1<double> duv1;
inline hyloma::Array1<double> dvv1;
inline hyloma::Array1<double> bsx1;
inline hyloma::Array1<double> bsy1;

// --- Allocation groups ------------------------------------------------------

void alloc_main1a();
void alloc_main2();
void alloc_main3();
void alloc_main4a();
void alloc_main4b();
void alloc_main5();
void alloc_main6();
void alloc_main7();
void alloc_main8();
void alloc_main9();
void alloc_main10();
void alloc_main11();
void alloc_main11_lumped();
void alloc_main12();
void alloc_main13();


// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup state_controls{"global: model state", g, rhoair, windreduction, one2ten, WaveWindMultiplier,
    tvw_file, srchdp, smag_upper_lim, smag_lower_lim, inunthresh, hss, NFOVER, IHOT, IM, ilump, NOLIFA, NOLICA, NOLICAT,
    NWS, NRS, NCICE, NDDT, nt, iths, itime, FileFmtVersion, ihotstp, ifnlfa, ifnlct, ifnlcte, ifnlcat, ifnlcate, ifwind,
    ncchange, CBaroclinic, CTIP, usingdynamicwaterlevelcorrection, choths, STATIM, dtdp, dtdphs, run_end_time, imhs, timeit};

}  // namespace global
