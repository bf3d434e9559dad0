// The hot start writer: which file, the records in the order of the layout,
// the written message, the next target and the planned stop.
#include "hotstart_file/write_hotstart.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "global/control.hpp"
#include "global/messages.hpp"
#include "global/state.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "harm/hotstart_block.hpp"
#include "hotstart_file/continuation.hpp"
#include "hotstart_file/layout.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace hstart {

namespace {

// Writes each visited value to the next record of the file.
class RecordWriter {
public:
    explicit RecordWriter(io::RecordFile& file) : file_(file) {}

    void integer(std::int32_t& v) { file_.write_int(global::ihotstp++, v); }
    void real(double& v) { file_.write_real(global::ihotstp++, v); }
    void text(std::string& s, std::size_t n) {
        std::string field = s;
        field.resize(n, ' ');
        global::ihotstp += static_cast<std::int32_t>(file_.write_text(global::ihotstp, field));
    }
    void reals(hyloma::Array1<double>& a, int n) {
        for (int i = 1; i <= n; ++i) file_.write_real(global::ihotstp++, a(i));
    }
    void integers(hyloma::Array1<std::int32_t>& a, int n) {
        for (int i = 1; i <= n; ++i) file_.write_int(global::ihotstp++, a(i));
    }

private:
    io::RecordFile& file_;
};

// Writes each visited value on a line of its own, in free form.
class LineWriter {
public:
    explicit LineWriter(int unit) : unit_(unit) {}

    void integer(std::int32_t& v) { io::units::write_line(unit_, io::list_line(v)); }
    void real(double& v) { io::units::write_line(unit_, io::list_line(v)); }
    void text(std::string& s, std::size_t n) { io::units::write_line(unit_, s.substr(0, n)); }
    void reals(hyloma::Array1<double>& a, int n) {
        for (int i = 1; i <= n; ++i) real(a(i));
    }
    void integers(hyloma::Array1<std::int32_t>& a, int n) {
        for (int i = 1; i <= n; ++i) integer(a(i));
    }

private:
    int unit_;
};

Header header_of_run(double time, std::int32_t it) {
    return {global::FileFmtVersion, global::IM, time, it, mesh::NP, mesh::NE, mesh::NP, mesh::NE};
}

// The harmonic block, its parts as the run's settings at step it decide.
template <class V>
void visit_harmonic_block(V& v, std::int32_t it) {
    if (harm::hotstartHasFirstPart(it)) {
        harm::HotstartParameters p = harm::hotstartParametersOfRun();
        harm::HotstartConstituent c;
        harm::visitHotstartFirstPart(v, harm::icha, p, [&c](int k) -> harm::HotstartConstituent& {
            c = {harm::constituentField(harm::namefr(k)), harm::hafreq(k), harm::haff(k), harm::haface(k)};
            return c;
        });
    }
    if (harm::hotstartHasMeansAndVariances(it)) harm::visitHotstartMeansAndVariances(v);
}

// The 3D block of a 3D run, after the output counters.
template <class V>
void visit_block_3d(V& v) {
    std::int32_t iden = global::IDEN;
    visitBlock3D(v, iden, mesh::NP, global_3dvs::NFEN);
}

[[noreturn]] void file_failed(const std::string& what, const std::string& path, int error_number, int status) {
    static const io::Format line("(a,' \"',a,'\": ',a)");
    global::allmessage(global::ERROR, io::format(line, what, path, std::strerror(error_number)));
    throw hyloma::ProgramStop{status};
}

// The file is written under this name and renamed when complete.
std::string temporary_name(const std::string& path) { return path + ".partial"; }

// Writes the binary file at path, through a temporary file beside it.
void write_binary_file(const std::string& path, double time, std::int32_t it) {
    // Kept between writes so that its buffers are allocated once.
    static io::RecordFile file;
    const std::string partial = temporary_name(path);
    if (int e = file.open(partial, io::RecordFile::Mode::Replace); e != 0)
        file_failed("Cannot create the hot start file", partial, e, hyloma::exit_io);
    try {
        RecordWriter w(file);
        global::ihotstp = 1;
        Header h = header_of_run(time, it);
        visitHeader(w, h);
        visitState2D(w, global::IM, mesh::NP, mesh::NE, global::nodecode);
        {
            const write_output::CountersOverStep after_output(it);
            visitCounters(w);
        }
        if (global::C3D) {
            global::logmessage(global::INFO, "Writing 3D hotstart information.");
            hstart3D_out(file);
        }
        visit_harmonic_block(w, it);
        // On the disk before it takes the place of the older file, so that
        // a crash of the machine cannot leave a renamed but empty file.
        if (int e = file.sync(); e != 0) file_failed("Cannot write the hot start file", partial, e, hyloma::exit_io);
        file.close();
        writeContinuationFile(path, time, it);
    } catch (const hyloma::ProgramStop& stop) {
        // The failed write was reported on the error stream with its reason.
        io::units::remove_file(partial);
        static const io::Format line("(a,a,a)");
        global::allmessage(global::ERROR, io::format(line, "The hot start file \"", path,
                                                     "\" could not be written; the run stops."));
        throw;
    }
    if (int e = io::units::rename_file(partial, path); e != 0) {
        io::units::remove_file(partial);
        file_failed("Cannot replace the hot start file", path, e, hyloma::exit_io);
    }
    if (int e = io::units::sync_folder_of(path); e != 0)
        file_failed("Cannot record the hot start file in its folder", path, e, hyloma::exit_io);
}

}  // namespace

