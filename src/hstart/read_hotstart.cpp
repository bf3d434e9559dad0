// The hot start reader: the file of either form opened, checked and read
// into the model state through the visitors of the record description.
#include "hstart/read_hotstart.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "global/control.hpp"
#include "global/messages.hpp"
#include "global/records_3d.hpp"
#include "global/utils.hpp"
#include "global/state.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "harm/hotstart_block.hpp"
#include "hstart/hstart.hpp"
#include "hotstart_file/continuation.hpp"
#include "hotstart_file/layout.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/record_file.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "scalar/scalar.hpp"
#include "sizes/sizes.hpp"

namespace hstart {

namespace {

constexpr int log_unit = 16;

// Reads each visited value from the next record of the file.
class RecordReader {
public:
    explicit RecordReader(io::RecordFile& file) : file_(file) {}

    void integer(std::int32_t& v) { v = file_.read_int(global::ihotstp++); }
    void real(double& v) { v = file_.read_real(global::ihotstp++); }
    void text(std::string& s, std::size_t n) {
        s = file_.read_text(global::ihotstp, n);
        global::ihotstp += static_cast<std::int32_t>((n + 7) / 8);
    }
    void reals(hyloma::Array1<double>& a, int n) {
        for (int i = 1; i <= n; ++i) a(i) = file_.read_real(global::ihotstp++);
    }
    void integers(hyloma::Array1<std::int32_t>& a, int n) {
        for (int i = 1; i <= n; ++i) a(i) = file_.read_int(global::ihotstp++);
    }

private:
    io::RecordFile& file_;
};

// Counts the records that the visited values take, touching none of them:
// the length of a file the description gives.
class RecordCounter {
public:
    void integer(std::int32_t&) { ++records; }
    void real(double&) { ++records; }
    void text(std::string&, std::size_t n) { records += static_cast<std::int64_t>((n + 7) / 8); }
    void reals(hyloma::Array1<double>&, int n) { records += n; }
    void integers(hyloma::Array1<std::int32_t>&, int n) { records += n; }

    std::int64_t records = 0;
};

// Reads each visited value from the first item of the next line of the
// text form; a line that is missing or does not read ends the run with the
// line and the file named.
class LineReader {
public:
    explicit LineReader(io::TextReader& in) : in_(in) {}

    void integer(std::int32_t& v) { check(io::try_read_values(in_, v)); }
    void real(double& v) { check(io::try_read_values(in_, v)); }
    void text(std::string& s, std::size_t n) { check(io::try_read_text(in_, n, s)); }
    void reals(hyloma::Array1<double>& a, int n) {
        for (int i = 1; i <= n; ++i) real(a(i));
    }
    void integers(hyloma::Array1<std::int32_t>& a, int n) {
        for (int i = 1; i <= n; ++i) integer(a(i));
    }

private:
    void check(const io::ReadResult& r) {
        if (r.status == io::read_ok) return;
        global::allmessage(global::ERROR, r.status == io::read_end_of_file ? "Unexpectedly reached end-of-file."
                                                                          : "I/O error during file access.");
        global::allmessage(global::ERROR, io::read_error_text(in_.name(), r));
        throw hyloma::ProgramStop{hyloma::exit_io};
    }

