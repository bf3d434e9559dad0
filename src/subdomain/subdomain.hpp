// Module subdomain: subdomain modelling, in which the hydrodynamic core reads
// and writes the boundary records of a part of the domain. A stand-in until
// subdomain modelling is built: it holds the switch that the run control
// file's subdomainModeling group sets, and the input refuses a run that
// turns it on.
#pragma once

namespace subdomain {

inline bool subdomainOn = false;

}  // namespace subdomain
