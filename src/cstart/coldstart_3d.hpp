// The start of the 3D state of a three-dimensional run.
//
// coldstart_3D gives the 3D state its first values when a 3D run starts
// from rest: the 2D cold start calls it as its last step, after the 2D
// state, the initial surface and the 2D output files are set up. vsstup
// derives what follows from the 3D state and the sigma grid (the density,
// its depth mean and the vertical weights); the 3D cold start ends with it
// and so does the 3D hot start.
#pragma once

#include <cstdint>

// In a baroclinic run, the initial density field of "fort.11" and the first
// record sets of the forcing files the run uses ("fort.35" to "fort.38");
// in any 3D run with a river boundary the first line of "fort.39" (and its
// first two sets with IDEN 2 to 4); the velocities at rest and the
// turbulence fields marked as not yet started (-9999); the six 3D output
// files set up; then vsstup.
void coldstart_3D();

// sigma-t from salinity and temperature by the equation of state when IDEN
// is not 0; the depth mean of sigma-t per node (dasigt) by the trapezoid
// rule over the sigma levels in a baroclinic run, 0 otherwise; the
// vertical mass matrix and the lumped weights.
void vsstup();

// The record files of the 3D forcing a run reads through its steps: the
// level of no motion "fort.35", the boundary salinity "fort.36" and
// temperature "fort.37" and the surface heat flux "fort.38" in a baroclinic
// run whose records change in time (IDEN > 0), each as its options and
// boundaries ask; the river file "fort.39" in any run with a river boundary.
struct Forcing3DFiles {
    bool lnm = false;
    bool salinity = false;
    bool temperature = false;
    bool heat_flux = false;
    bool river = false;
};
Forcing3DFiles forcing_3d_files();

// The files of forcing_3d_files opened and their first two record sets read,
// the first at the file's own start time; the level of no motion of the
// boundary elevations (BCFLAG_LNM 3); with IDEN < 0 the one fixed level of
// no motion. The cold start and the hot start begin the 3D forcing with it.
void read_first_3d_forcing_records();

// The six 3D output series created or, after a hot start, continued
// (write_output::initOutput3D), with the header of the surface heat flux
// file after the node density series.
void set_up_3d_output_files();

// The values per point and level of the density series ("fort.41",
// "fort.44"): 1 for |IDEN| 0 or 1, 2 for 2 or 3, 3 for 4.
std::int32_t density_values_per_level();
