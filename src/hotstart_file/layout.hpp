// The records of a hot start file, described once.
//
// The binary file is a sequence of 8-byte records counted from 1 by one
// running counter (global::ihotstp): the header (8 records), the 2D state,
// the 18 output counters, in a 3D run the 3D block and, at the end, the
// harmonic analysis block (harm/hotstart_block.hpp). The text form holds the same values one to a
// line, with a title line and without the version or the harmonic block.
//
// The functions below walk the values in file order and hand each one to a
// visitor, which writes or reads it. A visitor provides
//   integer(std::int32_t&), real(double&), text(std::string&, n),
//   reals(hyloma::Array1<double>&, n), integers(hyloma::Array1<std::int32_t>&, n)
// (the array forms take elements 1..n in index order). The writer and any
// reader walk the same description, so the two cannot drift apart.
#pragma once

#include <complex>
#include <cstdint>
#include <cstdlib>

#include "global/output.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "global/state.hpp"
#include "runtime/arrays.hpp"

namespace hstart {

// Records 1 to 8 of the binary file.
struct Header {
    std::int32_t version = 0;
    std::int32_t im = 0;      // model type code of the writing run
    double time = 0.0;        // model time of the step, seconds
    std::int32_t step = 0;
    std::int32_t np = 0, ne = 0, np_again = 0, ne_again = 0;
};

// The header after its first record, the same in both forms: the model
// type code, the time, the step and the node and element counts twice.
template <class V>
void visitHeaderState(V& v, Header& h) {
    v.integer(h.im);
    v.real(h.time);
    v.integer(h.step);
    v.integer(h.np);
    v.integer(h.ne);
    v.integer(h.np_again);
    v.integer(h.ne_again);
}

template <class V>
void visitHeader(V& v, Header& h) {
    v.integer(h.version);
    visitHeaderState(v, h);
}

// The 2D state: five nodal arrays, the concentration when im is 10, the node
// wet/dry states (written from nodecode, read into nnodecode) and the element
// wet/dry states.
template <class V>
void visitState2D(V& v, std::int32_t im, int np, int ne, hyloma::Array1<std::int32_t>& node_states) {
    v.reals(global::eta1, np);
    v.reals(global::eta2, np);
    v.reals(global::etadisc, np);
    v.reals(global::uu2, np);
    v.reals(global::vv2, np);
    if (im == 10) v.reals(global::CH1, np);
    v.integers(node_states, np);
    v.integers(global::noff, ne);
}

// The position and spool counters of the time-series output files.
template <class V>
void visitCounters(V& v) {
    v.integer(global::IESTP);
    v.integer(global::NSCOUE);
    v.integer(global::IVSTP);
    v.integer(global::NSCOUV);
    v.integer(global::ICSTP);
    v.integer(global::NSCOUC);
    v.integer(global::IPSTP);
    v.integer(global::IWSTP);
    v.integer(global::NSCOUM);
    v.integer(global::IGEP);
    v.integer(global::NSCOUGE);
    v.integer(global::IGVP);
    v.integer(global::NSCOUGV);
    v.integer(global::IGCP);
    v.integer(global::NSCOUGC);
    v.integer(global::IGPP);
    v.integer(global::IGWP);
    v.integer(global::NSCOUGW);
}

inline constexpr int counter_records = 18;

// --- The 3D block ------------------------------------------------------------
// It holds neither the node count nor the number of levels: a block is
// readable only by a run of the same mesh and the same levels. Node-by-level
// arrays go level by level, bottom level first, and within a level node by
// node; the complex velocity goes as all its real parts (u), then all its
// imaginary parts (v). The density fields that end the block are those of
// the writing run's density option IDEN: sigma-t for |IDEN| 1, salinity for
// 2, temperature for 3, salinity then temperature for 4, none for 0.

// One node-by-level array, level by level.
template <class V>
void visitLevels(V& v, hyloma::ColumnArray<double>& a, int np, int nfen) {
    for (int k = 1; k <= nfen; ++k)
        for (int i = 1; i <= np; ++i) v.real(a(i, k));
}

// One part of a complex node-by-level array (0 the real, 1 the imaginary
// part), level by level; a complex value is stored as its two parts.
template <class V>
void visitLevelsPart(V& v, hyloma::ColumnArray<std::complex<double>>& a, int part, int np, int nfen) {
    for (int k = 1; k <= nfen; ++k)
        for (int i = 1; i <= np; ++i) v.real(reinterpret_cast<double(&)[2]>(a(i, k))[part]);
}

// The density option of the writing run, then the spool and record counter
// of each of the six 3D series.
template <class V>
void visitCounters3D(V& v, std::int32_t& iden) {
    using namespace global_3dvs;
    v.integer(iden);
    for (std::int32_t* c : {&n3dsd, &i3dsdrec, &n3dsv, &i3dsvrec, &n3dst, &i3dstrec, &n3dgd, &i3dgdrec, &n3dgv,
                            &i3dgvrec, &n3dgt, &i3dgtrec})
        v.integer(*c);
}

inline constexpr int counter_records_3d = 13;

// The depth-integrated terms the 3D solution shares with the 2D equations,
// the velocity, the vertical velocity and the turbulence fields.
template <class V>
void visitFields3D(V& v, int np, int nfen) {
    using namespace global_3dvs;
    for (hyloma::Array1<double>* a : {&duu, &duv, &dvv, &uu, &vv, &bsx, &bsy}) v.reals(*a, np);
    visitLevelsPart(v, q, 0, np, nfen);
    visitLevelsPart(v, q, 1, np, nfen);
    visitLevels(v, wz, np, nfen);
    visitLevels(v, q20, np, nfen);
    visitLevels(v, l, np, nfen);
}

// Whether a block of density option iden holds sigma-t, salinity and
// temperature.
struct DensityFields {
    bool sigma_t = false;
    bool salinity = false;
    bool temperature = false;
};

inline DensityFields densityFieldsOf(std::int32_t iden) {
    const int a = std::abs(iden);
    return {a == 1, a == 2 || a == 4, a == 3 || a == 4};
}

// The density fields of density option iden.
template <class V>
void visitDensity3D(V& v, std::int32_t iden, int np, int nfen) {
    const DensityFields f = densityFieldsOf(iden);
    if (f.sigma_t) visitLevels(v, global_3dvs::sigt, np, nfen);
    if (f.salinity) visitLevels(v, global_3dvs::sal, np, nfen);
    if (f.temperature) visitLevels(v, global_3dvs::temp, np, nfen);
}

// The whole block as a run of density option iden writes it.
template <class V>
void visitBlock3D(V& v, std::int32_t& iden, int np, int nfen) {
    visitCounters3D(v, iden);
    visitFields3D(v, np, nfen);
    visitDensity3D(v, iden, np, nfen);
}

// The first lines of the text form: a title, then the model type code, the
// time, the step and four integers (the node and element counts twice).
template <class V>
void visitTextHeader(V& v, std::string& title, Header& h) {
    v.text(title, 80);
    visitHeaderState(v, h);
}

}  // namespace hstart
