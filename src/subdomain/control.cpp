// The control file of subdomain modelling, "fort.015" in the global
// directory, read once at the start of the run, and the module's fatal
// exit. The file names what this run records and what it imposes:
//
//   line 1  NOUTGS      0 nothing, 1 CBN to "fort.065", 2 OBN and IBN
//   line 2  NSPOOLGS    steps between recorded sets (at least 1 when recording)
//   line 3  enforcebn   1 CBN from "fort.019", 2 OBN and IBN from
//                       "fort.020" and "fort.021", else nothing
//   NOUTGS = 1: ncbnr, then ncbnr lines of one node number each;
//   NOUTGS = 2: nobnr and its node lines, then nibnr and its node lines.
//
// Every count and node number is checked before it sizes an array or
// indexes one: a bad value is an ERROR that names the file, the line and the
// value, and ends the run through subdomainTerminate.
#include <filesystem>
#include <string>
#include <system_error>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/checks.hpp"
#include "subdomain/subdomain.hpp"

namespace subdomain {

namespace {

constexpr int control_unit = 1015;

// One node list of the control file: its count, then one node per line.
void read_node_list(io::TextReader& in, const std::string& path, const char* count_name, int& count,
                    hyloma::Array1<int>& nodes, const char* array_name) {
    io::read_values(in, count);
    read_node_lines(in, path, count_name, count, nodes, array_name);
}

}  // namespace

void readFort015() {
    global::ScopedSource source("readFort015");
    const std::string dir(global::trim_trailing_blanks(sizes::GLOBALDIR));
    const std::string path = dir + "/fort.015";

    // The file must be there.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        global::allmessage(global::ERROR,
                           "Subdomain modeling was activated but the fort.015 file  was not found in \"" + dir +
                               "\".");
        subdomainTerminate();
    }
    if (sizes::MyPROC == 0) io::units::write_line(io::units::screen_unit, "Subdomain Active");
    const int status = io::units::open(control_unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the subdomain control file", path);
    io::TextReader& in = io::units::reader(control_unit);

    // The three modes, one line each.
    io::read_values(in, NOUTGS);
    const long noutgs_line = in.line_number();
    io::read_values(in, NSPOOLGS);
    const long nspoolgs_line = in.line_number();
    io::read_values(in, enforcebn);

    // The recorded node lists.
    switch (NOUTGS) {
    case 0:
        break;
    case 1:
        read_node_list(in, path, "ncbnr", ncbnr, cbnr, "cbnr");
        break;
    case 2:
        read_node_list(in, path, "nobnr", nobnr, obnr, "obnr");
        read_node_list(in, path, "nibnr", nibnr, ibnr, "ibnr");
        break;
    default:
        global::allmessage(global::ERROR, "The NOUTGS value is invalid.");
        global::allmessage(global::ERROR, "NOUTGS is " + std::to_string(NOUTGS) + " on line " +
                                              std::to_string(noutgs_line) + " of " + path +
                                              "; it must be 0, 1 or 2.");
        subdomainTerminate();
    }

    // A recording run writes a set every NSPOOLGS steps.
    if (NOUTGS != 0 && NSPOOLGS < 1) {
        global::allmessage(global::ERROR, "NSPOOLGS is " + std::to_string(NSPOOLGS) + " on line " +
                                              std::to_string(nspoolgs_line) + " of " + path +
                                              "; a run that records needs at least 1 step between record sets.");
        subdomainTerminate();
    }
}

void subdomainTerminate() {
    global::setmessagesource("subdomainTerminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// A count read from line line_number() of path: it may not be negative, and
// the lines it announces must be there.
void check_count(const io::TextReader& in, const std::string& path, const char* name, int count) {
    if (count < 0) {
        global::allmessage(global::ERROR, std::string(name) + " is " + std::to_string(count) + " on line " +
                                              std::to_string(in.line_number()) + " of " + path +
                                              "; a count of nodes cannot be negative.");
        subdomainTerminate();
    }
    io::require_lines(in, count, std::string("The count ") + name);
}

void read_node_lines(io::TextReader& in, const std::string& path, const char* count_name, int count,
                     hyloma::Array1<int>& nodes, const char* array_name) {
    check_count(in, path, count_name, count);
    hyloma::allocate(nodes, array_name, count > 0 ? count : 1, 0);
    for (int i = 1; i <= count; ++i) {
        io::read_values(in, nodes(i));
        check_node(in, path, nodes(i));
    }
}

// A node number just read from line line_number() of path: one of the
// nodes of this mesh.
void check_node(const io::TextReader& in, const std::string& path, int node) {
    if (node >= 1 && node <= mesh::NP) return;
    global::allmessage(global::ERROR, "The node number " + std::to_string(node) + " on line " +
                                          std::to_string(in.line_number()) + " of " + path +
                                          " is not a node of the mesh (1 to " + std::to_string(mesh::NP) +
                                          ").");
    subdomainTerminate();
}

}  // namespace subdomain
