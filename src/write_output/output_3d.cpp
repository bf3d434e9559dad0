// The 3D output files of a three-dimensional run: density, velocity and
// turbulence at the 3D recording stations ("fort.41" to "fort.43") and at
// every node ("fort.44" to "fort.46"), and the surface heat flux at every
// node ("fort.47").
//
// At start-up the 3D cold start and the 3D hot start call initOutput3D for
// each of the six series, which creates the file with its header or, after a
// hot start, positions the file it continues; the surface heat flux file gets
// its two header lines from initHeatFluxOutput3D. During the run the vertical
// solution calls writeOutput3D at the end of every 3D step, which counts the
// steps inside each series' window and appends a data set when the count
// reaches the series' interval. Every data set opens its file, writes and
// closes it, so each file is complete after each data set.
//
// Layouts. A text file holds two header lines, then per data set a line with
// the time, the step and the level coordinates as column labels, and one
// line per point (station or node) with the values of every level, bottom to
// surface, m values a level. A binary file holds 8-byte records: 16 header
// records, then per data set the time, the step, and per point its number
// followed by its values. The record counter of a series is the number of
// lines of its text file or the last record of its binary file.
#include "write_output/output_3d.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "global_io/global_io.hpp"
#include "io/format.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/arrays.hpp"
#include "sizes/sizes.hpp"

namespace write_output {

namespace {

using global_3dvs::Complex;

constexpr int log_unit = 16;
constexpr int heat_flux_unit = 47;
constexpr std::int32_t binary_header_records = 16;
constexpr std::int32_t text_header_lines = 2;

// "fort.41" ... "fort.47" in the local output directory.
std::string file_path(int unit) { return global::path_in(sizes::LOCALDIR, "fort." + std::to_string(unit)); }

void log_format(int unit, bool binary) {
    static const io::Format ascii("(5X,'UNIT ',I2,' FORMAT WILL BE ASCII')");
    static const io::Format bin("(5X,'UNIT ',I2,' FORMAT WILL BE BINARY')");
    io::units::write_line(log_unit, io::format(binary ? bin : ascii, unit));
    io::units::flush(log_unit);
}

void open_or_stop(int unit, const std::string& path, io::units::Status status, io::units::Action action) {
    const int e = io::units::open(unit, path, status, action);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
}

void open_or_stop(io::RecordFile& file, const std::string& path, io::RecordFile::Mode mode) {
    const int e = file.open(path, mode);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
}

// The leading n characters of a text, blank-padded to n.
std::string leading(const std::string& text, std::size_t n) {
    std::string t = text.substr(0, std::min(text.size(), n));
    t.resize(n, ' ');
    return t;
}

// --- The header and the continuation of a file ------------------------------------------

struct Header {
    std::int32_t data_sets;
    std::int32_t points;
    std::int32_t interval;
    std::int32_t values_per_level;
};

void new_text_file(int unit, const Header& h, std::int32_t& record_counter) {
    static const io::Format line2("(1X,I10,1X,I10,1X,1pE15.7E3,1X,I10,1X,I10,1X,I3)");
    log_format(unit, false);
    const std::string path = file_path(unit);
    open_or_stop(unit, path, io::units::Status::Replace, io::units::Action::Write);
    io::units::write_line(unit, global_io::header_line1());
    io::units::write_line(unit, io::format(line2, h.data_sets, h.points, global::dtdp * h.interval, h.interval,
                                           global_3dvs::NFEN, h.values_per_level));
    io::units::close(unit);
    record_counter = text_header_lines;
}

// Records 1 to 16: the run description (4 records), the run identification
// (3) and the mesh title (3), 8 characters a record, then the planned data
// sets, the points, the seconds between data sets, the interval in steps,
// the levels and the values per level.
void write_binary_header(io::RecordFile& file, const Header& h) {
    file.write_text(1, leading(global::rdes8, 32));
    file.write_text(5, leading(global::rid8, 24));
    file.write_text(8, leading(mesh::aid8, 24));
    file.write_int(11, h.data_sets);
    file.write_int(12, h.points);
    file.write_real(13, global::dtdp * h.interval);
    file.write_int(14, h.interval);
    file.write_int(15, global_3dvs::NFEN);
    file.write_int(16, h.values_per_level);
}

void new_binary_file(int unit, const Header& h, std::int32_t& record_counter) {
    log_format(unit, true);
    const std::string path = file_path(unit);
    io::RecordFile file;
    open_or_stop(file, path, io::RecordFile::Mode::Replace);
    write_binary_header(file, h);
    file.close();
    record_counter = binary_header_records;
}

// A text file continued after a hot start: it keeps its first n lines, the
// header and the data sets the hot start file counted, and loses what the
// earlier run wrote after them. A file with fewer lines keeps them all, with
// the three errors that announce a gap in its data.
void continue_text_file(int unit, std::int32_t n) {
    static const io::Format skipping("('Skipping down ',I12,' lines in the output file.')");
    global::logmessage(global::DEBUG, io::format(skipping, n));
    log_format(unit, false);
    const std::string path = file_path(unit);
    open_or_stop(unit, path, io::units::Status::Unknown, io::units::Action::ReadWrite);
    io::TextReader& in = io::units::reader(unit);
    const std::string_view text = in.text();

    // Past the first n lines, to the byte after the last one's line end.
    std::string_view line;
    std::int32_t skipped = 0;
    while (skipped < n && in.next_line(line)) ++skipped;
    if (skipped < n) {
        global::allmessage(global::ERROR, "There are not enough records in the output file.");
        global::allmessage(global::ERROR, "There will be a gap in the output data.");
        global::allmessage(global::ERROR, "I/O error ending output file.");
        io::units::close(unit);
        return;
    }
    std::size_t end = 0;
    if (n > 0) {
        end = static_cast<std::size_t>(line.data() - text.data()) + line.size();
        end = text.find('\n', end);
        end = end == std::string_view::npos ? text.size() : end + 1;
    }

    // Everything after them goes; a last line without its line end gets
    // one, so that the next data set starts a line of its own.
    if (end >= text.size()) {
        global::logmessage(global::DEBUG, "End of output file reached.");
        io::units::truncate(unit, text.size());
        if (!text.empty() && text.back() != '\n') io::units::write(unit, "\n");
    } else {
        io::units::truncate(unit, end);
    }
    io::units::close(unit);
}

// A binary file continued after a hot start: cut after the records its
// restored counter holds, so the data sets of this run follow them and no
// record of an earlier attempt survives past them. A missing file gets its
// header records, so that it stays readable, and a warning that names it.
void continue_binary_file(int unit, const Header& h, std::int32_t record_counter) {
    log_format(unit, true);
    const std::string path = file_path(unit);
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(path, ec);
    io::RecordFile file;
    open_or_stop(file, path, io::RecordFile::Mode::Update);
    if (!found) {
        global::allmessage(global::WARNING, "The binary output file " + path +
                                                " to be continued does not exist; it is created with its header "
                                                "records.");
        write_binary_header(file, h);
    } else {
        const int e = file.truncate_after(record_counter);
        if (e != 0) io::units::file_error("Error cutting", path, std::strerror(e));
    }
    file.close();
}

// --- The data sets of a step -------------------------------------------------------------

// One column of values per level: a real field (point, level), or the real
// or the imaginary part of a complex one, of the nodes or of the stations.
struct Column {
    const void* array = nullptr;
    double (*value)(const void* array, int i, int k) = nullptr;

