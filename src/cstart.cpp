// The cold start.
#include "cstart.hpp"

#include "unbuilt.hpp"

void coldstart() { hyloma::refuse_unbuilt_feature("The cold start"); }
