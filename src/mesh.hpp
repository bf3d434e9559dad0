// Module mesh: the nodes and elements of the mesh, the node dictionary, the
// reader of the mesh file and the module's fatal exit.
//
// read_input calls readMesh before it reads any line of the run control file.
// The reader reads the text mesh file twice: a first pass that counts and
// sizes everything, then, once the node, element and boundary storage is
// allocated, a second pass that stores every value, turning each node label
// into a node index through node_dict. It ends by building the per-segment
// boundary tables (populateHYLOMANativeArrays). The geometry computed from the
// coordinates comes later, once the run control file has given the
// coordinate system.
#pragma once

#include <string>

#include "arrays.hpp"
#include "hashtable.hpp"

namespace mesh {

// Length of the mesh title.
inline constexpr std::size_t title_length = 80;

inline int NP = 0;
inline int NE = 0;
// Mesh title (80 characters, blank padded) and its copies for output headers.
inline std::string agrid;
inline std::string aid4;
inline std::string aid8;
// Coordinate system (1 plane, 2 longitude/latitude) and projection centre.
inline int ICS = 0;
inline double slam0 = 0.0;
inline double sfea0 = 0.0;

// Nodal arrays (MNP). slam, sfea hold the coordinates as read until the
// geometry set-up turns them into radians.
inline hyloma::Array1<double> slam;
inline hyloma::Array1<double> sfea;
inline hyloma::Array1<double> X;
inline hyloma::Array1<double> Y;
inline hyloma::Array1<int> labels;
inline hashtable::Dict node_dict;
inline hyloma::Array1<double> DP;
inline hyloma::Array1<double> totalarea;
inline hyloma::Array1<int> nneigh;
inline hyloma::Array1<int> mju;
inline hyloma::Array1<int> nodele;
inline hyloma::Array1<int> lbarray_pointer;
inline hyloma::Array1<double> sfac;
inline hyloma::Array1<double> csi;
inline hyloma::Array1<double> sii;
// Elemental arrays (MNE): the three node indices (MNE, 3), twice the signed
// area, the centroid (2, MNE) and the search radius.
inline hyloma::Array2<int> nm;
inline hyloma::Array1<double> areas;
inline hyloma::Array2<double> bcxy;
inline hyloma::Array1<double> Rmax;

// Reads the mesh file named by sizes::meshfilename, of type sizes::meshtype.
void readMesh();
// Refuses a mesh file of the XDMF type.
void readmeshxdmf();
// The whole two-pass read of a text mesh file on unit 14.
void read14();
// The first pass: counts, sizes and the type check of the flow segments.
void read14FindDims();
// Allocates the nodal and elemental arrays and the node dictionary.
void allocateNodalAndElementalArrays();
// Builds the per-segment boundary tables and the river list from the typed
// segment records.
void populateHYLOMANativeArrays();
// The module's fatal exit: "HYLOMA Terminating." and a stop with status 1.
[[noreturn]] void terminate();

// Wet-area bookkeeping per node; a later version builds it.
void totalAreaCalc();

// Releases every array and the dictionary and resets the scalars, so a test
// can read another mesh.
void release_for_tests();

}  // namespace mesh
