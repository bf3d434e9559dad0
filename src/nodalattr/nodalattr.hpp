// Module nodalattributes: the quantities given per mesh node that change how
// the physics acts there (friction coefficients, the continuity equation's
// weighting factor tau0, eddy viscosity and diffusivity, wind shielding,
// initial dryness, ...), the bookkeeping of which of them a run asks for, and
// the reader of the nodal attribute file "fort.13".
//
// Where it sits in a run, all inside read_input:
//   1. initnamodule() first, before the mesh is read: resets the bookkeeping.
//   2. When read_input has read the NWP line of "fort.15" into NWP:
//      readnodalattr(global::NSCREEN, global::screenunit, sizes::MyPROC,
//      global::NABOUT). It reads the NWP attribute name lines that follow
//      from the unit 15 reader (or from the reader given to the overload),
//      leaving that reader on the line after the last name, then reads
//      "fort.13" from sizes::INPUTDIR and allocates the per-node arrays.
//   3. read_input stores the later run control values this module owns:
//      nolibf (the bottom friction switch), TAU, cf, hbreak, ftheta, fgamma
//      (the bottom friction line), Tau0, tau0fulldomainmin and
//      tau0fulldomainmax, eslm and eslc.
//   4. Near its end, after the 3D section:
//      initnodalattr(mesh::DP, mesh::NP, global::g, global::NSCREEN,
//      global::screenunit, sizes::MyPROC, global::NABOUT, global_3dvs::Z0B)
//      gives every array the run uses its starting values, decodes the Tau0
//      option code and sets the bottom friction law switches.
// The per-step friction, tau0, advection and wind laws then read these arrays.
//
// Multi-valued arrays are indexed (node, value). The attribute names of
// "fort.15" and "fort.13" are kept blank-padded to 80 characters.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/arrays.hpp"
#include "io/text_reader.hpp"
#include "runtime/controls.hpp"

