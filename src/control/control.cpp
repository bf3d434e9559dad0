// The stand-alone reader of the run control file: the fixed line sequence of
// "fort.15" into the variables of module control, every value as written.
//
// Each line is one read through the shared free-form and fixed-width text
// readers; after each line linenum grows by one, so a fault names the line it
// met. A fault writes its message and the echo of the lines read so far to
// the screen and stops the program. Only three values are checked, those
// whose bad value leaves no layout for the lines that follow: NWS (the kind
// of meteorological line), NRAMP (the ramp line) and NOLIBF (the friction
// line).
#include "control/control.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/messages.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "wind/wind.hpp"

namespace control {

namespace {

constexpr int control_unit = 15;
constexpr int screen = io::units::screen_unit;
constexpr std::size_t attribute_name_length = 1024;
constexpr std::size_t tag_length = 5;
constexpr std::size_t block_name_length = 10;

void to_screen(const std::string& text) {
    io::units::write_line(screen, text);
    io::units::flush(screen);
}

// The end of a reading that met a fault: the message, the echo of what was
// read, unit 15 closed, and a stop with the read-error status. The shared
// reader's own account (file, line, value) goes to the error stream.
[[noreturn]] void fail_reading(const io::ReadResult& result) {
    static const io::Format premature("(a,i0,a)");
    static const io::Format unreadable("(a,i0,a,i0,a)");
    if (result.status == io::read_end_of_file) {
        to_screen(io::format(premature, "ERROR: Reached premature end of file on line ", linenum, "."));
    } else {
        to_screen(io::format(unreadable, "ERROR: Reading line ", linenum, " gave the following error code: ",
                             result.status, "."));
    }
    const std::string file = io::units::is_open(control_unit) ? io::units::path(control_unit) : "fort.15";
    io::units::write_line(io::units::error_unit, io::read_error_text(file, result));
    io::units::flush(io::units::error_unit);
    echocontrolfile(screen);
    if (io::units::is_open(control_unit)) io::units::close(control_unit);
    throw hyloma::ProgramStop{hyloma::exit_io};
}

// A value that leaves the layout of the following lines undefined.
[[noreturn]] void refuse_value(const std::string& message) {
    to_screen(message);
    if (io::units::is_open(control_unit)) io::units::close(control_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

[[noreturn]] void refuse_nramp() {
    static const io::Format nramp("(a,i0,a)");
    refuse_value(io::format(nramp, "ERROR: The value of nramp is ", NRAMP, " but this is not a valid value."));
}

[[noreturn]] void refuse_nolibf() {
    static const io::Format nolibf("(a,i0,a)");
    refuse_value(io::format(nolibf, "ERROR: The value of nolibf is ", NOLIBF, " but this is not a valid value."));
}

[[noreturn]] void refuse_nws() {
    static const io::Format nws("(\"ERROR: The value of nws is \",i6,\" but this is not a valid value.\")");
    refuse_value(io::format(nws, NWS));
}

io::TextReader& file() { return io::units::reader(control_unit); }

// One line of values in free form; the line counts once read.
template <class... T>
void read_line(T&... vars) {
    const io::ReadResult result = io::try_read_values(file(), vars...);
    if (result.status != io::read_ok) fail_reading(result);
    ++linenum;
}

// One fixed-width text line, counted by the caller.
void read_text_uncounted(std::string& out, std::size_t width) {
    const io::ReadResult result = io::try_read_text(file(), width, out);
    if (result.status != io::read_ok) fail_reading(result);
}

void read_text_line(std::string& out, std::size_t width) {
    read_text_uncounted(out, width);
    ++linenum;
}

// Values in free form from a text already read; running out of values is
// an end of file on the current line.
template <class... T>
void read_from_text(std::string_view text, T&... vars) {
    io::ReadResult result = io::try_read_string_values(text, vars...);
    result.line = file().line_number();
    if (result.status != io::read_ok) fail_reading(result);
}

// Every array the reader allocates, so that a new reading starts afresh.
void release_arrays() {
    const auto release = [](auto&... arrays) {
        ((arrays.allocated() ? hyloma::deallocate(arrays) : void()), ...);
    };
    release(attrname, TIPOTAG, TPK, AMIGT, ETRF, FFT, FACET, BOUNTAG, nbfr_alpha, AMIG, FF, FACE, EMO, EFA, FBOUNTAG,
            nffr_alpha, FAMIG, FFF, FFACE, QNAM, QNPH, NAMEFR, HAFREQ, HAFF, HAFACE, XEL, YEL, XEV, YEV, XEC, YEC, XEM,
            YEM);
}

bool is_flux_code(int code) { return code == 2 || code == 12 || code == 22 || code == 52; }

// Rows 1 to 14: run identity, formulation and physics switches, the nodal
// attribute names.
void read_identity() {
    read_text_line(RUNDES, text_length);
    read_text_line(RUNID, text_length);
    read_line(NFOVER);
    read_line(NABOUT);
    read_line(NSCREEN);
    read_line(IHOT);
    read_line(ICS);
    read_line(IM);
    if (IM == 21 || IM == 31) read_line(IDEN);
    read_line(NOLIBF);
    read_line(NOLIFA);
    read_line(NOLICA);
    read_line(NOLICAT);
    read_line(NWP);
    if (NWP != 0) hyloma::allocate(attrname, "attrname", NWP, std::string());
    for (int k = 1; k <= NWP; ++k) {
        read_line(attrname(k));
        if (attrname(k).size() > attribute_name_length) attrname(k).resize(attribute_name_length);
    }
}

// Row 17's value split into the ice, wave and meteorological parts.
void decode_nws() {
    NCICE = 0;
    NRS = 0;
    if (std::abs(NWS) > 999) {
        NCICE = std::abs(NWS) / 1000;
        NWS = (NWS < 0 ? -1 : 1) * (std::abs(NWS) % 1000);
    }
    if (std::abs(NWS) > 99) {
        NRS = std::abs(NWS) / 100;
        NWS = (NWS < 0 ? -1 : 1) * (std::abs(NWS) % 100);
    }
}

// Row 24: the meteorological line of the decoded kind, then the wave and ice
// intervals from the words after the kind's values.
void read_meteorological_line() {
    if (NWS == 0 && NRS == 0 && NCICE == 0) return;
    // Each line counts once its values are taken, so a fault in its values
    // names it.
    std::string text;
    read_text_uncounted(text, text_length);
    int used = 0;
    switch (std::abs(NWS)) {
        case 0:
        case 1:
            break;
        case 2: case 4: case 5: case 7: case 12: case 15: case 16:
            read_from_text(text, WTIMINC);
            used = 1;
            break;
        case 3:
            read_from_text(text, IREFYR, IREFMO, IREFDAY, IREFHR, IREFMIN, REFSEC);
            ++linenum;
            read_text_uncounted(text, text_length);
            read_from_text(text, wind::nwlat, wind::nwlon, wind::wlatmax, wind::wlonmin, wind::wlatinc, wind::wloninc,
                           WTIMINC);
            used = 7;
            break;
        case 6:
            read_from_text(text, wind::nwlat, wind::nwlon, wind::wlatmax, wind::wlonmin, wind::wlatinc, wind::wloninc,
                           WTIMINC);
            used = 7;
            break;
        case 8:
        case 19:
            read_from_text(text, IREFYR, IREFMO, IREFDAY, IREFHR, StormNumber, BLAdj);
            used = 6;
            break;
        case 10:
            wind::nwlat = 190;
            wind::nwlon = 384;
            read_from_text(text, WTIMINC);
            used = 1;
            break;
        case 11:
            wind::nwlat = 271;
            wind::nwlon = 181;
            WTIMINC = 10800.0;
            break;
        case 29:
            read_from_text(text, IREFYR, IREFMO, IREFDAY, IREFHR, StormNumber, BLAdj, WTIMINC, PureVortex,
                           PureBackground);
            used = 9;
            break;
        default:
            refuse_nws();
    }
    if (NRS != 0 || NCICE != 0) parsewaveandicetimeincrements(text, used);
    ++linenum;
}

// Rows 15 to 32: forcing selection, time, ramps and physical parameters.
void read_forcing_time_physics() {
    read_line(NCOR);
    read_line(NTIP);
    read_line(NWS);
    read_line(NRAMP);
    read_line(G);
    read_line(TAU0);
    // The lower bound is -5.99 as a 4-byte real.
    if (TAU0 >= static_cast<double>(-5.99f) && TAU0 <= -5.0) read_line(TAU0FULLDOMAINMIN, TAU0FULLDOMAINMAX);
    read_line(DTDP);
    read_line(STATIM);
    read_line(REFTIM);
    decode_nws();
    read_meteorological_line();
    read_line(RNDAY);
    switch (NRAMP) {
        case 0: case 1: read_line(DRAMP); break;
        case 2: read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime); break;
        case 3: read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux); break;
        case 4: read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev); break;
        case 5: read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev, DRAMPTip); break;
        case 6:
            read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev, DRAMPTip, DRAMPMete);
            break;
        case 7:
            read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev, DRAMPTip, DRAMPMete, DRAMPWRad);
            break;
        case 8:
            read_line(DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev, DRAMPTip, DRAMPMete, DRAMPWRad,
                      DUnRampMete);
            break;
        default:
            refuse_nramp();
    }
    read_line(A00, B00, C00);
    if (NOLIFA == 2) read_line(H0, NODEDRYMIN, NODEWETMIN, VELMIN);
    else read_line(H0);
    read_line(mesh::slam0, mesh::sfea0);
    switch (NOLIBF) {
        case 0: read_line(TAU); break;
        case 1: read_line(CF); break;
        case 2: read_line(CF, HBREAK, FTHETA, FGAMMA); break;
        default: refuse_nolibf();
    }
    if (IM == 10) read_line(ESLM, ESLC);
    else read_line(ESLM);
    read_line(CORI);
}

