// The readers of the 3D initial density field and of the 3D forcing files;
// see forcing_files.hpp for the layouts.
#include "baroclinic_3d/forcing_files.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/input_files.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"

namespace baroclinic_3d {

namespace {

// Record sets read from each of units 35 to 39 since the file was opened,
// so that a fault can name the set.
std::array<int, 5> sets_read{};

// The unit is turned into an index by its distance from lnm_unit, so 35 gives slot 0 and 39 gives
// slot 4. Only units 35 to 39 have a slot; density_unit would give a negative distance and must
// never come here.
int& set_count(int unit) { return sets_read[static_cast<std::size_t>(unit - lnm_unit)]; }

// What a record is, for a fault: "record set 2, elevation-boundary node 3
// of 5".
std::string record_text(int unit, std::string_view what, int k, int count) {
    return "record set " + std::to_string(set_count(unit)) + ", " + std::string(what) + " " + std::to_string(k) +
           " of " + std::to_string(count);
}

// A read that ended early or met a value it cannot read: the input
// library's report with where in the set it happened (exit 2).
[[noreturn]] void refuse_record(const io::TextReader& in, io::ReadResult result, const std::string& where) {
    // The result is a copy, so adding the place to its text leaves the caller's own result
    // untouched.
    result.what += " (" + where + ")";
    io::report_read_error(in, result);
}

// The work buffers of one read of many values: the targets are set up
// once for the largest read, so the time step's reads claim no memory.
struct ReadBuffer {
    // The targets hold addresses of elements of values and nodes, so neither vector may be resized
    // between forming a layout and the last read that uses it.
    std::string title;
    std::vector<io::ListTarget> targets;
    std::vector<double> values;
    std::vector<std::int32_t> nodes;

    // n values read as one record, optionally each group of per_group
    // values preceded by a node number (per_group 0: no node numbers).
    std::span<const io::ListTarget> layout(std::size_t groups, std::size_t per_group, bool numbered) {
        // Both value vectors are grown before any address is taken, and every target in use is set
        // again on each call, since growth may move the elements. The vectors are never shrunk
        // here. With 3 groups of 6 numbered values, n is 18 and m is 21; group 1 then has its node
        // number at target 7 and its values, numbers 6 to 11, at targets 8 to 13.
        const std::size_t n = groups * per_group;
        const std::size_t m = n + (numbered ? groups : 0);
        if (values.size() < n) values.resize(n);
        if (nodes.size() < groups) nodes.resize(groups);
        if (targets.size() < m) targets.resize(m);
        std::size_t t = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            if (numbered) targets[t++] = &nodes[g];
            for (std::size_t v = 0; v < per_group; ++v) targets[t++] = &values[g * per_group + v];
        }
        // The span is cut at m because targets may still be longer from an earlier, larger read,
        // and a list read takes a value for every target it is given.
        return {targets.data(), m};
    }
};

// All the readers below share this one buffer, so what a read leaves in it must be copied out
// before the next read or layout.
ReadBuffer buffer;

// The title line that starts a record set, never interpreted.
void read_title(io::TextReader& in, int unit) {
    const io::ReadResult r = io::try_read_text(in, 80, buffer.title);
    if (r.status != io::read_ok) refuse_record(in, r, "title line of record set " + std::to_string(set_count(unit)));
}

// Checks the first n buffered values, the part that the latest read filled; what(v) names value v,
// counted from 0, for the fault text.
template <class What>
void require_finite_values(const io::TextReader& in, std::size_t n, What&& what) {
    for (std::size_t v = 0; v < n; ++v)
        hyloma::require_record_value(in, buffer.values[v], [&] { return what(v); });
}

// The unit has to be one of the six unit constants of the header, because any value not listed
// falls through to the name of the river file.
const char* file_name(int unit) {
    switch (unit) {
        case density_unit: return "fort.11";
        case lnm_unit: return "fort.35";
        case salinity_unit: return "fort.36";
        case temperature_unit: return "fort.37";
        case heat_flux_unit: return "fort.38";
        default: return "fort.39";
    }
}

// --- "fort.11" -------------------------------------------------------------------

// The values of one line of "fort.11" by |IDEN|, into node n, level k.
void store_density_values(int abs_iden, int n, int k) {
    using namespace global_3dvs;
    const double* v = buffer.values.data();
    switch (abs_iden) {
        case 1: sigt(n, k) = v[0]; break;
        case 2: sal(n, k) = v[0]; break;
        case 3: temp(n, k) = v[0]; break;
        // Temperature comes first on these lines, while a river record of IDEN 4 starts each pair
        // with salinity. The two orders belong to the file layouts and must not be made alike.
        case 4:
            temp(n, k) = v[0];
            sal(n, k) = v[1];
            break;
        default: break;
    }
}

// The names follow the order in which store_density_values takes the values; a change to one needs
// the same change in the other, or a fault would name the wrong quantity.
const char* density_value_name(int abs_iden, std::size_t v) {
    switch (abs_iden) {
        case 1: return "sigma-t";
        case 2: return "salinity";
        case 3: return "temperature";
        default: return v == 0 ? "temperature" : "salinity";
    }
}

// Has to run before the level is used as an index into the density arrays and into the table of
// named levels.
void require_level_number(const io::TextReader& in, int k) {
    if (k >= 1 && k <= global_3dvs::NFEN) return;
    global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " + in.name() +
                                          ": the level number " + std::to_string(k) +
                                          " is not a level of the vertical grid (1 to " +
                                          std::to_string(global_3dvs::NFEN) + ").");
    hyloma_mod::HYLOMA_Terminate();
}

