// One record set of the sparse bathymetry file: a set starts after one or
// more separator lines and runs to the next separator or the end of the
// file; every data line gives one node a new value, every node without a
// line keeps its value.
#include "global_io/nddt2get.hpp"

#include <string>
#include <string_view>

#include "global/global.hpp"
#include "global/input_files.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"

namespace global_io {

namespace {

bool is_separator(std::string_view line) { return line.size() >= 2 && line[1] == '#'; }

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The next line of the file, as a text of up to 80 characters, skipping
// blank lines; false at the end of the file.
bool next_line(io::TextReader& in, std::string& line) {
    while (true) {
        const io::ReadResult r = io::try_read_text(in, 80, line);
        if (r.status == io::read_end_of_file) return false;
        if (r.status != io::read_ok) io::report_read_error(in, r);
        if (!is_blank(line)) return true;
    }
}

// Node and value of a data line, the value stored unless it is missing.
void take_data_line(const io::TextReader& in, const std::string& line, hyloma::Array1<double>& values,
                    double missing) {
    static const io::Format layout("(I8,E13.5)");
    std::int32_t node = 0;
    double value = 0.0;
    if (io::read_format(layout, line, {&node, &value}) != 0) {
        io::ReadResult fault;
        fault.status = io::read_bad_value;
        fault.line = in.line_number();
        fault.value = line;
        fault.what = "cannot read '" + global::trimmed(line) +
                     "' as a node number (columns 1 to 8) and a depth (columns 9 to 21)";
        io::report_read_error(in, fault);
    }
    mesh::require_node_number(in, node);
    if (value == missing) return;
    hyloma::require_record_value(in, value, -largest_depth, largest_depth,
                                 [node] { return "depth of node " + std::to_string(node); });
    values(node) = value;
}

}  // namespace

void nddt2get(int unit, hyloma::Array1<double>& values, double missing) {
    global::ScopedSource source("nddt2get");
    io::TextReader& in = io::units::reader(unit);

    // The separators that open the set; the file may not end here.
    std::string line;
    do {
        if (!next_line(in, line)) {
            io::ReadResult fault;
            fault.status = io::read_end_of_file;
            fault.line = in.line_number();
            fault.what = "the file ends where a bathymetry record set should begin";
            io::report_read_error(in, fault);
        }
    } while (is_separator(line));

    // Data lines up to the next separator or the end of the file.
    do {
        take_data_line(in, line, values, missing);
    } while (next_line(in, line) && !is_separator(line));
}

}  // namespace global_io
