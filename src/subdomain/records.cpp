// The record files of subdomain modelling: those a recording run writes in
// the working directory ("fort.065", "fort.066", "fort.067") and those an
// imposing run reads from the global directory ("fort.019", "fort.020",
// "fort.021"), called by the time-step driver once per step.
//
// A written file has a head of two lines, then a record set at every
// multiple of NSPOOLGS:
//   "Subdomain Modeling CBN output"
//   NSPOOLGS ncbnr tsteps " ! NSPOOLGS,ncbnr,tsteps"
//   IT "! Timestep"
//   node eta2 uu2          (fort.066: node etas uu2; fort.067: node etas)
//   vv2 nodecode
// in free form, reals with 17 significant digits. The file is opened and
// closed for each write, so each set is complete on disk when its step ends.
//
// A read file has a title, a line with sbtiminc and the node count, one line
// per node with its number in this run's mesh, then the record sets in the
// layout of the matching written file; the node numbers inside the sets
// are not read. Record set m of "fort.019" holds the state after step
// (m + 1) sbtiminc: it is imposed at that step, the values move linearly
// from one set to the next in between, and before set 0 the older set is
// the state at rest with set 0's wet/dry codes. A set is read at the first
// step that needs it, so a recording of a run serves a run of the same
// length. "fort.020" and "fort.021"
// give one set per step.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/checks.hpp"
#include "subdomain/subdomain.hpp"
#include "runtime/signals.hpp"

