// Module global_3dvs: everything a three-dimensional run adds to the shared
// 2D state. The sigma grid, the node-by-level fields of velocity, turbulence
// and density, the per-level weights of the vertical finite elements, the
// boundary values of salinity and temperature, the settings of the 3D
// section of "fort.15", the output control of the six 3D series and the
// arrays of the three 3D station groups.
//
// The module only holds state. The reader of the 3D section sets the
// settings, calls alloc_3dvs as soon as NFEN is known, generates the grid
// (global_3dvs::fegrids, src/vertical/fegrids.hpp) and allocates each station
// group before its station lines; the 3D cold or hot start gives the fields
// their first values and the 3D set-up turns the grid into the weights lvn
// and inm (LVnInt, InmINT). Every array starts at zero.
//
// The vertical coordinate: NFEN levels, level 1 at the bottom (sigma -1)
// and level NFEN at the surface (sigma 1); level k of a node of total depth
// H stands (sigma(k) + 1) H / 2 above the bottom. Node-by-level arrays are
// (MNP, NFEN), node index first, each node's levels side by side in memory
// (hyloma::ColumnArray); a complex velocity holds u in the real part
// and v in the imaginary part.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <string_view>

#include "global/state.hpp"
#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace global_3dvs {

using Complex = std::complex<double>;

// Length of a 3D station name.
inline constexpr std::size_t station_name_length = 50;

// g / 1000 and half of it, set by the start-up in every run.
inline double gorho = 0.0;
inline double gorhooamb = 0.0;
// Transport of the 2D passive scalar in a 3D formulation (model type).
inline bool C3D_PTrans = false;

// --- Settings of the 3D section ---------------------------------------------

inline std::int32_t ISlip = 0;  // bottom condition of the momentum equation, 0 to 3
inline double KP = 0.0;         // linear bottom slip coefficient (m/s)
inline double Z0S = 0.0;        // surface roughness length (m)
inline double Z0B = 0.0;        // bottom roughness length (m)
// Implicit weights of the Coriolis, bottom stress and vertical viscosity
// terms, and of the vertical diffusion of salinity and temperature.
inline double Alp1 = 0.0;
inline double Alp2 = 0.0;
inline double Alp3 = 0.0;
inline double ALP4 = 0.0;
inline std::int32_t igc = 0;   // vertical grid code, 0 to 6
inline std::int32_t NFEN = 0;  // number of levels
inline std::int32_t IEVC = 0;  // vertical eddy viscosity option
inline double EVMin = 0.0;     // lower bound of the eddy viscosity (m^2/s)
inline double EVCon = 0.0;     // coefficient of the eddy viscosity (m^2/s)
inline double theta1 = 0.0;    // implicit weights of the turbulence closure
inline double theta2 = 0.0;
inline std::int32_t Eqnstate = 0;  // equation of state, 1 to 3
inline double nlsd = 0.0;          // lateral and vertical diffusion of salinity
inline double nvsd = 0.0;
inline double nltd = 0.0;          // lateral and vertical diffusion of temperature
inline double nvtd = 0.0;
inline std::int32_t c3d_btrans = 0;  // 1 when salinity and temperature are transported

// The time weights formed from the time step: i DELT Alp1 and
// i DELT (1 - Alp1) (real part 0), then DELT times each weight and its
// complement.
inline Complex idtalp1{0.0, 0.0};
inline Complex idt1malp1{0.0, 0.0};
inline double dtalp2 = 0.0;
inline double dt1malp2 = 0.0;
inline double dtalp3 = 0.0;
inline double dt1malp3 = 0.0;
inline double dtalp4 = 0.0;
inline double dt1malp4 = 0.0;

// Set by the turbulence closure once its arrays exist.
inline bool turb_allocated = false;

// --- Node-by-level fields, (MNP, NFEN) --------------------------------------

