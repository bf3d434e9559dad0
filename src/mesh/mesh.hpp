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
// coordinate system: read_input calls initializeMesh (mesh/geometry.cpp),
// which projects the nodes, measures the elements and builds the neighbour
// tables (neighb, mesh/neighbours.cpp); HYLOMA_Init calls totalAreaCalc once
// the start has set the wet/dry codes, and read_input releases the centroids
// and search radii with freeMesh at the end of input.
#pragma once

#include "io/text_reader.hpp"

#include <string>

#include "runtime/arrays.hpp"
#include "hashtable/hashtable.hpp"
#include "runtime/controls.hpp"

namespace mesh {

// Length of the mesh title.
inline constexpr std::size_t title_length = 80;

inline int NP = 0;
inline int NE = 0;
// Mesh title (80 characters, blank padded) and its copies for output headers.
inline std::string agrid;
inline std::string aid4;
inline std::string aid8;
// Coordinate system (1 plane, 2 longitude/latitude) and projection centre
// (degrees as read, radians once initializeMesh has run).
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

// Neighbour tables (MNP, MNEI). Row i of neitab: i itself, then the nodes
// that share an edge with i, clockwise from east; row i of neitabele: entry k
// the element between neighbours k and k + 1 (the last pair wrapping round),
// 0 where none lies there. Unused entries are 0.
inline hyloma::Array2<int> neitab;
inline hyloma::Array2<int> neitabele;
// Smallest and largest number of entries of a neitab row.
inline int neimin = 0;
inline int neimax = 0;
// Elements around each node; exists only while neighb runs.
inline hyloma::Array1<int> nneighele;

// Earth radius of the projection (metres) and degrees to radians.
inline constexpr double Rearth = 6378206.4;
inline constexpr double deg2rad = 0.017453292519943295;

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
// The module's fatal exit: "HYLOMA Terminating." and a stop with status 1
// for a fault of the file's content, 2 for a mesh file that cannot be
// opened.
[[noreturn]] void terminate(int status = 1);

// Forward projection of (lon, lat) about (lon0, lat0), radians, to plane
// coordinates (x, y) in metres.
void cpp(double& x, double& y, double lon, double lat, double lon0, double lat0);
// Inverse projection of (x, y) metres to (lon, lat) radians.
void invcp(double x, double y, double& lon, double& lat, double lon0, double lat0);
// The node's geographic longitude and latitude in radians: slam and sfea of
// a mesh in degrees, or, for a mesh in plane coordinates (which may hold
// metres in slam and sfea), X and Y projected back about the centre.
void node_radians(int node, double& lon, double& lat);

// Longitudes compared across conventions (0...360 or -180...180): two
// longitudes name the same meridian when they differ by whole turns.
// lon - ref in degrees, reduced by whole turns into [-180, 180); a
// difference already there is returned as computed.
double longitude_difference(double lon, double ref);
// The same in radians, into [-pi, pi).
double longitude_difference_rad(double lon, double ref);
// lon moved by whole turns into [west, west + 360), degrees; a longitude
// already there is returned as it stands.
double longitude_from(double lon, double west);

// Allocates neitab and neitabele with the width sizes::MNEI.
void allocateNeighborArrays();
// The geometry set-up, once ICS, slam0/sfea0 (degrees), h0, NOLIFA, NTIP and
// NCOR are known: projection, depth floor, table width and neighbour tables,
// element areas, centroids and search radii, and the checks of the element
// orientation. Runs once: slam0 and sfea0 (and, for ICS = 2, slam and sfea)
// are in radians afterwards.
void initializeMesh();
// Builds the neighbour tables from nm, X and Y.
void neighb();
// Ends the run when an element is missing from the element fan of one of
// its nodes in neitabele, which happens only where elements overlap.
void check_element_fans();
// Ends the run naming element e, whose three nodes lie on one line.
[[noreturn]] void refuse_flat_element(int e);
// Active elements, element count and wet area around each node, from the
// wet/dry codes of the start.
void totalAreaCalc();

// A node number read at the current line of in: one that is not a node of
// the mesh (1..NP) stops the run with an ERROR naming the file, the line and
// the number.
void require_node_number(const io::TextReader& in, int node);
// Releases the centroids and search radii at the end of input.
void freeMesh();
// The flow-boundary set-up (boundaries/setup.cpp). Called once by the run
// control reader, after it has stored boundaries::ANGINN and
// boundaries::costset = cos(ANGINN in radians), once the geometry and the
// neighbour tables exist: fills nbd, the flat per-entry flow-boundary arrays,
// NVEL (from then on the number of entries), nvelme, the six flux flags and
// lbarray_pointer, csi, sii, writes the set-up to the log and releases the
// per-segment temporaries.
void initializeBoundaries();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"mesh", NP, NE, agrid, aid4, aid8, ICS, slam0, sfea0, node_dict, neimin, neimax};

}  // namespace mesh
