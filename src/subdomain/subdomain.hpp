// Module subdomain: subdomain modelling, in which the hydrodynamic core reads
// and writes the boundary records of a part of the domain. A stand-in until
// subdomain modelling is built: it holds the switch that the run control
// file's subdomainModeling group sets, and the input refuses a run that
// turns it on.
#pragma once

#include "hyloma/controls.hpp"

namespace subdomain {

inline bool subdomainOn = false;

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"subdomain", subdomainOn};

}  // namespace subdomain