std::string numberedFileName(std::int64_t it) {
    static const io::Format nine("(a,i9.9)");
    static const io::Format all("(a,i0)");
    return io::format(it < 1000000000 ? nine : all, "fort.68_", it);
}

void writeTextHotstart(const std::string& path, const std::string& title, double time, std::int32_t it) {
    constexpr int text_unit = 17;
    if (int e = io::units::open(text_unit, path, io::units::Status::Replace, io::units::Action::Write); e != 0)
        file_failed("Cannot create the hot start file", path, e, hyloma::exit_io);
    LineWriter w(text_unit);
    std::string t = title;
    Header h = header_of_run(time, it);
    visitTextHeader(w, t, h);
    visitState2D(w, global::IM, mesh::NP, mesh::NE, global::nodecode);
    {
        const write_output::CountersOverStep after_output(it);
        visitCounters(w);
    }
    if (global::C3D) visit_block_3d(w);
    io::units::close(text_unit);
}

}  // namespace hstart

void hstart3D_out(io::RecordFile& file) {
    global::ScopedSource source("hstart3D_out");
    // Only the binary forms carry the block.
    const std::int32_t form = global::NHSTAR;
    if (form != 1 && form != 67 && form != 68 && form != -1) return;
    hstart::RecordWriter w(file);
    hstart::visit_block_3d(w);
}

namespace write_output {

void writeHotstart(double time, std::int32_t it) {
    global::ScopedSource source("writeHotstart");
    global::Hotstart_t& target = global::hss;
    if (global::NHSTAR == -1) target.name = hstart::numberedFileName(it);

    hstart::write_binary_file(global::path_in(sizes::LOCALDIR, target.name), time, it);

    static const io::Format written("(1X,'HOT START OUTPUT WRITTEN TO UNIT ',I2,    ' AT TIME STEP = ',I9,' TIME = ',E15.8)");
    global::scratchmessage = io::format(written, target.unit, it, time);
    global::allmessage(global::INFO, global::scratchmessage);

    // The next target. The name follows the unit, so that NHSTAR 67 or 68
    // after a write on the other unit writes the file its unit names.
    bool stop = false;
    if (target.unit == 67) {
        if (global::NHSTAR == 67) {
            global::allmessage(global::INFO, "NHSTAR.EQ.67; HYLOMA stopping.");
            stop = true;
        }
        target.unit = 68;
        if (global::NHSTAR == 1 || global::NHSTAR == 67 || global::NHSTAR == 68) target.name = "fort.68";
    } else {
        if (global::NHSTAR == 68) {
            global::allmessage(global::INFO, "NHSTAR.EQ.68; HYLOMA stopping.");
            stop = true;
        }
        target.unit = 67;
        if (global::NHSTAR == 1 || global::NHSTAR == 67 || global::NHSTAR == 68) target.name = "fort.67";
    }
    if (global::NHSTAR == -1) target.name = hstart::numberedFileName(std::int64_t{it} + global::NHSINC);
    // A planned stop ends the run inside the step: the step's data sets and
    // the files of the run's end are written first, so that the run
    // continued from this file joins them without a gap.
    if (stop) {
        if (write_output::ptr[0].descript != nullptr) {
            write_output::writeOutput2D(it, time);
            if (it != global::nt) write_output::writeEndOfRunFiles(it, time, true);
        }
        throw hyloma::ProgramStop{hyloma::exit_normal};
    }
}

}  // namespace write_output