    io::TextReader& in_;
};

std::string input_path(const char* name) {
    return global::path_in(sizes::INPUTDIR, name);
}

// The framed notices of a file that is missing, cannot be opened or is of
// another version: written straight to the log, then to the screen.
void framed_notice(const char* what, const char* why) {
    static const io::Format terminated("(/,1X,'!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!',//)");
    const std::string lines[] = {what, why, io::format(terminated)};
    for (const std::string& line : lines) io::units::write_line(log_unit, line);
    io::units::flush(log_unit);
    if (global::NSCREEN != 0 && sizes::MyPROC == 0)
        for (const std::string& line : lines) io::units::write_line(global::screenunit, line);
}

[[noreturn]] void refuse(const std::string& message, int status) {
    global::allmessage(global::ERROR, message);
    hyloma_mod::HYLOMA_Terminate(status);
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The time step of the writing run may differ from this run's, but not by
// more than this factor either way: beyond it the step and the time of the
// file do not belong together (a damaged step or time), and the run would
// replay millions of steps of forcing or count past the last step number.
constexpr double step_ratio_limit = 1000.0;

std::string seconds_text(double seconds) { return global::d2a(seconds) + " s"; }

// The step and the node and element counts of the header, against the mesh;
// the step and the time against each other and against this run's times.
void check_header(const std::string& path, const Header& h) {
    if (h.np != mesh::NP || h.ne != mesh::NE || h.np_again != mesh::NP || h.ne_again != mesh::NE) {
        refuse("The hot start file " + quoted(path) + " was written for a mesh of " + std::to_string(h.np) +
                   " nodes and " + std::to_string(h.ne) + " elements (again " + std::to_string(h.np_again) + " and " +
                   std::to_string(h.ne_again) + "), but this mesh has " + std::to_string(mesh::NP) + " nodes and " +
                   std::to_string(mesh::NE) + " elements.",
               hyloma::exit_fatal);
    }
    if (h.step <= 0 || h.step == INT32_MAX) {
        refuse("The hot start file " + quoted(path) + " holds the time step number " + std::to_string(h.step) +
                   "; it must be 1 or more and less than " + std::to_string(INT32_MAX) + ".",
               hyloma::exit_fatal);
    }
    if (!std::isfinite(h.time)) {
        refuse("The hot start file " + quoted(path) + " holds the model time " + global::d2a(h.time) +
                   ", which is not a finite number.",
               hyloma::exit_fatal);
    }
    const double start = global::STATIM * 86400.0;
    if (!(h.time > start)) {
        refuse("The hot start file " + quoted(path) + " holds the model time " + seconds_text(h.time) +
                   " at time step " + std::to_string(h.step) + ", which is not after the start of this run (STATIM = " +
                   global::d2a(global::STATIM) + " days, " + seconds_text(start) + ").",
               hyloma::exit_fatal);
    }
    const double writing_step = (h.time - start) / h.step;
    const double ratio = writing_step / global::dtdp;
    if (!(ratio >= 1.0 / step_ratio_limit && ratio <= step_ratio_limit)) {
        refuse("The hot start file " + quoted(path) + " holds the time step number " + std::to_string(h.step) +
                   " at the model time " + seconds_text(h.time) + ": the run that wrote it would have had a time "
                   "step of " + seconds_text(writing_step) + ", not within a factor of " +
                   global::d2a(step_ratio_limit) + " of this run's time step DTDP = " +
                   seconds_text(global::dtdp) + ".",
               hyloma::exit_fatal);
    }
}

// A counter the file restores must not be negative.
void check_counter(const std::string& path, const char* name, std::int32_t value) {
    if (value >= 0) return;
    refuse("The hot start file " + quoted(path) + " holds " + name + " = " + std::to_string(value) +
               "; a restored counter cannot be negative.",
           hyloma::exit_fatal);
}

class CounterChecker {
public:
    explicit CounterChecker(const std::string& path) : path_(path) {}
    void integer(std::int32_t& v) {
        static const char* const names[] = {"IESTP", "NSCOUE", "IVSTP",  "NSCOUV",  "ICSTP", "NSCOUC",
                                            "IPSTP", "IWSTP",  "NSCOUM", "IGEP",    "NSCOUGE", "IGVP",
                                            "NSCOUGV", "IGCP", "NSCOUGC", "IGPP",   "IGWP",  "NSCOUGW"};
        check_counter(path_, names[k_++ % counter_records], v);
    }

private:
    const std::string& path_;
    int k_ = 0;
};

// The restored state must be a state: finite surfaces and velocities, wet
// and dry codes of 0 or 1 only (they multiply the surface change).
void check_state(const std::string& path, bool scalar) {
    using namespace global;
    const struct {
        const char* name;
        const hyloma::Array1<double>* values;
    } reals[] = {{"ETA1", &eta1}, {"ETA2", &eta2}, {"ETADISC", &etadisc}, {"UU2", &uu2}, {"VV2", &vv2},
                 {"CH1", &CH1}};
    for (const auto& r : reals) {
        if (r.values == &CH1 && !scalar) continue;
        for (int i = 1; i <= mesh::NP; ++i) {
            if (std::isfinite((*r.values)(i))) continue;
            refuse("The hot start file " + quoted(path) + " holds " + r.name + " = " + std::to_string((*r.values)(i)) +
                       " at node " + std::to_string(i) + ", which is not a finite number.",
                   hyloma::exit_fatal);
        }
    }
    auto check_codes = [&path](const hyloma::Array1<std::int32_t>& codes, int n, const char* what) {
        for (int i = 1; i <= n; ++i) {
            if (codes(i) == 0 || codes(i) == 1) continue;
            refuse("The hot start file " + quoted(path) + " holds the wet/dry code " + std::to_string(codes(i)) +
                       " for " + what + " " + std::to_string(i) + "; a code is 0 (dry) or 1 (wet).",
                   hyloma::exit_fatal);
        }
    };
    check_codes(nnodecode, mesh::NP, "node");
    check_codes(noff, mesh::NE, "element");
}

// The node wet/dry states: read into NNODECODE, copied to NODECODE.
void copy_node_states() {
    for (int i = 1; i <= mesh::NP; ++i) global::nodecode(i) = global::nnodecode(i);
}

// The passive scalar of a file and of the run may disagree: a file with it
// restarting a run without it has its records passed over; a run with it
// from a file without it starts the scalar as a cold start does.
void reconcile_passive_scalar(const std::string& path) {
    const bool file_has = global::imhs == 10;
    const bool run_has = global::C2D_PTrans;
    if (file_has && !run_has) {
        global::CH1.fill(0.0);
        global::allmessage(global::WARNING, "The hot start file " + quoted(path) +
                                                " holds a passive scalar (IM = 10), which this run does not carry: "
                                                "its records are skipped.");
    } else if (!file_has && run_has) {
        start_passive_scalar();
        global::allmessage(global::WARNING, "The hot start file " + quoted(path) + " holds no passive scalar (IM = " +
                                                std::to_string(global::imhs) +
                                                "): the scalar starts from its cold start values.");
    }
}

// --- The 3D block ---------------------------------------------------------------

// Reads each value through another reader and drops it: the records of a
// density field that the file holds and this run does not carry.
template <class R>
class Discarding {
public:
    explicit Discarding(R& r) : r_(r) {}
    void real(double&) {
        double dropped = 0.0;
        r_.real(dropped);
    }

private:
    R& r_;
};

// The density option stored in a file tells which density records end its
// 3D block; one outside -4 to 4 leaves them, and every record after them,
// unknown.
void check_file_density_option(const std::string& path, std::int32_t idenhs) {
    if (idenhs >= -4 && idenhs <= 4) return;
    static const io::Format invalid("(\"IDEN is \",I2,\" but the valid range is +/- 0 to 4.\")");
    global::allmessage(global::ERROR, io::format(invalid, idenhs));
    refuse("The hot start file " + quoted(path) + " holds the density option IDEN = " + std::to_string(idenhs) +
               " in its 3D block; it must lie in -4 to 4.",
           hyloma::exit_fatal);
}

const char* density_field_names(const DensityFields& f) {
    if (f.sigma_t) return "sigma-t";
    if (f.salinity && f.temperature) return "salinity and temperature";
    if (f.salinity) return "salinity";
    if (f.temperature) return "temperature";
    return "no density field";
}

// The density fields of the file's option idenhs: those this run carries
// are restored, the others passed over; a field the run needs and the file
// lacks ends the run.
template <class R>
void read_density_fields(R& r, const std::string& path, std::int32_t idenhs) {
    const DensityFields file = densityFieldsOf(idenhs);
    const DensityFields run = densityFieldsOf(global::IDEN);
    if ((run.sigma_t && !file.sigma_t) || (run.salinity && !file.salinity) ||
        (run.temperature && !file.temperature)) {
        refuse("The hot start file " + quoted(path) + " was written by a run of density option IDEN = " +
                   std::to_string(idenhs) + " and holds " + density_field_names(file) + ", but this run (IDEN = " +
                   std::to_string(global::IDEN) + ") needs " + density_field_names(run) + ".",
               hyloma::exit_fatal);
    }
    Discarding<R> drop(r);
    const int np = mesh::NP, nfen = global_3dvs::NFEN;
    auto field = [&](bool in_file, bool in_run, hyloma::ColumnArray<double>& a) {
        if (!in_file) return;
        if (in_run) {
            visitLevels(r, a, np, nfen);
        } else {
            visitLevels(drop, a, np, nfen);
        }
    };
    field(file.sigma_t, run.sigma_t, global_3dvs::sigt);
    field(file.salinity, run.salinity, global_3dvs::sal);
    field(file.temperature, run.temperature, global_3dvs::temp);
}

void check_counters_3d(const std::string& path) {
    using namespace global_3dvs;
    const struct {
        const char* name;
        std::int32_t value;
    } counters[] = {{"N3DSD", n3dsd}, {"I3DSDRec", i3dsdrec}, {"N3DSV", n3dsv}, {"I3DSVRec", i3dsvrec},
                    {"N3DST", n3dst}, {"I3DSTRec", i3dstrec}, {"N3DGD", n3dgd}, {"I3DGDRec", i3dgdrec},
                    {"N3DGV", n3dgv}, {"I3DGVRec", i3dgvrec}, {"N3DGT", n3dgt}, {"I3DGTRec", i3dgtrec}};
    for (const auto& c : counters) check_counter(path, c.name, c.value);
}

// The restored 3D fields must be numbers: a damaged record would spread
// through the columns of the first step.
void check_fields_3d(const std::string& path) {
    using namespace global_3dvs;
    const int np = mesh::NP;
    for (hyloma::Array1<double>* a : {&duu, &duv, &dvv, &uu, &vv, &bsx, &bsy})
        for (int i = 1; i <= np; ++i)
            if (!std::isfinite((*a)(i))) {
                refuse("The hot start file " + quoted(path) + " holds the value " + std::to_string((*a)(i)) +
                           " at node " + std::to_string(i) + " of a depth-integrated 3D array, which is not a finite "
                           "number.",
                       hyloma::exit_fatal);
            }
    const struct {
        const char* name;
        const hyloma::ColumnArray<double>* values;
    } fields[] = {{"WZ", &wz}, {"Q20", &q20}, {"L", &l}, {"SIGT", &sigt}, {"SAL", &sal}, {"TEMP", &temp}};
    for (int k = 1; k <= NFEN; ++k)
        for (int i = 1; i <= np; ++i) {
            auto bad = [&](const char* name, double v) {
                refuse("The hot start file " + quoted(path) + " holds " + name + " = " + std::to_string(v) +
                           " at node " + std::to_string(i) + ", level " + std::to_string(k) +
                           ", which is not a finite number.",
                       hyloma::exit_fatal);
            };
            if (!std::isfinite(q(i, k).real())) bad("U", q(i, k).real());
            if (!std::isfinite(q(i, k).imag())) bad("V", q(i, k).imag());
            for (const auto& f : fields)
                if (!std::isfinite((*f.values)(i, k))) bad(f.name, (*f.values)(i, k));
        }
}

// The 3D block of a 3D run, after the output counters: the counters of the
// 3D series, the 3D fields and the density fields the file's option holds.
// A run that is baroclinic without density boundary forcing takes the
// file's density option as its own.
template <class R>
std::int32_t read_block_3d(R& r, const std::string& path, bool binary) {
    std::int32_t idenhs = 0;
    visitCounters3D(r, idenhs);
    check_file_density_option(path, idenhs);
    check_counters_3d(path);
    visitFields3D(r, mesh::NP, global_3dvs::NFEN);
    if (binary) {
        io::units::write_line(global::screenunit, io::list_line("IDEN = ", global::IDEN));
        io::units::write_line(global::screenunit, io::list_line("IDENHS = ", idenhs));
    }
    if (idenhs != global::IDEN && global::CBaroclinic && global::RES_BC_FLAG < 1) global::IDEN = idenhs;
    if (global::IDEN == 0) global::logmessage(global::INFO, "IDEN=0; This is a barotropic model run.");
    read_density_fields(r, path, idenhs);
    check_fields_3d(path);
    return idenhs;
}

// The records of the 3D block of a file of density option idenhs.
std::int64_t block_3d_records(std::int32_t idenhs) {
    RecordCounter count;
    visitBlock3D(count, idenhs, mesh::NP, global_3dvs::NFEN);
    return count.records;
}

// The header values the model keeps.
void keep_header(const Header& h) {
    global::imhs = h.im;
    TIMEHS = h.time;
    global::iths = h.step;
}

// The records of the first part of the harmonic block, with this run's
// counts.
std::int64_t harmonic_first_part_records() {
    RecordCounter count;
    harm::HotstartParameters p;
    std::int32_t counter = 0;
    harm::HotstartConstituent c;
    harm::visitHotstartFirstPart(count, counter, p, [&c](int) -> harm::HotstartConstituent& { return c; });
    return count.records;
}

// The harmonic block as the run's settings and the file's step decide: the
// first part read (from the step the window's first sample falls on) or,
// when no sample was taken yet, only its sampling counter with the rest
// passed over by its length; then the mean and variance sums.
void read_harmonic_parts(RecordReader& r) {
    if (harm::iharind != 1) return;
    const int iths = global::iths;
    if (harm::hotstartHasFirstPart(iths)) {
        if (iths >= harm::ihabeg) {
            harm::readBinaryHAHotstart(r);
        } else {
            const std::int32_t first = global::ihotstp;
            r.integer(harm::icha);
            global::ihotstp = first + static_cast<std::int32_t>(harmonic_first_part_records());
        }
    }
    if (harm::hotstartHasMeansAndVariances(iths)) harm::visitHotstartMeansAndVariances(r);
}

// The records of the header, the 2D state and the output counters.
std::int64_t records_before_block_3d(Header h) {
    RecordCounter count;
    visitHeader(count, h);
    visitState2D(count, h.im, mesh::NP, mesh::NE, global::nnodecode);
    visitCounters(count);
    return count.records;
}

// The records a binary file of this header must hold for this run, with a
// 3D block of density option idenhs in a 3D run.
std::int64_t expected_records(Header h, std::int32_t idenhs) {
    RecordCounter count;
    count.records = records_before_block_3d(h);
    if (global::C3D) count.records += block_3d_records(idenhs);
    if (harm::hotstartHasFirstPart(global::iths)) count.records += harmonic_first_part_records();
    if (harm::hotstartHasMeansAndVariances(global::iths)) harm::visitHotstartMeansAndVariances(count);
    return count.records;
}

void check_harmonic_counters(const std::string& path) {
    if (harm::iharind != 1) return;
    check_counter(path, "ICHA", harm::icha);
    check_counter(path, "ICALL", harm::icall);
    check_counter(path, "NTSTEPS", harm::ntsteps);
}

void read_binary_file() {
    const char* name = global::IHOT == 67 ? "fort.67" : "fort.68";
    const std::string path = input_path(name);

    // The file must be there and open for reading.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        framed_notice("ERROR: The hot start file", "was not found.");
        throw hyloma::ProgramStop{hyloma::exit_io};
    }
    static const io::Format found("(/,9X,'Hot start file was found.',     ' Opening file.')");
    io::units::write_line(log_unit, io::format(found));
    io::RecordFile file;
    if (file.open(path, io::RecordFile::Mode::ReadOnly) != 0) {
        framed_notice("ERROR: The hot start file", "exists but cannot be opened.");
        throw hyloma::ProgramStop{hyloma::exit_io};
    }
    const std::int64_t records = file.records();
    // The 3D block's length follows from the density option at its start
    // and from this run's levels.
    std::int32_t idenhs = 0;
    bool block_known = false;
    auto short_file = [&](std::int64_t needed) {
        global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
        const std::string block = block_known ? " (its 3D block of IDEN = " + std::to_string(idenhs) + " with NFEN = " +
                                                    std::to_string(global_3dvs::NFEN) + " levels)"
                                              : std::string();
        refuse("The hot start file " + quoted(path) + " holds " + std::to_string(records) +
                   " records, but this run reads " + std::to_string(needed) + block + ".",
               hyloma::exit_io);
    };

    // The version first: a file of another layout is not read further.
    RecordReader r(file);
    Header h;
    global::ihotstp = 1;
    if (records < 1) short_file(1);
    r.integer(h.version);
    if (!global::cmp_version_numbers(h.version, global::FileFmtVersion)) {
        framed_notice("ERROR: The hot start file", "was a nonmatching version");
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }

    // The header, then the length this run expects of the file.
    if (records < 8) short_file(8);
    visitHeaderState(r, h);
    check_header(path, h);
    keep_header(h);
    placeHarmonicWindowOnWritingRunSteps();
    if (harm::iharind == 1) harm::ihabeg = harm::ithas + harm::nhainc;
    if (global::C3D) {
        const std::int64_t at = records_before_block_3d(h) + 1;
        if (records < at) short_file(at);
        idenhs = file.read_int(at);
        check_file_density_option(path, idenhs);
        block_known = true;
    }
    const std::int64_t expected = expected_records(h, idenhs);
    if (records < expected) short_file(expected);
    // A longer file, or one whose length is not a whole number of records,
    // was damaged or written with other settings: its records would be read
    // out of place.
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    if (bytes != expected * 8) {
        const std::string levels = global::C3D ? ", IDEN = " + std::to_string(idenhs) + " of its 3D block and NFEN = " +
                                                     std::to_string(global_3dvs::NFEN) + " levels of this run"
                                               : std::string();
        refuse("The hot start file " + quoted(path) + " is " + std::to_string(bytes) +
                   " bytes long, but its header (IM = " + std::to_string(h.im) + ", time step " +
                   std::to_string(h.step) + ")" + levels + " and this run's settings give " + std::to_string(expected) +
                   " records of 8 bytes, " + std::to_string(expected * 8) + " bytes.",
               hyloma::exit_fatal);
    }

    // The 2D state, the output counters, the harmonic block.
    visitState2D(r, h.im, mesh::NP, mesh::NE, global::nnodecode);
    check_state(path, h.im == 10);
    copy_node_states();
    visitCounters(r);
    CounterChecker counters(path);
    visitCounters(counters);
    if (global::C3D) read_block_3d(r, path, true);
    read_harmonic_parts(r);
    check_harmonic_counters(path);
    file.close();
    readContinuationFile(path, TIMEHS, global::iths);
    reconcile_passive_scalar(path);
}

// After its last value the text form holds nothing but blank lines: a line
// more (a doubled value) has moved every later value up by one line.
void check_no_values_left(const std::string& path, io::TextReader& in, Header h, std::int32_t idenhs) {
    const long last = in.line_number();
    std::string_view line;
    while (in.next_line(line)) {
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        RecordCounter values;
        visitHeaderState(values, h);
        visitState2D(values, h.im, mesh::NP, mesh::NE, global::nnodecode);
        visitCounters(values);
        if (global::C3D) values.records += block_3d_records(idenhs);
        refuse("The text hot start file " + quoted(path) + " holds a value on line " +
                   std::to_string(in.line_number()) + ", but its header (IM = " + std::to_string(h.im) +
                   ") and this mesh give " + std::to_string(values.records + 1) +
                   " lines (a title and one value a line), the last of them line " + std::to_string(last) + ".",
               hyloma::exit_fatal);
    }
}

void read_text_file() {
    const std::string path = input_path("fort.17");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        framed_notice("ERROR: The initial condition or ascii hot start file", "was not found.");
        hyloma_mod::HYLOMA_Terminate(hyloma::exit_io);
    }
    static const io::Format found("(/,9X,    'Initial condition or ascii hot start file was found.',     ' Opening file.')");
    io::units::write_line(log_unit, io::format(found));
    std::optional<io::TextReader> in = io::TextReader::from_file(path);
    if (!in) {
        framed_notice("ERROR: The initial condition or ascii hot start file", "exists but cannot be opened.");
        hyloma_mod::HYLOMA_Terminate(hyloma::exit_io);
    }

