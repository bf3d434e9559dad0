// The node-list meteorological files: "fort.22" of the input directory,
// opened on unit 22 once and read forward for the whole run.
//
// Two layouts. Nodal sets (NWS 1, +-2, +-5, +-7) give every node in node
// order, one record of node number, x and y component and pressure (metres
// of water) read in free form; the record's position in the set names the
// node. Listed-node datasets (NWS +-4) give header lines (a "#" in column 2)
// and then fixed-format node lines "(I8,5E13.5)" of node number, wind in
// knots and pressure in millibar, for the nodes that have data; a dataset
// ends at the next header line.
//
// Every value is checked where it is read: a value that is not a finite
// number, or lies far outside what the atmosphere gives, ends the run with
// an error naming the file, the line and the value.
//
// The met drivers open the file (open_node_list_file) and call
// read_nodal_set or nws4get each time a set is due. The file is streamed:
// the run holds the block being read, never the whole file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

// The name the file goes by in messages: its own name, without directories.
std::string met_file_name() { return std::filesystem::path(io::units::path(metunit)).filename().string(); }

// A node number that does not match its record is reported once per run;
// the values stay with the record's position.
void check_record_node(int number, int record) {
    if (number == record || node_number_mismatch_reported) return;
    node_number_mismatch_reported = true;
    global::allmessage(global::WARNING, "The node number " + std::to_string(number) + " in record " +
                                            std::to_string(record) + " of node set " +
                                            std::to_string(nodal_sets_read) + " of " + met_file_name() +
                                            " does not match the record; its values are used for node " +
                                            std::to_string(record) + ".");
}

// The next line of a listed-node file, as an "(A80)" read: cut to or padded
// to 80 columns. The buffer is kept, so reading allocates nothing.
void read_record(io::TextReader& in, std::string& record) {
    const io::ReadResult r = io::try_read_text(in, 80, record);
    if (r.status != io::read_ok) io::report_read_error(in, r);
}

// The bounds of the values of a record, in the file's own units: no wind
// of the surface is faster than 200 m/s or 400 knots (the fastest measured
// are near 110 m/s), no kinematic stress larger than 10 m2/s2 (a stress of
// 10 kPa), and no pressure below 0 or above 50 m of water or 5000 millibar
// (the atmosphere at sea level stays near 10 m).
struct Bounds {
    const char* component;  // what the x and y components are
    double largest;         // of the x and y components
    double pressure;        // the largest pressure
    const char* unit;       // of the components
    const char* pressure_unit;
};
constexpr Bounds listed_node_bounds{"wind velocity", 400.0, 5000.0, "knots", "millibar"};
Bounds nodal_set_bounds() {
    if (std::abs(global::NWS) == 5) return {"wind velocity", 200.0, 50.0, "m/s", "m of water"};
    return {"surface stress", 10.0, 50.0, "m2/s2", "m of water"};
}

// A number as messages show it.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

bool acceptable(double value, double lowest, double largest) {
    return std::isfinite(value) && value >= lowest && value <= largest;
}

// What is wrong with a value: empty when it is acceptable.
std::string value_fault(double value, double lowest, double largest, const char* unit) {
    if (!std::isfinite(value)) return "is not a finite number";
    if (!acceptable(value, lowest, largest))
        return "lies outside " + shown(lowest) + " to " + shown(largest) + " " + unit;
    return {};
}

// Where a value was read: a line, or where that is not known (a set read
// in one read over several records to a line) the record of a node set.
struct Where {
    long line;
    int record = 0;
    int set = 0;
};
std::string where_text(const Where& w) {
    if (w.record == 0) return "on line " + std::to_string(w.line);
    return "in record " + std::to_string(w.record) + " of node set " + std::to_string(w.set);
}

// Ends the run for an unacceptable value: where it was read, what it is,
// the value as read.
[[noreturn]] void refuse_value(const Where& where, const std::string& what, double value, const std::string& fault) {
    global::allmessage(global::ERROR,
                       "The " + what + " " + where_text(where) + " of " + met_file_name() + " " + fault + ".");
    global::allmessage(global::ERROR, "The value read is " + shown(value) + ".");
    windTerminate();
}

// Checks the x and y components and the pressure of one record as read;
// the messages are only made for a value that is refused.
void check_record_values(const Where& where, const Bounds& b, double x, double y, double p) {
    if (acceptable(x, -b.largest, b.largest) && acceptable(y, -b.largest, b.largest) &&
        acceptable(p, 0.0, b.pressure))
        return;
    const std::string component = std::string(" component of the ") + b.component;
    if (std::string f = value_fault(x, -b.largest, b.largest, b.unit); !f.empty())
        refuse_value(where, "x" + component, x, f);
    if (std::string f = value_fault(y, -b.largest, b.largest, b.unit); !f.empty())
        refuse_value(where, "y" + component, y, f);
    refuse_value(where, "pressure", p, value_fault(p, 0.0, b.pressure, b.pressure_unit));
}

bool is_header(const std::string& record) { return record[1] == '#'; }

bool is_blank(const std::string& record) { return record.find_first_not_of(" \t") == std::string::npos; }

