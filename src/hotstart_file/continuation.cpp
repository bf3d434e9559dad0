// The continuation file beside a hot start file: its sections, written and
// read by one description of each.
#include "hotstart_file/continuation.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "boundaries/boundaries.hpp"
#include "global/control.hpp"
#include "global/messages.hpp"
#include "global/state.hpp"
#include "harm/harm.hpp"
#include "io/format.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "weir/time_varying.hpp"
#include "weir/weir.hpp"
#include "weir/weir_flux.hpp"

namespace hstart {

namespace {

// Stored as the first record; the reader passes over a file with any other number. A new tag needs
// no new number, because sections with an unknown tag are skipped by their count.
constexpr std::int32_t version = 1;
// These numbers are stored in the file, so an existing one must keep its meaning. They do not give
// the order of the sections: velocity_levels (7) is written second, and the reader goes by the tag
// alone.
enum Tag : std::int32_t {
    surface_change = 1,
    elevation_sums = 2,
    velocity_sums = 3,
    crests = 4,
    crest_laws = 5,
    normal_flows = 6,
    velocity_levels = 7
};
// Must agree with the list of values in write_sections and with the indices v[0] to v[11] in
// restoreWeirs.
constexpr int values_per_law = 12;

// The harmonic sums that the hot start file of step it leaves out.
bool writes_elevation_sums(std::int32_t it) {
    // The comparison is strict: with itmv = 100 a file of step 100 has no such section, one of
    // step 101 has. restoreHarmonicSums repeats the comparison with iths in place of it.
    return harm::iharind == 1 && harm::CHARMV && harm::itmv < it && harm::NHAGE == 0;
}
bool writes_velocity_sums(std::int32_t it) {
    return harm::iharind == 1 && harm::CHARMV && harm::itmv < it && harm::NHAGV == 0;
}
bool has_normal_flows() { return boundaries::NVEL > 0 && global::qn2.allocated(); }
bool has_crests() { return weir::barlanht2.allocated() && boundaries::NVEL > 0; }
// Builds on has_crests, so a file with a crest_laws section also has a crests section.
// restoreWeirs relies on this when it returns early for want of crests.
bool has_crest_laws() { return has_crests() && time_varying_weir_boundary::bar_deg.allocated(); }

// Writes the values of the sections in order from record 1 on.
class Writer {
public:
    // Keeps a reference, so the file must outlive the writer. An integer and a real each take one
    // whole record, which is why one counter serves both.
    explicit Writer(io::RecordFile& file) : file_(file) {}
    void integer(std::int32_t v) { file_.write_int(record_++, v); }
    void real(double v) { file_.write_real(record_++, v); }
    // The count must equal the number of values written next: the reader finds the following tag
    // only by consuming exactly that many records.
    void section(Tag tag, std::int64_t count) {
        integer(tag);
        integer(static_cast<std::int32_t>(count));
    }

private:
    io::RecordFile& file_;
    std::int64_t record_ = 1;
};

template <class F>
void for_entries(F f) {
    for (int I = 1; I <= boundaries::NVEL; ++I) f(I);
}

void write_sections(Writer& w, double time, std::int32_t it) {
    using namespace time_varying_weir_boundary;
    const int np = mesh::NP;
    // Each condition adds 0 or 1, and the same conditions guard the blocks below; a section added
    // there must be counted here too, since the reader stops after this many. With normal flows
    // but no weirs or harmonic sums the count is 2 + 1 = 3.
    const int sections = 2 + writes_elevation_sums(it) + writes_velocity_sums(it) + has_crests() + has_crest_laws() +
                         has_normal_flows();
    w.integer(version);
    w.integer(it);
    w.real(time);
    w.integer(np);
    w.integer(sections);

    w.section(surface_change, np);
    for (int n = 1; n <= np; ++n) w.real(global::etas(n));
    // Widened before the multiplication, so that 6 * NP is formed in 64 bits.
    w.section(velocity_levels, 6 * std::int64_t{np});
    for (int n = 1; n <= np; ++n) {
        // The six levels are interleaved by node: the values of node n stand at positions 6(n-1)
        // to 6(n-1)+5 of the section, counted from 0.
        for (const auto* a : {&global::uu1, &global::vv1, &global::qx1, &global::qy1, &global::qx2, &global::qy2})
            w.real((*a)(n));
    }
    if (writes_elevation_sums(it)) {
        w.section(elevation_sums, 2 * np);
        for (int n = 1; n <= np; ++n) {
            w.real(harm::elav(n));
            w.real(harm::elva(n));
        }
    }
    if (writes_velocity_sums(it)) {
        w.section(velocity_sums, 4 * np);
        for (int n = 1; n <= np; ++n) {
            w.real(harm::xvelav(n));
            w.real(harm::yvelav(n));
            w.real(harm::xvelva(n));
            w.real(harm::yvelva(n));
        }
    }
    if (has_crests()) {
        w.section(crests, 4 * std::int64_t{boundaries::NVEL});
        for_entries([&](int I) {
            w.real(weir::barinht1(I));
            w.real(weir::barinht2(I));
            w.real(weir::barlanht1(I));
            w.real(weir::barlanht2(I));
        });
    }
    if (has_normal_flows()) {
        w.section(normal_flows, 3 * std::int64_t{boundaries::NVEL});
        for_entries([&](int I) {
            w.real(global::qn0(I));
            w.real(global::qn1(I));
            w.real(global::qn2(I));
        });
    }
    if (has_crest_laws()) {
        w.section(crest_laws, values_per_law * std::int64_t{boundaries::NVEL});
        for_entries([&](int I) {
            // The schedule is indexed by the entry number itself, without the shift by one that
            // the section vectors need.
            const Schedulecursor_t& c = bar_schedule[static_cast<std::size_t>(I)];
            // Integers and flags travel as reals, which hold every int32 exactly. restoreWeirs
            // picks the values out by position, so the order here is part of the file format.
            for (double v : {double(bar_varytype(I)), double(bar_deg(I)), bar_deg_start(I), bar_deg_end(I),
                             barht_final(I), bar_failure_start(I), double(c.L), double(c.repetitions), c.offset,
                             c.start_height, c.in_segment ? 1.0 : 0.0, c.ts})
                w.real(v);
        });
    }
}

[[noreturn]] void write_failed(const std::string& what, const std::string& path, int error_number) {
    static const io::Format line("(a,' \"',a,'\": ',a)");
    global::allmessage(global::ERROR, io::format(line, what, path, std::strerror(error_number)));
    throw hyloma::ProgramStop{hyloma::exit_io};
}

// Only reports; the caller returns afterwards, with continuation still in the empty state that
// readContinuationFile gave it at its start.
void passed_over(const std::string& path, const std::string& why) {
    global::allmessage(global::WARNING, "The continuation file '" + path + "' " + why +
                                            ": it is not read, and the run continues from the hot start file alone.");
}

}  // namespace

std::string continuationFileName(const std::string& hotstart_path) { return hotstart_path + ".continuation"; }

void writeContinuationFile(const std::string& hotstart_path, double time, std::int32_t it) {
    // Kept between writes so that its buffers are allocated once.
    static io::RecordFile file;
    const std::string path = continuationFileName(hotstart_path);
    const std::string partial = path + ".partial";
    if (int e = file.open(partial, io::RecordFile::Mode::Replace); e != 0)
        write_failed("Cannot create the continuation file", partial, e);
    // Closing belongs inside the block, so that a stop raised while closing also removes the
    // partial file before it goes on to the caller.
    try {
        Writer w(file);
        write_sections(w, time, it);
        file.close();
    } catch (const hyloma::ProgramStop&) {
        io::units::remove_file(partial);
        throw;
    }
    // Until this succeeds an older continuation file stays in place. The hot start file is renamed
    // later, so a run that ends in between leaves a continuation file newer than its hot start
    // file; the step and time check on reading then passes it over.
    if (int e = io::units::rename_file(partial, path); e != 0) {
        io::units::remove_file(partial);
        write_failed("Cannot replace the continuation file", path, e);
    }
}

void readContinuationFile(const std::string& hotstart_path, double time, std::int32_t it) {
    // Cleared before anything can return, so that no early exit leaves sections of an earlier read
    // behind.
    continuation = ContinuationState{};
    const std::string path = continuationFileName(hotstart_path);
    std::error_code ec;
    // With the error code the test does not throw; a path that cannot be examined counts as
    // missing and is passed over silently.
    if (!std::filesystem::exists(path, ec)) return;
    io::RecordFile file;
    if (file.open(path, io::RecordFile::Mode::ReadOnly) != 0) {
        passed_over(path, "cannot be opened");
        return;
    }
    std::int64_t record = 1;
    // Once a read fails, this stays false, and both readers return zero without touching the file.
    // A series of values can therefore be read first and checked once afterwards.
    bool whole = true;
    auto integer = [&]() {
        std::int32_t v = 0;
        if (whole && file.try_read_int(record++, v) != 0) whole = false;
        return v;
    };
    auto real = [&]() {
        double v = 0.0;
        if (whole && file.try_read_real(record++, v) != 0) whole = false;
        return v;
    };
    const std::int32_t file_version = integer();
    const std::int32_t step = integer();
    const double file_time = real();
    const std::int32_t np = integer();
    const std::int32_t sections = integer();
    if (!whole || file_version != version) {
        passed_over(path, "is not a continuation file of this version");
        return;
    }
    // The times are compared exactly, without a tolerance. A different node count is reported with
    // the same message, even when the steps agree.
    if (step != it || file_time != time || np != mesh::NP) {
        passed_over(path, "belongs to the hot start file of time step " + std::to_string(step) +
                              ", not to this one of time step " + std::to_string(it));
        return;
    }
    // Filled apart from the shared state and moved there only after the last section, so a file
    // cut short restores nothing rather than some of its sections.
    ContinuationState read;
    for (std::int32_t s = 0; s < sections && whole; ++s) {
        const std::int32_t tag = integer();
        const std::int32_t count = integer();
        // Checked before the vector is sized, so a damaged count cannot ask for more values than
        // the file has records.
        if (!whole || count < 0 || count > file.records()) {
            whole = false;
            break;
        }
        std::vector<double>* target = nullptr;
        switch (tag) {
            case surface_change: target = &read.surface_change; break;
            case elevation_sums: target = &read.elevation_sums; break;
            case velocity_sums: target = &read.velocity_sums; break;
            case crests: target = &read.crests; break;
            case crest_laws: target = &read.crest_laws; break;
            case normal_flows: target = &read.normal_flows; break;
            case velocity_levels: target = &read.velocity_levels; break;
            default: break;
        }
        std::vector<double> values(static_cast<std::size_t>(count));
        // Read even when the tag is unknown, because this is what moves the record counter on to
        // the next section.
        for (double& v : values) v = real();
        if (target != nullptr) *target = std::move(values);
    }
    if (!whole) {
        passed_over(path, "is cut short");
        return;
    }
    continuation = std::move(read);
}

void restoreHarmonicSums() {
    const auto np = static_cast<std::size_t>(mesh::NP);
    if (!harm::CHARMV || !(harm::itmv < global::iths)) return;
    const std::vector<double>& e = continuation.elevation_sums;
    // A section that was not in the file is an empty vector and fails the size test. With NP = 3
    // the size must be 6, and node 2 takes e[2] and e[3].
    if (harm::NHAGE == 0 && e.size() == 2 * np) {
        for (std::size_t n = 0; n < np; ++n) {
            harm::elav(static_cast<int>(n) + 1) = e[2 * n];
            harm::elva(static_cast<int>(n) + 1) = e[2 * n + 1];
        }
    }
    const std::vector<double>& u = continuation.velocity_sums;
    if (harm::NHAGV == 0 && u.size() == 4 * np) {
        for (std::size_t n = 0; n < np; ++n) {
            const int i = static_cast<int>(n) + 1;
            harm::xvelav(i) = u[4 * n];
            harm::yvelav(i) = u[4 * n + 1];
            harm::xvelva(i) = u[4 * n + 2];
            harm::yvelva(i) = u[4 * n + 3];
        }
    }
}

bool restoreNormalFlows() {
    // A file written with another number of flow boundary entries fails the size test, and the
    // flows are left as they are.
    if (!has_normal_flows() || continuation.normal_flows.size() != 3 * static_cast<std::size_t>(boundaries::NVEL))
        return false;
    for_entries([&](int I) {
        const double* q = &continuation.normal_flows[3 * static_cast<std::size_t>(I - 1)];
        global::qn0(I) = q[0];
        global::qn1(I) = q[1];
        global::qn2(I) = q[2];
    });
    return true;
}

bool keepsNormalFlows() {
    // The same test as in restoreNormalFlows but without changing anything, so it can be asked
    // beforehand; keep the two conditions alike.
    return has_normal_flows() && continuation.normal_flows.size() == 3 * static_cast<std::size_t>(boundaries::NVEL);
}

void restoreWeirs() {
    using namespace time_varying_weir_boundary;
    const auto nvel = static_cast<std::size_t>(boundaries::NVEL);
    if (!has_crests() || continuation.crests.size() != 4 * nvel) return;
    for_entries([&](int I) {
        const double* c = &continuation.crests[4 * static_cast<std::size_t>(I - 1)];
        weir::barinht1(I) = c[0];
        weir::barinht2(I) = c[1];
        weir::barlanht1(I) = c[2];
        weir::barlanht2(I) = c[3];
    });
    // The file was written before the crests moved on at the end of the
    // step.
    weir_flux::move_barrier_crests();
    // Without usable law progress the restored crests stay, and the laws keep the state from the
    // weir set-up.
    if (!has_crest_laws() || continuation.crest_laws.size() != values_per_law * nvel) return;
    for_entries([&](int I) {
        const double* v = &continuation.crest_laws[values_per_law * static_cast<std::size_t>(I - 1)];
        const int law = static_cast<int>(v[0]);
        // Returning leaves only this entry; the loop goes on with the next. An entry without a law
        // (0), or with another law than in the writing run, keeps its set-up state.
        if (law != bar_varytype(I) || law == 0) return;
        Schedulecursor_t& c = bar_schedule[static_cast<std::size_t>(I)];
        // A law whose times this run's weir file moved (another event, or
        // the times shifted to the hot start) begins afresh.
        if (law == 1 && (v[2] != bar_deg_start(I) || v[3] != bar_deg_end(I) || v[4] != barht_final(I))) return;
        // For law 2 only the final crest is compared, because its start and end times are part of
        // the progress and are restored below.
        if (law == 2 && barht_final(I) != v[4]) return;
        bar_deg(I) = static_cast<std::int32_t>(v[1]);
        if (law == 2) {
            bar_deg_start(I) = v[2];
            bar_deg_end(I) = v[3];
            bar_failure_start(I) = v[5];
        }
        if (law == 3) {
            const int point = static_cast<int>(v[6]);
            // The point may lie one past the last: with 5 points, 1 to 6 are accepted. The
            // schedule's start time v[11] is only compared, not restored; if it differs, the
            // cursor keeps its set-up state.
            if (c.npoints == nullptr || point < 1 || point > *c.npoints + 1 || v[11] != c.ts) return;
            bar_deg_start(I) = v[2];
            bar_deg_end(I) = v[3];
            barht_final(I) = v[4];
            c.L = point;
            c.repetitions = static_cast<int>(v[7]);
            c.offset = v[8];
            c.start_height = v[9];
            c.in_segment = v[10] != 0.0;
        }
    });
}

}  // namespace hstart
