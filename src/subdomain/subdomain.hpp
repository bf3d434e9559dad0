// Module subdomain: subdomain modelling. A run on a large mesh records the
// state of the water at chosen nodes every NSPOOLGS steps; a later run on a
// part of that mesh (the subdomain) reads those records and imposes them at
// its own boundary nodes, so that the small model is driven by the large
// one.
//
// The control file "fort.015" (read once by the cold start, readFort015)
// selects what this run records (NOUTGS: 0 nothing, 1 the CBN nodes to
// "fort.065", 2 the OBN and IBN nodes to "fort.066" and "fort.067") and what
// it imposes (enforcebn: 1 the CBN records of "fort.019", elevation,
// velocity and wet/dry code interpolated in time between record sets; 2 the
// OBN records of "fort.020", elevation change, velocity and wet/dry code, and
// the IBN records of "fort.021", elevation change, one record set per step;
// any other value nothing).
//
// Where the imposed values enter a step:
//   - the time-step driver reads the records of the step before the
//     continuity equation (read_boundary_records) and writes the recorded
//     state after the maxima (write_boundary_records);
//   - the continuity equation takes eta2 = setecb at the CBN nodes in place
//     of the elevation boundary forcing (enforceecb), or, with the OBN and
//     IBN records, sets etas at those nodes and makes the OBN rows of the
//     load agree with them (impose_continuity_rows);
//   - wetting and drying overwrites the working codes nnodecode at the
//     boundary nodes with the recorded ones at three points of its pass
//     (impose_wet_dry);
//   - the non-conservative momentum equations overwrite uu2, vv2 at the
//     boundary nodes before the fluxes are formed (impose_velocities).
// Every hook returns at once unless subdomainOn is set and its mode is the
// one that imposes; the callers test subdomainOn only.
#pragma once

#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace subdomain {

// Subdomain modelling on: key subdomainOn of the subdomainModeling group.
inline bool subdomainOn = false;
// Recording mode (0, 1, 2), steps between recorded sets, imposing mode.
inline int NOUTGS = 0;
inline int NSPOOLGS = 0;
inline int enforcebn = 0;
// Node numbers (this mesh) recorded: CBN to "fort.065", OBN and IBN to
// "fort.066" and "fort.067".
inline int ncbnr = 0;
inline hyloma::Array1<int> cbnr;
inline int nobnr = 0;
inline hyloma::Array1<int> obnr;
inline int nibnr = 0;
inline hyloma::Array1<int> ibnr;

// Steps between the record sets of the file opened last (used for
// "fort.019").
inline int sbtiminc = 0;

// CBN nodes imposed from "fort.019": their numbers; the older (1) and newer
// (2) record sets of elevation (m), velocity (m/s) and wet/dry code; the
// values imposed in the current step.
inline int ncbn = 0;
inline hyloma::Array1<int> cbn;
inline hyloma::Array1<double> ecbn1, ucbn1, vcbn1;
inline hyloma::Array1<int> wdcbn1;
inline hyloma::Array1<double> ecbn2, ucbn2, vcbn2;
inline hyloma::Array1<int> wdcbn2;
inline hyloma::Array1<double> setecb, setucb, setvcb;
inline hyloma::Array1<int> setwdcb;
// The next record set of "fort.019" is due but not read yet.
inline bool newer_set_due = false;

// OBN nodes imposed from "fort.020": elevation change of the step (m),
// velocity and wet/dry code of the latest record set, and the values
// imposed.
inline int nobn = 0;
inline hyloma::Array1<int> obn;
inline hyloma::Array1<double> eobn2, uobn2, vobn2;
inline hyloma::Array1<int> wdobn2;
inline hyloma::Array1<double> seteob, setuob, setvob;
inline hyloma::Array1<int> setwdob;

// IBN nodes imposed from "fort.021": elevation change of the step.
inline int nibn = 0;
inline hyloma::Array1<int> ibn;
inline hyloma::Array1<double> eibn2, seteib;

// Start-up: reads "fort.015"; called once by the cold start (and by the hot
// start) when subdomainOn is set.
void readFort015();

// Per step, before the continuity equation: the imposed values of step it.
void readfort019(int it);
void readfort020(int it);
void readfort021(int it);
// The openings of "fort.019": at step 1 of a cold start, and after a hot
// start at step iths with the hot-start time (s), the record sets then
// standing as the steps up to iths left them.
void openfort019c();
void openfort019h(double time);

// Per step, after the maxima: the head at step 1, a record set when it is a
// multiple of NSPOOLGS.
void writefort065(int it);
void writefort066(int it);
void writefort067(int it);

// The imposed values, each over its node list.
void enforceecb();       // eta2(cbn) = setecb
void enforceeob();       // etas(obn) = seteob
void enforceeib();       // etas(ibn) = seteib
void enforcegwcelvob();  // the load rows of the OBN nodes agree with etas
void enforcewdcb();      // nnodecode(cbn) = setwdcb
void enforcewdob();      // nnodecode(obn) = setwdob
void enforceuvcb();      // uu2, vv2 (cbn) = setucb, setvcb
void enforceuvob();      // uu2, vv2 (obn) = setuob, setvob

// The calls of the time-step driver, by mode: the records read before the
// continuity equation, and the records written after the maxima.
void read_boundary_records(int it);
void write_boundary_records(int it);
// The calls of the equations, by mode.
bool replaces_elevation_forcing();  // enforcebn = 1: enforceecb replaces it
void impose_continuity_rows();      // after the elevation-specified rows
void impose_wet_dry();              // at the three points of the pass
void impose_velocities();           // after the nodal velocity solve

// The module's fatal exit: "HYLOMA Terminating." and a stop with status 1.
[[noreturn]] void subdomainTerminate();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"subdomain", subdomainOn, NOUTGS, NSPOOLGS, enforcebn,    ncbnr, nobnr,
                                     nibnr,       sbtiminc,    ncbn,   nobn,     newer_set_due, nibn};

}  // namespace subdomain
