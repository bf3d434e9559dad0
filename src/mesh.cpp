// Mesh bookkeeping.
#include "mesh.hpp"

#include "unbuilt.hpp"

namespace mesh {

void totalAreaCalc() { hyloma::refuse_unbuilt_feature("Mesh geometry"); }

}  // namespace mesh
