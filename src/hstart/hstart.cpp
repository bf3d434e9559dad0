// The hot start, a stand-in: refuses the run until hot starts are built.
#include "hstart/hstart.hpp"

#include "hyloma/unbuilt.hpp"

void hotstart() { hyloma::refuse_unbuilt_feature("Hot start (IHOT not 0)"); }
