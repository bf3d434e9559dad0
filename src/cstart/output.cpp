// The time-series output files of a cold start, created afresh and headed
// in the form the per-step output writes them: the two text header lines, or
// the 15 header records of a binary file. Every spool and position counter
// starts from 0; a text header leaves its file's position counter at 2 (its
// two lines), a binary header at 15 (its records).
//
// Text files go to the local directory when the command line asks for local
// files, else to the global one (in a single-process run the two are the
// same); binary files always go to the local directory.
#include "cstart/output.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "io/format.hpp"
#include "io/record_file.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace {

std::string text_dir() { return sizes::write_local_files != 0 ? sizes::LOCALDIR : sizes::GLOBALDIR; }

bool text_station(int specifier) { return std::abs(specifier) == 1; }
bool text_domain(int specifier) { return std::abs(specifier) == 1 || std::abs(specifier) == 4; }
bool binary(int specifier) { return std::abs(specifier) == 2; }

// One binary file: created afresh in the local directory with its header
// records from record 1 on; counter ends at 15.
void binary_file(const char* name, int record_type, std::int32_t& counter, int data_sets, int points, int spool) {
    const std::string path = global::path_in(sizes::LOCALDIR, name);
    io::RecordFile file;
    const int e = file.open(path, io::RecordFile::Mode::Replace);
    if (e != 0) io::units::file_error("Error opening", path, std::strerror(e));
    counter = 0;
    write_output::writebinaryoutputfileheader(file, record_type, counter, data_sets, points, spool);
    file.close();
}

void reset_counters() {
    for (std::int32_t* c :
         {&global::NSCOUE,  &global::NSCOUV,  &global::NSCOUC,    &global::NSCOUM,  &global::nscoub,  &global::NSCOUGE,
          &global::NSCOUGV, &global::nscou_tvw, &global::NSCOUGW, &global::NSCOUGC, &global::nscougb, &global::nscougt,
          &global::nscoup,  &global::nscougp, &global::nscougi,   &global::nscoui,  &global::nscougs, &global::nscours,
          &global::nodecodeoutspoolcounter, &global::noffoutspoolcounter, &global::winddragspoolcounter,
          &global::dynamicwaterlevelcorrectionspoolcounter, &global::dynamicwaterlevelcorrectionstaspoolcounter,
          &global::IESTP,   &global::IVSTP,   &global::ICSTP,     &global::IPSTP,   &global::IWSTP,   &global::iicestp,
          &global::ibstp,   &global::IGEP,    &global::IGVP,      &global::ig_tvw,  &global::IGPP,    &global::IGWP,
          &global::igip,    &global::igrads,  &global::IGCP,      &global::igbp,    &global::itau0p,  &global::igsp,
          &global::nodecodeoutfilepos, &global::noffoutfilepos, &global::winddragfileposition,
          &global::dynamicwaterlevelcorrectionfilepos, &global::dynamicwaterlevelcorrectionstafilepos,
          &global::fauxfileposition}) {
        *c = 0;
    }
}

}  // namespace