    double at(int i, int k) const { return value(array, i, k); }
};

template <class A>
Column of(const A& a) {
    return {&a, [](const void* p, int i, int k) -> double { return (*static_cast<const A*>(p))(i, k); }};
}
template <class A>
Column real_part(const A& a) {
    return {&a, [](const void* p, int i, int k) { return (*static_cast<const A*>(p))(i, k).real(); }};
}
template <class A>
Column imaginary_part(const A& a) {
    return {&a, [](const void* p, int i, int k) { return (*static_cast<const A*>(p))(i, k).imag(); }};
}

// The m values of every level of a point, in the order they are written.
struct Columns {
    std::array<Column, 3> c{};
    int m = 0;
};

// One series as the writer sees it: its unit, specifier, interval and
// window, and its spool and record counters.
struct Series {
    int unit;
    std::int32_t specifier;
    std::int32_t interval;
    std::int32_t start;
    std::int32_t end;
    std::int32_t& spool;
    std::int32_t& record;
};

// Counts the step when it lies in the window (after its start step, up to
// its end step) and tells whether a data set is due; a due data set starts
// the count again. An interval of no steps never comes round.
bool due(const Series& s, std::int32_t step) {
    if (s.start < step && step <= s.end) ++s.spool;
    if (s.interval <= 0 || s.spool != s.interval) return false;
    s.spool = 0;
    return true;
}

// The text of the data set being written, handed to its file in blocks; and
// the values of one line. Both keep their room from one data set to the
// next.
constexpr std::size_t block_bytes = std::size_t{1} << 20;
std::string block;
std::vector<io::Value> row;

void prepare_buffers() {
    if (block.capacity() < block_bytes) block.reserve(block_bytes + 4096);
    row.reserve(3 * static_cast<std::size_t>(global_3dvs::NFEN) + 2);
}

// Hands the text to the unit once it is large, or at the end when asked;
// returns the lines it held.
std::int32_t send_block(int unit, bool last) {
    if (!last && block.size() < block_bytes) return 0;
    std::int32_t lines = 0;
    for (const char ch : block) lines += ch == '\n' ? 1 : 0;
    io::units::write(unit, block);
    block.clear();
    return lines;
}

// The data-set line: time, step and the level coordinates as the column
// labels of the point lines, sigma(1) ... sigma(NFEN) for one value a level;
// for m values each level but the surface m times and the surface m - 1
// times.
void data_set_line(double time, std::int32_t step, int m) {
    static const io::Format line("(1X,E17.10,1X,I10,32000(2X,E13.6))");
    using global_3dvs::NFEN;
    using global_3dvs::sigma;
    row.clear();
    row.emplace_back(time);
    row.emplace_back(step);
    if (m == 1) {
        for (int k = 1; k <= NFEN; ++k) row.emplace_back(sigma(k));
    } else {
        for (int k = 1; k < NFEN; ++k)
            for (int j = 0; j < m; ++j) row.emplace_back(sigma(k));
        for (int j = 0; j < m - 1; ++j) row.emplace_back(sigma(NFEN));
    }
    io::format_append(block, line, row);
    block.push_back('\n');
}

void text_data_set(const Series& s, double time, std::int32_t step, int points, const Columns& v) {
    static const io::Format line("(9X,I6,4X,32000(E13.6,2X))");
    const std::string path = file_path(s.unit);
    open_or_stop(s.unit, path, io::units::Status::Append, io::units::Action::Write);
    prepare_buffers();
    block.clear();
    std::int32_t lines = 0;
    data_set_line(time, step, v.m);
    for (int i = 1; i <= points; ++i) {
        row.clear();
        row.emplace_back(i);
        for (int k = 1; k <= global_3dvs::NFEN; ++k)
            for (int j = 0; j < v.m; ++j) row.emplace_back(v.c[j].at(i, k));
        io::format_append(block, line, row);
        block.push_back('\n');
        lines += send_block(s.unit, false);
    }
    lines += send_block(s.unit, true);
    io::units::close(s.unit);
    s.record += lines;
}

void binary_data_set(const Series& s, double time, std::int32_t step, int points, const Columns& v) {
    const std::string path = file_path(s.unit);
    io::RecordFile file;
    open_or_stop(file, path, io::RecordFile::Mode::Update);
    std::int64_t r = s.record;
    file.write_real(++r, time);
    file.write_int(++r, step);
    for (int i = 1; i <= points; ++i) {
        file.write_int(++r, i);
        for (int k = 1; k <= global_3dvs::NFEN; ++k)
            for (int j = 0; j < v.m; ++j) file.write_real(++r, v.c[j].at(i, k));
    }
    file.close();
    s.record = static_cast<std::int32_t>(r);
}

// The data set in the form of the series' specifier; any form but text and
// binary is reported with the series' message and writes nothing.
void write_data_set(const Series& s, double time, std::int32_t step, int points, const Columns& v,
                    std::string_view invalid) {
    switch (std::abs(s.specifier)) {
    case 1:
        text_data_set(s, time, step, points, v);
        return;
    case 2:
        binary_data_set(s, time, step, points, v);
        return;
    default:
        global::allmessage(global::ERROR, invalid);
    }
}

// The message of a form that is not written, for the node velocity and
// turbulence series: the name and the form in two columns.
std::string_view invalid_form(std::string_view name, std::int32_t specifier) {
    static const io::Format message("(A,I2)");
    global::scratchmessage = io::format(message, name, std::abs(specifier));
    return global::scratchmessage;
}

// --- Station values -------------------------------------------------------------------------

struct Stations {
    int count;
    const hyloma::Array1<std::int32_t>& element;
    const hyloma::Array1<double>& w1;
    const hyloma::Array1<double>& w2;
    const hyloma::Array1<double>& w3;
};

// Every station and level from the nodes of the station's element with the
// station's fixed weights, summed in the order of the element's nodes.
// Dry nodes count with their current values.
template <class T>
void interpolate(const Stations& s, const hyloma::ColumnArray<T>& nodal, hyloma::Array2<T>& stations) {
    for (int i = 1; i <= s.count; ++i) {
        const int e = s.element(i);
        const int p1 = mesh::nm(e, 1);
        const int p2 = mesh::nm(e, 2);
        const int p3 = mesh::nm(e, 3);
        const double w1 = s.w1(i);
        const double w2 = s.w2(i);
        const double w3 = s.w3(i);
        for (int k = 1; k <= global_3dvs::NFEN; ++k) {
            stations(i, k) = (w1 * nodal(p1, k) + w2 * nodal(p2, k)) + w3 * nodal(p3, k);
        }
    }
}

// --- The six series -------------------------------------------------------------------------

const char* const iden_invalid = "IDEN is not +/- 0 to 4 and is invalid.";

void density_stations(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DSD == 0) return;
    const Series s{41, I3DSD, nspo3dsd, nto3dsds, nto3dsdf, n3dsd, i3dsdrec};
    if (!due(s, step)) return;
    const int iden = std::abs(global::IDEN);
    const Stations at{nsta3dd, ne3dd, stai3dd1, stai3dd2, stai3dd3};
    interpolate(at, sigt, sigtsta);
    if (iden == 2 || iden == 4) interpolate(at, sal, salsta);
    if (iden == 3 || iden == 4) interpolate(at, temp, tempsta);
    // Sigma-t alone also when there is no density: it is what the header
    // announces for IDEN 0, in both forms.
    Columns v;
    switch (iden) {
    case 0:
    case 1: v = {{of(sigtsta)}, 1}; break;
    case 2: v = {{of(sigtsta), of(salsta)}, 2}; break;
    case 3: v = {{of(sigtsta), of(tempsta)}, 2}; break;
    case 4: v = {{of(sigtsta), of(salsta), of(tempsta)}, 3}; break;
    default:
        if (std::abs(I3DSD) == 1 || std::abs(I3DSD) == 2) {
            global::allmessage(global::WARNING, iden_invalid);
            return;
        }
    }
    write_data_set(s, time, step, nsta3dd, v, "ABS(I3DSD) must be either 0, 1, 2, 3, or 5.");
}

void velocity_stations(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DSV == 0) return;
    const Series s{42, I3DSV, nspo3dsv, nto3dsvs, nto3dsvf, n3dsv, i3dsvrec};
    if (!due(s, step)) return;
    const Stations at{nsta3dv, ne3dv, stai3dv1, stai3dv2, stai3dv3};
    interpolate(at, q, qsta);
    interpolate(at, wz, wzsta);
    const Columns v{{real_part(qsta), imaginary_part(qsta), of(wzsta)}, 3};
    write_data_set(s, time, step, nsta3dv, v, "ABS(I3DSV) must be either 0, 1, 2, 3 or 5.");
}

