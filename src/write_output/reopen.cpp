// The time-series output files of a run continued from a hot start.
//
// The hot start calls reopenOutputFilesAfterHotstart as its last stage, once
// the state and the output counters of the file are restored. Every file is
// visited in a fixed order, the station files first: its count of lines or
// records and its spool counter at the hot start go to the log, and then,
// by the sign of its specifier,
//   - a positive specifier continues the file: a text file is cut back to
//     its last data set at or before the hot-start time, a binary file is
//     cut back to the records its restored position counter holds, so the
//     data sets of this run follow without a gap, a repeat or a stale
//     record of an earlier attempt;
//   - a negative specifier starts a new file with its header and zeroed
//     counters, its window moved to the restart on the old output grid.
// The counters the hot start file does not hold are those of files written
// in step with one that it does; they are set from their companion, so that
// every file writes its data sets at the steps a run in one go does. No data
// set is written here: the per-step output appends them.
//
// The messages of the stage go straight to the log, in fixed formats.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "runtime/arrays.hpp"
#include "io/format.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

namespace {

using global_io::HeaderWriter;

constexpr int log_unit = 16;

const std::string& text_dir() { return sizes::write_local_files != 0 ? sizes::LOCALDIR : sizes::GLOBALDIR; }

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void log_fixed(const io::Format& f, int a, int b) { io::units::write_line(log_unit, io::format(f, a, b)); }
void log_fixed(const io::Format& f, int a, int b, int c) { io::units::write_line(log_unit, io::format(f, a, b, c)); }
void log_fixed(const io::Format& f, int a, int b, int c, int d) {
    io::units::write_line(log_unit, io::format(f, a, b, c, d));
}
void log_fixed(const io::Format& f) { io::units::write_line(log_unit, io::format(f)); }

// --- The output window of a file started anew ---------------------------------------

struct Window {
    std::int32_t& start;
    std::int32_t& end;
    std::int32_t spool;
    std::int32_t& data_sets;
};

// Moves the window of a new file onto the restart. With the time step of
// the writing run, the window starts at the last step of the old output grid
// (start + j·spool) at or before the restart step, with the steps since then
// already counted: the new file's data sets fall on exactly the steps where a
// run in one go writes them, the first of them included, and its header
// counts them. With a changed time step the window starts at the first grid
// step at or after the restart with nothing counted; the count of a
// full-domain file then follows from the two time steps.
void retime(const Window& w, std::int32_t& spool_counter, bool full_domain) {
    using global::iths;
    spool_counter = 0;
    if (w.start >= iths || w.spool <= 0) return;
    const std::int32_t k = w.start + ((iths - w.start) / w.spool) * w.spool;
    if (!global::choths) {
        w.start = k;
        spool_counter = iths - k;
        w.data_sets = w.end > k ? (w.end - k) / w.spool : 0;
        return;
    }
    const std::int32_t first = k < iths ? k + w.spool : k;
    w.start = first;
    if (!full_domain || global::dtdp == global::dtdphs) {
        w.data_sets = (w.end - first) / w.spool;
    } else {
        w.data_sets = static_cast<std::int32_t>((w.end * global::dtdp - first * global::dtdphs) /
                                                (global::dtdp * w.spool));
    }
}

// --- One file --------------------------------------------------------------------------

// One time-series file: where it is, its header, and its position counter
// (null for files whose text writer keeps none).
struct File {
    int unit;
    const char* name;
    std::int32_t* position;
    int full_points;
    int points;
    HeaderWriter header = nullptr;  // the fixed header writer, or
    const char* kind = nullptr;     // the kind of a full-domain header
    int record_type = 1;            // binary header
    int data_sets = 0;
    int spool = 0;
    bool global_dir = false;        // a text file headed in the global directory
};

std::string text_path(const File& f) { return global::path_in(f.global_dir ? sizes::GLOBALDIR : text_dir(), f.name); }

// The two header lines of a new text file; its counter stands at 2.
void head_text(const File& f) {
    const std::string path = text_path(f);
    if (f.header != nullptr) {
        global_io::open_gbl_file(f.unit, path, f.full_points, f.points, f.header);
    } else {
        global_io::writedomainheader(f.unit, path, f.full_points, f.points, f.kind);
    }
    if (f.position != nullptr) *f.position = 2;
}

// A continued text file, cut back to the hot-start time. A file that is
// missing, holds fewer than its two header lines, or whose restored counter
// says the earlier run never headed it, is started with a new header; its
// spool counter and window stay, so its data sets fall on the old steps.
void continue_text(const File& f, int specifier, double timehs) {
    const std::string path = text_path(f);
    if (!exists(path) || (f.position != nullptr && *f.position < 2)) {
        head_text(f);
        return;
    }
    const int e = io::units::open(f.unit, path, io::units::Status::Old, io::units::Action::ReadWrite);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
    int lines = f.points;
    const bool headed = skipdowntoappendoutputfile(f.unit, timehs, lines, specifier);
    io::units::close(f.unit);
    if (!headed) {
        global::allmessage(global::WARNING, "The output file " + path +
                                                " to be continued holds fewer than its two header lines; it is "
                                                "started anew.");
        head_text(f);
    }
}

void binary_header(io::RecordFile& file, const File& f, std::int32_t& counter) {
    write_output::writebinaryoutputfileheader(file, f.record_type, counter, f.data_sets, f.points, f.spool);
}

// A new binary file: created afresh with its 15 header records.
void new_binary(const File& f) {
    const std::string path = global::path_in(sizes::LOCALDIR, f.name);
    io::RecordFile file;
    const int e = file.open(path, io::RecordFile::Mode::Replace);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
    *f.position = 0;
    binary_header(file, f, *f.position);
    file.close();
}

// A continued binary file, cut back to the records its restored counter
// holds: the writer goes on after them, and nothing the earlier run wrote
// beyond them survives. A missing file gets its header records, so that it
// stays readable, and a warning that names it.
void continue_binary(const File& f) {
    const std::string path = global::path_in(sizes::LOCALDIR, f.name);
    constexpr std::int32_t header_records = 15;
    const bool found = exists(path);
    if (!found || *f.position < header_records) {
        if (!found) {
            global::allmessage(global::WARNING, "The binary output file " + path +
                                                    " to be continued does not exist; it is created with its "
                                                    "header records.");
        }
        io::RecordFile file;
        const int e = file.open(path, io::RecordFile::Mode::Replace);
        if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
        std::int32_t counter = 0;
        binary_header(file, f, counter);
        if (*f.position < header_records) *f.position = header_records;
        file.close();
        return;
    }
    io::RecordFile file;
    int e = file.open(path, io::RecordFile::Mode::Update);
    if (e == 0) e = file.truncate_after(*f.position);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
    file.close();
}

// The file by its specifier: 1 (and 4 where sparse text is a form of the
// file) continues the text, 2 the binary file; the negative codes start them
// anew. Other codes touch no file.
void reopen(const File& f, int specifier, double timehs, bool sparse_form) {
    const int a = std::abs(specifier);
    if (a == 1 || (a == 4 && sparse_form)) {
        if (specifier < 0) {
            head_text(f);
        } else {
            continue_text(f, a, timehs);
        }
    } else if (a == 2 && f.position != nullptr) {
        if (specifier < 0) {
            new_binary(f);
        } else {
            continue_binary(f);
        }
    }
}

// --- The station files ---------------------------------------------------------------------

void station_files(double timehs) {
    using namespace global;
    static const io::Format m1("(//,1X,I6,' LINES OR RECORDS WRITTEN IN ELEVATION ',                'STATION FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER = ',I6)");
    static const io::Format m1n("(//,' A NEW ELEVATION STATION FILE WILL BE STARTED')");
    static const io::Format m2("(//,1X,I6,' LINES OR RECORDS WRITTEN IN VELOCITY ',                'STATION FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER =',I6)");
    static const io::Format m2n("(//,' A NEW VELOCITY STATION FILE WILL BE STARTED')");
    static const io::Format m3("(//,1X,I6,' LINES OR RECORDS WRITTEN IN CONCENTRATION ',                'STATION FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER = ',I6)");
    static const io::Format m3n("(//,' A NEW CONCENTRATION STATION FILE WILL BE STARTED')");
    static const io::Format m4("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE WIND STATION',                ' FILE BY THE TIME OF THE HOT START',        /,1X,I6,' LINES OR RECORDS WRITTIN IN THE PRES STATION',                ' FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER = ',I6)");
    static const io::Format m4i("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE WIND STATION',                ' FILE BY THE TIME OF THE HOT START',        /,1X,I6,' LINES OR RECORDS WRITTEN IN THE PRES STATION',                ' FILE BY THE TIME OF THE HOT START',        /,1X,I6,' LINES OR RECORDS WRITTEN IN THE ICE STATION',                ' FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER = ',I6)");
    static const io::Format m4n("(//,' A NEW METEOROLOGICAL STATION FILE WILL BE STARTED')");
    static const io::Format m5("(//,1X,I6,' LINES OR RECORDS WRITTEN IN BATHYMETRY ',                'STATION FILE BY THE TIME OF THE HOT START',           /,8X,'SPOOL COUNTER = ',I6)");
    static const io::Format m5n("(//,' A NEW BATHYMETRY STATION FILE WILL BE STARTED')");

    // The bathymetry stations are written in step with the elevation
    //    stations.
    ibstp = IESTP;
    nscoub = NSCOUE;

    // Elevation stations.
    log_fixed(m1, IESTP, NSCOUE);
    if (NOUTE < 0) {
        IESTP = 0;
        retime({ntcyse, ntcyfe, nspoole, ntrspe}, NSCOUE, false);
        log_fixed(m1n);
    }
    reopen({61, "fort.61", &IESTP, nstae_g, NSTAE, global_io::header61, nullptr, 1, ntrspe, nspoole}, NOUTE, timehs,
           false);

    // Velocity stations.
    log_fixed(m2, IVSTP, NSCOUV);
    if (NOUTV < 0) {
        IVSTP = 0;
        retime({ntcysv, ntcyfv, nspoolv, ntrspv}, NSCOUV, false);
        log_fixed(m2n);
    }
    reopen({62, "fort.62", &IVSTP, nstav_g, NSTAV, global_io::header62, nullptr, 2, ntrspv, nspoolv}, NOUTV, timehs,
           false);

    // Concentration stations.
    log_fixed(m3, ICSTP, NSCOUC);
    if (NOUTC < 0) {
        ICSTP = 0;
        retime({ntcysc, ntcyfc, nspoolc, ntrspc}, NSCOUC, false);
        log_fixed(m3n);
    }
    reopen({81, "fort.81", &ICSTP, nstac_g, nstac, global_io::header81, nullptr, 1, ntrspc, nspoolc}, NOUTC, timehs,
           false);

    // Meteorological stations: pressure, wind and, with ice, ice, all in
    //    step with one spool counter.
    if (NCICE != 0) {
        iicestp = IPSTP;
        log_fixed(m4i, IWSTP, IPSTP, iicestp, NSCOUM);
    } else {
        log_fixed(m4, IWSTP, IPSTP, NSCOUM);
    }
    if (NOUTM < 0) {
        IPSTP = 0;
        IWSTP = 0;
        iicestp = 0;
        retime({ntcysm, ntcyfm, nspoolm, ntrspm}, NSCOUM, false);
        log_fixed(m4n);
    }
    reopen({71, "fort.71", &IPSTP, nstam_g, nstam, global_io::header71, nullptr, 1, ntrspm, nspoolm}, NOUTM, timehs,
           false);
    reopen({72, "fort.72", &IWSTP, nstam_g, nstam, global_io::header72, nullptr, 2, ntrspm, nspoolm}, NOUTM, timehs,
           false);
    if (NCICE != 0) {
        reopen({91, "fort.91", &iicestp, nstam_g, nstam, global_io::header91, nullptr, 1, ntrspm, nspoolm}, NOUTM,
               timehs, false);
    }

    // Bathymetry at the elevation stations, in the elevation stations'
    //    window.
    if (NDDT != 0) {
        log_fixed(m5, ibstp, nscoub);
        if (NOUTE < 0) {
            ibstp = 0;
            log_fixed(m5n);
        }
        nscoub = NSCOUE;
        reopen({75, "fort.75", &ibstp, nstae_g, NSTAE, global_io::header61, nullptr, 1, ntrspe, nspoole}, NOUTE,
               timehs, false);
    }
}

// --- The full-domain files -------------------------------------------------------------------

void full_domain_files(double timehs) {
    using namespace global;
    static const io::Format m6("(//,1X,I8,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'ELEVATION FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I8)");
    static const io::Format m6n("(//,' A NEW GLOBAL ELEVATION FILE WILL BE STARTED')");
    static const io::Format m7("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'VELOCITY FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I6)");
    static const io::Format m7n("(//,' A NEW GLOBAL VELOCITY FILE WILL BE STARTED')");
    static const io::Format m8n("(//,' A NEW WEIR ELEVATION FILE WILL BE STARTED')");
    static const io::Format m9("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                'CONCENTRATION FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I6)");
    static const io::Format m9n("(//,' A NEW GLOBAL CONCENTRATION FILE WILL BE STARTED')");
    static const io::Format m10("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'WIND FILE BY THE TIME OF THE HOT START',          /,1X,I6,'LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'PRESSURE FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I6)");
    static const io::Format m10i("(//,1X,I6,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'WIND FILE BY THE TIME OF THE HOT START',          /,1X,I6,'LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'PRESSURE FILE BY THE TIME OF THE HOT START',          /,1X,I6,'LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'ICE FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I6)");
    static const io::Format m10n("(//,' NEW GLOBAL WIND & pressure FILEs WILL BE STARTED')");
    static const io::Format m10ni("(//,' NEW GLOBAL WIND & pressure & Ice FILEs WILL BE STARTED')");
    static const io::Format m12("(//,1X,I8,' LINES OR RECORDS WRITTEN IN THE GLOBAL ',                  'BATHYMETRY FILE BY THE TIME OF THE HOT START',          /,8X,'SPOOL COUNTER =',I8)");
    static const io::Format m12n("(//,' A NEW GLOBAL BATHYMETRY FILE WILL BE STARTED')");
    const int np = mesh::NP;

    // Elevation, with the files in its window: tau0, the sponge layer, the
    //    wet/dry codes, the water level correction and the bathymetry.
    log_fixed(m6, IGEP, NSCOUGE);
    igbp = IGEP;
    nscougb = NSCOUGE;
    if (NOUTGE < 0) {
        IGEP = 0;
        retime({ntcysge, ntcyfge, nspoolge, ndsetse}, NSCOUGE, true);
        log_fixed(m6n);
    }
    itau0p = IGEP;
    dynamicwaterlevelcorrectionfilepos = IGEP;
    nscougt = NSCOUGE;
    nscougs = NSCOUGE;
    nodecodeoutspoolcounter = NSCOUGE;
    noffoutspoolcounter = NSCOUGE;
    dynamicwaterlevelcorrectionspoolcounter = NSCOUGE;
    reopen({63, "fort.63", &IGEP, np_g, np, global_io::header63, nullptr, 1, ndsetse, nspoolge}, NOUTGE, timehs, true);
    if (nodalattributes::outputtau0) {
        // Its binary form counts its own records; its text form none.
        std::int32_t* position = std::abs(NOUTGE) == 2 ? &itau0p : nullptr;
        reopen({90, "fort.90", position, np_g, np, nullptr, "Tau0", 1, ndsetse, nspoolge, true}, NOUTGE, timehs, true);
    }
    // The sponge layer is one data set in full text, whatever the
    //    elevation's form.
    if (outputsponge && NOUTGE != 0) {
        reopen({92, "fort.92", nullptr, np_g, np, nullptr, "sponge"}, NOUTGE < 0 ? -1 : 1, timehs, true);
    }
    if (NOUTGE != 0) {
        // Full text whatever the elevation's form.
        const int text_code = NOUTGE < 0 ? -1 : 1;
        if (outputNodeCode) reopen({101, "nodecode.63", nullptr, np_g, np, nullptr, "nodecode"}, text_code, timehs, true);
        if (outputnoff) reopen({102, "noff.100", nullptr, ne_g, mesh::NE, nullptr, "noff"}, text_code, timehs, true);
    }
    if (usingdynamicwaterlevelcorrection) {
        reopen({108, "dynamicWaterlevelCorrection.63", &dynamicwaterlevelcorrectionfilepos, np_g, np, nullptr,
                "dynamicWaterlevelCorrection", 1, ndsetse, nspoolge},
               NOUTGE, timehs, true);
        dynamicwaterlevelcorrectionstafilepos = IESTP;
        dynamicwaterlevelcorrectionstaspoolcounter = NSCOUE;
        reopen({109, "dynamicWaterlevelCorrection.61", &dynamicwaterlevelcorrectionstafilepos, nstae_g, NSTAE,
                global_io::header61, nullptr, 1, ntrspe, nspoole},
               NOUTE, timehs, false);
    }

    // Velocity.
    log_fixed(m7, IGVP, NSCOUGV);
    if (NOUTGV < 0) {
        IGVP = 0;
        retime({ntcysgv, ntcyfgv, nspoolgv, ndsetsv}, NSCOUGV, true);
        log_fixed(m7n);
    }
    reopen({64, "fort.64", &IGVP, np_g, np, global_io::header64, nullptr, 2, ndsetsv, nspoolgv}, NOUTGV, timehs, true);

    // Time-varying weir heights. The hot start file holds no counter of
    //    theirs: they are those a run in one go holds after the restart
    //    step.
    if (use_tvw) {
        if (nout_tvw < 0) {
            ig_tvw = 0;
            retime({ntcys_tvw, ntcyf_tvw, nspool_tvw, ndsets_tvw}, nscou_tvw, true);
            log_fixed(m8n);
        } else {
            const std::int32_t counted = std::max(0, std::min(iths, ntcyf_tvw) - ntcys_tvw);
            nscou_tvw = nspool_tvw > 0 ? counted % nspool_tvw : counted;
            const std::int32_t sets = nspool_tvw > 0 ? counted / nspool_tvw : 0;
            ig_tvw = std::abs(nout_tvw) == 2 ? 15 + sets * (2 + np) : 2;
        }
        File weir{77, "fort.77", &ig_tvw, np_g, np, global_io::header77, nullptr, 1, ndsets_tvw, nspool_tvw, true};
        reopen(weir, nout_tvw, timehs, true);
    }

    // Concentration.
    log_fixed(m9, IGCP, NSCOUGC);
    if (noutgc < 0) {
        IGCP = 0;
        retime({ntcysgc, ntcyfgc, nspoolgc, ndsetsc}, NSCOUGC, true);
        log_fixed(m9n);
    }
    if (std::abs(noutgc) == 1 || std::abs(noutgc) == 2) {
        reopen({83, "fort.83", &IGCP, np_g, np, global_io::header83, nullptr, 1, ndsetsc, nspoolgc}, noutgc, timehs,
               false);
    }

    // Pressure, wind and, with ice, ice at every node, with the radiation
    //    stress and the wind drag in their window.
    if (NCICE != 0) {
        igip = IGPP;
        log_fixed(m10i, IGWP, IGPP, igip, NSCOUGW);
    } else {
        log_fixed(m10, IGWP, IGPP, NSCOUGW);
    }
    igrads = IGWP;
    winddragfileposition = IGPP;
    if (NOUTGW < 0) {
        IGPP = 0;
        IGWP = 0;
        igip = 0;
        igrads = 0;
        winddragfileposition = 0;
        retime({ntcysgw, ntcyfgw, nspoolgw, ndsetsw}, NSCOUGW, true);
        log_fixed(NCICE != 0 ? m10ni : m10n);
    }
    nscougp = NSCOUGW;
    nscougi = NSCOUGW;
    nscours = NSCOUGW;
    winddragspoolcounter = NSCOUGW;
    reopen({73, "fort.73", &IGPP, np_g, np, global_io::header73, nullptr, 1, ndsetsw, nspoolgw}, NOUTGW, timehs, true);
    reopen({74, "fort.74", &IGWP, np_g, np, global_io::header74, nullptr, 2, ndsetsw, nspoolgw}, NOUTGW, timehs, true);
    if (std::abs(NRS) == 3 || std::abs(NRS) == 4) {
        reopen({164, "rads.64", &igrads, np_g, np, global_io::header74, nullptr, 2, ndsetsw, nspoolgw}, NOUTGW, timehs,
               true);
    }
    if (NCICE != 0) {
        reopen({93, "fort.93", &igip, np_g, np, global_io::header93, nullptr, 1, ndsetsw, nspoolgw}, NOUTGW, timehs,
               true);
    }
    if (outputwinddrag) {
        reopen({173, "windDrag.173", &winddragfileposition, np_g, np, nullptr, "Press", 1, ndsetsw, nspoolgw}, NOUTGW,
               timehs, true);
    }

    // Bathymetry at every node, in the elevation's window and always in
    //    full text when text.
    if (NDDT != 0) {
        log_fixed(m12, igbp, nscougb);
        if (NOUTGE < 0) {
            igbp = 0;
            log_fixed(m12n);
        }
        nscougb = NSCOUGE;
        const int code = std::abs(NOUTGE) == 4 ? (NOUTGE < 0 ? -1 : 1) : NOUTGE;
        reopen({76, "fort.76", &igbp, np_g, np, global_io::header63, nullptr, 1, ndsetse, nspoolge}, code, timehs,
               false);
    }

    // The initial river elevations are needed no more.
    if (nodalattributes::loadriver_et_wse && nodalattributes::river_et_wse.allocated()) {
        hyloma::deallocate(nodalattributes::river_et_wse);
    }
}

}  // namespace

void reopenOutputFilesAfterHotstart(double timehs) {
    global::ScopedSource source("reopenOutputFilesAfterHotstart");
    station_files(timehs);
    full_domain_files(timehs);
    io::units::flush(log_unit);
}

}  // namespace write_output
