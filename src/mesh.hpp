// Module mesh: nodes, elements and their geometry.
#pragma once

#include "arrays.hpp"

namespace mesh {

inline int NP = 0;
inline int NE = 0;
// Node longitude and latitude in radians (or plane coordinates as read).
inline hyloma::Array1<double> slam;
inline hyloma::Array1<double> sfea;

void totalAreaCalc();

}  // namespace mesh
