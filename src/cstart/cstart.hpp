// The cold start: the state of a run that begins from rest.
//
// HYLOMA_Init calls coldstart when IHOT = 0, after the run control file is
// read and the continuity and momentum equations are set up; the start-up
// then copies the working node codes into the node codes and totals the wet
// area per node, and the first time step starts from the state left here.
#pragma once

#include <string>
#include <string_view>

#include "global/input_files.hpp"
#include "io/format.hpp"
#include "io/text_reader.hpp"

// The initial surface and wet/dry state, zero velocities, fluxes and
// friction, the first records of the file-driven forcing and the time
// series files, opened and headed.
void coldstart();

// The initial surface from the nodal attributes and, in a wetting and
// drying run, the initially dry and landlocked nodes with the reason of
// each in the log.
void setColdWetDryStateAndWaterSurfaceElevation();
