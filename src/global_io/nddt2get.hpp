// The reader of one record set of the sparse time-varying bathymetry file
// "fort.141": the cold start reads the first set with it, the time step
// each later one.
#pragma once

#include "runtime/arrays.hpp"

namespace global_io {

// No depth or height of a bathymetry record lies farther than this from the
// datum (m): a value beyond it is a damaged record, not a bed.
inline constexpr double largest_depth = 1.0e5;

// Reads the next sparse record set from unit: separator lines (second
// character "#") first, then data lines "(I8,E13.5)" of node number and
// value up to the next separator, which is consumed, or the end of the
// file. Each value that is not missing goes to values at its node; blank
// lines are skipped; a node number outside 1..NP stops the run with an
// ERROR naming the file, the line and the node, and so does a depth that is
// not a finite number or lies farther than largest_depth from the datum.
void nddt2get(int unit, hyloma::Array1<double>& values, double missing);

}  // namespace global_io