void turbulence_stations(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DST == 0) return;
    const Series s{43, I3DST, nspo3dst, nto3dsts, nto3dstf, n3dst, i3dstrec};
    if (!due(s, step)) return;
    const Stations at{nsta3dt, ne3dt, stai3dt1, stai3dt2, stai3dt3};
    interpolate(at, q20, q20sta);
    interpolate(at, l, lsta);
    interpolate(at, ev, evsta);
    const Columns v{{of(q20sta), of(lsta), of(evsta)}, 3};
    write_data_set(s, time, step, nsta3dt, v, "ABS(I3DST) must be either 0, 1, 2, 3 or 5.");
}

// The surface heat flux of every node, appended to "fort.47".
void heat_flux(double time, std::int32_t step) {
    static const io::Format set_line("(2X,1pE20.10E3,5X,I10)");
    static const io::Format node_line("(2X,I8,2X,1pE20.10E3)");
    const std::string path = file_path(heat_flux_unit);
    open_or_stop(heat_flux_unit, path, io::units::Status::Append, io::units::Action::Write);
    prepare_buffers();
    block.clear();
    io::format_append(block, set_line, time, step);
    block.push_back('\n');
    for (int i = 1; i <= mesh::NP; ++i) {
        io::format_append(block, node_line, i, global_3dvs::qsurfkp1(i));
        block.push_back('\n');
        send_block(heat_flux_unit, false);
    }
    send_block(heat_flux_unit, true);
    io::units::close(heat_flux_unit);
}