// Rows 33 to 36: tidal potential, elevation-boundary and flux-boundary
// constituents.
void read_constituents() {
    read_line(NTIF);
    if (NTIF != 0) {
        hyloma::allocate(TIPOTAG, "tipotag", NTIF, std::string());
        hyloma::allocate(TPK, "tpk", NTIF, 0.0);
        hyloma::allocate(AMIGT, "amigt", NTIF, 0.0);
        hyloma::allocate(ETRF, "etrf", NTIF, 0.0);
        hyloma::allocate(FFT, "fft", NTIF, 0.0);
        hyloma::allocate(FACET, "facet", NTIF, 0.0);
    }
    for (int k = 1; k <= NTIF; ++k) {
        read_text_line(TIPOTAG(k), tag_length);
        read_line(TPK(k), AMIGT(k), ETRF(k), FFT(k), FACET(k));
    }

    read_line(NBFR);
    if (NBFR != 0) {
        hyloma::allocate(BOUNTAG, "bountag", NBFR, std::string());
        hyloma::allocate(nbfr_alpha, "nbfr_alpha", NBFR, std::string());
        hyloma::allocate(AMIG, "amig", NBFR, 0.0);
        hyloma::allocate(FF, "ff", NBFR, 0.0);
        hyloma::allocate(FACE, "face", NBFR, 0.0);
        hyloma::allocate(EMO, "emo", NBFR, boundaries::neta, 0.0);
        hyloma::allocate(EFA, "efa", NBFR, boundaries::neta, 0.0);
    }
    for (int k = 1; k <= NBFR; ++k) {
        read_text_line(BOUNTAG(k), tag_length);
        read_line(AMIG(k), FF(k), FACE(k));
    }
    for (int k = 1; k <= NBFR; ++k) {
        read_text_line(nbfr_alpha(k), block_name_length);
        for (int j = 1; j <= boundaries::neta; ++j) read_line(EMO(k, j), EFA(k, j));
    }

    read_line(ANGINN);

    if (boundaries::nfluxf == 0) return;
    read_line(NFFR);
    if (NFFR <= 0) return;
    hyloma::allocate(FBOUNTAG, "fbountag", NFFR, std::string());
    hyloma::allocate(nffr_alpha, "nffr_alpha", NFFR, std::string());
    hyloma::allocate(FAMIG, "famig", NFFR, 0.0);
    hyloma::allocate(FFF, "fff", NFFR, 0.0);
    hyloma::allocate(FFACE, "fface", NFFR, 0.0);
    hyloma::allocate(QNAM, "qnam", NFFR, boundaries::NVEL, 0.0);
    hyloma::allocate(QNPH, "qnph", NFFR, boundaries::NVEL, 0.0);
    for (int k = 1; k <= NFFR; ++k) {
        read_text_line(FBOUNTAG(k), tag_length);
        read_line(FAMIG(k), FFF(k), FFACE(k));
    }
    for (int k = 1; k <= NFFR; ++k) {
        read_text_line(nffr_alpha(k), block_name_length);
        for (int j = 1; j <= boundaries::NVEL; ++j)
            if (is_flux_code(boundaries::lbcodei(j))) read_line(QNAM(k, j), QNPH(k, j));
    }
}

