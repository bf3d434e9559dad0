// The check of a node number that an input file names: the readers of
// per-node files (start fields, bathymetry records) take node numbers as
// indices and must not write outside the node arrays.
#include <string>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "mesh/mesh.hpp"

namespace mesh {

void require_node_number(const io::TextReader& in, int node) {
    if (node >= 1 && node <= NP) return;
    global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " + in.name() +
                                          ": the node number " + std::to_string(node) +
                                          " is not a node of the mesh (1 to " + std::to_string(NP) + ").");
    hyloma_mod::HYLOMA_Terminate();
}

}  // namespace mesh
