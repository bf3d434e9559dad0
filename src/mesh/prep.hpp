// Services of module mesh for the separate partitioning tool and for the XDMF
// form of the mesh and attribute files: the mesh as the reader stored it,
// handed over into the caller's arrays, and the names of the XDMF numeric
// type codes.
//
// Nothing in a run calls these. The partitioning tool calls the accessors
// after mesh::readMesh; this program refuses XDMF files (mesh::readmeshxdmf),
// so the converters only name codes.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/arrays.hpp"

namespace mesh {

// Node and element counts of the mesh read.
void getMeshSizesForPrep(int& np, int& ne);
// The title (80 characters) and the coordinates and depths of the nodes as
// the mesh reader stored them (the coordinates as the file gives them), into
// the caller's arrays: node i goes to index i, for the indices that both the
// caller's array and the mesh have.
void getMeshForPrep(std::string& title, hyloma::Array1<double>& x, hyloma::Array1<double>& y,
                    hyloma::Array1<double>& depth);
// Every NUL character of the text becomes a blank.
void replaceNullsWithSpaces(std::string& text);
// Does nothing: XDMF attribute files are not read by this program.
void getattributecharacteristicsxdmf();

// Length of an XDMF type name text.
inline constexpr std::size_t xdmf_name_length = 256;

// The XDMF name of a code, blank padded to 256 characters; a code without a
// name gives blanks and a WARNING (in the log only for topology codes, in
// the log and on the screen for the others).
std::string createTopologyTypeString(int code);
std::string createDataTypeString(int code);
std::string createAttributeCenterString(int code);
std::string createSetTypeString(int code);
std::string createAttributeTypeString(int code);

}  // namespace mesh
