// Module harm: least-squares harmonic analysis of elevation and velocity at
// the recording stations and at every node. The analysis itself is not
// built: this module is a stand-in that holds its parameters and state, and
// its per-step and end-of-run calls are stand-ins that the input's refusal
// of harmonic analysis keeps from mattering.
//
// read_input sets the run parameters, allocates the state and checks the
// output selectors; HYLOMA_Init prepares the counters; the accumulation and
// the solve at the end of the run come with the analysis itself.
#pragma once

#include <string>

#include "hyloma/arrays.hpp"
#include "hyloma/controls.hpp"

namespace harm {

// Run parameters.
inline int NFREQ = 0;
inline hyloma::Array1<std::string> namefr;
inline hyloma::Array1<double> hafreq;
inline hyloma::Array1<double> haff;
inline hyloma::Array1<double> haface;
inline double thas = 0.0;
inline double thaf = 0.0;
inline int nhainc = 0;
inline double fmv = 0.0;
inline int NHASE = 0;
inline int NHASV = 0;
inline int NHAGE = 0;
inline int NHAGV = 0;

// Values derived from them.
inline int ithas = 0;
inline int ithaf = 0;
inline int itmv = 0;
inline bool CHARMV = false;
inline int iharind = 0;
inline int nf = 0;
inline int NZ = 0;
inline int MM = 0;
inline int ihabeg = 0;

// Accumulation state.
inline hyloma::Array2<double> ha;
inline hyloma::Array2<double> gloelv;
inline hyloma::Array2<double> gloulv;
inline hyloma::Array2<double> glovlv;
inline hyloma::Array2<double> staelv;
inline hyloma::Array2<double> staulv;
inline hyloma::Array2<double> stavlv;
inline int icha = 0;
inline int icall = 0;
inline double timeud = 0.0;
inline int itud = 0;
inline int ntsteps = 0;
inline hyloma::Array1<double> elav, elva, xvelav, xvelva, yvelav, yvelva;

// Solve work and results.
inline hyloma::Array1<double> hap;
inline hyloma::Array1<double> hax;
inline int timebeg = 0;
inline hyloma::Array2<double> emag, phasede, umag, phasedu, vmag, phasedv;
inline hyloma::Array2<double> emagt, phaseden, umagt, phasedut, vmagt, phasedvt;
inline hyloma::Array1<double> eav, esq, eavdif, evadif;
inline hyloma::Array1<double> uav, usq, uavdif, uvadif;
inline hyloma::Array1<double> vav, vsq, vavdif, vvadif;

// Copies read from a binary hot start for comparison.
inline int inz = 0, inf = 0, imm = 0, inp = 0, instae = 0, instav = 0;
inline int inhase = 0, inhasv = 0, inhage = 0, inhagv = 0, iicall = 0, infreq = 0;
inline hyloma::Array1<std::string> inamefr;
inline hyloma::Array1<double> ifreq, iff, iface;
inline int iflag = 0;

void ALLOC_HA();
void ALLOC_MAIN14();
void checkHarmonicParameters();
void initHarmonicParameters();
// Adds step it at harmonic time timeh (seconds) to the analysis sums.
void updateHarmonicAnalysis(int it, double timeh);
void solveHarmonicAnalysis(int it);
[[noreturn]] void harmonicTerminate();

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"harm", NFREQ, thas, thaf, nhainc, fmv, NHASE, NHASV, NHAGE, NHAGV, ithas, ithaf,
    itmv, CHARMV, iharind, nf, NZ, MM, ihabeg, icha, icall, timeud, itud, ntsteps, timebeg, inz, inf, imm, inp, instae,
    instav, inhase, inhasv, inhage, inhagv, iicall, infreq, iflag};

}  // namespace harm