// Rows 37 to 46: station and full-domain output lines with their stations.
void read_outputs() {
    const auto stations = [](int& count, hyloma::Array1<double>& x, hyloma::Array1<double>& y, const char* xname,
                             const char* yname) {
        read_line(count);
        if (x.allocated()) hyloma::deallocate(x);
        if (y.allocated()) hyloma::deallocate(y);
        readstations(count, x, y, xname, yname);
    };
    read_line(NOUTE, TOUTSE, TOUTFE, NSPOOLE);
    stations(NSTAE, XEL, YEL, "xel", "yel");
    read_line(NOUTV, TOUTSV, TOUTFV, NSPOOLV);
    stations(NSTAV, XEV, YEV, "xev", "yev");
    if (IM == 10) {
        read_line(NOUTC, TOUTSC, TOUTFC, NSPOOLC);
        stations(NSTAC, XEC, YEC, "xec", "yec");
    }
    if (NWS != 0) {
        read_line(NOUTM, TOUTSM, TOUTFM, NSPOOLM);
        stations(NSTAM, XEM, YEM, "xem", "yem");
    }
    read_line(NOUTGE, TOUTSGE, TOUTFGE, NSPOOLGE);
    read_line(NOUTGV, TOUTSGV, TOUTFGV, NSPOOLGV);
    if (IM == 10) read_line(NOUTGC, TOUTSGC, TOUTFGC, NSPOOLGC);
    if (NWS != 0) read_line(NOUTGW, TOUTSGW, TOUTFGW, NSPOOLGW);
}

