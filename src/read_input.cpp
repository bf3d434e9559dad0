// The reader of everything that configures a run.
#include "read_input.hpp"

#include "unbuilt.hpp"

void read_input() { hyloma::refuse_unbuilt_feature("Reading the mesh and run control file"); }
