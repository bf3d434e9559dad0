// Module vortex: one parametric tropical-cyclone vortex, its set-up from a
// storm's pressures, centre and winds, and its surface wind and pressure at a
// point.
//
// The storm-track readers of module wind define the vortex before each
// evaluation time (newvortex or setvortex and the quadrant tables) and then
// evaluate every node with uvp (the asymmetric Holland model) or uvpr (the
// generalized asymmetric Holland model); the symmetric Holland storm takes
// its translation velocity from uvtrans.
//
// Units at this interface: distances and radii in nautical miles, winds and
// translation speeds in knots, pressures in millibars, angles in degrees,
// positions as latitude and longitude in degrees (east and north positive);
// uvp and uvpr give wind components in m/s (east, north) and pressure in Pa.
// Azimuths run clockwise from north. The quadrant rings have six positions:
// 1 to 4 are the quadrants north-east, south-east, south-west and north-west
// (centred at azimuths 45, 135, 225, 315); 0 repeats 4 and 5 repeats 1, so
// that the interpolation between neighbouring quadrants never leaves the
// ring. The readers fill positions 1 to 4, fitrmaxes and fitrmaxes4 make the
// copies.
//
// The gradient wind of a Holland profile with shape B, maximum wind Vm at
// radius Rm and Coriolis parameter f at distance r:
//
//     X  = (Rm / r)^B                                  holland_factor
//     Vg = sqrt(Vm^2 X exp(1 - X) + h^2) - h,  h = |f| r / 2    gradient_wind
//     p  = pc + (pn - pc) exp(-X)                      holland_pressure
//
// North of the equator the wind turns counter-clockwise about the centre,
// south of it clockwise (the mirror image); in both the inflow angle of
// fang turns it toward the centre, and |f| enters the balance.
//
// The module also fits the vortex to isotach radii (vortex/vortex_fitting.cpp):
// the radius of maximum winds of each quadrant such that the gradient wind
// at the isotach radius is the isotach's speed, and for the generalized
// model B and phi together with it. The track readers take these values
// from their track files instead.
#pragma once

#include <array>

#include "runtime/controls.hpp"