void open_cold_start_output_files() {
    using namespace global;
    const std::string D = text_dir();
    const int np = mesh::NP;

    // Every counter from 0.
    reset_counters();

    // Elevation stations.
    if (text_station(NOUTE)) {
        global_io::open_gbl_file(61, global::path_in(D, "fort.61"), nstae_g, NSTAE, global_io::header61);
        IESTP = 2;
    } else if (binary(NOUTE)) {
        binary_file("fort.61", 1, IESTP, ntrspe, NSTAE, nspoole);
    }

    // Velocity stations.
    if (text_station(NOUTV)) {
        global_io::open_gbl_file(62, global::path_in(D, "fort.62"), nstav_g, NSTAV, global_io::header62);
        IVSTP = 2;
    } else if (binary(NOUTV)) {
        binary_file("fort.62", 2, IVSTP, ntrspv, NSTAV, nspoolv);
    }

    // Concentration stations.
    if (text_station(NOUTC)) {
        global_io::open_gbl_file(81, global::path_in(D, "fort.81"), nstac_g, nstac, global_io::header81);
        ICSTP = 2;
    } else if (binary(NOUTC)) {
        binary_file("fort.81", 1, ICSTP, ntrspc, nstac, nspoolc);
    }

    // Meteorological stations: pressure, wind and, with ice, ice.
    if (text_station(NOUTM)) {
        global_io::open_gbl_file(71, global::path_in(D, "fort.71"), nstam_g, nstam, global_io::header71);
        IPSTP = 2;
        global_io::open_gbl_file(72, global::path_in(D, "fort.72"), nstam_g, nstam, global_io::header72);
        IWSTP = 2;
        if (NCICE != 0) {
            global_io::open_gbl_file(91, global::path_in(D, "fort.91"), nstam_g, nstam, global_io::header91);
            iicestp = 2;
        }
    } else if (binary(NOUTM)) {
        binary_file("fort.71", 1, IPSTP, ntrspm, nstam, nspoolm);
        binary_file("fort.72", 2, IWSTP, ntrspm, nstam, nspoolm);
        if (NCICE != 0) binary_file("fort.91", 1, iicestp, ntrspm, nstam, nspoolm);
    }

    // Bathymetry at the elevation stations.
    if (NDDT != 0) {
        if (text_station(NOUTE)) {
            global_io::open_gbl_file(75, global::path_in(D, "fort.75"), nstae_g, NSTAE, global_io::header61);
            ibstp = 2;
        } else if (binary(NOUTE)) {
            binary_file("fort.75", 1, ibstp, ntrspe, NSTAE, nspoole);
        }
    }

    // Elevation at every node, and the files that share its timing.
    if (text_domain(NOUTGE)) {
        global_io::open_gbl_file(63, global::path_in(D, "fort.63"), np_g, np, global_io::header63);
    } else if (binary(NOUTGE)) {
        binary_file("fort.63", 1, IGEP, ndsetse, np, nspoolge);
    }
    if (outputsponge && NOUTGE != 0) global_io::writedomainheader(92, global::path_in(D, "fort.92"), np_g, np, "sponge");
    if (nodalattributes::outputtau0) {
        if (text_domain(NOUTGE)) {
            global_io::writedomainheader(90, global::path_in(sizes::GLOBALDIR, "fort.90"), np_g, np, "Tau0");
        } else if (binary(NOUTGE)) {
            binary_file("fort.90", 1, itau0p, ndsetse, np, nspoolge);
        }
    }
    if (NOUTGE != 0) {
        if (write_output::outputNodeCode) {
            global_io::writedomainheader(101, global::path_in(D, "nodecode.63"), np_g, np, "nodecode");
        }
        if (write_output::outputnoff) global_io::writedomainheader(102, global::path_in(D, "noff.100"), ne_g, mesh::NE, "noff");
    }
    if (usingdynamicwaterlevelcorrection) {
        if (text_domain(NOUTGE)) {
            global_io::writedomainheader(108, global::path_in(D, "dynamicWaterlevelCorrection.63"), np_g, np,
                                         "dynamicWaterlevelCorrection");
        } else if (binary(NOUTGE)) {
            binary_file("dynamicWaterlevelCorrection.63", 1, dynamicwaterlevelcorrectionfilepos, ndsetse, np,
                        nspoolge);
        }
        if (text_station(NOUTE)) {
            global_io::open_gbl_file(109, global::path_in(D, "dynamicWaterlevelCorrection.61"), nstae_g, NSTAE,
                                     global_io::header61);
            dynamicwaterlevelcorrectionstafilepos = 2;
        } else if (binary(NOUTE)) {
            binary_file("dynamicWaterlevelCorrection.61", 1, dynamicwaterlevelcorrectionstafilepos, ntrspe, NSTAE,
                        nspoole);
        }
    }
    if (text_domain(NOUTGE)) IGEP = 2;

    // Velocity at every node.
    if (text_domain(NOUTGV)) {
        global_io::open_gbl_file(64, global::path_in(D, "fort.64"), np_g, np, global_io::header64);
        IGVP = 2;
    } else if (binary(NOUTGV)) {
        binary_file("fort.64", 2, IGVP, ndsetsv, np, nspoolgv);
    }

    // Time-varying weir heights, always in the global directory as text.
    if (use_tvw) {
        if (text_domain(nout_tvw)) {
            global_io::open_gbl_file(77, global::path_in(sizes::GLOBALDIR, "fort.77"), np_g, np, global_io::header77);
            ig_tvw = 2;
        } else if (binary(nout_tvw)) {
            binary_file("fort.77", 1, ig_tvw, ndsets_tvw, np, nspool_tvw);
        }
    }

    // Pressure, wind and, with ice, ice at every node; and the wind drag
    //    coefficient, which shares their timing.
    if (text_domain(NOUTGW)) {
        global_io::open_gbl_file(73, global::path_in(D, "fort.73"), np_g, np, global_io::header73);
        IGPP = 2;
        global_io::open_gbl_file(74, global::path_in(D, "fort.74"), np_g, np, global_io::header74);
        IGWP = 2;
        if (NCICE != 0) {
            global_io::open_gbl_file(93, global::path_in(D, "fort.93"), np_g, np, global_io::header93);
            igip = 2;
        }
        if (outputwinddrag) {
            global_io::writedomainheader(173, global::path_in(D, "windDrag.173"), np_g, np, "Press");
            winddragfileposition = 2;
        }
    } else if (binary(NOUTGW)) {
        binary_file("fort.73", 1, IGPP, ndsetsw, np, nspoolgw);
        binary_file("fort.74", 2, IGWP, ndsetsw, np, nspoolgw);
        if (NCICE != 0) binary_file("fort.93", 1, igip, ndsetsw, np, nspoolgw);
        if (outputwinddrag) binary_file("windDrag.173", 1, winddragfileposition, ndsetsw, np, nspoolgw);
    }

    // Wave radiation stress at every node.
    if (std::abs(NRS) == 3 || std::abs(NRS) == 4) {
        if (text_domain(NOUTGW)) {
            global_io::open_gbl_file(164, global::path_in(D, "rads.64"), np_g, np, global_io::header74);
            igrads = 2;
        } else if (binary(NOUTGW)) {
            binary_file("rads.64", 2, igrads, ndsetsw, np, nspoolgw);
        }
    }

    // Concentration at every node; its header has no file-format
    //     version.
    if (text_domain(noutgc)) {
        global_io::open_gbl_file(83, global::path_in(D, "fort.83"), np_g, np, global_io::header83);
        IGCP = 2;
    } else if (binary(noutgc)) {
        binary_file("fort.83", 1, IGCP, ndsetsc, np, nspoolgc);
    }

    // Bathymetry at every node.
    if (NDDT != 0) {
        if (text_domain(NOUTGE)) {
            global_io::open_gbl_file(76, global::path_in(D, "fort.76"), np_g, np, global_io::header63);
            igbp = 2;
        } else if (binary(NOUTGE)) {
            binary_file("fort.76", 1, igbp, ndsetse, np, nspoolge);
        }
    }
}
