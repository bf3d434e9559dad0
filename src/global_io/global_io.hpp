// Module global_io: the layouts of the time-series result files. The two
// text header lines and the routines that write them, the full and sparse
// text data sets, the binary data set, and the module's fatal exit.
//
// The cold start creates and heads every requested file through the header
// writers (open_gbl_file with header61 ... header93, writedomainheader); the
// per-step output loop of write_output appends one data set per output
// interval through writeFullFormat, writeSparse or writebinaryformat, which
// write_output::writeOutArray chooses by the file's format specifier. Text
// data sets are formatted into one buffer and handed to the file in large
// blocks; every data set opens its file, appends and closes it again, so the
// file is complete on disk after each data set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "global/output.hpp"

namespace global_io {

// A fixed header writer: both header lines on an open unit, for points
// points.
using HeaderWriter = void (*)(int unit, int points);
using MinMaxHeaderWriter = void (*)(int unit, int points, int data_sets);
// Writes the point lines of one data set of the descriptor on the unit.
using StoreRoutine = void (*)(int unit, const global::Outputdatadescript_t& d);

// Header writers of the files they are named after (fort.61 ... fort.93);
// the station files fort.61, fort.62 (and fort.75, the station bathymetry
// and the station water level correction, which use header61) write line 2
// in the station layout, every other one in the node layout.
void header61(int unit, int points);
void header62(int unit, int points);
void header63(int unit, int points);
void header64(int unit, int points);
void header71(int unit, int points);
void header72(int unit, int points);
void header73(int unit, int points);
void header74(int unit, int points);
void header77(int unit, int points);
void header81(int unit, int points);
void header91(int unit, int points);
void header93(int unit, int points);
// The concentration file fort.83 keeps an older line 2, without the
// file-format version.
void header83(int unit, int points);
// The header of a maxima or minima file: data_sets data sets, interval 1.0,
// spool 1.
void header_max(int unit, int points, int data_sets);

// Line 1 of every text header: run description, run identification and
// mesh title, 85 characters.
std::string header_line1();
// Line 2 in the node layout (spool as I8) or the station layout (spool as
// I5): data sets, points, interval in seconds, spool, record type, version.
std::string node_header_line2(int data_sets, int points, double interval, int spool, int record_type);
std::string station_header_line2(int data_sets, int points, double interval, int spool, int record_type);

// Creates the file afresh on the unit, has header write its two lines for
// the local point count, and closes it.
void open_gbl_file(int unit, const std::string& file, int full_domain_points, int points, HeaderWriter header);
void open_minmax_file(int unit, const std::string& file, int full_domain_points, int points, int data_sets,
                      MinMaxHeaderWriter header);

// Creates the file afresh and writes line 1 and the line 2 of the kind:
// "Elev", "Tau0", "Vel2D", "Press", "Wind", "ElevMax", "initDry", "nodecode",
// "noff", "dynamicWaterlevelCorrection", "sponge" (node files), or "Elev",
// "offset", "dynamicWaterlevelCorrection", "Vel2D", "Press", "Wind",
// "Conc2D" (station files). The kinds with no output in this program stop
// the run with the message of the kind; an unknown node kind is reported and
// leaves line 1 alone, an unknown station kind stops the run.
void writedomainheader(int unit, const std::string& file, int full_domain_points, int points, std::string_view kind);
void writestationheader(int unit, const std::string& file, int full_domain_points, int points,
                        std::string_view kind);

// One data set appended to the descriptor's file: the full text layout, the
// sparse text layout (only the points that differ from the alternate value,
// or the wet nodes of a file with the dry rule), or the binary layout from
// the descriptor's position counter on.
void writeFullFormat(global::Outputdatadescript_t& d, double time, int it, StoreRoutine store);
void writeSparse(global::Outputdatadescript_t& d, double time, int it, StoreRoutine store);
void writebinaryformat(global::Outputdatadescript_t& d, double time, int it);

// The body of a maxima or minima file after its header: the data-set line
// and one line a point with its value, then, when the descriptor keeps the
// times, the data-set line again and one line a point with its time.
// Appended to the file, which is closed after.
void writeMinMaxDataSets(const global::Outputdatadescript_t& d, double time, int it);

// The point lines of one data set with one value a point (a real or an
// integer) or two, in the layout the descriptor's specifier chooses.
void storeone(int unit, const global::Outputdatadescript_t& d);
void storetwo(int unit, const global::Outputdatadescript_t& d);

// Gives the text buffer of the data sets its full size once, before the
// first time step, so that no data set allocates.
void reserve_output_buffer();

// After a hot start (global_io/minmax_read.cpp): the maxima or minima file
// of the descriptor read back into its arrays. found is 1 when the file was
// there to read, else 0 (its times then -99999). A file whose data set is
// later than time_limit (seconds) is not read; readMinMax is the reader on
// the descriptor's unit, opened by the caller, which it closes.
void readAndMapToSubdomainMaxMin(global::Outputdatadescript_t& d, double time_limit, int& found);
void readMinMax(global::Outputdatadescript_t& d, double time_limit);

// The module's fatal exit: "HYLOMA Terminating." and the stop.
[[noreturn]] void globalioTerminate();

}  // namespace global_io
