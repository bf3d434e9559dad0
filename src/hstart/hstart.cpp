// The hot start.
#include "hstart/hstart.hpp"

#include "hyloma/unbuilt.hpp"

void hotstart() { hyloma::refuse_unbuilt_feature("Hot start (IHOT not 0)"); }
