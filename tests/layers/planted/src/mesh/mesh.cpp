// A mesh file that reaches up to the continuity equation.
#include "mesh/mesh.hpp"
#include "io/units.hpp"
#include "gwce/gwce.hpp"