// The NVN line: NVN must equal NFEN.
void check_level_count(io::TextReader& in) {
    // The second integer is read because the line carries it, and has no effect on the run.
    std::int32_t nvn = 0, unused = 0;
    io::read_values(in, nvn, unused);
    if (nvn == global_3dvs::NFEN) return;
    static const io::Format mismatch(
        "(/,2X,'***** INVALID INPUT IN THE DENSITY INITIAL ',           'CONDITION FILE (UNIT 11) *****',           "
        "/,2X,'***** NVN = ',I4,' MUST MATCH NFEN = ',I4,           ' *****',           /,10X,'****** RUN "
        "TERMINATED ******')");
    hyloma::write_screen_then_log(io::format(mismatch, nvn, global_3dvs::NFEN));
    hyloma_mod::HYLOMA_Terminate();
}

// Every node and level must have had a line.
void require_every_level_named(const io::TextReader& in, const std::vector<char>& named) {
    const int nfen = global_3dvs::NFEN;
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) {
            // Node n, level k sits at (n - 1) * NFEN + (k - 1), the same index that
            // read_initial_density marks: with 5 levels, node 2 at level 3 is entry 7. Since
            // exactly NP x NFEN lines are read, a pair given twice leaves some other pair without
            // a line, so this search also catches duplicates.
            if (named[static_cast<std::size_t>((n - 1) * nfen + (k - 1))]) continue;
            global::allmessage(global::ERROR,
                               "The file " + in.name() + " gives no value for node " + std::to_string(n) +
                                   " at level " + std::to_string(k) + ": its " + std::to_string(mesh::NP * nfen) +
                                   " lines must name every node and level once.");
            hyloma_mod::HYLOMA_Terminate();
        }
}

}  // namespace