// A field of a node line that cannot be read ends the run as a read error.
[[noreturn]] void bad_listed_field(io::TextReader& in, const std::string& record, int field) {
    static constexpr int first_column[4] = {1, 9, 22, 35};
    static constexpr int width[4] = {8, 13, 13, 13};
    const int k = field - 1;
    std::string text = record.substr(static_cast<std::size_t>(first_column[k] - 1), static_cast<std::size_t>(width[k]));
    io::ReadResult r;
    r.status = io::read_bad_value;
    r.line = in.line_number();
    r.value = text;
    r.what = "cannot read '" + text + "' in columns " + std::to_string(first_column[k]) + "-" +
             std::to_string(first_column[k] + width[k] - 1) + (k == 0 ? " as an integer" : " as a real number");
    io::report_read_error(in, r);
}

// One node line of a listed-node dataset into level 2: knots to m/s,
// millibar to metres of water; no pressure (0) means the background.
void store_listed_node(io::TextReader& in, const std::string& record, double background) {
    static const io::Format node_line("(I8,5E13.5)");
    if (is_blank(record)) return;
    std::int32_t n = 0;
    double x = 0.0, y = 0.0, p = 0.0;
    const int bad = io::read_format(node_line, record, {&n, &x, &y, &p});
    if (bad != 0) bad_listed_field(in, record, bad);
    if (n < 1 || n > mesh::NP) {
        global::allmessage(global::ERROR, "The node number on line " + std::to_string(in.line_number()) + " of " +
                                              met_file_name() + " is out of range.");
        global::allmessage(global::ERROR, "The node number read is " + std::to_string(n) +
                                              "; the mesh has nodes 1 to " + std::to_string(mesh::NP) + ".");
        windTerminate();
    }
    check_record_values(Where{in.line_number()}, listed_node_bounds, x, y, p);
    wvnx2(n) = x * 0.5144;
    wvny2(n) = y * 0.5144;
    prn2(n) = p * 100.0 / (1000.0 * global::g);
    if (prn2(n) == 0.0) prn2(n) = background;
}

}  // namespace

void open_node_list_file() { open_met_input(sizes::INPUTDIR); }

void open_met_input(std::string_view directory) {
    const std::string path = global::path_in(directory, "fort.22");
    int status = 0;
    // Read forward once and possibly very long: streamed, so a run holds
    // only the block being read, whatever the length of the file.
    global::openFileForRead(metunit, path, status,
                            [](const std::string& name) { return io::units::open_streamed(metunit, name); });
    if (status == 1) io::units::file_error("Cannot open the meteorological input file", path, "file not found");
    if (status != 0) io::units::file_error("Cannot open the meteorological input file", path, std::strerror(status));
}

void read_nodal_set(NodalSetRead mode, hyloma::Array1<double>& x, hyloma::Array1<double>& y,
                    hyloma::Array1<double>& p) {
    io::TextReader& in = io::units::reader(metunit);
    ++nodal_sets_read;
    const int np = mesh::NP;
    if (np <= 0) return;

    if (mode == NodalSetRead::whole_set) {
        // One read over the whole set: 4 NP values in any line layout. Its
        // records are checked after the read: by line where the set held
        // one record per line, else by record.
        const long first_line = in.line_number() + 1;
        std::vector<std::int32_t> numbers(static_cast<std::size_t>(np));
        std::vector<io::ListTarget> targets;
        targets.reserve(4 * static_cast<std::size_t>(np));
        for (int i = 1; i <= np; ++i) {
            targets.emplace_back(&numbers[static_cast<std::size_t>(i - 1)]);
            targets.emplace_back(&x(i));
            targets.emplace_back(&y(i));
            targets.emplace_back(&p(i));
        }
        io::read_list(in, targets);
        const bool line_per_record = in.line_number() - first_line + 1 == np;
        for (int i = 1; i <= np; ++i) {
            check_record_node(numbers[static_cast<std::size_t>(i - 1)], i);
            const Where where = line_per_record ? Where{first_line + i - 1} : Where{0, i, nodal_sets_read};
            check_record_values(where, nodal_set_bounds(), x(i), y(i), p(i));
        }
        return;
    }

    // One read per node, each from a new line.
    for (int i = 1; i <= np; ++i) {
        std::int32_t number = 0;
        io::read_values(in, number, x(i), y(i), p(i));
        check_record_node(number, i);
        check_record_values(Where{in.line_number()}, nodal_set_bounds(), x(i), y(i), p(i));
    }
}

void nws4get() {
    global::ScopedSource source("nws4get");
    static std::string record(80, ' ');
    io::TextReader& in = io::units::reader(metunit);
    const double background = 101300.0 / (1000.0 * global::g);

    // 1. Nodes the dataset does not list have no wind and the background
    //    pressure.
    for (int i = 1; i <= mesh::NP; ++i) {
        wvnx2(i) = 0.0;
        wvny2(i) = 0.0;
        prn2(i) = background;
    }

    // 2. Past the header lines (the first was read with the dataset before)
    //    to the first node line.
    do {
        read_record(in, record);
    } while (is_header(record));

    // 3. Node lines up to the next header line, which stays read: it heads
    //    the next dataset.
    do {
        store_listed_node(in, record, background);
        read_record(in, record);
    } while (!is_header(record));
}

}  // namespace wind
