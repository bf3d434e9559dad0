// The per-step driver.
#include "timestep.hpp"

#include "unbuilt.hpp"

void timestep(int&) { hyloma::refuse_unbuilt_feature("Time stepping"); }