void density_nodes(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DGD == 0) return;
    const Series s{44, I3DGD, nspo3dgd, nto3dgds, nto3dgdf, n3dgd, i3dgdrec};
    if (!due(s, step)) return;
    const int form = std::abs(I3DGD);
    if (form != 1 && form != 2) {
        global::allmessage(global::ERROR, "ABS(I3DGD) must be either 0, 1, 2, 3 or 5.");
        return;
    }
    // The heat flux goes with the text form only, of a run that has one.
    if (form == 1 && (global::IDEN == 3 || global::IDEN == 4) && global::BCFLAG_TEMP != 0) heat_flux(time, step);
    Columns v;
    switch (std::abs(global::IDEN)) {
    case 0:
        // Nothing to write, in either form.
        global::allmessage(global::WARNING, "IDEN was set to 0 but density output was requested.");
        return;
    case 1: v = {{of(sigt)}, 1}; break;
    case 2: v = {{of(sigt), of(sal)}, 2}; break;
    case 3: v = {{of(sigt), of(temp)}, 2}; break;
    case 4: v = {{of(sigt), of(temp), of(sal)}, 3}; break;
    default:
        global::allmessage(global::WARNING, iden_invalid);
        return;
    }
    write_data_set(s, time, step, mesh::NP, v, {});
}

