// The echo of module control: the control file written back from the values
// the module holds, one line for each line read, each line's values in a
// fixed layout followed by a comment that names them.
//
// The echo counts its lines against control::linenum and ends as soon as it
// has written as many lines as were read. After a complete reading that is
// the whole file; after a fault, the lines read so far and the failing line.
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "control/control.hpp"
#include "global/messages.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "wind/wind.hpp"

namespace control {

namespace {

// Thrown when the echo has written as many lines as were read.
struct EchoComplete {};

// Writes one echo line and counts it.
void put(int unit, std::string_view text) {
    // The line goes out before the count is checked, so the last line read, which after a fault is
    // the failing one, still appears in the echo. A check placed first would drop it.
    io::units::write_line(unit, text);
    ++echoline;
    // echoline starts at 1, so after k lines it holds k + 1. With linenum 3, the third line raises
    // it to 4, which exceeds 3, and the exception unwinds every echo function at once. Each layout
    // below therefore has to give exactly the lines the file has: one too many or too few shifts
    // the point where the echo ends.
    if (echoline > linenum) throw EchoComplete{};
}

// Formats the values into a single line and hands it to the put above, so formatted lines are
// counted like plain ones and can end the echo in the same way.
template <class... A>
void put(int unit, const io::Format& f, const A&... values) {
    put(unit, io::format(f, values...));
}

// A value that gives no layout, met by the echo: the message on the echo's
// unit and a stop.
[[noreturn]] void refuse(int unit, std::string_view what, int value) {
    // The message goes straight to write_line and not through put, so it is not counted and cannot
    // be cut off by EchoComplete. An NWS of 9 gives "ERROR: The value of nws is 9 but this is not
    // a valid value." The flush comes before the throw because ProgramStop passes the handler in
    // echocontrolfile and skips the flushes at its end.
    static const io::Format message("(a,i0,a)");
    io::units::write_line(unit, io::format(message, what, value, " but this is not a valid value."));
    io::units::flush(unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

using global::trimmed;

// An 80-character comment text: a longer one keeps its first 80 characters.
std::string comment_text(std::string text) {
    if (text.size() > text_length) text.resize(text_length);
    return text;
}

// One counted line per station, from index 1 to count; a count of 0 writes nothing. Because it
// goes through put it can throw EchoComplete, so a caller has to be ready to catch that.
void write_stations(int count, const hyloma::Array1<double>& x, const hyloma::Array1<double>& y, int unit) {
    static const io::Format station(R"f((2f15.7,10x,"! lon lat"))f");
    for (int i = 1; i <= count; ++i) put(unit, station, x(i), y(i));
}

// Rows 1 to 14.
void echo_identity(int unit) {
    static const io::Format rundes(R"f((A,10x,"! rundes"))f");
    static const io::Format runid(R"f((A,10x,"! runid"))f");
    // The quoted text in each layout is the trailing comment and 10x the ten blanks before it: an
    // NFOVER of 1 becomes "1", ten blanks and "! nfover".
    static const io::Format nfover(R"f((i0,10x,"! nfover"))f");
    static const io::Format nabout(R"f((i0,10x,"! nabout"))f");
    static const io::Format nscreen(R"f((i0, 10x, "! nscreen"))f");
    static const io::Format ihot(R"f((i0,10x,"! ihot"))f");
    static const io::Format ics(R"f((i0, 10x, "! ics"))f");
    static const io::Format im(R"f((i0, 10x, "! im"))f");
    static const io::Format iden(R"f((i0, 10x, "! iden"))f");
    static const io::Format nolibf(R"f((i0, 10x, "! nolibf"))f");
    static const io::Format nolifa(R"f((i0, 10x, "! nolifa"))f");
    static const io::Format nolica(R"f((i0, 10x, "! nolica"))f");
    static const io::Format nolicat(R"f((i0, 10x, "! nolicat"))f");
    static const io::Format nwp(R"f((i0, 10x, "! nwp"))f");
    static const io::Format name(R"f((a, 10x, "! attrname"))f");
    put(unit, rundes, trimmed(RUNDES));
    put(unit, runid, trimmed(RUNID));
    put(unit, nfover, NFOVER);
    put(unit, nabout, NABOUT);
    put(unit, nscreen, NSCREEN);
    put(unit, ihot, IHOT);
    put(unit, ics, ICS);
    put(unit, im, IM);
    // This row exists only for these two values of IM. In other runs IDEN has no line, and writing
    // one would push each later row one place down against linenum.
    if (IM == 21 || IM == 31) put(unit, iden, IDEN);
    put(unit, nolibf, NOLIBF);
    put(unit, nolifa, NOLIFA);
    put(unit, nolica, NOLICA);
    put(unit, nolicat, NOLICAT);
    put(unit, nwp, NWP);
    // One line per attribute name, so NWP also sets how many lines the count advances here; with 0
    // the line of NWP is the last of this group.
    for (int k = 1; k <= NWP; ++k) put(unit, name, trimmed(attrname(k)));
}

// Row 24: the values of the meteorological kind with their names, then the
// wave and ice intervals.
void echo_meteorological_line(int unit) {
    std::string values;
    std::string names;
    // The sign of NWS plays no part in the layout, so -8 and 8 share a case. Kinds 0 and 1 bring
    // no values of their own; kind 0 gets here when only the wave or ice part is set.
    switch (std::abs(NWS)) {
        case 0:
        case 1:
            break;
        case 2: case 4: case 5: case 7: case 10: case 11: case 12: case 15: case 16:
            values = io::list_line(WTIMINC);
            names = " ! wtiminc";
            break;
        case 3:
            // Kind 3 takes two lines: the reference time is written and counted here, then the
            // case falls through to the grid line it shares with kind 6. If the reading stopped at
            // the first of them, put throws and the grid line is not written.
            put(unit, trimmed(io::list_line(IREFYR, IREFMO, IREFDAY, IREFHR, IREFMIN, REFSEC)) +
                          " ! irefyr,irefmo,irefday,irefhr,irefmin,refsec");
            [[fallthrough]];
        case 6:
            values = io::list_line(wind::nwlat, wind::nwlon, wind::wlatmax, wind::wlonmin, wind::wlatinc,
                                   wind::wloninc, WTIMINC);
            names = " ! nwlat,nwlon,wlatmax,wlonmin,wlatinc,wloninc,wtiminc";
            break;
        case 8:
        case 19:
            values = io::list_line(IREFYR, IREFMO, IREFDAY, IREFHR, StormNumber, BLAdj);
            names = " ! irefyr,irefmo,irefday,irefhr,stormnumber,bladj";
            break;
        case 29:
            values = io::list_line(IREFYR, IREFMO, IREFDAY, IREFHR, StormNumber, BLAdj, WTIMINC, PureVortex,
                                   PureBackground);
            // This text has 85 characters, so comment_text cuts it to 80 and it ends in
            // "purebackg". Only the comment is shortened; the values are kept whole.
            names = comment_text(" ! irefyr,irefmo,irefday,irefhr,stormnumber,bladj,wtiminc, purevortex, purebackground");
            break;
        default:
            refuse(unit, "ERROR: The value of nws is ", NWS);
    }
    // The wave interval is appended before the ice interval, to the values and to the names alike,
    // so the two stay in step. After kind 29 the comment is already full and has no room for
    // further names, though the values are still written.
    if (NRS > 0) {
        values = trimmed(values) + " " + io::list_line(RSTIMINC);
        names = comment_text(trimmed(names) + ",rstiminc");
    }
    if (NCICE > 0) {
        values = trimmed(values) + " " + io::list_line(CICE_TIMINC);
        names = comment_text(trimmed(names) + ",cice_timinc");
    }
    put(unit, trimmed(values) + trimmed(names));
}

// The ramp line: as many durations as NRAMP asks for, then the comment that
// names them.
void echo_ramp_line(int unit) {
    static const io::Format durations("(9f6.3)");
    // Indexed directly by NRAMP. Entries 0 and 1 are the same because both write the single value
    // DRAMP; from 2 on, entry n names n + 1 values.
    static const std::vector<std::string> comments = {
        "! dramp",
        "! dramp",
        "! dramp,drampextflux,fluxsettlingtime",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux, drampelev",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux,drampelev,dramptip",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux,drampelev,dramptip,drampmete",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux,drampelev,dramptip,drampmete,drampwrad",
        "! dramp,drampextflux,fluxsettlingtime,drampintflux,drampelev,dramptip,drampmete,drampwrad,drampunmete",
    };
    // This check has to come first: NRAMP is used below both as an index into the nine comments
    // and as the length of the span over the nine values.
    if (NRAMP < 0 || NRAMP > 8) refuse(unit, "ERROR: The value of nramp is ", NRAMP);
    // The order is that of the names in the comments. Only a leading part of the array is written,
    // so a value moved here would appear under another name.
    const io::Value all[] = {DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev,
                             DRAMPTip, DRAMPMete, DRAMPWRad, DUnRampMete};
    // From 2 on there is one value more than NRAMP, since the external flux ramp comes with its
    // settling time: 2 gives three values, 8 gives all nine, while 0 and 1 give one.
    const std::size_t present = NRAMP <= 1 ? 1 : static_cast<std::size_t>(NRAMP) + 1;
    // The ten blanks are added by hand, in place of the 10x of the other layouts, because both the
    // number of values and the comment vary.
    put(unit, io::format(durations, std::span<const io::Value>(all, present)) + std::string(10, ' ') +
                  comments[static_cast<std::size_t>(NRAMP)]);
}

// Rows 15 to 32.
void echo_forcing_time_physics(int unit) {
    static const io::Format ncor(R"f((i0, 10x, "! ncor"))f");
    static const io::Format ntip(R"f((i0, 10x, "! ntip"))f");
    static const io::Format nws(R"f((i0, 10x, "! nws"))f");
    static const io::Format nramp(R"f((i0, 10x, "! nramp"))f");
    static const io::Format g(R"f((f10.5, 10x, "! g"))f");
    static const io::Format tau0(R"f((f6.3, 10x, "! tau0"))f");
    static const io::Format tau0_bounds(R"f((f6.3, f6.3, 10x, "! tau0fulldomainmin tau0fulldomainmax"))f");
    static const io::Format dtdp(R"f((f15.7, 10x, "1 dtdp"))f");
    static const io::Format statim(R"f((f15.7, 10x, "! statim"))f");
    static const io::Format reftim(R"f((f15.7, 10x, "! reftim"))f");
    static const io::Format rnday(R"f((e20.10, 10x, "! rnday"))f");
    static const io::Format weights(R"f((3f6.3, 10x, "! a00, b00, c00"))f");
    static const io::Format h0_wetting(R"f((f15.7, i2, i2, f6.3, 10x, "! h0, int, int, velmin"))f");
    static const io::Format h0(R"f((f15.7,10x,"! h0"))f");
    static const io::Format centre(R"f((2f15.7,10x,"! slam0, sfea0"))f");
    static const io::Format tau(R"f((f15.7,10x,"! tau"))f");
    static const io::Format cf(R"f((f15.7,10x,"! cf"))f");
    static const io::Format hybrid(R"f((4f15.7,10x,"! cf, hbreak, ftheta, fgamma"))f");
    static const io::Format eslm_eslc(R"f((2f15.7,10x,"! eslm, eslc"))f");
    static const io::Format eslm(R"f((f15.7,10x,"! eslm"))f");
    static const io::Format cori(R"f((f15.7,10x,"! cori"))f");

    put(unit, ncor, NCOR);
    put(unit, ntip, NTIP);
    // NWS as written: the three parts packed again.
    const int packed = 1000 * NCICE + 100 * NRS + std::abs(NWS);
    // The sign of NWS is put on the whole packed number, after the parts are added. NWS -8 with
    // NRS 3 and NCICE 0 packs to 308 and is written as -308; adding a negative NWS to the other
    // parts would give 292.
    put(unit, nws, NWS < 0 ? -packed : packed);
    put(unit, nramp, NRAMP);
    put(unit, g, G);
    put(unit, tau0, TAU0);
    // The lower limit is -5.99 rounded to single precision, about -5.9899998, so a double of
    // exactly -5.99 lies just outside the range. Dropping the cast would move the limit and with
    // it the presence of this line.
    if (TAU0 >= static_cast<double>(-5.99f) && TAU0 <= -5.0) put(unit, tau0_bounds, TAU0FULLDOMAINMIN, TAU0FULLDOMAINMAX);
    put(unit, dtdp, DTDP);
    put(unit, statim, STATIM);
    put(unit, reftim, REFTIM);
    // One non-zero part is enough for the line to exist, so a run with waves or ice but no wind
    // still has it.
    if (NWS != 0 || NRS != 0 || NCICE != 0) echo_meteorological_line(unit);
    put(unit, rnday, RNDAY);
    echo_ramp_line(unit);
    put(unit, weights, A00, B00, C00);
    if (NOLIFA == 2) put(unit, h0_wetting, H0, NODEDRYMIN, NODEWETMIN, VELMIN);
    else put(unit, h0, H0);
    put(unit, centre, mesh::slam0, mesh::sfea0);
    // The friction line holds one value for 0 and 1 and four for 2. Another NOLIBF has no layout
    // to choose, so the program stops here.
    switch (NOLIBF) {
        case 0: put(unit, tau, TAU); break;
        case 1: put(unit, cf, CF); break;
        case 2: put(unit, hybrid, CF, HBREAK, FTHETA, FGAMMA); break;
        default: refuse(unit, "ERROR: the value of nolibf is ", NOLIBF);
    }
    if (IM == 10) put(unit, eslm_eslc, ESLM, ESLC);
    else put(unit, eslm, ESLM);
    put(unit, cori, CORI);
}

// Rows 33 to 36.
void echo_constituents(int unit) {
    static const io::Format ntif(R"f((i0,10x, "! ntif"))f");
    static const io::Format tipotag(R"f((a5,10x,"! tipotag"))f");
    static const io::Format potential(R"f((5f15.7,10x,"! tpk(i),amigt(i),etrf(i),fft(i),facet(i)"))f");
    static const io::Format nbfr(R"f((i0,10x,"! nbfr"))f");
    static const io::Format bountag(R"f((a5,10x,"! bountag"))f");
    static const io::Format boundary(R"f((3f15.7,10x,"! amig(i),ff(i),face(i)"))f");
    static const io::Format alpha(R"f((a10,10x,"! alpha(i)"))f");
    static const io::Format emo_efa(R"f((2f15.7,10x,"! emo(i,j), efa(i,j)"))f");
    static const io::Format anginn(R"f((f15.7,10x,"! anginn"))f");
    static const io::Format nffr(R"f((i0,10x,"! nffr"))f");
    static const io::Format fbountag(R"f((a5,10x,"! fbountag(i)"))f");
    static const io::Format flux(R"f((3f6.3,10x,"! famig(i),fff(i),fface(i)"))f");
    static const io::Format flux_alpha(R"f((a10,10x,"! nffr_alpha(i)"))f");
    static const io::Format qnam_qnph(R"f((2f6.3,10x,"! qnam(i,j), qnph(i,j)"))f");

    put(unit, ntif, NTIF);
    for (int k = 1; k <= NTIF; ++k) {
        put(unit, tipotag, trimmed(TIPOTAG(k)));
        put(unit, potential, TPK(k), AMIGT(k), ETRF(k), FFT(k), FACET(k));
    }
    put(unit, nbfr, NBFR);
    for (int k = 1; k <= NBFR; ++k) {
        put(unit, bountag, trimmed(BOUNTAG(k)));
        put(unit, boundary, AMIG(k), FF(k), FACE(k));
    }
    // A second pass over the same constituents: the first gave two lines for each, this one gives
    // a tag and one line per elevation-boundary node. With NBFR 2 and neta 3 the passes write 4
    // and 8 lines.
    for (int k = 1; k <= NBFR; ++k) {
        put(unit, alpha, nbfr_alpha(k));
        for (int j = 1; j <= boundaries::neta; ++j) put(unit, emo_efa, EMO(k, j), EFA(k, j));
    }
    put(unit, anginn, ANGINN);
    // Without a flux boundary that needs them, the flux rows are absent altogether, including the
    // line of NFFR.
    if (boundaries::nfluxf == 0) return;
    put(unit, nffr, NFFR);
    // An NFFR of 0 or -1 runs neither loop, so its own line is then the last of this group.
    for (int k = 1; k <= NFFR; ++k) {
        put(unit, fbountag, FBOUNTAG(k));
        put(unit, flux, FAMIG(k), FFF(k), FFACE(k));
    }
    for (int k = 1; k <= NFFR; ++k) {
        put(unit, flux_alpha, nffr_alpha(k));
        for (int j = 1; j <= boundaries::NVEL; ++j) {
            const int code = boundaries::lbcodei(j);
            // Only flow-boundary entries with these four codes have a line. The others are passed
            // over without being counted, so the lines per constituent can be fewer than NVEL.
            if (code == 2 || code == 12 || code == 22 || code == 52) put(unit, qnam_qnph, QNAM(k, j), QNPH(k, j));
        }
    }
}

// Rows 37 to 46.
void echo_outputs(int unit) {
    static const io::Format elevation(R"f((i0,1x,2f6.3,1x,i0,10x,"! noute,toutse,toutfe,nspoole"))f");
    static const io::Format nstae(R"f((i0,10x,"! nstae"))f");
    static const io::Format velocity(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutv,toutsv,toutfv,nspoolv"))f");
    static const io::Format nstav(R"f((i0,10x,"! nstav"))f");
    static const io::Format concentration(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutc,toutsc,toutfc,nspoolc"))f");
    static const io::Format nstac(R"f((i0,10x,"! nstac"))f");
    static const io::Format meteorological(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutm,toutsm,toutfm,nspoolm"))f");
    static const io::Format nstam(R"f((i0,10x,"! nstam"))f");
    static const io::Format ge(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutge,toutsge,toutfge,nspoolge"))f");
    static const io::Format gv(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutgv,toutsgv,toutfgv,nspoolgv"))f");
    static const io::Format gc(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutgc,toutsgc,toutfgc,nspoolgc"))f");
    static const io::Format gw(R"f((i0,1x,2f15.7,1x,i0,10x,"! noutgw,toutsgw,toutfgw,nspoolgw"))f");

    put(unit, elevation, NOUTE, TOUTSE, TOUTFE, NSPOOLE);
    put(unit, nstae, NSTAE);
    // A station group is its control line, the station count and one line per station: with NSTAE
    // 2 the elevation group takes four lines.
    write_stations(NSTAE, XEL, YEL, unit);
    put(unit, velocity, NOUTV, TOUTSV, TOUTFV, NSPOOLV);
    put(unit, nstav, NSTAV);
    write_stations(NSTAV, XEV, YEV, unit);
    if (IM == 10) {
        put(unit, concentration, NOUTC, TOUTSC, TOUTFC, NSPOOLC);
        put(unit, nstac, NSTAC);
        write_stations(NSTAC, XEC, YEC, unit);
    }
    // NWS is here the meteorological part alone, without NRS and NCICE. A run with only waves or
    // ice therefore has the interval line of row 24 but not this group.
    if (NWS != 0) {
        put(unit, meteorological, NOUTM, TOUTSM, TOUTFM, NSPOOLM);
        put(unit, nstam, NSTAM);
        write_stations(NSTAM, XEM, YEM, unit);
    }
    // The groups from here on have no station list, only a single line each; the last two depend
    // on the same conditions as their station groups above.
    put(unit, ge, NOUTGE, TOUTSGE, TOUTFGE, NSPOOLGE);
    put(unit, gv, NOUTGV, TOUTSGV, TOUTFGV, NSPOOLGV);
    if (IM == 10) put(unit, gc, NOUTGC, TOUTSGC, TOUTFGC, NSPOOLGC);
    if (NWS != 0) put(unit, gw, NOUTGW, TOUTSGW, TOUTFGW, NSPOOLGW);
}

// Rows 47 to 51 and the metadata lines.
void echo_harmonics_solver_metadata(int unit) {
    static const io::Format nfreq(R"f((i0,10x,"! nfreq"))f");
    static const io::Format namefr(R"f((a10,10x,"! namefr(i)"))f");
    static const io::Format frequency(R"f((3f15.7,10x,"! hafreq(i),haff(i),haface(i)"))f");
    static const io::Format window(R"f((2f15.7,1x,i0,1x,f15.7,10x,"! thas,thaf,nhainc,fmv"))f");
    static const io::Format switches(R"f((i0,1x,i0,1x,i0,1x,i0,10x,"! nhase,nhasv,nhage,nhagv"))f");
    static const io::Format hotstart(R"f((i0,1x,i0,10x,"! nhstar,nhsinc"))f");
    static const io::Format solver(R"f((i0,1x,i0,f15.7,1x,i0,10x,"! ititer,isldia,convcr,itmax"))f");
    static const io::Format metadata("(a)");

    put(unit, nfreq, NFREQ);
    for (int k = 1; k <= NFREQ; ++k) {
        put(unit, namefr, NAMEFR(k));
        put(unit, frequency, HAFREQ(k), HAFF(k), HAFACE(k));
    }
    put(unit, window, THAS, THAF, NHAINC, FMV);
    put(unit, switches, NHASE, NHASV, NHAGE, NHAGV);
    put(unit, hotstart, NHSTAR, NHSINC);
    put(unit, solver, ITITER, ISLDIA, CONVCR, ITMAX);
    // Reached only if the echo has not ended by the solver line, since put throws from within the
    // last line it writes. If it has, outputspecifiers keeps what it held before.
    outputspecifiers = {NOUTE, NOUTV, NOUTC, NOUTM, NOUTGE, NOUTGV, NOUTGC, NOUTGW, NHSTAR};
    if (!readmetadata) return;
    // Ten lines of plain text without a trailing comment. Their order is fixed by this list.
    for (const std::string* t : {&title, &institution, &source, &history, &references, &comments, &host, &convention,
                                 &contact, &base_date})
        put(unit, metadata, trimmed(*t));
}

}  // namespace

// Restarts the count and runs the groups in file order; each group continues from the echoline the
// previous one left. The screen header is written directly and so does not count as an echo line.
void echocontrolfile(int unit) {
    // 1. The header on the screen, with the number the echo counts up to.
    echoline = 1;
    io::units::write_line(io::units::screen_unit,
                          io::list_line("INFO: Echoing control file after reading ", linenum, " lines."));
    io::units::flush(io::units::screen_unit);
    // 2. The lines in the order of the file, until as many as were read.
    try {
        // EchoComplete is the normal way out and carries no error. ProgramStop from refuse is not
        // caught here and goes on to the caller. If the groups all return, the echo simply ends
        // with fewer lines than linenum.
        echo_identity(unit);
        echo_forcing_time_physics(unit);
        echo_constituents(unit);
        echo_outputs(unit);
        echo_harmonics_solver_metadata(unit);
    } catch (const EchoComplete&) {
    }
    io::units::flush(unit);
    io::units::flush(io::units::screen_unit);
}

// Writes station lines outside the main echo. It does not reset echoline, so the count goes on
// from where it stands. The handler is needed here because EchoComplete is local to this source
// file and no caller elsewhere could catch it by its type.
void echostations(int count, const hyloma::Array1<double>& x, const hyloma::Array1<double>& y, int unit) {
    try {
        write_stations(count, x, y, unit);
    } catch (const EchoComplete&) {
    }
    io::units::flush(unit);
}

}  // namespace control
