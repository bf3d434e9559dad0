// The maxima and minima files of an earlier run read back after a hot
// start, so that the running extremes of the continued run cover both runs.
//
// write_output::continueMinMaxRecords calls readAndMapToSubdomainMaxMin for
// every record marked for continuation. A file that is missing, written after
// the restart time, or cut short is reported and leaves the record with what
// it holds; only a file written after the restart time under NFOVER 0 stops
// the run. The node of each value is found from its label through the mesh's
// node dictionary, so a mesh whose labels are not 1..NP in order reads back
// as it was written.
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "hashtable/hashtable.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"

namespace global_io {

namespace {

using global::Outputdatadescript_t;

// The node of a label, 0 when the mesh has none of that label or the node
// lies beyond the points of the record.
int node_of_label(std::int32_t label, int points) {
    const int node = mesh::node_dict.allocated() ? hashtable::find(mesh::node_dict, label) : label;
    return node >= 1 && node <= points ? node : 0;
}

// One line read free-form into the values; false at the end of the file or
// when the line does not read so.
template <class... T>
bool read_line(io::TextReader& in, T&... values) {
    std::string_view line;
    if (!in.next_line(line)) return false;
    return io::try_read_string_values(line, values...).status == io::read_ok;
}

// A block of label-value lines, one a node, ending early at a label that
// names no node (that line is read). Returns the number of values stored.
template <class Store>
int read_block(io::TextReader& in, int points, Store store) {
    int count = 0;
    for (int k = 0; k < points; ++k) {
        std::string_view line;
        if (!in.next_line(line)) break;
        std::int32_t label = 0;
        if (io::try_read_string_values(line, label).status != io::read_ok) break;
        const int node = node_of_label(label, points);
        if (node == 0) break;
        if (!store(line, node)) break;
        ++count;
    }
    return count;
}

// The values (or the times) of one block into the array.
bool store_real(std::string_view line, hyloma::Array1<double>& a, int node) {
    std::int32_t label = 0;
    double value = 0.0;
    if (io::try_read_string_values(line, label, value).status != io::read_ok) return false;
    a(node) = value;
    return true;
}

bool store_int(std::string_view line, hyloma::Array1<std::int32_t>& a, int node) {
    std::int32_t label = 0;
    std::int32_t value = 0;
    if (io::try_read_string_values(line, label, value).status != io::read_ok) return false;
    a(node) = value;
    return true;
}

}  // namespace

void readMinMax(Outputdatadescript_t& d, double time_limit) {
    const std::string name(global::trim_trailing_blanks(d.file_name));
    io::TextReader& in = io::units::reader(d.unit);
    const int points = d.full_domain_points;
    int count = 0;

    // The header lines: only the data-set count of line 2 is used.
    std::string_view line1;
    std::int32_t data_sets = 0, header_points = 0, spool = 0, record_type = 0, version = 0;
    double interval = 0.0;
    std::string word;
    bool readable = in.next_line(line1) &&
                    read_line(in, data_sets, header_points, interval, spool, record_type, word, version);

    // The time of the data set: a file written after the restart time
    //    belongs to another run and is not read.
    double time = 0.0;
    std::int32_t step = 0;
    readable = readable && read_line(in, time, step);
    if (readable && time > time_limit) {
        global::allmessage(global::ERROR, "Max/min file " + name + " contains data written after the hotstart time. " +
                                              " It may have been produced using different input parameters, " +
                                              " perhaps during a previously attempted hot start run. " +
                                              " Its values will not be read.");
        io::units::close(d.unit);
        if (global::NFOVER != 0) {
            global::allmessage(global::INFO,
                               "The record for " + name + " will be started anew and exection will continue.");
            return;
        }
        global::allmessage(global::ERROR, "Execution terminated due to invalid " + name + " file.");
        globalioTerminate();
    }

    if (readable) {
        // The values, one a node.
        if (d.integer_values) {
            count = read_block(in, points, [&](std::string_view l, int node) { return store_int(l, *d.int_data, node); });
        } else {
            count =
                read_block(in, points, [&](std::string_view l, int node) { return store_real(l, *d.real_data1, node); });
        }

        // The times of the values, when the file has them and the record
        //    keeps them.
        if (count == points && data_sets > 1 && d.with_times) {
            std::string_view second;
            if (in.next_line(second)) {
                global::logmessage(global::INFO, "Max/min timestamps were found in " + name +
                                                     " and will be loaded and used.");
                read_block(in, points, [&](std::string_view l, int node) { return store_real(l, *d.real_data2, node); });
            }
        } else if (data_sets > 1 && !d.with_times) {
            global::logmessage(global::INFO, "Max/min timestamps present in \"" + name + " but not needed. ");
        } else if (data_sets == 1 && d.with_times) {
            global::logmessage(global::WARNING, "Max/min time stamps not present in " + name +
                                                    ". Max/min time stamps will be set to -99999.d0 to initalize.");
        }
    }

    // How much was read.
    global::logmessage(global::INFO, "Finished reading " + std::to_string(count) + " lines from the \"" + name +
                                         "\" file.");
    if (count < points) global::allmessage(global::ERROR, "Not enough data in \"" + name + "\".");
    io::units::close(d.unit);
}

void readAndMapToSubdomainMaxMin(Outputdatadescript_t& d, double time_limit, int& found) {
    const std::string name(global::trim_trailing_blanks(d.file_name));
    int status = 0;
    global::openFileForRead(d.unit, name, status);
    if (status != 0) {
        found = 0;
        static const io::Format absent("('Values from ',(a),       ' will not reflect the solution prior to this hotstart.')");
        global::allmessage(global::INFO, io::format(absent, name));
        if (d.with_times && d.real_data2 != nullptr) d.real_data2->fill(-99999.0);
        return;
    }
    found = 1;
    static const io::Format present("('Values from ',(a),       ' will be reflected from the solution prior to this hotstart.')");
    global::allmessage(global::INFO, io::format(present, name));
    readMinMax(d, time_limit);
}

}  // namespace global_io
