// Module sizes: the dimension sizes of the run, the process identity, the
// run directories and the file names and switches that come from the command
// line.
//
// make_dirname reads the program arguments once at start-up, before the log
// exists, so everything it writes goes straight to standard output. The mesh
// reader, the run control reader and every output take their directories and
// file names from here.
#pragma once

#include "runtime/controls.hpp"

#include <string>
#include <vector>

namespace sizes {

// Process identity: always process 0 of 1, no writer processes.
inline int MyPROC = 0;
inline int MNPROC = 1;
inline int mnallproc = 1;
inline int mnwproc = 0;
inline int mnwproh = 0;
inline int isplit = 0;

// Dimension sizes, set as each becomes known during start-up.
inline int MNP = 0;
inline int MNE = 0;
inline int MNEI = 0;
inline int MNOPE = 0;
inline int MNETA = 0;
inline int MNBOU = 0;
inline int MNVEL = 0;
inline int MNTIF = 0;
inline int MNBFR = 0;
inline int MNFFR = 0;
inline int MNSTAE = 0;
inline int MNSTAV = 0;
inline int MNSTAC = 0;
inline int MNSTAM = 0;
inline int MNHARF = 0;
inline int mnfen = 0;

// Run directories and command-line file names (kept without trailing blanks).
inline constexpr std::size_t rootdir_length = 256;
inline constexpr std::size_t dirname_length = 2048;
inline constexpr std::size_t echo_length = 2000;
inline std::string ROOTDIR = ".";
inline std::string INPUTDIR = ".";
inline std::string GBLINPUTDIR = ".";
inline std::string GLOBALDIR = ".";
inline std::string LOCALDIR = ".";
inline std::string meshfilename = "fort.14";
inline int meshfilenamespecified = 0;
inline int meshtype = 1;
inline std::string nafilename = "fort.13";
inline int nafilenamespecified = 0;
inline int natype = 1;
inline int write_local_files = 0;
inline int write_local_hot_start_files = 0;
inline int read_local_hot_start_files = 0;
inline int write_local_harm_files = 0;

// The program arguments, without the program name; main sets them.
inline std::vector<std::string> program_arguments;

void make_dirname();
void get_numwriters();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"sizes", MyPROC, MNPROC, mnallproc, mnwproc, mnwproh, isplit, MNP, MNE, MNEI,
    MNOPE, MNETA, MNBOU, MNVEL, MNTIF, MNBFR, MNFFR, MNSTAE, MNSTAV, MNSTAC, MNSTAM, MNHARF, mnfen, ROOTDIR, INPUTDIR,
    GBLINPUTDIR, GLOBALDIR, LOCALDIR, meshfilename, meshfilenamespecified, meshtype, nafilename, nafilenamespecified,
    natype, write_local_files, write_local_hot_start_files, read_local_hot_start_files, write_local_harm_files,
    program_arguments};

}  // namespace sizes
