// The layouts of the time-series result files: header lines, full and sparse
// text data sets, binary data sets.
//
// A text data set is formatted line by line into one buffer that is handed
// to the file's unit whenever it holds a megabyte, so even a data set of a
// million nodes reaches the file in a few large writes.
#include "global_io/global_io.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "global/global.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"

namespace global_io {

namespace {

using global::Outputdatadescript_t;

// The text buffer of the data set being written, and the size at which it
// goes to the file.
constexpr std::size_t block_bytes = std::size_t{1} << 20;
std::string block;

// Texts of the run identity are 80 characters; shorter ones are blank-padded
// first, so that each header field takes their leading characters.
std::string padded80(const std::string& text) {
    std::string t = text.substr(0, std::min<std::size_t>(text.size(), 80));
    t.resize(80, ' ');
    return t;
}

void open_or_stop(int unit, const std::string& file, io::units::Status status) {
    const int e = io::units::open(unit, file, status, io::units::Action::Write);
    if (e != 0) io::units::file_error("Error opening", file, std::strerror(e));
}

// Hands the buffer to the unit once it is large, or at the end when asked.
void send_block(int unit, bool last) {
    if (!last && block.size() < block_bytes) return;
    io::units::write(unit, block);
    block.clear();
}

int label_of(const Outputdatadescript_t& d, int i) { return d.labels ? (*d.labels)(i) : i; }

bool sparse(const Outputdatadescript_t& d) { return std::abs(d.specifier) == 4; }

// A node file with the dry rule: the nodes whose nodecode is 0 are dry.
bool dry_rule(const Outputdatadescript_t& d) { return d.consider_wet_dry && !d.station; }

std::int32_t alternate_int(const Outputdatadescript_t& d) {
    return static_cast<std::int32_t>(std::trunc(d.alternate_value));
}

// Whether point i belongs in a sparse data set. A value that is not a number
// differs from the alternate value.
bool selected(const Outputdatadescript_t& d, int i) {
    if (dry_rule(d)) return global::nodecode(i) != 0;
    if (d.integer_values) return (*d.int_data)(i) != alternate_int(d);
    const double alt = d.alternate_value;
    if (d.values_per_point == 1) return !((*d.real_data1)(i) == alt);
    return !((*d.real_data1)(i) == alt && (*d.real_data2)(i) == alt);
}

bool written_dry(const Outputdatadescript_t& d, int i) { return dry_rule(d) && global::nodecode(i) == 0; }

void data_set_line(double time, int it) {
    static const io::Format line("(2X,1pE20.10E3,5X,I10)");
    io::format_append(block, line, time, it);
    block.push_back('\n');
}

struct Line2 {
    int data_sets;
    double interval;
    int spool;
    int record_type;
};

void write_header(int unit, int points, const Line2& l, bool station_layout) {
    io::units::write_line(unit, header_line1());
    io::units::write_line(unit, station_layout
                                    ? station_header_line2(l.data_sets, points, l.interval, l.spool, l.record_type)
                                    : node_header_line2(l.data_sets, points, l.interval, l.spool, l.record_type));
}

Line2 spooled(int data_sets, int spool, int record_type) {
    return {data_sets, static_cast<double>(spool) * global::dtdp, spool, record_type};
}

// A header kind that has no output in this program: its message on the
// screen unit, then the stop.
[[noreturn]] void stop_for_kind(int unit, const char* message) {
    io::units::close(unit);
    io::units::write_line(global::screenunit, io::list_line(message));
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace

// --- Header lines --------------------------------------------------------------

std::string header_line1() {
    static const io::Format line("(1X,A32,2X,A24,2X,A24)");
    return io::format(line, padded80(global::rundes), padded80(global::runid), padded80(mesh::agrid));
}

std::string node_header_line2(int data_sets, int points, double interval, int spool, int record_type) {
    static const io::Format line("(1X,I10,1X,I10,1X,E15.7E3,1X,I8,1X,I5,1X,      'FileFmtVersion: ',I10)");
    return io::format(line, data_sets, points, interval, spool, record_type, global::FileFmtVersion);
}

std::string station_header_line2(int data_sets, int points, double interval, int spool, int record_type) {
    static const io::Format line("(1X,I10,1X,I10,1X,E15.7E3,1X,I5,1X,I5,1X,      'FileFmtVersion: ',I10)");
    return io::format(line, data_sets, points, interval, spool, record_type, global::FileFmtVersion);
}

// --- Fixed header writers ---------------------------------------------------------

void header61(int unit, int points) { write_header(unit, points, spooled(global::ntrspe, global::nspoole, 1), true); }
void header62(int unit, int points) { write_header(unit, points, spooled(global::ntrspv, global::nspoolv, 2), true); }
void header63(int unit, int points) {
    write_header(unit, points, spooled(global::ndsetse, global::nspoolge, 1), false);
}
void header64(int unit, int points) {
    write_header(unit, points, spooled(global::ndsetsv, global::nspoolgv, 2), false);
}
void header71(int unit, int points) { write_header(unit, points, spooled(global::ntrspm, global::nspoolm, 1), false); }
void header72(int unit, int points) { write_header(unit, points, spooled(global::ntrspm, global::nspoolm, 2), false); }
void header83(int unit, int points) {
    static const io::Format line2("(1X,I10,1X,I10,1X,E15.7,1X,I5,1X,I5)");
    io::units::write_line(unit, header_line1());
    io::units::write_line(unit, io::format(line2, global::ndsetsc, points, global::nspoolgc * global::dtdp,
                                           global::nspoolgc, 1));
}
void header73(int unit, int points) {
    write_header(unit, points, spooled(global::ndsetsw, global::nspoolgw, 1), false);
}
void header74(int unit, int points) {
    write_header(unit, points, spooled(global::ndsetsw, global::nspoolgw, 2), false);
}
void header77(int unit, int points) {
    write_header(unit, points, spooled(global::ndsets_tvw, global::nspool_tvw, 1), false);
}
void header81(int unit, int points) { write_header(unit, points, spooled(global::ntrspc, global::nspoolc, 1), false); }
void header91(int unit, int points) { write_header(unit, points, spooled(global::ntrspm, global::nspoolm, 1), false); }
void header93(int unit, int points) {
    write_header(unit, points, spooled(global::ndsetsw, global::nspoolgw, 1), false);
}
void header_max(int unit, int points, int data_sets) { write_header(unit, points, {data_sets, 1.0, 1, 1}, false); }

// --- Openers ------------------------------------------------------------------------

void open_gbl_file(int unit, const std::string& file, int, int points, HeaderWriter header) {
    open_or_stop(unit, file, io::units::Status::Replace);
    header(unit, points);
    io::units::close(unit);
}

void open_minmax_file(int unit, const std::string& file, int, int points, int data_sets, MinMaxHeaderWriter header) {
    open_or_stop(unit, file, io::units::Status::Replace);
    header(unit, points, data_sets);
    io::units::close(unit);
}

void writedomainheader(int unit, const std::string& file, int full_domain_points, int, std::string_view kind) {
    open_or_stop(unit, file, io::units::Status::Replace);
    io::units::write_line(unit, header_line1());
    const std::string_view k = global::trim_trailing_blanks(kind);
    const int n = full_domain_points;
    // A file written every spool interval announces the data sets of its
    // window; only the sponge layer file holds a single one.
    if (k == "Elev" || k == "Tau0") {
        io::units::write_line(unit, node_header_line2(global::ndsetse, n, global::nspoolge * global::dtdp,
                                                      global::nspoolge, 1));
    } else if (k == "Vel2D") {
        io::units::write_line(unit, node_header_line2(global::ndsetsv, n, global::nspoolgv * global::dtdp,
                                                      global::nspoolgv, 2));
    } else if (k == "Press" || k == "Wind") {
        io::units::write_line(unit, node_header_line2(global::ndsetsw, n, global::nspoolgw * global::dtdp,
                                                      global::nspoolgw, k == "Wind" ? 2 : 1));
    } else if (k == "ElevMax") {
        io::units::write_line(unit, node_header_line2(1, n, 1.0, 1, 1));
    } else if (k == "initDry") {
        io::units::write_line(unit, node_header_line2(1, n, 0.0, 0, 1));
    } else if (k == "dynamicWaterlevelCorrection" || k == "nodecode" || k == "noff") {
        io::units::write_line(unit, node_header_line2(global::ndsetse, n, global::nspoolge * global::dtdp,
                                                      global::nspoolge, 1));
    } else if (k == "sponge") {
        io::units::write_line(unit, node_header_line2(1, n, global::nspoolge * global::dtdp, global::nspoolge, 1));
    } else if (k == "Conc2D") {
        stop_for_kind(unit, "ERROR: 2D conc. output not implemented.");
    } else if (k == "Conc3D") {
        stop_for_kind(unit, "ERROR: 3D conc. output not implemented.");
    } else if (k == "Dens2D") {
        stop_for_kind(unit, "ERROR: 2D density output not implemented.");
    } else {
        io::units::write_line(global::screenunit, io::list_line("ERROR: Full domain header type unrecongnized."));
    }
    io::units::close(unit);
}

void writestationheader(int unit, const std::string& file, int full_domain_points, int, std::string_view kind) {
    open_or_stop(unit, file, io::units::Status::Replace);
    io::units::write_line(unit, header_line1());
    const std::string_view k = global::trim_trailing_blanks(kind);
    const int n = full_domain_points;
    if (k == "Elev" || k == "offset" || k == "dynamicWaterlevelCorrection") {
        io::units::write_line(unit, station_header_line2(global::ntrspe, n, global::nspoole * global::dtdp,
                                                         global::nspoole, 1));
    } else if (k == "Vel2D") {
        io::units::write_line(unit, station_header_line2(global::ntrspv, n, global::nspoolv * global::dtdp,
                                                         global::nspoolv, 2));
    } else if (k == "Press" || k == "Wind") {
        io::units::write_line(unit, station_header_line2(global::ntrspm, n, global::nspoolm * global::dtdp,
                                                         global::nspoolm, k == "Wind" ? 2 : 1));
    } else if (k == "Conc2D") {
        io::units::write_line(unit, station_header_line2(global::ntrspc, n, global::nspoolc * global::dtdp,
                                                         global::nspoolc, 1));
    } else if (k == "Conc3D") {
        stop_for_kind(unit, "ERROR: 3D conc. station output not implemented.");
    } else if (k == "Dens2D") {
        stop_for_kind(unit, "ERROR: 2D density station output not implemented.");
    } else {
        stop_for_kind(unit, "ERROR: Station header type unrecongnized.");
    }
    io::units::close(unit);
}

// --- Text data sets -------------------------------------------------------------------

void storeone(int unit, const Outputdatadescript_t& d) {
    static const io::Format real_line("(2x, i8, 2x, 1pE20.10E3)");
    static const io::Format int_line("(2x, i8, 2x, i10)");
    const bool only_selected = sparse(d);
    for (int i = 1; i <= d.points; ++i) {
        if (only_selected && !selected(d, i)) continue;
        const bool dry = !only_selected && written_dry(d, i);
        if (d.integer_values) {
            io::format_append(block, int_line, label_of(d, i), dry ? alternate_int(d) : (*d.int_data)(i));
        } else {
            io::format_append(block, real_line, label_of(d, i), dry ? d.alternate_value : (*d.real_data1)(i));
        }
        block.push_back('\n');
        send_block(unit, false);
    }
}

void storetwo(int unit, const Outputdatadescript_t& d) {
    static const io::Format line("(2x, i8, 2x, 1pE20.10E3, 1pE20.10E3)");
    const bool only_selected = sparse(d);
    for (int i = 1; i <= d.points; ++i) {
        if (only_selected && !selected(d, i)) continue;
        if (!only_selected && written_dry(d, i)) {
            io::format_append(block, line, label_of(d, i), d.alternate_value, d.alternate_value);
        } else {
            io::format_append(block, line, label_of(d, i), (*d.real_data1)(i), (*d.real_data2)(i));
        }
        block.push_back('\n');
        send_block(unit, false);
    }
}

void writeFullFormat(Outputdatadescript_t& d, double time, int it, StoreRoutine store) {
    // Open at the end of the file, write the data-set line and the point
    // lines, and close, so the file is complete after every data set.
    open_or_stop(d.unit, d.file_name, io::units::Status::Append);
    block.clear();
    data_set_line(time, it);
    store(d.unit, d);
    send_block(d.unit, true);
    io::units::close(d.unit);
}

void writeSparse(Outputdatadescript_t& d, double time, int it, StoreRoutine store) {
    // Open at the end of the file, count the points that are written, then
    // the data-set line with that count and the alternate value, the point
    // lines, and close, so the file is complete after every data set.
    static const io::Format line("(2x,1pE20.10E3,5X,I10,5X,I10,5X,1pE20.10E3)");
    open_or_stop(d.unit, d.file_name, io::units::Status::Append);
    int count = 0;
    for (int i = 1; i <= d.points; ++i) count += selected(d, i) ? 1 : 0;
    block.clear();
    io::format_append(block, line, time, it, count, d.alternate_value);
    block.push_back('\n');
    store(d.unit, d);
    send_block(d.unit, true);
    io::units::close(d.unit);
}

// --- Maxima and minima ---------------------------------------------------------------

void writeMinMaxDataSets(const Outputdatadescript_t& d, double time, int it) {
    // Two items of each line format: the label and the value.
    static const io::Format real_line("(2x, i8, 2x, 1pE20.10E3, 1pE20.10E3, 1pE20.10E3, 1pE20.10E3)");
    static const io::Format int_line("(2x, i8, 2x, i8, 2x, i8, 2x, i8)");
    // Open at the end, after the two header lines.
    open_or_stop(d.unit, d.file_name, io::units::Status::Append);
    block.clear();

    // The values, then their times when the file keeps them.
    data_set_line(time, it);
    for (int i = 1; i <= d.points; ++i) {
        if (d.integer_values) {
            io::format_append(block, int_line, label_of(d, i), (*d.int_data)(i));
        } else {
            io::format_append(block, real_line, label_of(d, i), (*d.real_data1)(i));
        }
        block.push_back('\n');
        send_block(d.unit, false);
    }
    if (d.with_times) {
        data_set_line(time, it);
        for (int i = 1; i <= d.points; ++i) {
            io::format_append(block, real_line, label_of(d, i), (*d.real_data2)(i));
            block.push_back('\n');
            send_block(d.unit, false);
        }
    }
    send_block(d.unit, true);
    io::units::close(d.unit);
}

// --- Binary data sets -------------------------------------------------------------------

void writebinaryformat(Outputdatadescript_t& d, double time, int it) {
    // 1. Open without emptying: the data set goes after the records already
    //    written, counted by the position counter.
    io::RecordFile file;
    const int e = file.open(d.file_name, io::RecordFile::Mode::Update);
    if (e != 0) io::units::file_error("Error opening", d.file_name, std::strerror(e));
    std::int32_t& c = *d.position_counter;

    // 2. Time and step, then one record a value, two components interleaved;
    //    in the elevation file a node that is not wet holds the alternate
    //    value. Integer values are written as reals, like every value.
    file.write_real(c + 1, time);
    file.write_int(c + 2, it);
    c += 2;
    const bool elevation_dry_rule = d.field_name == "Elev" && d.consider_wet_dry;
    const std::int64_t base = c;
    for (int i = 1; i <= d.points; ++i) {
        const bool dry = elevation_dry_rule && global::nodecode(i) != 1;
        if (d.values_per_point == 2) {
            file.write_real(base + 2 * i - 1, dry ? d.alternate_value : (*d.real_data1)(i));
            file.write_real(base + 2 * i, dry ? d.alternate_value : (*d.real_data2)(i));
        } else if (d.integer_values) {
            file.write_real(base + i, static_cast<double>((*d.int_data)(i)));
        } else {
            file.write_real(base + i, dry ? d.alternate_value : (*d.real_data1)(i));
        }
    }
    file.close();
    c += d.points * d.values_per_point;
}

void reserve_output_buffer() { block.reserve(block_bytes + 256); }

[[noreturn]] void globalioTerminate() {
    global::setmessagesource("globalioTerminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace global_io
