// The cold start: the state of a run that begins from rest.
//
// HYLOMA_Init calls coldstart when IHOT = 0, after the run control file is
// read and the continuity and momentum equations are set up; the start-up
// then copies the working node codes into the node codes and totals the wet
// area per node, and the first time step starts from the state left here.
#pragma once

#include <string>
#include <string_view>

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

// The heading of a start-up block that reads forcing input: a rule, then
// the block's title, in the log and on the screen.
void coldstart_heading(const io::Format& title);

// The record interval of a forcing file, read from its first line: a
// positive number of seconds, else the run ends with a file error naming
// the file (described as file) and the value.
void read_record_interval(io::TextReader& in, const std::string& path, std::string_view file, double& interval);

// The path of a file of the input directory.
std::string input_file_path(const char* name);