inline hyloma::ColumnArray<Complex> q;      // horizontal velocity, current level (m/s)
inline hyloma::ColumnArray<Complex> qkp1;   // horizontal velocity, new level
inline hyloma::ColumnArray<double> wz;      // vertical velocity (m/s)
inline hyloma::ColumnArray<double> wzkp1;   // vertical velocity, new level
inline hyloma::ColumnArray<double> q20;     // q^2, twice the turbulent kinetic energy (m^2/s^2)
inline hyloma::ColumnArray<double> l;       // turbulent length scale (m)
inline hyloma::ColumnArray<double> ev;      // vertical eddy viscosity of the last solve (m^2/s)
inline hyloma::ColumnArray<double> dv;      // vertical eddy diffusivity of the last solve (m^2/s)
inline hyloma::ColumnArray<double> sigt;    // density anomaly sigma-t = rho - 1000 (kg/m^3)
inline hyloma::ColumnArray<double> sal;     // salinity
inline hyloma::ColumnArray<double> temp;    // temperature (degrees C)
inline hyloma::ColumnArray<double> salkp1;  // salinity and temperature of the new level, before clipping
inline hyloma::ColumnArray<double> tempkp1;
inline hyloma::ColumnArray<double> bcp;     // baroclinic pressure, the buoyancy integral from the surface down
inline hyloma::ColumnArray<Complex> bpg;    // horizontal baroclinic pressure gradient
inline hyloma::ColumnArray<Complex> d_dx_q_nodes;  // nodal derivatives of q
inline hyloma::ColumnArray<Complex> d_dy_q_nodes;
inline hyloma::ColumnArray<Complex> biharmonic_auxiliary_var;          // biharmonic viscosity of the velocity
inline hyloma::ColumnArray<double> biharmonic_viscosity_modified_leith;
inline hyloma::ColumnArray<double> biharmonic_auxiliary_var_salortemp;  // biharmonic diffusion of a scalar

// --- Per-level vectors, (NFEN) -----------------------------------------------

inline hyloma::Array1<double> sigma;       // the levels, -1 at the bottom to 1 at the surface
inline hyloma::Array1<double> evtot;       // eddy viscosity profile of the node being solved
inline hyloma::Array1<double> ntvtot;      // eddy diffusivity profile of the node being solved
inline hyloma::Array1<double> lvn;         // lumped weights (LVnInt); they sum to 2
inline hyloma::Array1<Complex> gamma;      // work vector of the velocity solve of a node
inline hyloma::Array1<double> gammatrans;  // work vector of the scalar solve of a node
// The consistent mass matrix (InmINT), (NFEN, 3): column 1 the
// sub-diagonal, 2 the diagonal, 3 the super-diagonal.
inline hyloma::Array2<double> inm;

// --- Per-node vectors, (MNP) -------------------------------------------------

inline hyloma::Array1<double> qsurfkp1;  // surface heat flux, new level
inline hyloma::Array1<double> qsurf;     // surface heat flux, old level

// --- Boundary values -----------------------------------------------------------
// Sized by the boundaries themselves, not by the maximum dimensions: (NETA,
// NFEN) per elevation-boundary node, (NVEL, NFEN) with row k the k-th river
// node; a run without such a boundary has them with no rows.

inline hyloma::Array2<double> ressal;    // salinity at the current time
inline hyloma::Array2<double> ressal1;   // older and newer "fort.36" record sets
inline hyloma::Array2<double> ressal2;
inline hyloma::Array2<double> restemp;   // temperature at the current time
inline hyloma::Array2<double> restemp1;  // older and newer "fort.37" record sets
inline hyloma::Array2<double> restemp2;
inline hyloma::Array2<double> bcrivsal;     // river salinity at the current time
inline hyloma::Array2<double> bcrivsaln1;   // older and newer "fort.39" salinity sets
inline hyloma::Array2<double> bcrivsaln2;
inline hyloma::Array2<double> bcrivtemp;    // river temperature at the current time
inline hyloma::Array2<double> bcrivtempn1;  // older and newer "fort.39" temperature sets
inline hyloma::Array2<double> bcrivtempn2;

// --- Names of 2D arrays --------------------------------------------------------
// The 3D solution writes its depth-integrated results straight into the 2D
// state: these names are the same storage (a level swap of the 2D arrays
// exchanges their contents, so the names follow it).

inline hyloma::Array1<double>& uu = global::uu2;            // depth-mean velocity
inline hyloma::Array1<double>& vv = global::vv2;
inline hyloma::Array1<double>& dafluxx = global::qx2;       // depth-integrated fluxes
inline hyloma::Array1<double>& dafluxy = global::qy2;
inline hyloma::Array1<double>& duu = global::duu1;          // momentum dispersion terms
inline hyloma::Array1<double>& duv = global::duv1;
inline hyloma::Array1<double>& dvv = global::dvv1;
inline hyloma::Array1<double>& bsx = global::bsx1;          // bottom stress of the profile
inline hyloma::Array1<double>& bsy = global::bsy1;
inline hyloma::Array1<double>& btp = global::mom_lv_x;      // barotropic pressure head of the solve
inline hyloma::Array1<double>& qnormsp1 = global::qn2;      // specified normal flow, new level
inline double& delt = global::dtdp;                         // the 3D time step is the 2D one

