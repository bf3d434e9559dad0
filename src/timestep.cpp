// The per-step driver. This version has no hydrodynamic core, so a step
// computes nothing; the cold start has said so once in the log.
#include "timestep.hpp"

void timestep(int&) {}