void velocity_nodes(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DGV == 0) return;
    const Series s{45, I3DGV, nspo3dgv, nto3dgvs, nto3dgvf, n3dgv, i3dgvrec};
    if (!due(s, step)) return;
    const Columns v{{real_part(q), imaginary_part(q), of(wz)}, 3};
    const int form = std::abs(I3DGV);
    write_data_set(s, time, step, mesh::NP, v, form == 1 || form == 2 ? "" : invalid_form("Invalid I3DGV: ", I3DGV));
}

void turbulence_nodes(double time, std::int32_t step) {
    using namespace global_3dvs;
    if (I3DGT == 0) return;
    const Series s{46, I3DGT, nspo3dgt, nto3dgts, nto3dgtf, n3dgt, i3dgtrec};
    if (!due(s, step)) return;
    const Columns v{{of(q20), of(l), of(ev)}, 3};
    const int form = std::abs(I3DGT);
    write_data_set(s, time, step, mesh::NP, v, form == 1 || form == 2 ? "" : invalid_form("Invalid I3DGT: ", I3DGT));
}

}  // namespace

void initOutput3D(std::int32_t unit, std::int32_t specifier, std::int32_t data_sets, std::int32_t points,
                  std::int32_t /*full_domain_points*/, std::int32_t interval, std::int32_t values_per_level,
                  std::int32_t& record_counter) {
    global::ScopedSource source("initOutput3D");
    // One process writes every point itself: the full-domain count is that
    // of a decomposed run.
    const Header h{data_sets, points, interval, values_per_level};
    const bool hot = global::IHOT != 0;
    // A continued file whose restored counter does not reach past its
    // header was never headed by the earlier run: it starts anew.
    if (specifier == 1 && hot && record_counter > 0) {
        continue_text_file(unit, record_counter);
    } else if (specifier == 1 || specifier == -1) {
        new_text_file(unit, h, record_counter);
    } else if (specifier == 2 && hot && record_counter >= binary_header_records) {
        continue_binary_file(unit, h, record_counter);
    } else if (specifier == 2 || specifier == -2) {
        new_binary_file(unit, h, record_counter);
    }
}

void initHeatFluxOutput3D() {
    static const io::Format line2("(1X,I10,1X,I10,1X,E15.7,I10,1X,I10,1X,I3)");
    using namespace global_3dvs;
    if (std::abs(I3DGD) != 1 || (global::IDEN != 3 && global::IDEN != 4) || global::BCFLAG_TEMP == 0) return;
    // A node density file continued after a hot start continues its heat
    // flux file too, as it stands.
    if (global::IHOT != 0 && I3DGD > 0) return;
    const std::string path = file_path(heat_flux_unit);
    open_or_stop(heat_flux_unit, path, io::units::Status::Replace, io::units::Action::Write);
    io::units::write_line(heat_flux_unit, global_io::header_line1());
    // Five values: the format's last field stays empty.
    io::units::write_line(heat_flux_unit,
                          io::format(line2, ndset3dgd, mesh::NP, nspo3dgd * global::dtdp, nspo3dgd, 1));
    io::units::close(heat_flux_unit);
}

void writeOutput3D(double time, std::int32_t step) {
    global::ScopedSource source("writeOutput3D");
    density_stations(time, step);
    velocity_stations(time, step);
    turbulence_stations(time, step);
    density_nodes(time, step);
    velocity_nodes(time, step);
    turbulence_nodes(time, step);
}

}  // namespace write_output
