// Module subdomain: subdomain modelling, in which the hydrodynamic core reads
// and writes the boundary records of a part of the domain. This version holds
// the switch that the run control file's subdomainModeling group sets.
#pragma once

namespace subdomain {

inline bool subdomainOn = false;

}  // namespace subdomain
