// The allocation groups of module global. Each group allocates its arrays in
// a fixed order, so that a start-up order error always names the same first
// array, and gives each its start value: the missing value, zero, or (for
// content the owning subsystem fills before use) zero as well, so no array
// ever holds leftover memory.
#include "global/state.hpp"

#include <cstdlib>

#include "sizes/sizes.hpp"

namespace global {

namespace {

using hyloma::allocate;

// Allocates the arrays of the module in separate groups, each sized from the dimensions in sizes
// and filled with a start value in the same call. Dimensions and option switches are read when a
// group runs, so they must be final before that call. A switch that is off leaves its arrays
// unallocated, and code that uses them has to test the same switch. The groups do not call one
// another, so the caller decides which of them a run gets. The blank string here is the start
// value of the tag arrays.
const std::string blank_tag(tag_length, ' ');

}  // namespace

// Nearly all of these arrays hold one value per node; noff is sized by MNE instead, and tkm holds
// three values per node.
void alloc_main1a() {
    const int np = sizes::MNP;
    allocate(etas, "etas", np, missing_real);
    allocate(gwce_lv, "gwce_lv", np, missing_real);
    allocate(mom_lv_x, "mom_lv_x", np, missing_real);
    allocate(mom_lv_y, "mom_lv_y", np, missing_real);
    allocate(uu1, "uu1", np, missing_real);
    allocate(vv1, "vv1", np, missing_real);
    allocate(qx1, "qx1", np, missing_real);
    allocate(qy1, "qy1", np, missing_real);
    allocate(nnodecode, "nnodecode", np, missing_int);
    allocate(noff, "noff", sizes::MNE, missing_int);
    allocate(nibnodecode, "nibnodecode", np, missing_int);
    allocate(CH1, "CH1", np, missing_real);
    allocate(trans_lv_b, "trans_lv_b", np, missing_real);
    allocate(trans_lv_a, "trans_lv_a", np, missing_real);
    allocate(soursin, "soursin", np, missing_real);
    allocate(tk, "tk", np, missing_real);
    allocate(tkm, "tkm", 3, np, missing_real);
    allocate(uu2, "uu2", np, missing_real);
    allocate(vv2, "vv2", np, missing_real);
    allocate(qx2, "qx2", np, missing_real);
    allocate(qy2, "qy2", np, missing_real);
    allocate(eta1, "eta1", np, missing_real);
    allocate(eta2, "eta2", np, missing_real);
    allocate(corif, "corif", np, missing_real);
    allocate(nodecode, "nodecode", np, missing_int);
    allocate(dasigt, "dasigt", np, missing_real);
    allocate(datemp, "datemp", np, missing_real);
    allocate(dasalt, "dasalt", np, missing_real);
    allocate(vidbcpdxoh, "vidbcpdxoh", np, missing_real);
    allocate(vidbcpdyoh, "vidbcpdyoh", np, missing_real);
    allocate(daconc, "daconc", np, missing_real);
    // From here the start value is zero except for etadisc and etamax. A read before the first
    // write gives a plain 0 here, where the arrays above give the missing value.
    allocate(uu0, "uu0", np, 0.0);
    allocate(vv0, "vv0", np, 0.0);
    allocate(qx0, "qx0", np, 0.0);
    allocate(qy0, "qy0", np, 0.0);
    allocate(tk0, "tk0", np, 0.0);
    allocate(tk2, "tk2", np, 0.0);
    allocate(q_heat1, "q_heat1", np, 0.0);
    allocate(q_heat2, "q_heat2", np, 0.0);
    allocate(hflux, "hflux", np, 0.0);
    allocate(sponge, "sponge", np, 0.0);
    allocate(eslonoff, "eslonoff", np, 0.0);
    allocate(etadisc, "etadisc", np, missing_real);
    allocate(etamax, "etamax", np, missing_real);
    // Starts at 0 although etamax starts at the missing value, so etamax, not its time, tells
    // whether a maximum was ever recorded.
    allocate(etamax_time, "etamax_time", np, 0.0);
    allocate(umax, "umax", np, 0.0);
    allocate(umax_time, "umax_time", np, 0.0);
}

void alloc_main2() {
    const int neta = sizes::MNETA;
    allocate(esbin1, "esbin1", neta, 0.0);
    allocate(esbin2, "esbin2", neta, 0.0);
    // Without CBaroclinic the three lnm_bc arrays stay unallocated, even when MNETA is above zero.
    if (CBaroclinic) {
        allocate(lnm_bc1, "lnm_bc1", neta, 0.0);
        allocate(lnm_bc2, "lnm_bc2", neta, 0.0);
        allocate(lnm_bc, "lnm_bc", neta, 0.0);
    }
}

// Everything here is sized by MNVEL and starts at zero, but en2 is overwritten at the end, so it
// differs from en0 and en1 until it is first set.
void alloc_main3() {
    const int nvel = sizes::MNVEL;
    allocate(qn0, "qn0", nvel, 0.0);
    allocate(qn1, "qn1", nvel, 0.0);
    allocate(qn2, "qn2", nvel, 0.0);
    allocate(en0, "en0", nvel, 0.0);
    allocate(en1, "en1", nvel, 0.0);
    allocate(en2, "en2", nvel, 0.0);
    allocate(enin1, "enin1", nvel, 0.0);
    allocate(enin2, "enin2", nvel, 0.0);
    allocate(qnin1, "qnin1", nvel, 0.0);
    allocate(qnin2, "qnin2", nvel, 0.0);
    allocate(elevdisc, "elevdisc", nvel, 0.0);
    // en2 gets the missing value only once the whole group stands.
    en2.fill(missing_real);
}

void alloc_main4a() {
    const int ntif = sizes::MNTIF;
    allocate(tpk, "tpk", ntif, 0.0);
    allocate(amigt, "amigt", ntif, 0.0);
    allocate(fft, "fft", ntif, 0.0);
    allocate(facet, "facet", ntif, 0.0);
    allocate(pert, "pert", ntif, 0.0);
    allocate(etrf, "etrf", ntif, 0.0);
    // Each tag starts as tag_length blanks, so it has its full width before a name is stored and
    // trims to an empty string.
    allocate(tipotag, "tipotag", ntif, blank_tag);
    // The arrays sized by MNTIF above exist in every run that calls this group; these nodal ones
    // exist only with CTIP.
    if (CTIP) {
        allocate(tip1, "tip1", sizes::MNP, 0.0);
        allocate(tip2, "tip2", sizes::MNP, 0.0);
        // Given by explicit bounds: the first index runs from 0 to 2 and the second from 1 to MNP,
        // so 1,000 nodes take 3,000 values.
        allocate(l_n, "l_n", 0, 2, 1, sizes::MNP, 0.0);
    }
}

void alloc_main4b() {
    allocate(saltamp, "saltamp", sizes::MNTIF, sizes::MNP, 0.0);
    allocate(saltpha, "saltpha", sizes::MNTIF, sizes::MNP, 0.0);
}

// Needs two dimensions set beforehand: MNBFR for the lists, and MNETA as well for the tables emo
// and efa.
void alloc_main5() {
    const int nbfr = sizes::MNBFR;
    allocate(amig, "amig", nbfr, 0.0);
    allocate(per, "per", nbfr, 0.0);
    allocate(ff, "ff", nbfr, 0.0);
    allocate(FACE, "FACE", nbfr, 0.0);
    allocate(emo, "emo", nbfr, sizes::MNETA, 0.0);
    allocate(efa, "efa", nbfr, sizes::MNETA, 0.0);
    allocate(bountag, "bountag", nbfr, blank_tag);
}

// Follows the pattern of alloc_main5, with MNFFR for the lists and MNVEL as the second extent of
// the four tables.
void alloc_main6() {
    const int nffr = sizes::MNFFR;
    allocate(qnam, "qnam", nffr, sizes::MNVEL, 0.0);
    allocate(qnph, "qnph", nffr, sizes::MNVEL, 0.0);
    allocate(enam, "enam", nffr, sizes::MNVEL, 0.0);
    allocate(enph, "enph", nffr, sizes::MNVEL, 0.0);
    allocate(fbountag, "fbountag", nffr, blank_tag);
    allocate(famig, "famig", nffr, 0.0);
    allocate(fff, "fff", nffr, 0.0);
    allocate(fface, "fface", nffr, 0.0);
    allocate(fper, "fper", nffr, 0.0);
}

void alloc_main7() {
    const int n = sizes::MNSTAE;
    allocate(nne, "nne", n, 0);
    allocate(et00, "et00", n, 0.0);
    allocate(staie1, "staie1", n, 0.0);
    allocate(staie2, "staie2", n, 0.0);
    allocate(staie3, "staie3", n, 0.0);
    allocate(xel, "xel", n, 0.0);
    allocate(yel, "yel", n, 0.0);
    allocate(slel, "slel", n, 0.0);
    allocate(sfel, "sfel", n, 0.0);
    // dp00 exists only when NDDT is nonzero, so the same test must guard each use of it.
    if (NDDT != 0) allocate(dp00, "dp00", n, 0.0);
}

// Has the layout of alloc_main7 with MNSTAV as the size, but holds two values per entry, uu00 and
// vv00, where that group has et00.
void alloc_main8() {
    const int n = sizes::MNSTAV;
    allocate(xev, "xev", n, 0.0);
    allocate(yev, "yev", n, 0.0);
    allocate(slev, "slev", n, 0.0);
    allocate(sfev, "sfev", n, 0.0);
    allocate(nnv, "nnv", n, 0);
    allocate(uu00, "uu00", n, 0.0);
    allocate(vv00, "vv00", n, 0.0);
    allocate(staiv1, "staiv1", n, 0.0);
    allocate(staiv2, "staiv2", n, 0.0);
    allocate(staiv3, "staiv3", n, 0.0);
}

// The same layout again, sized by MNSTAC, with cc00 as the single value; no switch affects this
// group.
void alloc_main9() {
    const int n = sizes::MNSTAC;
    allocate(xec, "xec", n, 0.0);
    allocate(yec, "yec", n, 0.0);
    allocate(slec, "slec", n, 0.0);
    allocate(sfec, "sfec", n, 0.0);
    allocate(nnc, "nnc", n, 0);
    allocate(cc00, "cc00", n, 0.0);
    allocate(staic1, "staic1", n, 0.0);
    allocate(staic2, "staic2", n, 0.0);
    allocate(staic3, "staic3", n, 0.0);
}

void alloc_main10() {
    const int n = sizes::MNSTAM;
    allocate(xem, "xem", n, 0.0);
    allocate(yem, "yem", n, 0.0);
    allocate(slem, "slem", n, 0.0);
    allocate(sfem, "sfem", n, 0.0);
    allocate(nnm, "nnm", n, 0);
    allocate(rmu00, "rmu00", n, 0.0);
    allocate(rmv00, "rmv00", n, 0.0);
    allocate(rmp00, "rmp00", n, 0.0);
    // Depends on NCICE, as do the ice arrays of alloc_main12. The switch must not change between
    // the two calls, or one set would exist without the other.
    if (NCICE != 0) allocate(rmice00, "rmice00", n, 0.0);
    allocate(staim1, "staim1", n, 0.0);
    allocate(staim2, "staim2", n, 0.0);
    allocate(staim3, "staim3", n, 0.0);
}

// With MNEI at 8, COEF gets 8 columns and obccoef 7. MNEI must be at least 1, or the narrower
// extent turns negative.
void alloc_main11() {
    // Only the off-diagonal entries of an elevation-boundary row move out, so
    // those rows are one entry narrower than a row of COEF.
    allocate(obccoef, "obccoef", sizes::MNETA, sizes::MNEI - 1, missing_real);
    allocate(COEF, "COEF", sizes::MNP, sizes::MNEI, missing_real);
}

// Gives one coefficient per node in place of a row of MNEI. It does not allocate COEF or obccoef,
// which come from alloc_main11 alone.
void alloc_main11_lumped() { allocate(coefd, "coefd", sizes::MNP, missing_real); }

void alloc_main12() {
    const int np = sizes::MNP;
    allocate(wsx1, "wsx1", np, missing_real);
    allocate(wsy1, "wsy1", np, missing_real);
    allocate(pr1, "pr1", np, missing_real);
    allocate(wsx2, "wsx2", np, missing_real);
    allocate(wsy2, "wsy2", np, missing_real);
    allocate(pr2, "pr2", np, missing_real);
    allocate(wvnxout, "wvnxout", np, missing_real);
    allocate(wvnyout, "wvnyout", np, missing_real);
    // These four start at zero, unlike the missing values above, so adding them before they are
    // first filled changes nothing.
    allocate(rsnx1, "rsnx1", np, 0.0);
    allocate(rsny1, "rsny1", np, 0.0);
    allocate(rsnx2, "rsnx2", np, 0.0);
    allocate(rsny2, "rsny2", np, 0.0);
    if (NCICE != 0) {
        allocate(cice1, "cice1", np, 0.0);
        allocate(cice2, "cice2", np, 0.0);
        allocate(ciceout, "ciceout", np, 0.0);
    }
    allocate(winddragout, "winddragout", np, 0.0);
    // Only the wave inputs with |NRS| 3 or 4 keep radiation stress for output.
    if (std::abs(NRS) == 3 || std::abs(NRS) == 4) {
        allocate(rsnxout, "rsnxout", np, 0.0);
        allocate(rsnyout, "rsnyout", np, 0.0);
    }
    // A running minimum has to start above real values: a first reading of 10 replaces 99999,
    // whereas a start of 0 would never give way to positive readings. The maxima below start at 0
    // for the opposite reason.
    allocate(prmin, "prmin", np, 99999.0);
    allocate(prmin_time, "prmin_time", np, 0.0);
    allocate(wvnoutmax, "wvnoutmax", np, 0.0);
    allocate(wvnoutmax_time, "wvnoutmax_time", np, 0.0);
    allocate(rsnmax, "rsnmax", np, 0.0);
    allocate(rsnmax_time, "rsnmax_time", np, 0.0);
}

// Tests no switch itself, so whether dp1 and dp2 exist in a run rests on the caller.
void alloc_main13() {
    allocate(dp1, "dp1", sizes::MNP, 0.0);
    allocate(dp2, "dp2", sizes::MNP, 0.0);
}

}  // namespace global
