// A continuity file that includes downward only.
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
