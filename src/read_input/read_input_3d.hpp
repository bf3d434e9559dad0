// The 3D section of the run control file: the bottom and surface settings,
// the time weights, the sigma grid, the eddy viscosity, the six 3D output
// lines with the three groups of 3D recording stations, and in a baroclinic
// run the boundary options, the sponge layer, the equation of state and the
// diffusion of salinity and temperature.
//
// read_input calls read_input_3D right after the solver line, only when the
// model type makes the run three-dimensional (global::C3D); nothing of
// "fort.15" is read after it. Before it, the run control reader has set
// IDEN, CBaroclinic, the time step, the number of steps, the mesh with its
// k-d tree of element centres and the boundaries.
#pragma once

// Reads the section from unit 15 and echoes it to the log (unit 16): sets
// every setting of global_3dvs and the boundary options of
// global/records_3d.hpp, allocates the 3D state (alloc_3dvs) and the three
// station groups, builds the sigma grid (read from the file for grid code 0,
// generated for 1 to 6), times the six 3D outputs on the clock of statim
// (days) through checkAndFillIOParameters and sets the sponge factors
// (global::sponge, all 1 outside a baroclinic run) and global::outputsponge.
//
// A value that is not allowed ends the run with its report (exit status 1);
// a missing or unreadable line ends it with a read error (status 2).
void read_input_3D(double statim);