namespace vortex {

// Fixed factors of the module's units.
inline constexpr double kt2ms = 0.5144444444444445;
inline constexpr double ms2kt = 1.9438444924406046;
inline constexpr double nm2m = 1852.0;
inline constexpr double m2nm = 0.0005399568034557236;
inline constexpr double deg2m = 111320.70205177447;  // metres per degree of latitude
inline constexpr double deg2rad = 0.017453292519943295;
inline constexpr double rad2deg = 57.29577951308232;
inline constexpr double e = 2.718281828459045;
// Twice the angular speed of the earth (1/s): f = omega2 sin(latitude).
inline constexpr double omega2 = 0.00014584213181761304;

// A ring of quadrant values, positions 0 to 5.
using Ring = std::array<double, 6>;
// A quadrant-by-isotach table: [position 0 to 5][isotach 1 to 4, stored 0 to
// 3]. Isotach 1 has the largest radius, each further one a smaller radius.
using QuadrantTable = std::array<std::array<double, 4>, 6>;
using QuadrantFlags = std::array<std::array<int, 4>, 6>;

// The vortex (one at a time).
inline double pn = 0.0;    // ambient pressure, mb
inline double pc = 0.0;    // central pressure, mb
inline double clat = 0.0;  // centre, degrees
inline double clon = 0.0;
inline double corio = 0.0;  // Coriolis parameter at the centre, 1/s
inline double vmax = 0.0;   // maximum wind at the top of the boundary layer, kt
inline double b = 0.0;      // Holland B of the current evaluation
inline double phi = 0.0;    // generalized-model factor of the current evaluation
inline Ring rmaxes{};       // radius of maximum winds by quadrant, nm
inline Ring bs{};           // B by quadrant
inline Ring phis{};         // phi by quadrant
inline Ring vmbl{};         // boundary-layer Vmax by quadrant, kt
inline QuadrantTable rmaxes4{};  // Rmax by quadrant and isotach, nm
inline QuadrantTable bs4{};      // B by quadrant and isotach
inline QuadrantTable vmbl4{};    // boundary-layer Vmax by quadrant and isotach, kt
inline QuadrantTable quadir4{};  // isotach radius by quadrant and isotach, nm
inline QuadrantFlags quadflag4{};  // 1 where the isotach is given in the quadrant
// The azimuth (degrees) and Rmax (nm) of the last point uvp evaluated at 1 m
// or more from the centre.
inline double latestangle = 0.0;
inline double latestrmax = 0.0;
// The isotach of the fitting: its radius by quadrant (nm), its speed (kt)
// for every quadrant or, when usequadrantvr is set, by quadrant, and the
// quadrant (1 to 4) the residuals work on.
inline std::array<double, 4> radius{};
inline double vr = 0.0;
inline std::array<double, 4> vrquadrant{};
inline bool usequadrantvr = false;
inline int quad = 0;

// A new vortex with one B for all quadrants: B from the maximum wind and the
// pressure drop, limited to 1 to 2.5.
void newvortex(double pn, double pc, double clat, double clon, double vmax);
// The centre, the pressures and the Coriolis parameter only.
void setvortex(double pn, double pc, double clat, double clon);
// Rmax of quadrants 1 to 4 (north-east, south-east, south-west, north-west).
void setrmaxes(const std::array<double, 4>& r);
// The ring copies: position 0 from 4, position 5 from 1.
void fitrmaxes();
// The same copies in every isotach of the quadrant-by-isotach tables.
void fitrmaxes4();

// The lower ring position p and the offset delta (degrees past the centre of
// quadrant p) of an azimuth.
struct QuadrantOffset {
    int p = 0;
    double delta = 0.0;
};
QuadrantOffset quadrant_offset(double azimuth);
// Rmax at an azimuth: the inverse-square weighting by angular distance of
// the two neighbouring quadrants; within a degree of a quadrant centre that
// quadrant's value alone.
double rmw(double azimuth);
// Table selector of spinterp.
inline constexpr int select_rmax = 1, select_b = 2, select_vmax = 3;
// The selected table at an azimuth and a distance r (nm): interpr in the
// neighbouring quadrants, weighted as rmw does. A selector other than 1, 2, 3
// names no table and gives 0.
double spinterp(double azimuth, double r, int selector);
// Linear interpolation over the isotachs given in one ring position, held
// constant outside the outermost and innermost isotach radii.
double interpr(const QuadrantTable& table, int position, double r);

// The asymmetric Holland wind (m/s) and pressure (Pa) at a point, with the
// storm's translation (kt) added in proportion to the profile.
void uvp(double lat, double lon, double utrans, double vtrans, double& u, double& v, double& p);
// The generalized asymmetric Holland wind and pressure at a point dist nm
// from the centre at an azimuth; geof 1 selects the profile with the
// Coriolis terms. Stores b, vmax and phi as the vortex's current values.
void uvpr(double dist, double azimuth, double rmx, double rmxtrue, double b, double vmax, double phi,
          double utrans, double vtrans, int geof, double& u, double& v, double& p);
// Inflow angle (degrees) at distance r from the centre for Rmax rmx: rising
// from 0 at the centre to 10 at rmx and 25 at 1.2 rmx and beyond.
double fang(double r, double rmx);
// Translation velocity between two track points (degrees, times in
// seconds): the east-west and north-south great-circle distances over the
// time between them, m/s. Two points at the same time give no velocity.
void uvtrans(double lat1, double lon1, double lat2, double lon2, double t1, double t2, double& u, double& v);
double getlatestangle();
double getlatestrmax();
// Equirectangular plane coordinates (m) about a reference point, and back.
void latlon2xy(double lat, double lon, double reflat, double reflon, double& x, double& y);
void xy2latlon(double x, double y, double reflat, double reflon, double& lat, double& lon);

// --- Fitting to isotach radii (vortex/vortex_fitting.cpp) --------------------
// Arrays of four are quadrants north-east, south-east, south-west,
// north-west (ring positions 1 to 4).
void setisotachradii(const std::array<double, 4>& r);
void setisotachwindspeed(double v);
void setisotachwindspeeds(const std::array<double, 4>& v);
void setusequadrantvr(bool flag);
bool getusequadrantvr();
void setvmaxesbl(const std::array<double, 4>& v);
void getvmaxesbl(std::array<double, 4>& v);
void getrmaxes(std::array<double, 4>& r);
void setshapeparameter(double B);
double getshapeparameter();
void getshapeparameters(std::array<double, 4>& out);
void getphifactors(std::array<double, 4>& out);
// A new vortex for the generalized fit: as newvortex, but B is not limited
// and phi starts at 1 in every quadrant.
void newvortexfull(double pn, double pc, double clat, double clon, double vmax);
// The residuals of a trial radius of maximum winds Rm (nm) in quadrant quad:
// the gradient wind at the isotach radius less the isotach speed, kt; with
// the generalized profile's Coriolis terms and phi, with the Coriolis term
// of the balance only, and without Coriolis.
double vhwithcorifull(double Rm);
double vhwithcori(double Rm);
double vhnocori(double Rm);
// The step search for a zero of a residual: from x1 in steps of dx up to the
// first change of sign or the first growth of |f|, the closer of the last
// two points (a, b); -99999 with a line on the screen when it reaches its
// 400th step. x2 is not used.
using Residual = double (*)(double);
inline constexpr double no_root = -99999.0;
double findroot(Residual f, double x1, double x2, double dx, double& a, double& b);
// The radius of maximum winds of every quadrant for the asymmetric Holland
// model, into rmaxes positions 1 to 4.
void calcrmaxes();
// The radius of maximum winds, B and phi of every quadrant for the
// generalized model, into rmaxes, bs and phis positions 1 to 4.
void calcrmaxesfull();

// The terms of the profile, shared by the point evaluations.
// (R / r)^B; no profile (0) for a radius that is not positive.
double holland_factor(double R, double r, double B);
// The gradient wind of the Holland profile: S the squared wind scale (Vm^2,
// or more for the generalized model), E the profile's exponential and h half
// of |f| times the distance (m/s).
double gradient_wind(double S, double X, double E, double h);
// A ratio of two wind speeds; 0 where the reference speed is 0.
double wind_ratio(double speed, double reference);
// +1 north of the equator (and on it), -1 south of it.
double hemisphere(double latitude);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"vortex", pn, pc, clat, clon, corio, vmax, b, phi, rmaxes, bs, phis, vmbl,
    rmaxes4, bs4, vmbl4, quadir4, quadflag4, latestangle, latestrmax, radius, vr, vrquadrant, usequadrantvr, quad};

}  // namespace vortex