// --- Output control of the six 3D series -----------------------------------------
// For each: the specifier (0 off, 1 text, 2 binary; negative: a new file
// after a hot start), the window in days and in steps, the interval in
// steps, the planned number of data sets, the spool counter and the record
// counter. Units 41 to 46.

// Density at stations ("fort.41").
inline std::int32_t I3DSD = 0;
inline double to3dsds = 0.0;
inline double to3dsdf = 0.0;
inline std::int32_t nspo3dsd = 0;
inline std::int32_t nto3dsds = 0;
inline std::int32_t nto3dsdf = 0;
inline std::int32_t ndset3dsd = 0;
inline std::int32_t n3dsd = 0;
inline std::int32_t i3dsdrec = 0;
// Velocity at stations ("fort.42").
inline std::int32_t I3DSV = 0;
inline double to3dsvs = 0.0;
inline double to3dsvf = 0.0;
inline std::int32_t nspo3dsv = 0;
inline std::int32_t nto3dsvs = 0;
inline std::int32_t nto3dsvf = 0;
inline std::int32_t ndset3dsv = 0;
inline std::int32_t n3dsv = 0;
inline std::int32_t i3dsvrec = 0;
// Turbulence at stations ("fort.43").
inline std::int32_t I3DST = 0;
inline double to3dsts = 0.0;
inline double to3dstf = 0.0;
inline std::int32_t nspo3dst = 0;
inline std::int32_t nto3dsts = 0;
inline std::int32_t nto3dstf = 0;
inline std::int32_t ndset3dst = 0;
inline std::int32_t n3dst = 0;
inline std::int32_t i3dstrec = 0;
// Density at every node ("fort.44").
inline std::int32_t I3DGD = 0;
inline double to3dgds = 0.0;
inline double to3dgdf = 0.0;
inline std::int32_t nspo3dgd = 0;
inline std::int32_t nto3dgds = 0;
inline std::int32_t nto3dgdf = 0;
inline std::int32_t ndset3dgd = 0;
inline std::int32_t n3dgd = 0;
inline std::int32_t i3dgdrec = 0;
// Velocity at every node ("fort.45").
inline std::int32_t I3DGV = 0;
inline double to3dgvs = 0.0;
inline double to3dgvf = 0.0;
inline std::int32_t nspo3dgv = 0;
inline std::int32_t nto3dgvs = 0;
inline std::int32_t nto3dgvf = 0;
inline std::int32_t ndset3dgv = 0;
inline std::int32_t n3dgv = 0;
inline std::int32_t i3dgvrec = 0;
// Turbulence at every node ("fort.46").
inline std::int32_t I3DGT = 0;
inline double to3dgts = 0.0;
inline double to3dgtf = 0.0;
inline std::int32_t nspo3dgt = 0;
inline std::int32_t nto3dgts = 0;
inline std::int32_t nto3dgtf = 0;
inline std::int32_t ndset3dgt = 0;
inline std::int32_t n3dgt = 0;
inline std::int32_t i3dgtrec = 0;

// --- The three 3D station groups -------------------------------------------------
// Each: the count (and its full-domain copy), the allocation size (the
// count, or 1 when it is 0), the containing element, the three
// interpolation weights, plane x and y, longitude and latitude in radians
// (ICS = 2), the name, and the values per station and level that the 3D
// output fills when it writes, (allocation size, NFEN).

