// The partitioning-tool accessors of module mesh and the XDMF type names.
#include "mesh/prep.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "global/messages.hpp"
#include "mesh/mesh.hpp"

namespace mesh {

namespace {

// Copies source into target over the indices both hold.
void copy_nodes(const hyloma::Array1<double>& source, hyloma::Array1<double>& target) {
    // An array that is not allocated on either side makes the copy a silent no-op: the target
    // keeps what it held and no message is given, so a caller has to allocate its arrays
    // beforehand.
    if (!source.allocated() || !target.allocated()) return;
    // The range is the overlap of both arrays' bounds with the node numbers 1 to NP. With NP =
    // 100, a source over 1..100 and a target over 1..80, nodes 1 to 80 are copied; target entries
    // outside the overlap keep their values, and bounds that do not meet give first > last and no
    // copy.
    const int first = std::max({target.lbound(), source.lbound(), 1});
    const int last = std::min({target.ubound(), source.ubound(), NP});
    for (int i = first; i <= last; ++i) target(i) = source(i);
}

using NamedCode = std::pair<int, std::string_view>;

// The name of code in the table, blank padded; when it has none, blanks and
// a WARNING "<unknown> <code>." reported by report.
std::string xdmf_name(std::string_view source_name, int code, std::initializer_list<NamedCode> table,
                      std::string_view unknown, void (*report)(int, std::string_view)) {
    global::ScopedSource source(source_name);
    std::string name(xdmf_name_length, ' ');
    for (const NamedCode& entry : table) {
        if (entry.first == code) {
            // Overwriting as many blanks as the name has characters keeps the string at
            // xdmf_name_length: the 20 characters of XDMF_ARRAY_TYPE_INT8 replace the first 20
            // blanks. This holds only while no table name is longer than that length; a longer one
            // would make the string grow.
            name.replace(0, entry.second.size(), entry.second);
            return name;
        }
    }
    // The text is built in the shared global::scratchmessage, so whatever that held is lost. The
    // callers' prefixes end in a blank, which gives for example "Unrecognized data type 99."; the
    // run goes on with the blank name.
    global::scratchmessage = std::string(unknown) + std::to_string(code) + ".";
    report(global::WARNING, global::scratchmessage);
    return name;
}

}  // namespace

// Both counts are 0 until the mesh has been read, so the sizes are of use for allocating arrays
// only after that.
void getMeshSizesForPrep(int& np, int& ne) {
    np = NP;
    ne = NE;
}

void getMeshForPrep(std::string& title, hyloma::Array1<double>& x, hyloma::Array1<double>& y,
                    hyloma::Array1<double>& depth) {
    // The resize brings the title to exactly title_length characters, cutting a longer one and
    // padding a shorter one with blanks.
    title = agrid;
    title.resize(title_length, ' ');
    // The reader keeps the coordinates as the file gives them in slam and
    // sfea; X and Y hold nothing until the geometry set-up, which the tool
    // never runs.
    copy_nodes(slam, x);
    copy_nodes(sfea, y);
    copy_nodes(DP, depth);
}

// Works in place and keeps the length: nulls inside the text become blanks too, and the characters
// after them stay.
void replaceNullsWithSpaces(std::string& text) { std::replace(text.begin(), text.end(), '\0', ' '); }

void getattributecharacteristicsxdmf() {}

// The codes have gaps: 505, 506, 508, 513 and 514 give blanks and the warning. That warning goes
// through logmessage, where the other four lookups use allmessage.
std::string createTopologyTypeString(int code) {
    return xdmf_name("createTopologyTypeString", code,
                     {{500, "XDMF_TOPOLOGY_TYPE_POLYVERTEX"},
                      {501, "XDMF_TOPOLOGY_TYPE_POLYLINE"},
                      {502, "XDMF_TOPOLOGY_TYPE_POLYGON"},
                      {503, "XDMF_TOPOLOGY_TYPE_TRIANGLE"},
                      {504, "XDMF_TOPOLOGY_TYPE_QUADRILATERAL"},
                      {507, "XDMF_TOPOLOGY_TYPE_WEDGE"},
                      {509, "XDMF_TOPOLOGY_TYPE_EDGE_3"},
                      {510, "XDMF_TOPOLOGY_TYPE_TRIANGLE_6"},
                      {511, "XDMF_TOPOLOGY_TYPE_QUADRILATERAL_8"},
                      {512, "XDMF_TOPOLOGY_TYPE_QUADRILATERAL_9"},
                      {515, "XDMF_TOPOLOGY_TYPE_WEDGE_15"},
                      {516, "XDMF_TOPOLOGY_TYPE_WEDGE_18"}},
                     "Unrecognized topology type ", global::logmessage);
}

// Zero is a valid code here, so a variable left at 0 yields the INT8 name without a warning.
std::string createDataTypeString(int code) {
    return xdmf_name("createDataTypeString", code,
                     {{0, "XDMF_ARRAY_TYPE_INT8"},
                      {1, "XDMF_ARRAY_TYPE_INT16"},
                      {2, "XDMF_ARRAY_TYPE_INT32"},
                      {3, "XDMF_ARRAY_TYPE_INT64"},
                      {4, "XDMF_ARRAY_TYPE_UINT8"},
                      {5, "XDMF_ARRAY_TYPE_UINT16"},
                      {6, "XDMF_ARRAY_TYPE_UINT32"},
                      {7, "XDMF_ARRAY_TYPE_FLOAT32"},
                      {8, "XDMF_ARRAY_TYPE_FLOAT64"}},
                     "Unrecognized data type ", global::allmessage);
}

std::string createAttributeCenterString(int code) {
    return xdmf_name("createAttributeCenterString", code,
                     {{100, "XDMF_ATTRIBUTE_CENTER_GRID"},
                      {101, "XDMF_ATTRIBUTE_CENTER_CELL"},
                      {102, "XDMF_ATTRIBUTE_CENTER_FACE"},
                      {103, "XDMF_ATTRIBUTE_CENTER_EDGE"},
                      {104, "XDMF_ATTRIBUTE_CENTER_NODE"}},
                     "Unrecognized attribute center ", global::allmessage);
}

std::string createSetTypeString(int code) {
    return xdmf_name("createSetTypeString", code,
                     {{601, "XDMF_SET_TYPE_NODE"},
                      {602, "XDMF_SET_TYPE_CELL"},
                      {603, "XDMF_SET_TYPE_FACE"},
                      {604, "XDMF_SET_TYPE_EDGE"}},
                     "Unrecognized set type ", global::allmessage);
}

// Code 206 returns a name of its own, unlike an unknown code such as 207, which returns blanks.
std::string createAttributeTypeString(int code) {
    return xdmf_name("createAttributeTypeString", code,
                     {{200, "XDMF_ATTRIBUTE_TYPE_SCALAR"},
                      {201, "XDMF_ATTRIBUTE_TYPE_VECTOR"},
                      {202, "XDMF_ATTRIBUTE_TYPE_TENSOR"},
                      {203, "XDMF_ATTRIBUTE_TYPE_MATRIX"},
                      {204, "XDMF_ATTRIBUTE_TYPE_TENSOR6"},
                      {205, "XDMF_ATTRIBUTE_TYPE_GLOBALID"},
                      {206, "XDMF_ATTRIBUTE_TYPE_NOTYPE"}},
                     "Unrecognized attribute type ", global::allmessage);
}

}  // namespace mesh
