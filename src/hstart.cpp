// The hot start.
#include "hstart.hpp"

#include "unbuilt.hpp"

void hotstart() { hyloma::refuse_unbuilt_feature("Hot start (IHOT not 0)"); }