    LineReader r(*in);
    std::string title;
    Header h;
    global::ihotstp = 1;
    visitTextHeader(r, title, h);
    check_header(path, h);
    keep_header(h);
    placeHarmonicWindowOnWritingRunSteps();

    // The text form carries no harmonic state: a run whose analysis has
    // begun by the file's step cannot continue it. Before the first sample
    // only the sampling phase is needed, and the step gives it.
    if (harm::iharind == 1) {
        harm::ihabeg = harm::ithas + harm::nhainc;
        const bool begun = global::iths >= harm::ihabeg || harm::hotstartHasMeansAndVariances(global::iths);
        if (begun) {
            refuse("The text hot start file " + quoted(path) +
                       " carries no harmonic analysis state, but the analysis of this run has begun by its time "
                       "step " + std::to_string(global::iths) +
                       ": continue the run from a binary hot start file (IHOT = 67 or 68).",
                   hyloma::exit_fatal);
        }
        if (harm::ithas < global::iths) harm::icha = global::iths - harm::ithas;
    }

    visitState2D(r, h.im, mesh::NP, mesh::NE, global::nnodecode);
    check_state(path, h.im == 10);
    copy_node_states();
    visitCounters(r);
    CounterChecker counters(path);
    visitCounters(counters);
    const std::int32_t idenhs = global::C3D ? read_block_3d(r, path, false) : 0;
    check_no_values_left(path, *in, h, idenhs);
    reconcile_passive_scalar(path);
}

}  // namespace

void readHotstartFile() {
    if (global::IHOT == 17) {
        read_text_file();
    } else {
        read_binary_file();
    }
}

}  // namespace hstart
