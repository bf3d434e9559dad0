// The building blocks of the meteorological drivers that the cold-start,
// hot-start and per-step forcing share (wind/forcing.cpp): which kind of
// node-list input a type is, the advance of the two met levels, and the
// forming of ramped stress, pressure and output wind from the levels.
#pragma once

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "nodalattr/nodalattr.hpp"

namespace wind::blocks {

// The input types read from node lists or evaluated from a track.
inline bool is_stress_set(int nws) { return nws == 2 || nws == -2 || nws == 7 || nws == -7; }
inline bool is_wind_set(int nws) { return nws == 5 || nws == -5; }
inline bool is_listed_nodes(int nws) { return nws == 4 || nws == -4; }
inline bool is_holland_storm(int nws) { return nws == 8 || nws == -8; }
inline bool is_gridded(int nws) { return nws == 12 || nws == -12; }
inline bool is_blend(int nws) { return nws == 29 || nws == -29 || nws == 30 || nws == -30; }
inline bool is_asymmetric_holland(int nws) { return nws == 19 || nws == -19; }
inline bool is_generalized_holland(int nws) { return nws == 20 || nws == -20; }
// The HWind analyses (wind/hwind.hpp).
inline bool is_hwind(int nws) { return nws == 15 || nws == -15; }

// Where a wind input's node values come from: interpolated between the two
// levels, or level 2 alone for the inputs evaluated at the model time.
enum class Levels { interpolated, newer };

// Level 2 becomes level 1: the components and the pressure, or the
// components alone (level 1 keeping its pressure).
void copy_newer_level_to_older();
void copy_newer_wind_to_older();

// Moves the levels forward while the model time is past the newer one,
// reading each snapshot passed over into level 2; after_each, when given,
// runs after each advance.
void advance_levels(int nws, double time, void (*after_each)() = nullptr);

// The weight of level 2 at the model time.
double level_weight(double time);

// Stress inputs: the interpolated stress and pressure, ramped by r; the
// stress is also the output.
void stress_forcing(double w, double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                    hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT);

// The laws that act on a wind input's wind and drag: the directional wind
// reduction, the canopy and the ice drag, each where the run has it.
struct WindLaws {
    bool reduction = nodalattributes::loaddireffrlen;
    bool canopy = nodalattributes::loadcanopycoef;
    bool ice = global::NCICE != 0;
};

// Wind inputs: stress by the drag law, the directional reduction, canopy
// and ice, ramped by r, with the pressure and the ramped wind for output.
void wind_forcing(Levels levels, double w, double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                  hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT,
                  WindLaws laws = {});

// The ramped pressure about the background.
double ramped_pressure(double P, double r);

// A level without met data: no wind and the background pressure at every
// node.
void calm_level(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN);

}  // namespace wind::blocks