// Rows 47 to 51 and, for the output forms that carry them, the metadata.
void read_harmonics_solver_metadata() {
    read_line(NFREQ);
    if (NFREQ != 0) {
        hyloma::allocate(NAMEFR, "namefr", NFREQ, std::string());
        hyloma::allocate(HAFREQ, "hafreq", NFREQ, 0.0);
        hyloma::allocate(HAFF, "haff", NFREQ, 0.0);
        hyloma::allocate(HAFACE, "haface", NFREQ, 0.0);
    }
    for (int k = 1; k <= NFREQ; ++k) {
        read_text_line(NAMEFR(k), block_name_length);
        read_line(HAFREQ(k), HAFF(k), HAFACE(k));
    }
    read_line(THAS, THAF, NHAINC, FMV);
    read_line(NHASE, NHASV, NHAGE, NHAGV);
    read_line(NHSTAR, NHSINC);
    read_line(ITITER, ISLDIA, CONVCR, ITMAX);

    outputspecifiers = {NOUTE, NOUTV, NOUTC, NOUTM, NOUTGE, NOUTGV, NOUTGC, NOUTGW, NHSTAR};
    readmetadata = false;
    for (int s : outputspecifiers)
        for (int m : metadatarequired) readmetadata = readmetadata || s == m;
    if (!readmetadata) return;
    for (std::string* t : {&title, &institution, &source, &history, &references, &comments, &host, &convention,
                           &contact, &base_date})
        read_text_line(*t, text_length);
}

}  // namespace

void readcontrolfile(std::string_view filename, bool echo) {
    // 1. Open the file; the open routine reports a missing file or a failed
    // open, and there is nothing to read then.
    linenum = 1;
    int openstatus = 0;
    global::openFileForRead(control_unit, global::trim_trailing_blanks(filename), openstatus);
    if (openstatus != 0) throw hyloma::ProgramStop{hyloma::exit_io};

    // 2. A new reading starts with no array of an earlier one.
    release_arrays();

    // 3. The fixed lines, block by block, each value as written.
    read_identity();
    read_forcing_time_physics();
    read_constituents();
    read_outputs();
    read_harmonics_solver_metadata();

    // 4. The echo when asked for; the file is done.
    if (echo) echocontrolfile(screen);
    io::units::close(control_unit);
}

void readstations(int count, hyloma::Array1<double>& x, hyloma::Array1<double>& y, std::string_view xname,
                  std::string_view yname) {
    if (count == 0) return;
    hyloma::allocate(x, xname, count, 0.0);
    hyloma::allocate(y, yname, count, 0.0);
    for (int i = 1; i <= count; ++i) read_line(x(i), y(i));
}

void parsewaveandicetimeincrements(std::string_view line, int& used) {
    // 1. The words of the 80 columns: runs of characters other than the
    // blank; a comma does not end a word. Each word is taken with its ending
    // blank (none when it runs up to the last column).
    const std::string_view columns = line.substr(0, std::min(line.size(), text_length));
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < columns.size();) {
        if (columns[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = columns.find(' ', i);
        const std::size_t stop = end == std::string_view::npos ? columns.size() : end + 1;
        words.push_back(columns.substr(i, stop - i));
        i = stop;
    }
    // 2. and 3. The wave interval, then the ice interval, each from the next
    // unused word; a word that is not there is the end of the line's values.
    const auto next_word = [&](double& value) {
        if (static_cast<std::size_t>(used) >= words.size()) {
            io::ReadResult result;
            result.status = io::read_end_of_file;
            result.line = file().line_number();
            result.what = "the meteorological line has no word " + std::to_string(used + 1);
            fail_reading(result);
        }
        read_from_text(words[static_cast<std::size_t>(used)], value);
        ++used;
    };
    if (NRS > 0) next_word(RSTIMINC);
    if (NCICE > 0) next_word(CICE_TIMINC);
}

}  // namespace control
