// Module wetdry: wetting and drying of nodes and elements.
//
// The cold start calls initializewettinganddrying once, before it marks the
// initially dry nodes; the time-step driver calls computewettinganddrying
// after every continuity solve and before the momentum equations, which so
// see the step's wet/dry state. A node dries when its total depth falls to
// the minimum depth h0; a dry node is wetted again from a neighbouring wet
// node when the flow that the elevation difference would drive against
// bottom friction exceeds velmin; an element whose water stands too shallow
// on its higher side is switched off, and a wet node left with no active
// element around it dries. Every change is counted in global::ncchange so
// that the continuity equation rebuilds its matrix. Only runs with NOLIFA = 2
// wet and dry; in every other run all nodes and elements stay wet.
#pragma once

#include <cstdint>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace wetdry {

// Whether elements may be switched off (the wetDryControl key noffActive).
inline bool noffactive = true;
// Smallest estimated velocity towards a dry node that wets it, m/s.
inline double velmin = 0.0;
// Depth thresholds: 1.2 h0 for wetting and element drying, and the depth
// 0.8 h0 to which a node that dries below it is lifted, m.
inline double hoff = 0.0;
inline double habsmin = 0.0;
// Per node, the barrier count of the current step: greater than 0 when the
// node or a node sharing an element with it receives barrier flow.
inline hyloma::Array1<std::int32_t> nibcnt;
// Per element, the flags noff as they stood at the start of the call.
inline hyloma::Array1<std::int32_t> noffold;
// Per node, a third of the area of the elements around it: the area over
// which the volume of the mesh counts the node's surface, m^2.
inline hyloma::Array1<double> node_area;
// The nodes lifted to 0.8 h0 in the current call, and their lifts (m): the
// first lift_count entries (MNP each).
inline hyloma::Array1<std::int32_t> lifted;
inline hyloma::Array1<double> lift;
inline int lift_count = 0;

// Allocates nibcnt and noffold, sets every node and element wet and the two
// depth thresholds from h0. Runs in every run.
void initializewettinganddrying();
// Wetting and drying after the continuity solve of step it.
void computewettinganddrying(int it);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"wetdry", noffactive, velmin, hoff, habsmin};

}  // namespace wetdry