io::TextReader& open_forcing_file(int unit) {
    const std::string path = input_file_path(file_name(unit));
    const int status = io::units::open(unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the 3D input file", path, std::strerror(status));
    // A newly opened file starts again at its first record set, so its count returns to 0. The
    // range test keeps density_unit out, which has no counter.
    if (unit >= lnm_unit && unit <= river_unit) set_count(unit) = 0;
    return io::units::reader(unit);
}

void read_initial_density() {
    io::TextReader& in = open_forcing_file(density_unit);
    io::read_text(in, 0);
    io::read_text(in, 0);
    check_level_count(in);

    const int abs_iden = std::abs(global::IDEN);
    // For |IDEN| of 0 or above 4 a line is read for its node and level numbers only; nothing is
    // stored, but the check that every pair is named still applies.
    const std::size_t per_line = abs_iden == 4 ? 2 : (abs_iden >= 1 && abs_iden <= 3 ? 1 : 0);
    const int nfen = global_3dvs::NFEN;
    const long lines = static_cast<long>(mesh::NP) * nfen;
    std::vector<char> named(static_cast<std::size_t>(lines), 0);
    std::vector<io::ListTarget> targets;
    std::int32_t n = 0, k = 0;
    targets.emplace_back(&n);
    targets.emplace_back(&k);
    // Two values are the most a line can hold. The vector gets its size before the addresses below
    // are taken and must keep it throughout the loop, as each read writes through those addresses.
    buffer.values.assign(2, 0.0);
    for (std::size_t v = 0; v < per_line; ++v) targets.emplace_back(&buffer.values[v]);

    for (long line = 1; line <= lines; ++line) {
        const io::ReadResult r = io::try_read_list(in, targets);
        if (r.status != io::read_ok)
            refuse_record(in, r, "node line " + std::to_string(line) + " of " + std::to_string(lines));
        // Both numbers come straight from the file and are checked before they serve as indices.
        // The lines may come in any order, since these numbers and not the line count decide where
        // the values go.
        mesh::require_node_number(in, n);
        require_level_number(in, k);
        require_finite_values(in, per_line, [&](std::size_t v) {
            return std::string(density_value_name(abs_iden, v)) + " of node " + std::to_string(n) + " at level " +
                   std::to_string(k);
        });
        store_density_values(abs_iden, n, k);
        named[static_cast<std::size_t>((n - 1) * nfen + (k - 1))] = 1;
    }
    require_every_level_named(in, named);
    io::units::close(density_unit);
}

void read_lnm_record_set(hyloma::Array1<double>& lnm) {
    io::TextReader& in = io::units::reader(lnm_unit);
    // The count goes up before the title is read, so that a fault in the title already names the
    // set being read and not the one before it.
    ++set_count(lnm_unit);
    read_title(in, lnm_unit);
    const int neta = boundaries::neta;
    // One layout serves all the nodes: each read overwrites the same node number and value, which
    // is why the value is stored in lnm before the next pass.
    const auto targets = buffer.layout(1, 1, true);
    for (int j = 1; j <= neta; ++j) {
        const io::ReadResult r = io::try_read_list(in, targets);
        if (r.status != io::read_ok) refuse_record(in, r, record_text(lnm_unit, "elevation-boundary node", j, neta));
        require_finite_values(in, 1, [&](std::size_t) {
            return "elevation correction of elevation-boundary node " + std::to_string(j);
        });
        lnm(j) = buffer.values[0];
    }
}

void read_boundary_profile_set(int unit, hyloma::Array2<double>& values) {
    io::TextReader& in = io::units::reader(unit);
    ++set_count(unit);
    read_title(in, unit);
    const int neta = boundaries::neta;
    const int nfen = global_3dvs::NFEN;
    const char* quantity = unit == salinity_unit ? "salinity" : "temperature";
    // The layout is one node number followed by NFEN values, so buffered value v belongs to level
    // v + 1, the bottom level first.
    const auto targets = buffer.layout(1, static_cast<std::size_t>(nfen), true);
    for (int j = 1; j <= neta; ++j) {
        const io::ReadResult r = io::try_read_list(in, targets);
        if (r.status != io::read_ok) refuse_record(in, r, record_text(unit, "elevation-boundary node", j, neta));
        require_finite_values(in, static_cast<std::size_t>(nfen), [&](std::size_t v) {
            return std::string(quantity) + " of elevation-boundary node " + std::to_string(j) + " at level " +
                   std::to_string(v + 1);
        });
        for (int k = 1; k <= nfen; ++k) values(j, k) = buffer.values[static_cast<std::size_t>(k - 1)];
    }
}

void read_heat_flux_set(hyloma::Array1<double>& flux) {
    const int form = global::BCFLAG_TEMP;
    // The return comes before the reader is fetched and the set counted, so for any other form
    // unit 38 is not touched.
    if (form < 1 || form > 3) return;
    io::TextReader& in = io::units::reader(heat_flux_unit);
    ++set_count(heat_flux_unit);
    const int np = mesh::NP;
    auto value_name = [](int i, std::size_t v) {
        return "heat flux component " + std::to_string(v + 1) + " of node " + std::to_string(i);
    };
    if (form == 1) {
        const auto targets = buffer.layout(1, 1, true);
        for (int i = 1; i <= np; ++i) {
            const io::ReadResult r = io::try_read_list(in, targets);
            if (r.status != io::read_ok) refuse_record(in, r, record_text(heat_flux_unit, "node", i, np));
            require_finite_values(in, 1, [&](std::size_t) { return "heat flux of node " + std::to_string(i); });
            flux(i) = buffer.values[0];
        }
        return;
    }
    // Forms 2 and 3: the whole set is one read of NP groups.
    const std::size_t per_node = form == 2 ? 6 : 4;
    // All nodes lie in one list, so the buffer must hold the whole set at once, and a failed read
    // can be placed only by its set and not by a node.
    const auto targets = buffer.layout(static_cast<std::size_t>(np), per_node, true);
    const io::ReadResult r = io::try_read_list(in, targets);
    if (r.status != io::read_ok)
        refuse_record(in, r,
                      "record set " + std::to_string(set_count(heat_flux_unit)) + " of " + std::to_string(np) +
                          " nodes with " + std::to_string(per_node) + " components each");
    for (int i = 1; i <= np; ++i) {
        // The node numbers go to a vector of their own, so the components are packed without gaps:
        // in form 2 those of node 3 start at value 12.
        const double* c = buffer.values.data() + static_cast<std::size_t>(i - 1) * per_node;
        for (std::size_t v = 0; v < per_node; ++v)
            hyloma::require_record_value(in, c[v], [&] { return value_name(i, v); });
        // In form 2 the components 10, 5, 3, 4, 2, 1 give -10 - 5 + 3 + 4 - 2 - 1 = -11; in form 3
        // the components 5, 1, 2, 3 give -5 + 1 + 2 + 3 = 1.
        flux(i) = form == 2 ? -c[0] - c[1] + c[2] + c[3] - c[4] - c[5] : -c[0] + c[1] + c[2] + c[3];
    }
}

// Reads from wherever the file stands, so it must be called once after opening and before the
// first river record set.
void read_river_header() {
    io::TextReader& in = io::units::reader(river_unit);
    io::read_values(in, global::rivbctiminc, global::rivbcstatim);
    // The record sets must move forward in time.
    const double interval = global::rivbctiminc;
    // Written as a negated comparison so that an interval that is not a number is refused along
    // with zero and negative ones; the second test refuses infinity.
    if (!(interval > 0.0) || !std::isfinite(interval))
        io::units::file_error("The record interval on line 1 of the river salinity and temperature file", in.name(),
                              "it must be a positive number of seconds, not " + io::value_text(interval));
    hyloma::require_record_value(in, global::rivbcstatim, [] { return std::string("start day"); });
}

void read_river_record_set(hyloma::Array2<double>& sal, hyloma::Array2<double>& temp) {
    const int iden = global::IDEN;
    // The sign of IDEN counts here, unlike in read_initial_density, which goes by its absolute
    // value: with IDEN -4 nothing is read and both arrays keep their contents.
    if (iden < 2 || iden > 4) return;
    io::TextReader& in = io::units::reader(river_unit);
    ++set_count(river_unit);
    const int rivers = boundaries::totalbcrivernodes;
    const int nfen = global_3dvs::NFEN;
    const std::size_t per_level = iden == 4 ? 2 : 1;
    // River records carry no node number, so a river is known only by its place in the set. With
    // IDEN 4 and 3 levels each read takes 6 values.
    const auto targets = buffer.layout(1, per_level * static_cast<std::size_t>(nfen), false);
    for (int j = 1; j <= rivers; ++j) {
        const io::ReadResult r = io::try_read_list(in, targets);
        if (r.status != io::read_ok) refuse_record(in, r, record_text(river_unit, "river node", j, rivers));
        require_finite_values(in, per_level * static_cast<std::size_t>(nfen), [&](std::size_t v) {
            // In the pairs of IDEN 4 the even positions, counted from 0, are salinities: value 3
            // is a temperature, at level 3 / 2 + 1 = 2 by integer division.
            const bool salinity = iden == 2 || (iden == 4 && v % 2 == 0);
            return std::string(salinity ? "salinity" : "temperature") + " of river node " + std::to_string(j) +
                   " at level " + std::to_string(v / per_level + 1);
        });
        for (int k = 1; k <= nfen; ++k) {
            // With pairs, level 2 starts at value 2, its salinity, and value 3 is its temperature;
            // with a single quantity level k is simply value k - 1.
            const double* v = buffer.values.data() + static_cast<std::size_t>(k - 1) * per_level;
            if (iden == 2) sal(j, k) = v[0];
            if (iden == 3) temp(j, k) = v[0];
            if (iden == 4) {
                sal(j, k) = v[0];
                temp(j, k) = v[1];
            }
        }
    }
}

}  // namespace baroclinic_3d