namespace subdomain {

namespace {

constexpr int cbn_read_unit = 1019;
constexpr int obn_read_unit = 1020;
constexpr int ibn_read_unit = 1021;
constexpr int cbn_write_unit = 1065;
constexpr int obn_write_unit = 1066;
constexpr int ibn_write_unit = 1067;

std::string global_path(const char* name) {
    return global::path_in(sizes::GLOBALDIR, name);
}

// --- Reading -------------------------------------------------------------------------

// Opens a record file and reads its head and node list: the title, sbtiminc
// and the count, the node numbers. The arrays are allocated with the count.
io::TextReader& open_record_file(int unit, const char* name, const char* count_name, int& count,
                                 hyloma::Array1<int>& nodes, const char* array_name) {
    const std::string path = global_path(name);
    const int status = io::units::open(unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the subdomain boundary file", path);
    io::TextReader& in = io::units::reader(unit);
    io::read_text(in, 80);
    io::read_values(in, sbtiminc, count);
    // The interval divides the step number; the count sizes the arrays.
    if (sbtiminc < 1) {
        global::allmessage(global::ERROR, "sbtiminc is " + std::to_string(sbtiminc) + " on line " +
                                              std::to_string(in.line_number()) + " of " + path +
                                              "; the record sets must be at least 1 step apart.");
        subdomainTerminate();
    }
    read_node_lines(in, path, count_name, count, nodes, array_name);
    return in;
}

// Allocates the value arrays of a node list (one element when the list is
// empty), each with its name.
template <class T>
void allocate_values(std::initializer_list<hyloma::Array1<T>*> arrays, std::initializer_list<const char*> names,
                     int count) {
    const char* const* name = names.begin();
    for (hyloma::Array1<T>* a : arrays) hyloma::allocate(*a, *name++, count > 0 ? count : 1, T{});
}

// The next record set of "fort.019" into the newer values.
void read_newer_cbn_set() {
    io::TextReader& in = io::units::reader(cbn_read_unit);
    int ignored = 0;
    io::read_values(in, ignored);
    for (int i = 1; i <= ncbn; ++i) {
        io::read_values(in, ignored, ecbn2(i), ucbn2(i));
        io::read_values(in, vcbn2(i), wdcbn2(i));
    }
    newer_set_due = false;
}

// The record sets of step it: at a multiple of sbtiminc the newer set
// becomes the older one and the next set is due; a due set is read at the
// first step that needs it, so the file holds no set beyond the run's last.
void advance_cbn_records(int it) {
    if (it % sbtiminc == 0) {
        if (newer_set_due) read_newer_cbn_set();
        for (int i = 1; i <= ncbn; ++i) {
            ecbn1(i) = ecbn2(i);
            ucbn1(i) = ucbn2(i);
            vcbn1(i) = vcbn2(i);
            wdcbn1(i) = wdcbn2(i);
        }
        newer_set_due = true;
    } else if (newer_set_due) {
        read_newer_cbn_set();
    }
}

// The opening of "fort.019" that both starts share: head, node list, the
// check of the count against the elevation boundary, the arrays, and record
// set 0 as the newer set over the state at rest with set 0's wet/dry codes.
void open_fort019() {
    open_record_file(cbn_read_unit, "fort.019", "ncbn", ncbn, cbn, "cbn");
    if (std::abs(ncbn - boundaries::neta) > 1) {
        io::units::write_line(io::units::screen_unit, io::list_line("WARNING: ncbn=!neta"));
        io::units::write_line(io::units::screen_unit, io::list_line(ncbn, boundaries::neta, sizes::MyPROC));
        subdomainTerminate();
    }
    allocate_values<double>({&ecbn1, &ucbn1, &vcbn1, &ecbn2, &ucbn2, &vcbn2, &setecb, &setucb, &setvcb},
                            {"ecbn1", "ucbn1", "vcbn1", "ecbn2", "ucbn2", "vcbn2", "setecb", "setucb", "setvcb"},
                            ncbn);
    allocate_values<int>({&wdcbn1, &wdcbn2, &setwdcb}, {"wdcbn1", "wdcbn2", "setwdcb"}, ncbn);
    read_newer_cbn_set();
    for (int i = 1; i <= ncbn; ++i) {
        ecbn1(i) = 0.0;
        ucbn1(i) = 0.0;
        vcbn1(i) = 0.0;
        wdcbn1(i) = wdcbn2(i);
    }
}

// Skips the record sets that the steps up to the hot-start step have used,
// in a file of one set per step: a record line, then lines_per_node lines
// for each of its count nodes.
void skip_used_sets(io::TextReader& in, int count, int lines_per_node) {
    std::string_view line;
    const long long lines = (1LL + static_cast<long long>(lines_per_node) * count) * global::iths;
    for (long long k = 0; k < lines; ++k) {
        if (in.next_line(line)) continue;
        io::ReadResult end;
        end.status = io::read_end_of_file;
        end.line = in.line_number();
        end.what = "the file ends before the record set of step " + std::to_string(global::iths + 1);
        io::report_read_error(in, end);
    }
}

// --- Writing -------------------------------------------------------------------------

// The lines of one write, collected before they go to the file in one
// block; it keeps its capacity from one write to the next.
std::string block;

void append_line(std::initializer_list<io::Value> values) {
    io::list_append(block, std::span<const io::Value>(values.begin(), values.size()));
    block.push_back('\n');
}

// Record sets over the run, as the head's line 2 gives them:
// trunc(86400 RNDAY / (NSPOOLGS dt)), held within 32 bits.
int record_sets_of_run() {
    const double sets = std::trunc(86400.0 * global::RNDAY / (NSPOOLGS * global::dt));
    if (!(sets > -2147483648.0)) return INT32_MIN;
    if (!(sets < 2147483648.0)) return INT32_MAX;
    return static_cast<int>(sets);
}

void write_block(int unit, const char* name, io::units::Status status) {
    const int fault = io::units::open(unit, name, status, io::units::Action::Write);
    if (fault != 0) io::units::file_error("Cannot open the subdomain record file", name);
    io::units::write(unit, block);
    io::units::close(unit);
}

// The head at step 1 (what names the set kind, e.g. "CBN"; count_name the
// count in line 2), then a set at every multiple of NSPOOLGS, whose node
// lines add_nodes appends.
template <class AddNodes>
void write_records(int it, int unit, const char* name, const char* what, const char* count_name, int count,
                   AddNodes add_nodes) {
    if (it == 1) {
        block.clear();
        append_line({std::string("Subdomain Modeling ") + what + " output"});
        append_line({NSPOOLGS, count, record_sets_of_run(), std::string(" ! NSPOOLGS,") + count_name + ",tsteps"});
        write_block(unit, name, io::units::Status::Replace);
    }
    if (it % NSPOOLGS != 0) return;
    block.clear();
    append_line({it, "! Timestep"});
    add_nodes();
    write_block(unit, name, io::units::Status::Append);
}

}  // namespace

void openfort019c() {
    global::ScopedSource source("openfort019c");
    open_fort019();
}

void openfort019h(double) {
    global::ScopedSource source("openfort019h");
    // The sets that steps 1 to iths have consumed, so that step iths + 1
    // reads and interpolates as it would have in the run that wrote the
    // hot start.
    open_fort019();
    for (int it = 1; it <= global::iths; ++it) {
        hyloma_mod::stop_if_signalled(global::iths);
        advance_cbn_records(it);
    }
}

void readfort019(int it) {
    // The file opens at step 1 of a cold start; the hot start opens it
    // itself, and should it not have, the first step after it does.
    if (!cbn.allocated()) {
        if (global::IHOT == 0) {
            openfort019c();
        } else {
            openfort019h(global::iths * global::dtdp);
        }
    }
    advance_cbn_records(it);
    const int r = it % sbtiminc;
    const double f = static_cast<double>(r) / sbtiminc;
    for (int i = 1; i <= ncbn; ++i) {
        setecb(i) = ecbn1(i) + f * (ecbn2(i) - ecbn1(i));
        setucb(i) = ucbn1(i) + f * (ucbn2(i) - ucbn1(i));
        setvcb(i) = vcbn1(i) + f * (vcbn2(i) - vcbn1(i));
        setwdcb(i) = wdcbn1(i);
    }
}

void readfort020(int) {
    // The file opens at the first step of the run, after a hot start past
    // the sets of the steps already run.
    if (!obn.allocated()) {
        global::ScopedSource source("readfort020");
        io::TextReader& in = open_record_file(obn_read_unit, "fort.020", "nobn", nobn, obn, "obn");
        allocate_values<double>({&eobn2, &uobn2, &vobn2, &seteob, &setuob, &setvob},
                                {"eobn2", "uobn2", "vobn2", "seteob", "setuob", "setvob"}, nobn);
        allocate_values<int>({&wdobn2, &setwdob}, {"wdobn2", "setwdob"}, nobn);
        skip_used_sets(in, nobn, 2);
    }
    io::TextReader& in = io::units::reader(obn_read_unit);
    int ignored = 0;
    io::read_values(in, ignored);
    for (int i = 1; i <= nobn; ++i) {
        io::read_values(in, ignored, eobn2(i), uobn2(i));
        io::read_values(in, vobn2(i), wdobn2(i));
        seteob(i) = eobn2(i);
        setuob(i) = uobn2(i);
        setvob(i) = vobn2(i);
        setwdob(i) = wdobn2(i);
    }
}

void readfort021(int) {
    if (!ibn.allocated()) {
        global::ScopedSource source("readfort021");
        io::TextReader& in = open_record_file(ibn_read_unit, "fort.021", "nibn", nibn, ibn, "ibn");
        allocate_values<double>({&eibn2, &seteib}, {"eibn2", "seteib"}, nibn);
        skip_used_sets(in, nibn, 1);
    }
    io::TextReader& in = io::units::reader(ibn_read_unit);
    int ignored = 0;
    io::read_values(in, ignored);
    for (int i = 1; i <= nibn; ++i) {
        io::read_values(in, ignored, eibn2(i));
        seteib(i) = eibn2(i);
    }
}

void writefort065(int it) {
    using namespace global;
    write_records(it, cbn_write_unit, "fort.065", "CBN", "ncbnr", ncbnr, [] {
        for (int i = 1; i <= ncbnr; ++i) {
            const int n = cbnr(i);
            append_line({n, eta2(n), uu2(n)});
            append_line({vv2(n), nodecode(n)});
        }
    });
}

void writefort066(int it) {
    using namespace global;
    write_records(it, obn_write_unit, "fort.066", "OBN", "nobnr", nobnr, [] {
        for (int i = 1; i <= nobnr; ++i) {
            const int n = obnr(i);
            append_line({n, etas(n), uu2(n)});
            append_line({vv2(n), nodecode(n)});
        }
    });
}

void writefort067(int it) {
    using namespace global;
    write_records(it, ibn_write_unit, "fort.067", "IBN", "nibnr", nibnr, [] {
        for (int i = 1; i <= nibnr; ++i) {
            const int n = ibnr(i);
            append_line({n, etas(n)});
        }
    });
}

void read_boundary_records(int it) {
    if (enforcebn == 1) readfort019(it);
    if (enforcebn == 2) {
        readfort020(it);
        readfort021(it);
    }
}

void write_boundary_records(int it) {
    if (NOUTGS == 1) writefort065(it);
    if (NOUTGS == 2) {
        writefort066(it);
        writefort067(it);
    }
}

}  // namespace subdomain