namespace nodalattributes {

// Length of an attribute name, a units text and the file's comment line.
inline constexpr std::size_t text_length = 80;

// --- Counts ------------------------------------------------------------------

// Number of attribute name lines in "fort.15".
inline std::int32_t NWP = 0;
// Node count on the second line of "fort.13".
inline std::int32_t numofnodes = 0;
// Number of attributes in "fort.13".
inline std::int32_t nattr = 0;

// --- Run control values (set by read_input) ------------------------------------

// Bottom friction: 0 linear, 1 quadratic, 2 hybrid.
inline std::int32_t nolibf = 0;
// Linear friction coefficient (1/s), used with nolibf = 0.
inline double TAU = 0.0;
// Quadratic friction coefficient, the minimum of the hybrid law.
inline double cf = 0.0;
// Hybrid law: break depth (m) and its two exponents.
inline double hbreak = 1.0;
inline double ftheta = 1.0;
inline double fgamma = 1.0;
// Continuity equation weighting factor, or a negative option code.
inline double Tau0 = 0.0;
// Bounds of the full-domain time-varying weighting factor (option -5).
inline double tau0fulldomainmin = 0.0;
inline double tau0fulldomainmax = 0.0;
// Lateral eddy viscosity and eddy diffusivity.
inline double eslm = 0.0;
inline double eslc = 0.0;

// --- Switches set by initnodalattr ----------------------------------------------

inline bool outputtau0 = false;
inline bool highrestimevaryingtau0 = false;
inline bool fulldomaintimevaryingtau0 = false;
inline bool timeaveragedtau0 = false;
inline bool backloadedtimeaveragedtau0 = false;
// Exactly one is 1: linear, quadratic, hybrid bottom friction.
inline std::int32_t iflinbf = 0;
inline std::int32_t ifnlbf = 0;
inline std::int32_t ifhybf = 0;
// Lower limit of the Manning-derived drag coefficient.
inline double bfcdllimit = 0.0;

// --- Per-attribute bookkeeping -------------------------------------------------
// For each attribute: requested in "fort.15" (load...), header present in
// "fort.13" (found...), units text, values per node and default(s).

inline bool loadadvectionstate = false, foundadvectionstate = false;
inline std::string advectionstateunits;
inline std::int32_t advectionstatenoofvals = 1;
inline double advectionstatedefval = 0.0;

inline bool loadevc = false, foundevc = false;
inline std::string evcunits;
inline std::int32_t evcnoofvals = 1;
inline double evcdefval = 0.0;

inline bool loadevm = false, foundevm = false;
inline std::string evmunits;
inline std::int32_t evmnoofvals = 1;
inline double evmdefval = 0.0;

inline bool loadz0b_var = false, foundz0b_var = false;
inline std::string z0b_varunits;
inline std::int32_t z0b_varnoofvals = 1;
inline double z0b_vardefval = static_cast<double>(0.001f);

inline bool loadbridgepilings = false, foundbridgepilings = false;
inline std::string bridgepilingsunits;
inline std::int32_t bridgepilingsnoofvals = 4;
inline std::array<double, 4> bridgepilingsdefval{};

inline bool loadchezy = false, foundchezy = false;
inline std::string chezyunits;
inline std::int32_t chezynoofvals = 1;
inline double chezydefval = 0.0;

inline bool loadeleslopelim = false, foundeleslopelim = false;
inline std::string eleslopelimunits;
inline std::int32_t eleslopelimnoofvals = 1;
inline double eleslopelimdefval = 0.0;

inline bool loadriver_et_wse = false, foundriver_et_wse = false;
inline std::string river_et_wseunits;
inline std::int32_t river_et_wsenoofvals = 1;
inline double river_et_wsedefval = 0.0;

inline bool loadit_fric = false, foundit_fric = false;
inline std::string it_fricunits;
inline std::int32_t it_fricnoofvals = 1;
inline std::array<double, 3> it_fricdefval{};

inline bool loadmanningsn = false, foundmanningsn = false;
inline std::string manningsnunits;
inline std::int32_t manningsnnoofvals = 1;
inline double manningsndefval = 0.0;

inline bool loadtau0minmax = false, foundtau0minmax = false;
inline std::string tau0minmaxunits;
inline std::int32_t tau0minmaxnoofvals = 2;
inline std::array<double, 2> tau0minmaxdefval{};

inline bool loadoverlandreductionfactor = false, foundoverlandreductionfactor = false;
inline std::string overlandreductionfactorunits;
inline std::int32_t overlandreductionfactornoofvals = 1;
inline double overlandreductionfactordefaultvalue = 0.0;

inline bool loadtau0 = false, foundtau0 = false;
inline std::string tau0units;
inline std::int32_t tau0noofvals = 1;
inline double tau0defval = 0.0;

inline bool loadquadraticfric = false, foundquadraticfric = false;
inline std::string quadraticfricunits;
inline std::int32_t quadraticfricnoofvals = 1;
inline double quadraticfricdefval = 0.0;

inline bool loadgeoidoffset = false, foundgeoidoffset = false;
inline std::string geoidoffsetunits;
inline std::int32_t geoidoffsetnoofvals = 1;
inline double geoidoffsetdefval = 0.0;

inline bool loadcanopycoef = false, foundcanopycoef = false;
inline std::string canopycoefunits;
inline std::int32_t canopycoefnoofvals = 1;
inline double canopycoefdefval = 1.0;

inline bool loaddireffrlen = false, founddireffrlen = false;
inline std::string direffrlenunits;
inline std::int32_t direffrlennoofvals = 12;
inline std::array<double, 12> direffrlendefval{};

inline bool loadstartdry = false, foundstartdry = false;
inline std::string startdryunits;
inline std::int32_t startdrynoofvals = 1;
inline double startdrydefval = 0.0;

inline bool loadswanwaverefrac = false, foundswanwaverefrac = false;
inline std::string swanwaverefracunits;
inline std::int32_t swanwaverefracnoofvals = 1;
inline double swanwaverefracdefval = 0.0;

// --- Per-node arrays -------------------------------------------------------------

inline hyloma::Array1<double> advectionstate;
inline hyloma::Array1<double> EVC;
inline hyloma::Array1<double> EVM;
inline hyloma::Array1<double> z0b_var;
inline hyloma::Array2<double> bridgepilings;  // (node, 1:4): K, alpha, P, fourth
inline hyloma::Array1<double> chezy;
inline hyloma::Array1<double> elemental_slope_limiter_grad_max;
inline hyloma::Array1<bool> elemental_slope_limiter_active;
inline hyloma::Array1<bool> elemental_slope_limiter_max_exceeded;
inline hyloma::Array1<double> river_et_wse;
inline hyloma::Array2<double> it_fric;  // (node, 1 or 3)
inline hyloma::Array1<double> manningsn;
inline hyloma::Array2<double> tau0minmax;  // (node, 1:2): lower and upper bound
inline hyloma::Array1<double> overlandreductionfactor;
inline hyloma::Array1<double> tau0var;
inline hyloma::Array1<double> tau0base;
inline hyloma::Array1<double> tau0temp;
inline hyloma::Array1<double> lasttau0;
inline hyloma::Array1<double> FRIC;
inline hyloma::Array1<double> geoidoffset;
inline hyloma::Array1<double> vcanopy;
inline hyloma::Array2<double> z0land;  // (node, 1:12): one per 30-degree wind sector
inline hyloma::Array1<double> StartDry;
inline hyloma::Array1<double> swanwaverefrac;

// The record of one attribute of the file's XDMF form. That form is refused,
// so nothing fills or reads these.
struct Nodalattr_t {
    std::string name;
    std::string units;
    std::int32_t numvals = 0;
    std::int32_t numnodesnotdefval = 0;
    hyloma::Array1<double> defaultvals;
    hyloma::Array2<double> nonDefaultVals;
    hyloma::Array1<std::int32_t> nonDefaultNodes;
    hyloma::Array1<double> xdmfArray;
    hyloma::Array2<double> xdmfMatrix;
};
inline std::vector<Nodalattr_t> na;

// --- Procedures -------------------------------------------------------------------

// Resets the bookkeeping: flags cleared, values per node and defaults as at
// program start (the defaults of the tau0 bounds and of the overland
// reduction factor are not reset), hbreak = ftheta = fgamma = 1, eslc = 0,
// the tau0 switches cleared.
void initnamodule();

// Reads the NWP name lines from unit 15 and the nodal attribute file.
// NWP < 0 ends the run with a framed input error; NWP = 0 reads nothing.
void readnodalattr(int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT);
// The same, taking the name lines from the given reader.
void readnodalattr(io::TextReader& fort15, int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT);

// Loads one data block of "fort.13" from in (the line after the block's
// count): every node gets the default, then count lines of a node label and
// the value(s) replace it. name is the attribute's name, for messages.
void loadattrvec(io::TextReader& in, std::string_view name, hyloma::Array1<double>& array, double defval,
                 int count, int NSCREEN, int MYPROC, int NABOUT);
void loadattrmat(io::TextReader& in, std::string_view name, hyloma::Array2<double>& array, int noofvals,
                 const double* defvals, int count, int NSCREEN, int MYPROC, int NABOUT);

// Allocates every per-node array with numofnodes entries.
void allocatenodalattributes();
// Ends the run when a requested attribute has no header in the file.
void checkformissingnodalattributes();
// Refuses the XDMF form of the file.
[[noreturn]] void readnodalattrxdmf();
// The module's fatal exit: "HYLOMA Terminating." and a stop with status 1.
[[noreturn]] void na_terminate();

// Gives every per-node array the run uses its starting values (see the top
// of this file). DP is the depth per node; G and NABOUT are not used.
void initnodalattr(const hyloma::Array1<double>& DP, int NP, double G, int NSCREEN, int ScreenUnit, int MYPROC,
                   int NABOUT, double Z0B);

// The weighting factor's depth rule for one node: the rule for code -2
// exactly, else the rule for every other negative code.
double tau0nodalvalue(double code, double depth);

// Readers of two older per-node files ("fort.21" bottom friction,
// "fort.12" start-dry state) from sizes::INPUTDIR; nothing calls them.
void readlegacybottomfrictionfile(int NP, int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT);
void readlegacystartdryfile(int NP, int NSCREEN, int ScreenUnit, int MYPROC);


// --- The laws that apply the attributes during the run -------------------------
// (nodalattr/laws.cpp). Nodal arrays run over nodes 1..NP; the total depth
// of a node in the friction laws is H = IFNLFA * ETA + DP.

// The bottom friction coefficient TK (1/s) of a depth-integrated run from the
// velocity (UU, VV) by the linear, quadratic or hybrid law, with the
// coefficient FRIC (renewed first from Manning's n or a Chezy value when
// either is loaded) and the drag of bridge piles.
void apply2dbottomfriction(const hyloma::Array1<double>& UU, const hyloma::Array1<double>& VV,
                           const hyloma::Array1<double>& DP, const hyloma::Array1<double>& ETA, double G, int IFNLFA,
                           int NP, hyloma::Array1<double>& TK);
// The friction tensor TKM(1..3, node) = (xx, yy, xy): TK plus the internal
// tide friction where it is loaded. UU, VV and DP are not used.
void apply2dinternalwavedrag(int NP, const hyloma::Array1<double>& TK, const hyloma::Array1<double>& UU,
                             const hyloma::Array1<double>& VV, const hyloma::Array1<double>& DP,
                             hyloma::Array2<double>& TKM);
// The bed roughness length z0 (m) of node i at total depth H: the
// z0b_var attribute where it is loaded, else from Manning's n where that is
// loaded, H exp(-(1 + 0.41 H^(1/6) / (n sqrt(G)))), else the single value
// Z0B.
double bottom_roughness_length(int i, double H, double G, double Z0B);
// The log-law bottom drag of a run with vertical levels: Q(node, level) the
// velocity u + i v (level 1 at the bed), SIGMA(level) from -1 at the bed,
// Z0B the bottom roughness length where no attribute gives one. Writes the
// drag coefficient into FRIC and TK = FRIC * |Q(node, 1)|. NFEN is not used.
void apply3dbottomfriction(const hyloma::ColumnArray<std::complex<double>>& Q, const hyloma::Array1<double>& SIGMA,
                           const hyloma::Array1<double>& DP, const hyloma::Array1<double>& ETA, double G, int IFNLFA,
                           int NP, hyloma::Array1<double>& TK, int NFEN, double Z0B);
// The continuity equation's weighting factor tau0var from the friction
// coefficient TK by the full-domain or the high-resolution rule, averaged
// over each node and its edge neighbours (rows of NEITAB, NNEIGH entries),
// then averaged in time when the option asks for it.
void calculatetimevaryingtau0(const hyloma::Array1<double>& TK, const hyloma::Array1<int>& NNEIGH,
                              const hyloma::Array2<int>& NEITAB, int NP);
// Switches the advective terms (global::ifnlct, global::ifnlcat) on for
// the element when each of its nodes is at least as deep as its
// advection_state value, off otherwise.
void advectlocal(int element);
// Reduces the wind (WX, WY) at a node by the land roughness of the
// 30-degree sector the wind blows toward; CD is the node's drag coefficient,
// W the wind speed. The wind is never increased.
void applydirectionalwindreduction(int node, double CD, double W, double DP, double ETA, double& WX, double& WY);
// Multiplies the wind at a node by its canopy coefficient.
void applycanopycoefficient(int node, double& WX, double& WY);

// The wind sector 1..12 of a direction in degrees (-180 to 180, counter-
// clockwise from the x axis): sector k holds ((k - 1) * 30 - 15,
// (k - 1) * 30 + 15].
int wind_sector(double direction_degrees);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"nodalattributes", NWP, numofnodes, nattr, nolibf, TAU, cf, hbreak, ftheta, fgamma,
    Tau0, tau0fulldomainmin, tau0fulldomainmax, eslm, eslc, outputtau0, highrestimevaryingtau0,
    fulldomaintimevaryingtau0, timeaveragedtau0, backloadedtimeaveragedtau0, iflinbf, ifnlbf, ifhybf, bfcdllimit,
    loadadvectionstate, foundadvectionstate, advectionstateunits, advectionstatenoofvals, advectionstatedefval, loadevc,
    foundevc, evcunits, evcnoofvals, evcdefval, loadevm, foundevm, evmunits, evmnoofvals, evmdefval, loadz0b_var,
    foundz0b_var, z0b_varunits, z0b_varnoofvals, z0b_vardefval, loadbridgepilings, foundbridgepilings,
    bridgepilingsunits, bridgepilingsnoofvals, bridgepilingsdefval, loadchezy, foundchezy, chezyunits, chezynoofvals,
    chezydefval, loadeleslopelim, foundeleslopelim, eleslopelimunits, eleslopelimnoofvals, eleslopelimdefval,
    loadriver_et_wse, foundriver_et_wse, river_et_wseunits, river_et_wsenoofvals, river_et_wsedefval, loadit_fric,
    foundit_fric, it_fricunits, it_fricnoofvals, it_fricdefval, loadmanningsn, foundmanningsn, manningsnunits,
    manningsnnoofvals, manningsndefval, loadtau0minmax, foundtau0minmax, tau0minmaxunits, tau0minmaxnoofvals,
    tau0minmaxdefval, loadoverlandreductionfactor, foundoverlandreductionfactor, overlandreductionfactorunits,
    overlandreductionfactornoofvals, overlandreductionfactordefaultvalue, loadtau0, foundtau0, tau0units, tau0noofvals,
    tau0defval, loadquadraticfric, foundquadraticfric, quadraticfricunits, quadraticfricnoofvals, quadraticfricdefval,
    loadgeoidoffset, foundgeoidoffset, geoidoffsetunits, geoidoffsetnoofvals, geoidoffsetdefval, loadcanopycoef,
    foundcanopycoef, canopycoefunits, canopycoefnoofvals, canopycoefdefval, loaddireffrlen, founddireffrlen,
    direffrlenunits, direffrlennoofvals, direffrlendefval, loadstartdry, foundstartdry, startdryunits, startdrynoofvals,
    startdrydefval, loadswanwaverefrac, foundswanwaverefrac, swanwaverefracunits, swanwaverefracnoofvals,
    swanwaverefracdefval};

}  // namespace nodalattributes
