// The HWind surface-wind analyses of module wind (NWS 15 and -15): a time
// sequence of square wind grids centred on a tropical cyclone, laid out on a
// Mercator plane with a fixed spacing, listed with their times, central
// pressures and ramp factors in the control file "fort.22" of the global
// output directory.
//
// At any model time the two analyses around it are used: both are placed on
// the storm centre interpolated in time, each is interpolated bilinearly to
// the nodes, and the two are added with linear time weights. The pressure is
// not read from the grids: a central pressure from the chosen pressure-wind
// relationship is spread over the mesh with a Holland profile. The
// interpolated centre also feeds the storm-eye history of the Powell drag
// law.
//
// The cold-start driver calls nws15init at STATIM 86400; the per-step
// forcing calls nws15get with the model time into met level 2 on every step;
// a hot start calls hwindHotStart, which places the pair of analyses where
// the steps before the restart had left it.
#pragma once

#include <string>

#include "boundaries/boundaries.hpp"
#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "wind/wind.hpp"

namespace wind {

// One listed analysis.
struct Hwinddata_t {
    std::string file_name;  // up to 1024 characters
    double time = 0.0;      // hours as read, seconds once the list is read
    double Pc = 0.0;        // central pressure, mb
    double ramp = 0.0;      // ramp factor
    double spacing = 0.0;   // km as read from the file, metres once loaded
    int dimension = 0;      // the count of the last coordinate block
    double lon = 0.0, lat = 0.0;  // storm centre, degrees
    // East and north wind (m/s), indices -h..h in both dimensions: first
    // along x (west to east), second along y (south to north).
    hyloma::Array2<double> u, v;
    int h = 0;              // half-width
    double vmax = 0.0;      // largest wind speed of the grid, m/s
    double rmw = 0.0;       // distance of that speed from the centre, nautical miles
    int loaded = 0;         // 1 while u and v hold the file
    bool centre_read = false;  // lon and lat read from the file's header
};

// The control file's wind multiplier and pressure-wind keyword (its comment
// line and the number of analyses are wind::metComment and wind::numfiles,
// shared with the GFDL input) and the pair in use (entries currentcycle and
// currentcycle + 1).
inline double hWindMultiplier = 1.0;
inline std::string pressureWindRelationship;
inline int currentcycle = 0;
inline boundaries::RecordList<Hwinddata_t> hwindfiles{"hwindfiles"};

// Node work arrays, sizes::MNP entries each: the node in the Mercator plane
// of the current centre (m), its grid cell, its bilinear weights, one
// grid's wind at the nodes, whether the node lies in that grid, the speed
// of the wind nws15get formed, before the averaging factor, and the node's
// longitude and latitude (radians; mesh::slam, mesh::sfea of a mesh in
// longitude and latitude, projected back for a mesh in plane coordinates).
inline hyloma::Array1<double> x_mercator, y_mercator;
inline hyloma::Array1<int> x_indices, y_indices;
inline hyloma::Array1<double> w1, w2, w3, w4;
inline hyloma::Array1<double> wvnx_work, wvny_work;
inline hyloma::Array1<bool> inside;
inline hyloma::Array1<double> windspeeds;
inline hyloma::Array1<double> node_lon, node_lat;

// Reads the control file, checks the list, prepares the node work arrays
// and loads the two analyses around the model time t (s).
void nws15init(double t);
// Wind (m/s at 10 m) and pressure (m of water) at the nodes at time t (s),
// moving to the next analysis when t has passed the newer one.
void nws15get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t);
// Reads the HWind file of list entry k.
void loadHWindFile(int k);
// Adds the contribution of analysis k, times ramp, weight and the wind
// multiplier, to the nodes inside its grid.
void hwindinterpolatevelocity(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, int k, double ramp,
                              double weight);
// The forcing of the hot-start step (wind/hot_start.cpp calls it): the pair
// of analyses and the storm-eye history where the steps before the restart
// had left them (NWS 15), or the list beginning at the hot-start time
// (NWS -15); then the ramped stress, pressure and output wind of that step.
void hwindHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                   hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                   hyloma::Array1<double>& WVNYOUT, double time, double ramp);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup hwind_controls{"wind: HWind analyses", hWindMultiplier,
                                           pressureWindRelationship, currentcycle};

}  // namespace wind
