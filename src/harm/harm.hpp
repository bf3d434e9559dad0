// Module harm: least-squares harmonic analysis of elevation and velocity at
// the recording stations and at every node, over a window of the run.
//
// read_input sets the run parameters, allocates the state (ALLOC_HA,
// ALLOC_MAIN14) and checks the output selectors; HYLOMA_Init prepares the
// counters and clears the sums (initHarmonicParameters); every time step
// adds its sample to the normal equations and the mean and variance sums
// (updateHarmonicAnalysis, harm/accumulate.cpp); at the end of the run
// HYLOMA_Final solves them (solveHarmonicAnalysis, harm/solve.cpp) and
// write_output writes the results.
//
// The fitted series of a point is value(t) = steady + sum_j (C_j cos(w_j t)
// + S_j sin(w_j t)), t the harmonic time in seconds. The coefficients are
// ordered: row 1 the steady term when there is one (nf = 1), then for the
// j-th constituent with a frequency the cosine in row 2j - NZ and the sine
// in row 2j + 1 - NZ. The accumulated state (counters, ha, the right-hand
// sides and the mean and variance sums) is held raw, as plain sums, so that
// a hot start file can save and restore it as it stands.
#pragma once

#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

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
// The basis of the last sample: 1 for the steady term, then cos(w_j t) and
// sin(w_j t) in the row order above, evaluated once per sample and read by
// every right-hand side update of that sample.
inline hyloma::Array1<double> basis;

// Solve work and results.
inline hyloma::Array1<double> hap;
inline hyloma::Array1<double> hax;
inline int timebeg = 0;
inline hyloma::Array2<double> emag, phasede, umag, phasedu, vmag, phasedv;
inline hyloma::Array2<double> emagt, phaseden, umagt, phasedut, vmagt, phasedvt;
inline hyloma::Array1<double> eav, esq, eavdif, evadif;
inline hyloma::Array1<double> uav, usq, uavdif, uvadif;
inline hyloma::Array1<double> vav, vsq, vavdif, vvadif;
// Set by the solve when the results stand ready for the writer; singular
// when the normal matrix could not be factorised (the run then ends with a
// non-zero status once the end of the run is done).
inline bool solution_ready = false;
inline bool singular = false;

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
[[noreturn]] void harmonicTerminate();

// Adds step it at harmonic time timeh (seconds) to the analysis sums: a
// sample every nhainc steps inside the window ithas < it <= ithaf, and the
// mean and variance sums at every step after itmv.
void updateHarmonicAnalysis(int it, double timeh);

// The harmonic time of step it in seconds since the harmonic reference
// time, as the time step forms it (after a hot start with a changed step,
// from the hot start time once the first continued step has run; a step
// at or before the hot start counts with the step of the writing run).
double harmonic_time(int it);

// After a hot start at step iths: the sampling counter set to the steps
// since the last sample (or since the window began), so that the next
// sample falls nhainc steps after the last one also when this run's NHAINC
// differs from the writing run's.
void resumeSamplingCycle(int iths);

// A WARNING at start-up when the window starts after the last step of the
// run, or ends after it, so that the missing results are not a surprise at
// its end.
void warnOfWindowBeyondRun(int last_step);
// One sample of the normal matrix at harmonic time time, step it.
void LSQUPDLHS(double time, int it);
// One sample of the right-hand sides: elevations at the elevation stations
// (staelv) or at the nodes (gloelv), velocities at the velocity stations
// (staulv, stavlv) or at the nodes (gloulv, glovlv), the first n points.
void LSQUPDES(const hyloma::Array1<double>& values, int n);
void LSQUPDEG(const hyloma::Array1<double>& values, int n);
void LSQUPDVS(const hyloma::Array1<double>& u, const hyloma::Array1<double>& v, int n);
void LSQUPDVG(const hyloma::Array1<double>& u, const hyloma::Array1<double>& v, int n);

// At the end of the run (it: the step after the last one run): the means
// and variances, the factorisation of ha and the amplitudes and phases of
// every analysis that is on, with the resynthesis check.
void solveHarmonicAnalysis(int it);
// 0: factorises ha in place; any other value: solves for hap into hax.
void fulsol(int point);
void LSQSOLEG();
void LSQSOLVG();
void LSQSOLES();
void LSQSOLVS();
// Appends ha with the time and step to "fort.56"; a diagnostic the run
// never calls.
void writeHA(double time, int it);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"harm", NFREQ, thas, thaf, nhainc, fmv, NHASE, NHASV, NHAGE, NHAGV, ithas, ithaf,
    itmv, CHARMV, iharind, nf, NZ, MM, ihabeg, icha, icall, timeud, itud, ntsteps, timebeg, solution_ready, singular,
    inz, inf, imm, inp, instae, instav, inhase, inhasv, inhage, inhagv, iicall, infreq, iflag};

}  // namespace harm
