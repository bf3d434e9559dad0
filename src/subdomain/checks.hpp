// Checks of the values that the subdomain files give, and the node lists
// they announce, shared by the readers of the control file and of the
// record files: a bad value is an ERROR that names the file, the line and
// the value, then subdomainTerminate.
#pragma once

#include <string>

#include "runtime/arrays.hpp"
#include "io/text_reader.hpp"

namespace subdomain {

// A count of nodes just read: not negative, and its lines are in the file.
void check_count(const io::TextReader& in, const std::string& path, const char* name, int count);
// A node number just read: a node of this mesh, 1 to NP.
void check_node(const io::TextReader& in, const std::string& path, int node);
// The node lines that a count just read announces, one node number each,
// into nodes (allocated with the count, one element when it is 0), every
// value checked.
void read_node_lines(io::TextReader& in, const std::string& path, const char* count_name, int count,
                     hyloma::Array1<int>& nodes, const char* array_name);

}  // namespace subdomain
