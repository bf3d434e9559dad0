// The harmonic analysis block of the binary hot start file, described once.
//
// It ends the file. Its first part (the sampling counter, the parameters the
// sums belong to, the constituents, the normal matrix and the right-hand
// sides of the enabled analyses) and its second part (the mean and variance
// sums) are each present or absent by the settings of the run; the caller
// decides which and walks them with a visitor of the hot start layout
// (hotstart_file/layout.hpp). The counts that shape the block (the constituents,
// MM, the station and node counts, the selectors) are always the run's own.
// The hot start reader takes the first part through readBinaryHAHotstart,
// which compares the parameters (checkHAHotstart) before it reads the sums.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "global/control.hpp"
#include "harm/harm.hpp"
#include "mesh/mesh.hpp"

namespace harm {

// Records 2 to 13 of the block: the parameters the sums were taken with.
struct HotstartParameters {
    std::int32_t nz = 0, nf = 0, mm = 0, np = 0, nstae = 0, nstav = 0;
    std::int32_t nhase = 0, nhasv = 0, nhage = 0, nhagv = 0, icall = 0, nfreq = 0;
};

// The parameters of this run, as the writer stores them.
inline HotstartParameters hotstartParametersOfRun() {
    return {NZ, nf, MM, mesh::NP, global::NSTAE, global::NSTAV, NHASE, NHASV, NHAGE, NHAGV, icall, NFREQ};
}

// A constituent of the block: its name as a 16-character field (the 10
// characters of the name, then 6 blanks: two records), its frequency, nodal
// factor and equilibrium argument.
struct HotstartConstituent {
    std::string name16;
    double freq = 0.0, ff = 0.0, face = 0.0;
};

inline std::string constituentField(const std::string& name) {
    std::string field = name.substr(0, 10);
    field.resize(16, ' ');
    return field;
}

// The first part, in three pieces that a reader can take one at a time:
// the sampling counter and the parameters; the constituent records, where
// constituent(k) gives the k-th of the nf + NFREQ records (k from 1) to
// visit; and the sums (the time and step of the last sample, the normal
// matrix and the right-hand sides of the enabled analyses).
template <class V>
void visitHotstartParameters(V& v, std::int32_t& sampling_counter, HotstartParameters& p) {
    v.integer(sampling_counter);
    v.integer(p.nz);
    v.integer(p.nf);
    v.integer(p.mm);
    v.integer(p.np);
    v.integer(p.nstae);
    v.integer(p.nstav);
    v.integer(p.nhase);
    v.integer(p.nhasv);
    v.integer(p.nhage);
    v.integer(p.nhagv);
    v.integer(p.icall);
    v.integer(p.nfreq);
}

template <class V, class Constituent>
void visitHotstartConstituents(V& v, Constituent&& constituent) {
    for (int k = 1; k <= nf + NFREQ; ++k) {
        HotstartConstituent& c = constituent(k);
        v.text(c.name16, 16);
        v.real(c.freq);
        v.real(c.ff);
        v.real(c.face);
    }
}

template <class V>
void visitHotstartSums(V& v) {
    v.real(timeud);
    v.integer(itud);
    // The normal matrix row by row, the lower triangle included.
    for (int i = 1; i <= MM; ++i)
        for (int j = 1; j <= MM; ++j) v.real(ha(i, j));
    if (NHASE != 0)
        for (int s = 1; s <= global::NSTAE; ++s)
            for (int k = 1; k <= MM; ++k) v.real(staelv(k, s));
    if (NHASV != 0)
        for (int s = 1; s <= global::NSTAV; ++s)
            for (int k = 1; k <= MM; ++k) {
                v.real(staulv(k, s));
                v.real(stavlv(k, s));
            }
    if (NHAGE != 0)
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= MM; ++k) v.real(gloelv(k, n));
    if (NHAGV != 0)
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= MM; ++k) {
                v.real(gloulv(k, n));
                v.real(glovlv(k, n));
            }
}

template <class V, class Constituent>
void visitHotstartFirstPart(V& v, std::int32_t& sampling_counter, HotstartParameters& p, Constituent&& constituent) {
    visitHotstartParameters(v, sampling_counter, p);
    visitHotstartConstituents(v, constituent);
    visitHotstartSums(v);
}

// The second part: the step count and the raw sums of the enabled all-node
// analyses.
template <class V>
void visitHotstartMeansAndVariances(V& v) {
    v.integer(ntsteps);
    if (NHAGE != 0)
        for (int n = 1; n <= mesh::NP; ++n) {
            v.real(elav(n));
            v.real(elva(n));
        }
    if (NHAGV != 0)
        for (int n = 1; n <= mesh::NP; ++n) {
            v.real(xvelav(n));
            v.real(yvelav(n));
            v.real(xvelva(n));
            v.real(yvelva(n));
        }
}

// The comparison of the parameters just read with this run's: returns when
// they agree; otherwise the discrepancy report and the harmonic stop
// (harm/hotstart.cpp).
void checkHAHotstart();

// Reads the first part of the block from its sampling counter on, at the
// reading visitor's position: the sampling counter, the parameters into the
// comparison copies (the sample count restored into icall), the
// constituents when the file holds as many as this run (else their copies
// stay blank and zero), the comparison, and, only when everything agrees,
// the sums into the live arrays.
template <class V>
void readBinaryHAHotstart(V& v) {
    HotstartParameters p;
    visitHotstartParameters(v, icha, p);
    inz = p.nz;
    inf = p.nf;
    imm = p.mm;
    inp = p.np;
    instae = p.nstae;
    instav = p.nstav;
    inhase = p.nhase;
    inhasv = p.nhasv;
    inhage = p.nhage;
    inhagv = p.nhagv;
    iicall = p.icall;
    infreq = p.nfreq;
    icall = iicall;
    if (inf + infreq == nf + NFREQ) {
        std::vector<HotstartConstituent> read(static_cast<std::size_t>(nf + NFREQ) + 1);
        visitHotstartConstituents(v, [&read](int k) -> HotstartConstituent& { return read[static_cast<std::size_t>(k)]; });
        for (int k = 1; k <= nf + NFREQ; ++k) {
            const HotstartConstituent& c = read[static_cast<std::size_t>(k)];
            inamefr(k) = c.name16.substr(0, 10);
            ifreq(k) = c.freq;
            iff(k) = c.ff;
            iface(k) = c.face;
        }
    }
    checkHAHotstart();
    visitHotstartSums(v);
}

// Which parts a file written at step it holds.
inline bool hotstartHasFirstPart(int it) { return iharind == 1 && ithas < it; }
inline bool hotstartHasMeansAndVariances(int it) { return iharind == 1 && CHARMV && itmv < it; }

}  // namespace harm