// Density stations.
inline std::int32_t nsta3dd = 0;
inline std::int32_t nsta3dd_g = 0;
inline std::int32_t mnsta3dd = 0;
inline hyloma::Array1<std::int32_t> ne3dd;
inline hyloma::Array1<double> stai3dd1;
inline hyloma::Array1<double> stai3dd2;
inline hyloma::Array1<double> stai3dd3;
inline hyloma::Array1<double> xed;
inline hyloma::Array1<double> yed;
inline hyloma::Array1<double> sled;
inline hyloma::Array1<double> sfed;
inline hyloma::Array1<std::string> statnamed;
inline hyloma::Array2<double> sigtsta;
inline hyloma::Array2<double> salsta;
inline hyloma::Array2<double> tempsta;
// Velocity stations.
inline std::int32_t nsta3dv = 0;
inline std::int32_t nsta3dv_g = 0;
inline std::int32_t mnsta3dv = 0;
inline hyloma::Array1<std::int32_t> ne3dv;
inline hyloma::Array1<double> stai3dv1;
inline hyloma::Array1<double> stai3dv2;
inline hyloma::Array1<double> stai3dv3;
inline hyloma::Array1<double> xe3dv;
inline hyloma::Array1<double> ye3dv;
inline hyloma::Array1<double> sle3dv;
inline hyloma::Array1<double> sfe3dv;
inline hyloma::Array1<std::string> statnamev3d;
inline hyloma::Array2<Complex> qsta;
inline hyloma::Array2<double> wzsta;
// Turbulence stations.
inline std::int32_t nsta3dt = 0;
inline std::int32_t nsta3dt_g = 0;
inline std::int32_t mnsta3dt = 0;
inline hyloma::Array1<std::int32_t> ne3dt;
inline hyloma::Array1<double> stai3dt1;
inline hyloma::Array1<double> stai3dt2;
inline hyloma::Array1<double> stai3dt3;
inline hyloma::Array1<double> xet;
inline hyloma::Array1<double> yet;
inline hyloma::Array1<double> slet;
inline hyloma::Array1<double> sfet;
inline hyloma::Array1<std::string> statnamet;
inline hyloma::Array2<double> q20sta;
inline hyloma::Array2<double> lsta;
inline hyloma::Array2<double> evsta;

// --- Allocation --------------------------------------------------------------------

// The 3D state: the five 3D-only arrays of module global (duu1, duv1, dvv1,
// bsx1, bsy1), then every field, per-level and per-node vector of this
// module, then the boundary values with neta elevation-boundary nodes and
// nvel flow-boundary entries. Sized by sizes::MNP and NFEN, which must be
// known; called once, by the reader of the 3D section.
void alloc_3dvs(int neta, int nvel);
// One station group with its allocation size (mnsta3dd, mnsta3dv,
// mnsta3dt, set before) and NFEN; each is called once, before the group's
// station lines are read.
void alloc_3dsd();
void alloc_3dsv();
void alloc_3dst();

// --- The refusal of a 3D setting ---------------------------------------------------

// The framed report of an entry of the 3D section that is not allowed: two
// empty lines, "  ***** INVALID ENTRY IN THE 3D INPUT SECTION OF  FILE
// (UNIT 15) ****", "****** RUN TERMINATED ******", then rule (the line or
// lines that name the rule, already formatted), on the screen when screen
// output is on and in the log; the run ends through HYLOMA_Terminate.
[[noreturn]] void refuse_3d_entry(std::string_view rule);

// A grid of fewer than two levels has no element to solve on: NFEN below 2
// is refused with the frame and "      NFEN MUST BE > 1".
void require_two_levels(int nfen);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"global_3dvs", gorho, gorhooamb, C3D_PTrans, ISlip, KP, Z0S, Z0B, Alp1, Alp2,
    Alp3, ALP4, igc, NFEN, IEVC, EVMin, EVCon, theta1, theta2, Eqnstate, nlsd, nvsd, nltd, nvtd, c3d_btrans, idtalp1,
    idt1malp1, dtalp2, dt1malp2, dtalp3, dt1malp3, dtalp4, dt1malp4, turb_allocated, I3DSD, to3dsds, to3dsdf,
    nspo3dsd, nto3dsds, nto3dsdf, ndset3dsd, n3dsd, i3dsdrec, I3DSV, to3dsvs, to3dsvf, nspo3dsv, nto3dsvs, nto3dsvf,
    ndset3dsv, n3dsv, i3dsvrec, I3DST, to3dsts, to3dstf, nspo3dst, nto3dsts, nto3dstf, ndset3dst, n3dst, i3dstrec,
    I3DGD, to3dgds, to3dgdf, nspo3dgd, nto3dgds, nto3dgdf, ndset3dgd, n3dgd, i3dgdrec, I3DGV, to3dgvs, to3dgvf,
    nspo3dgv, nto3dgvs, nto3dgvf, ndset3dgv, n3dgv, i3dgvrec, I3DGT, to3dgts, to3dgtf, nspo3dgt, nto3dgts, nto3dgtf,
    ndset3dgt, n3dgt, i3dgtrec, nsta3dd, nsta3dd_g, mnsta3dd, nsta3dv, nsta3dv_g, mnsta3dv, nsta3dt, nsta3dt_g,
    mnsta3dt};

}  // namespace global_3dvs
