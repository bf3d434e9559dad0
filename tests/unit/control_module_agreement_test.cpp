// The stand-alone control-file reader against the run's own reader, on every
// bundled run control file (tests/cases/*/fort.15 and examples/*/fort.15):
// read_input configures the run from the file, then control::readcontrolfile
// reads it again with the boundary model read_input left behind. Every value
// both hold must agree, value for value (phases and the projection centre
// compared in radians, the form the run keeps them in), and the echo must give
// one line for each line read, with the values each line holds to the
// precision of the echo's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "control/control.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "read_input/read_input.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wetdry/wetdry.hpp"
#include "wind/wind.hpp"

namespace {

namespace fs = std::filesystem;
using Values = std::vector<std::string>;

// Both readers' values are compared as exact text, so the product degrees * deg2rad must give the
// very double the run computes. Another form such as degrees * pi / 180 could differ in the last
// bit and fail.
constexpr double deg2rad = 0.017453292519943295;

// The str overloads turn integers, reals and texts into one string type, so a single list can mix
// them and a failure prints readable values. They must stay above vals, since argument-dependent
// lookup would not find them for int or double.
std::string str(int v) { return std::to_string(v); }
std::string str(double v) {
    // Seventeen significant digits identify a double uniquely, so equal texts mean equal values,
    // without tolerance. Two differences from == follow: 0 and -0 print differently, and NaNs that
    // print alike count as equal. The longest result, such as -1.7976931348623157e+308, has 24
    // characters and fits the buffer.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
std::string str(const std::string& v) { return v; }

template <class... T>
Values vals(const T&... v) {
    // The braces keep the argument order, so position i in a failure message is the i-th name in
    // the row's label.
    return {str(v)...};
}

// Entries 1..n of an array, each through f.
template <class A, class F>
Values each(const A& a, int n, F f) {
    // The arrays are indexed from 1 with parentheses. A zero or negative n gives an empty list and
    // touches no entry, which lets rows for absent data be evaluated.
    Values out;
    for (int i = 1; i <= n; ++i) out.push_back(str(f(a(i))));
    return out;
}
template <class A>
Values each(const A& a, int n) {
    // The generic lambda serves integer, real and text arrays alike; the result is turned into
    // text by whichever str overload fits.
    return each(a, n, [](const auto& x) { return x; });
}
// Entries (1..n1, 1..n2) of a table, constituent by constituent, through f.
template <class F>
Values table(const hyloma::Array2<double>& a, int n1, int n2, F f) {
    // The second index runs fastest, so entry (k, j) lands at position (k-1)*n2 + (j-1) counted
    // from 0. With n2 = 5, a mismatch at position 7 is k = 2, j = 3.
    Values out;
    for (int k = 1; k <= n1; ++k)
        for (int j = 1; j <= n2; ++j) out.push_back(str(f(a(k, j))));
    return out;
}
Values table(const hyloma::Array2<double>& a, int n1, int n2) {
    return table(a, n1, n2, [](double x) { return x; });
}
// Entries (1..n1, j) of a table for the flow-boundary entries j of the
// specified-flux codes.
template <class F>
Values flux_entries(const hyloma::Array2<double>& a, int n1, F f) {
    Values out;
    for (int k = 1; k <= n1; ++k)
        for (int j = 1; j <= boundaries::NVEL; ++j) {
            // Entries with other codes are dropped without a placeholder, so positions count kept
            // entries only: codes 0, 2, 52 give two values per k, for j = 2 and j = 3. The same
            // NVEL and lbcodei select for both readers, so the boundary arrays must not change
            // between the two calls.
            const int c = boundaries::lbcodei(j);
            if (c == 2 || c == 12 || c == 22 || c == 52) out.push_back(str(f(a(k, j))));
        }
    return out;
}
double radians(double degrees) { return degrees * deg2rad; }

// Concatenates the lists in the order given, so one row of the table can cover several arrays.
Values joined(std::initializer_list<Values> parts) {
    Values out;
    for (const Values& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A station list as the run holds it: plane coordinates as read, or
// longitude and latitude in radians.
Values run_stations(int n, const hyloma::Array1<double>& x, const hyloma::Array1<double>& y,
                    const hyloma::Array1<double>& lon, const hyloma::Array1<double>& lat) {
    // The count leads the list, so a differing number of stations shows up as the first value.
    // Then come all first coordinates, followed by all second ones.
    if (mesh::ICS == 1) return joined({vals(n), each(x, n), each(y, n)});
    return joined({vals(n), each(lon, n), each(lat, n)});
}
// A station list as the control module holds it (as written), in the run's
// form.
Values control_stations(int n, const hyloma::Array1<double>& x, const hyloma::Array1<double>& y) {
    // The choice rests on the control module's own ICS, whereas run_stations uses mesh::ICS.
    // Should the two readers disagree on ICS, the station rows fail along with the ICS row.
    if (control::ICS == 1) return joined({vals(n), each(x, n), each(y, n)});
    return joined({vals(n), each(x, n, radians), each(y, n, radians)});
}
// Passes a value through unchanged, for flux_entries, which has no overload without a conversion.
double same(double v) { return v; }

// One value (or list of values) that both readers hold: when it applies
// (judged on the control module's values), how the run holds it, and how the
// control module holds it, brought to the run's form.
struct Shared {
    // The three functions read global state at the moment they are called, not when the table is
    // built. The test therefore calls run right after read_input, and applies and control only
    // after the second reader has finished.
    const char* name;
    std::function<bool()> applies;
    std::function<Values()> run;
    std::function<Values()> control;
};

bool always() { return true; }

// Builds the table of compared values. Inside it an unqualified name such as NWS is the control
// module's, while the run's variables carry their namespace. To cover a new input, add a row whose
// control side applies radians if the run stores the value in radians and the file gives degrees.
std::vector<Shared> shared_values() {
    using namespace control;
    namespace g = global;
    namespace na = nodalattributes;
    // Conditions follow the values that make a line or field present. NRAMP = 5 compares the ramps
    // up to DRAMPTip and skips DRAMPMete, DRAMPWRad and DUnRampMete. The lower TAU0 bound is a
    // single-precision constant widened to double, about -5.98999977: a TAU0 of -5.5 is inside the
    // range, but a double -5.99 lies just below it.
    return {
        {"RUNDES", always, [] { return vals(g::rundes); }, [] { return vals(RUNDES); }},
        {"RUNID", always, [] { return vals(g::runid); }, [] { return vals(RUNID); }},
        {"NFOVER", always, [] { return vals(g::NFOVER); }, [] { return vals(NFOVER); }},
        {"NABOUT", always, [] { return vals(g::NABOUT); }, [] { return vals(NABOUT); }},
        {"NSCREEN", always, [] { return vals(g::NSCREEN); }, [] { return vals(NSCREEN); }},
        {"IHOT", always, [] { return vals(g::IHOT); }, [] { return vals(IHOT); }},
        {"ICS", always, [] { return vals(mesh::ICS); }, [] { return vals(ICS); }},
        {"IM", always, [] { return vals(g::IM); }, [] { return vals(IM); }},
        {"IDEN", [] { return IM == 21 || IM == 31; }, [] { return vals(g::IDEN); }, [] { return vals(IDEN); }},
        {"NOLIBF", always, [] { return vals(na::nolibf); }, [] { return vals(NOLIBF); }},
        {"NOLIFA NOLICA NOLICAT", always, [] { return vals(g::NOLIFA, g::NOLICA, g::NOLICAT); },
         [] { return vals(NOLIFA, NOLICA, NOLICAT); }},
        {"NWP", always, [] { return vals(na::NWP); }, [] { return vals(NWP); }},
        {"NCOR NTIP", always, [] { return vals(g::NCOR, g::NTIP); }, [] { return vals(NCOR, NTIP); }},
        {"NWS NRS NCICE", always, [] { return vals(g::NWS, g::NRS, g::NCICE); },
         [] { return vals(NWS, NRS, NCICE); }},
        {"NRAMP G TAU0", always, [] { return vals(g::NRAMP, g::g, na::Tau0); }, [] { return vals(NRAMP, G, TAU0); }},
        {"TAU0FULLDOMAINMIN MAX", [] { return TAU0 >= static_cast<double>(-5.99f) && TAU0 <= -5.0; },
         [] { return vals(na::tau0fulldomainmin, na::tau0fulldomainmax); },
         [] { return vals(TAU0FULLDOMAINMIN, TAU0FULLDOMAINMAX); }},
        {"DTDP STATIM REFTIM", always, [] { return vals(g::dtdp, g::STATIM, g::reftim); },
         [] { return vals(DTDP, STATIM, REFTIM); }},
        {"WTIMINC", [] { return NWS != 0; }, [] { return vals(wind::wtiminc); }, [] { return vals(WTIMINC); }},
        {"RSTIMINC", [] { return NRS != 0; }, [] { return vals(g::rstiminc); }, [] { return vals(RSTIMINC); }},
        {"CICE_TIMINC", [] { return NCICE != 0; }, [] { return vals(g::cice_timinc); },
         [] { return vals(CICE_TIMINC); }},
        {"storm track", [] { return std::abs(NWS) == 8 || std::abs(NWS) == 19 || std::abs(NWS) == 29; },
         [] { return vals(wind::irefyr, wind::irefmo, wind::irefday, wind::irefhr, wind::stormnumber, wind::bladj); },
         [] { return vals(IREFYR, IREFMO, IREFDAY, IREFHR, StormNumber, BLAdj); }},
        {"RNDAY", always, [] { return vals(g::RNDAY); }, [] { return vals(RNDAY); }},
        {"DRAMP", always, [] { return vals(g::dramp); }, [] { return vals(DRAMP); }},
        {"DRAMPExtFlux FluxSettlingTime", [] { return NRAMP >= 2; },
         [] { return vals(g::drampextflux, g::fluxsettlingtime); },
         [] { return vals(DRAMPExtFlux, FluxSettlingTime); }},
        {"DRAMPIntFlux", [] { return NRAMP >= 3; }, [] { return vals(g::drampintflux); },
         [] { return vals(DRAMPIntFlux); }},
        {"DRAMPElev", [] { return NRAMP >= 4; }, [] { return vals(g::drampelev); }, [] { return vals(DRAMPElev); }},
        {"DRAMPTip", [] { return NRAMP >= 5; }, [] { return vals(g::dramptip); }, [] { return vals(DRAMPTip); }},
        {"DRAMPMete", [] { return NRAMP >= 6; }, [] { return vals(g::drampmete); }, [] { return vals(DRAMPMete); }},
        {"DRAMPWRad", [] { return NRAMP >= 7; }, [] { return vals(g::drampwrad); }, [] { return vals(DRAMPWRad); }},
        {"DUnRampMete", [] { return NRAMP >= 8; }, [] { return vals(g::dunrampmete); },
         [] { return vals(DUnRampMete); }},
        {"A00 B00 C00", always, [] { return vals(gwce::a00, gwce::b00, gwce::c00); },
         [] { return vals(A00, B00, C00); }},
        {"H0", always, [] { return vals(g::h0); }, [] { return vals(H0); }},
        {"NODEDRYMIN NODEWETMIN VELMIN", [] { return NOLIFA == 2; },
         [] { return vals(g::NODEDRYMIN, g::NODEWETMIN, wetdry::velmin); },
         [] { return vals(NODEDRYMIN, NODEWETMIN, VELMIN); }},
        {"SLAM0 SFEA0", always, [] { return vals(mesh::slam0, mesh::sfea0); },
         [] { return vals(radians(mesh::slam0), radians(mesh::sfea0)); }},
        {"TAU", [] { return NOLIBF == 0; }, [] { return vals(na::TAU); }, [] { return vals(TAU); }},
        {"CF", [] { return NOLIBF != 0; }, [] { return vals(na::cf); }, [] { return vals(CF); }},
        {"HBREAK FTHETA FGAMMA", [] { return NOLIBF == 2; }, [] { return vals(na::hbreak, na::ftheta, na::fgamma); },
         [] { return vals(HBREAK, FTHETA, FGAMMA); }},
        {"ESLM", always, [] { return vals(na::eslm); }, [] { return vals(ESLM); }},
        {"ESLC", [] { return IM == 10; }, [] { return vals(na::eslc); }, [] { return vals(ESLC); }},
        {"CORI", always, [] { return vals(g::cori); }, [] { return vals(CORI); }},
        {"NTIF", always, [] { return vals(g::ntif); }, [] { return vals(NTIF); }},
        {"TIPOTAG", always, [] { return each(g::tipotag, g::ntif); }, [] { return each(TIPOTAG, NTIF); }},
        {"TPK AMIGT ETRF FFT", always,
         [] { return joined({each(g::tpk, g::ntif), each(g::amigt, g::ntif), each(g::etrf, g::ntif),
                             each(g::fft, g::ntif)}); },
         [] { return joined({each(TPK, NTIF), each(AMIGT, NTIF), each(ETRF, NTIF), each(FFT, NTIF)}); }},
        {"FACET", always, [] { return each(g::facet, g::ntif); }, [] { return each(FACET, NTIF, radians); }},
        {"NBFR", always, [] { return vals(g::nbfr); }, [] { return vals(NBFR); }},
        {"BOUNTAG", always, [] { return each(g::bountag, g::nbfr); }, [] { return each(BOUNTAG, NBFR); }},
        {"AMIG FF", always, [] { return joined({each(g::amig, g::nbfr), each(g::ff, g::nbfr)}); },
         [] { return joined({each(AMIG, NBFR), each(FF, NBFR)}); }},
        {"FACE", always, [] { return each(g::FACE, g::nbfr); }, [] { return each(FACE, NBFR, radians); }},
        {"elevation block names", always, [] { return each(g::elevalpha, g::nbfr); },
         [] { return each(nbfr_alpha, NBFR); }},
        {"EMO", always, [] { return table(g::emo, g::nbfr, boundaries::neta); },
         [] { return table(EMO, NBFR, boundaries::neta); }},
        {"EFA", always, [] { return table(g::efa, g::nbfr, boundaries::neta); },
         [] { return table(EFA, NBFR, boundaries::neta, radians); }},
        {"ANGINN", always, [] { return vals(boundaries::ANGINN); }, [] { return vals(ANGINN); }},
        {"NFFR", [] { return boundaries::nfluxf != 0; }, [] { return vals(g::nffr); }, [] { return vals(NFFR); }},
        {"FBOUNTAG", [] { return boundaries::nfluxf != 0; }, [] { return each(g::fbountag, std::max(g::nffr, 0)); },
         [] { return each(FBOUNTAG, NFFR); }},
        {"FAMIG FFF", [] { return boundaries::nfluxf != 0; },
         [] { return joined({each(g::famig, g::nffr), each(g::fff, g::nffr)}); },
         [] { return joined({each(FAMIG, NFFR), each(FFF, NFFR)}); }},
        {"FFACE", [] { return boundaries::nfluxf != 0; }, [] { return each(g::fface, g::nffr); },
         [] { return each(FFACE, NFFR, radians); }},
        {"QNAM", [] { return boundaries::nfluxf != 0; }, [] { return flux_entries(g::qnam, g::nffr, same); },
         [] { return flux_entries(QNAM, NFFR, same); }},
        {"QNPH", [] { return boundaries::nfluxf != 0; }, [] { return flux_entries(g::qnph, g::nffr, same); },
         [] { return flux_entries(QNPH, NFFR, radians); }},
        {"elevation station output", always, [] { return vals(g::NOUTE, g::toutse, g::toutfe, g::nspoole); },
         [] { return vals(NOUTE, TOUTSE, TOUTFE, NSPOOLE); }},
        {"elevation stations", always, [] { return run_stations(g::NSTAE, g::xel, g::yel, g::slel, g::sfel); },
         [] { return control_stations(NSTAE, XEL, YEL); }},
        {"velocity station output", always, [] { return vals(g::NOUTV, g::toutsv, g::toutfv, g::nspoolv); },
         [] { return vals(NOUTV, TOUTSV, TOUTFV, NSPOOLV); }},
        {"velocity stations", always, [] { return run_stations(g::NSTAV, g::xev, g::yev, g::slev, g::sfev); },
         [] { return control_stations(NSTAV, XEV, YEV); }},
        {"concentration station output", [] { return IM == 10; },
         [] {
             // Positions 0 to 3 of the list are the output settings, position 4 is the station
             // count and the coordinates follow, which helps to place a mismatch.
             return joined({vals(g::NOUTC, g::toutsc, g::toutfc, g::nspoolc),
                            run_stations(g::nstac, g::xec, g::yec, g::slec, g::sfec)});
         },
         [] { return joined({vals(NOUTC, TOUTSC, TOUTFC, NSPOOLC), control_stations(NSTAC, XEC, YEC)}); }},
        {"meteorological station output", [] { return NWS != 0; },
         [] {
             // Same arrangement as for the concentration stations. With two stations the list has
             // nine values, and the last one is the second coordinate of station 2.
             return joined({vals(g::NOUTM, g::toutsm, g::toutfm, g::nspoolm),
                            run_stations(g::nstam, g::xem, g::yem, g::slem, g::sfem)});
         },
         [] { return joined({vals(NOUTM, TOUTSM, TOUTFM, NSPOOLM), control_stations(NSTAM, XEM, YEM)}); }},
        {"full-domain elevation and velocity output", always,
         [] {
             // Two groups of four: positions 0 to 3 belong to elevation, 4 to 7 to velocity.
             return vals(g::NOUTGE, g::toutsge, g::toutfge, g::nspoolge, g::NOUTGV, g::toutsgv, g::toutfgv,
                         g::nspoolgv);
         },
         [] { return vals(NOUTGE, TOUTSGE, TOUTFGE, NSPOOLGE, NOUTGV, TOUTSGV, TOUTFGV, NSPOOLGV); }},
        {"full-domain concentration output", [] { return IM == 10; },
         [] { return vals(g::noutgc, g::toutsgc, g::toutfgc, g::nspoolgc); },
         [] { return vals(NOUTGC, TOUTSGC, TOUTFGC, NSPOOLGC); }},
        {"full-domain meteorological output", [] { return NWS != 0; },
         [] { return vals(g::NOUTGW, g::toutsgw, g::toutfgw, g::nspoolgw); },
         [] { return vals(NOUTGW, TOUTSGW, TOUTFGW, NSPOOLGW); }},
        {"NFREQ", always, [] { return vals(harm::NFREQ); }, [] { return vals(NFREQ); }},
        {"harmonic constituents", always,
         [] {
             // The four arrays are compared as held. Unlike FACE, EFA, FFACE and QNPH, HAFACE gets
             // no conversion on the control side, because both readers are expected to keep it in
             // the same unit.
             const int n = harm::NFREQ;
             return joined({each(harm::namefr, n), each(harm::hafreq, n), each(harm::haff, n), each(harm::haface, n)});
         },
         [] { return joined({each(NAMEFR, NFREQ), each(HAFREQ, NFREQ), each(HAFF, NFREQ), each(HAFACE, NFREQ)}); }},
        {"THAS THAF NHAINC FMV", always, [] { return vals(harm::thas, harm::thaf, harm::nhainc, harm::fmv); },
         [] { return vals(THAS, THAF, NHAINC, FMV); }},
        {"NHASE NHASV NHAGE NHAGV", always, [] { return vals(harm::NHASE, harm::NHASV, harm::NHAGE, harm::NHAGV); },
         [] { return vals(NHASE, NHASV, NHAGE, NHAGV); }},
        {"NHSTAR", always, [] { return vals(g::NHSTAR); }, [] { return vals(NHSTAR); }},
        {"ITITER ISLDIA CONVCR ITMAX", always, [] { return vals(g::ititer, gwce::ISLDIA, gwce::convcr, gwce::itmax); },
         [] { return vals(ITITER, ISLDIA, CONVCR, ITMAX); }},
    };
}

// Searches both directory trees at any depth for files named exactly fort.15. The iterator throws
// if a root does not exist, so a wrong build setting ends the test with an error.
std::vector<fs::path> bundled_control_files() {
    std::vector<fs::path> files;
    for (const char* root : {HYLOMA_CASES_DIR, HYLOMA_EXAMPLES_DIR})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().filename() == "fort.15") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes each run of the test visit the
    // files in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> lines_of(const std::string& text) {
    // Blank lines are kept, so index n stays line n + 1 of the file. A final newline adds no extra
    // entry: "a\n\nb\n" gives three lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    // An all-blank text needs its own answer, since substr would throw on a start position of
    // npos. Only spaces are trimmed, not tabs.
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Splits fixed-point fields that the layout wrote without a blank between
// them ("1.00020.250"), each with as many decimals as the last.
void split_joined_fields(const std::string& w, std::vector<std::string>& out) {
    const auto last_point = w.rfind('.');
    // A word with an exponent, with a single point or with none is one field and is kept whole.
    // Only a second point shows that fields ran together.
    if (w.find_first_of("Ee") != std::string::npos || w.find('.') == last_point) {
        out.push_back(w);
        return;
    }
    // For "1.00020.250" the last point is at index 7 of 11 characters, so decimals is 3. The first
    // field then ends three digits after its point, at index 5, giving "1.000", and the remainder
    // is "20.250".
    const std::size_t decimals = w.size() - last_point - 1;
    std::size_t start = 0;
    while (start < w.size()) {
        const std::size_t point = w.find('.', start);
        // A remainder without a point is taken whole. Every pass therefore moves start forward,
        // and the loop ends.
        const std::size_t end = point == std::string::npos ? w.size() : std::min(w.size(), point + 1 + decimals);
        out.push_back(w.substr(start, end - start));
        start = end;
    }
}

// The words of a value list: runs of characters other than blanks and
// commas.
std::vector<std::string> words(std::string_view s, bool split_fields = false) {
    std::vector<std::string> out;
    std::string w;
    // Ends the current word. The empty check makes a run of separators count as one, so ", "
    // between two numbers yields no empty word.
    auto flush = [&] {
        if (w.empty()) return;
        if (split_fields) split_joined_fields(w, out);
        else out.push_back(w);
        w.clear();
    };
    for (char c : s) {
        if (c == ' ' || c == ',' || c == '\t') flush();
        else w += c;
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return out;
}

bool is_number(const std::string& w, double& v) {
    // strtod stops at the first character it cannot use, so the word is a number only if that is
    // the terminator: "12abc" is refused. The empty word needs its own check because nothing is
    // left over there either. A Fortran exponent written with D, as in 1.0D-3, is refused too.
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return !w.empty() && *end == '\0';
}

// Half a unit of the last digit an echoed number shows.
double resolution(const std::string& w) {
    // "1.50E+02" has two decimals and exponent 2, giving 0.5 * 10^0 = 0.5, and "0.250" gives
    // 0.0005. A word without a point, such as "42", gives 0.5, so an integer that is off by one
    // still fails.
    const auto e = w.find_first_of("Ee");
    const std::string mantissa = w.substr(0, e);
    const auto point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(w.c_str() + e + 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// An echo line holds the values of its file line: numbers to the echo's
// precision, texts as the file line begins.
void expect_echo_matches(const std::string& echo, const std::string& file_line, int n) {
    SCOPED_TRACE("line " + std::to_string(n) + ": echo '" + echo + "', file '" + file_line + "'");
    // The metadata lines are texts with no comment.
    std::size_t comment = echo.rfind('!');
    // The cut falls before the closing "1 dtdp". Left in, the word dtdp would not parse as a
    // number and the whole line would be compared as text. With neither mark found, comment is
    // npos and the whole line counts as values.
    if (echo.ends_with("1 dtdp")) comment = echo.rfind("1 dtdp");
    const std::string value_part = echo.substr(0, comment);
    // Only the echo is split into joined fields; the words of the file line are taken as its
    // writer separated them.
    const std::vector<std::string> echoed = words(value_part, true);
    std::vector<double> numbers;
    for (const std::string& w : echoed) {
        double v = 0.0;
        // One word that is not a number makes the entire line a text, even after numbers have been
        // collected. That is why the numeric comparison waits until all the words are parsed.
        if (!is_number(w, v)) {
            // A text line: the file line begins with the text echoed.
            EXPECT_TRUE(trim(file_line).starts_with(trim(value_part)));
            return;
        }
        numbers.push_back(v);
    }
    const std::vector<std::string> written = words(file_line);
    // The file line may have more words than the echo, for instance its own trailing comment, but
    // not fewer. The assertion also guards the indexing of written below.
    ASSERT_GE(written.size(), echoed.size());
    for (std::size_t i = 0; i < echoed.size(); ++i) {
        double w = 0.0;
        ASSERT_TRUE(is_number(written[i], w)) << written[i];
        // A value exactly halfway between two echoed digits differs by the full resolution: 0.0125
        // echoed as 0.013 is off by 0.0005. The factor 1 + 1e-9 and the relative term keep binary
        // rounding from failing such a case.
        EXPECT_NEAR(numbers[i], w, resolution(echoed[i]) * (1.0 + 1e-9) + 1e-12 * std::abs(w)) << echoed[i];
    }
}

class ControlModuleAgreement : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // Called once, after the base class has set up; back_to_mark at the top of the file loop
        // is its counterpart.
        mark_state();
    }
    void TearDown() override {
        // Closing here covers a test that an ASSERT left early, with units still open. It comes
        // before the base class tears down.
        for (int unit : {14, 15, echo_unit}) io::units::close(unit);
        LogCapture::TearDown();
    }
    // Must differ from 14 and 15, the other units the test closes, and from the test's screen
    // unit.
    static constexpr int echo_unit = 997;
};

// Each file goes through both readers, then the comparison, then the echo check. The order matters
// because the second reader uses the boundary data left by the first, and the echo prints what the
// second one read. An EXPECT failure lets the remaining files run, whereas a failed ASSERT in this
// body ends the test.
TEST_F(ControlModuleAgreement, EveryBundledControlFileReadsAlikeAndEchoesAsWritten) {
    const std::vector<fs::path> files = bundled_control_files();
    // Keeps the test from passing with an empty loop when the search finds nothing.
    ASSERT_GE(files.size(), 3u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        for (int unit : {14, 15, echo_unit}) io::units::close(unit);
        // The logging unit and message source are set after this call, so that nothing it puts
        // back can override them for the next file.
        back_to_mark();
        global::initlogging();
        global::screenunit = test_screen_unit;
        global::setmessagesource("caller");

        // The run's reader, on a copy of the case.
        testing_support::TempDir run;
        // Working on a copy keeps the bundled case untouched, as the echo is written into the same
        // directory. The copy is recursive so that input in subdirectories comes along.
        fs::copy(file.parent_path(), run.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        sizes::INPUTDIR = sizes::GLOBALDIR = sizes::LOCALDIR = run.path().string();
        sizes::meshfilename = (run / "fort.14").string();
        sizes::meshtype = 1;
        // The reader's screen output is captured and dropped. GoogleTest allows one stdout capture
        // at a time, so each capture must be fetched before the next begins.
        testing::internal::CaptureStdout();
        const int run_stop = testing_support::stop_status([] { read_input(); });
        testing::internal::GetCapturedStdout();
        // A version without the feature a file asks for refuses it only
        // once every line is read.
        EXPECT_TRUE(run_stop == -1 || log().find("is not available in this version") != std::string::npos ||
                    log().find("is not supported by this HYLOMA executable") != std::string::npos)
            << run_stop << log();
        // Releases the control file's unit before the second reader opens the same file.
        io::units::close(15);
        const std::vector<Shared> table = shared_values();
        std::vector<Values> run_values;
        // The snapshot must precede readcontrolfile. The projection centre row reads mesh::slam0
        // and mesh::sfea0 on both sides, so evaluated at one moment the sides would differ by the
        // factor deg2rad unless zero. The rows run here without asking applies, which depends on
        // values not yet read, so each run function must cope with data the file does not use.
        for (const Shared& s : table) run_values.push_back(s.run());

        // The stand-alone reader on the same file, with the boundary model
        // the run left.
        testing::internal::CaptureStdout();
        const int control_stop = testing_support::stop_status([&] {
            control::readcontrolfile((run / "fort.15").string(), false);
        });
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(control_stop, -1);
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The control module's values are now those of this file, so the conditions can be
            // judged.
            if (!table[i].applies()) continue;
            EXPECT_EQ(run_values[i], table[i].control()) << table[i].name;
        }

        // The echo: one line for each line read, each with its values.
        ASSERT_EQ(io::units::open(echo_unit, (run / "echo").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
        testing::internal::CaptureStdout();
        control::echocontrolfile(echo_unit);
        // The captured text is compared whole, so anything else the echo printed to the screen
        // would fail the check.
        const std::string header = testing::internal::GetCapturedStdout();
        io::units::close(echo_unit);
        // linenum stands one past the last line read. With linenum at 61, 60 lines were read and
        // echoed, while the header shows 61 itself.
        const int lines_read = control::linenum - 1;
        char expected_header[96];
        std::snprintf(expected_header, sizeof expected_header,
                      " INFO: Echoing control file after reading  %11d  lines.\n", control::linenum);
        EXPECT_EQ(header, expected_header);
        const std::vector<std::string> echo = lines_of(testing_support::read_file(run / "echo"));
        const std::vector<std::string> written = lines_of(testing_support::read_file(run / "fort.15"));
        ASSERT_EQ(static_cast<int>(echo.size()), lines_read);
        // The file may go on after the last line the reader needs, so it may be longer than the
        // echo. Together with the size check above, this keeps both indexes in the loop within
        // range.
        ASSERT_GE(static_cast<int>(written.size()), lines_read);
        for (int n = 0; n < lines_read; ++n) expect_echo_matches(echo[n], written[n], n + 1);
    }
}

}  // namespace
