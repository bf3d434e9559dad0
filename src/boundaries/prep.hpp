// Services of module boundaries for the separate partitioning tool: the
// boundary segments as the mesh reader stored them, handed over into the
// caller's arrays.
//
// Nothing in a run calls these. The partitioning tool calls them after
// mesh::readMesh and before the flow-boundary set-up, while the per-segment
// barrier tables still exist. Both refuse a mesh with culvert segments
// (types 5 and 25), which the tool cannot divide.
#pragma once

#include "runtime/arrays.hpp"

namespace boundaries {

// The counts the caller sizes its arrays by: flow segments, flow node
// entries, elevation nodes, elevation segments, internal-barrier nodes (the
// nodes of the segments of types 4 and 24) and specified-flux nodes (of the
// segments of types 2, 12, 22, 32 and 52).
void getboundarysizesforprep(int& nbou_out, int& nvel_out, int& neta_out, int& nope_out, int& nvelib_out,
                             int& nvelsf_out);

// Copies the boundary description into the caller's arrays, each over the
// indices that both it and the source hold ((segment, node) for the tables):
// the elevation and flow segment lengths and types, the elevation and flow
// segment nodes, the type code of every flow entry, the paired back-face
// nodes (0 on segments without a back face: types 0, 1, 10, 11, 20, 21, 30,
// 40, 41 over their nodes, external barriers over the whole row), the crest
// height and the two weir coefficients of the barrier segments (external
// barriers: height and supercritical coefficient; internal barriers: height,
// subcritical and supercritical coefficients), and the running lists of the
// internal-barrier nodes and of their back faces. fluxnodes is allocated
// here with nfluxnodes entries (the count of getboundarysizesforprep) and
// receives the nodes of the specified-flux segments, segment after segment;
// nfluxnodes returns the number filled. Meeting a specified-flux segment
// clears bndbcriver: the tool writes river segments under their flux codes.
void getboundariesforprep(hyloma::Array1<int>& nvdll_out, hyloma::Array1<int>& nvell_out,
                          hyloma::Array1<int>& ibtypee_out, hyloma::Array2<int>& nbdv_out,
                          hyloma::Array1<int>& lbcodei_out, hyloma::Array1<int>& ibtype_out,
                          hyloma::Array2<int>& nbvv_out, hyloma::Array2<int>& ibconn_out,
                          hyloma::Array2<double>& barrier_height, hyloma::Array2<double>& first_coefficient,
                          hyloma::Array2<double>& second_coefficient, hyloma::Array1<int>& barrier_nodes,
                          hyloma::Array1<int>& barrier_back_faces, int& nfluxnodes, hyloma::Array1<int>& fluxnodes);

}  // namespace boundaries
