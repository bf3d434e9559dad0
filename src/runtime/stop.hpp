// The one way the program stops before the end of main, and the common
// fatal exit that every module's checks call.
//
// Every stop of the run (a normal planned stop, a terminate routine, a framed
// input error, a read error, an allocation failure) throws ProgramStop with the
// process exit status. main catches it, flushes and closes every unit and
// returns the status, so no code deep in the model calls exit.
//
// Exit statuses: 0 normal end, version query, planned stop after a hot start
// write; 1 fatal stops of the program's own checks and allocation failure;
// 2 read and file errors and a repeated allocation.
#pragma once

namespace hyloma {

struct ProgramStop {
    int status = 0;
};

inline constexpr int exit_normal = 0;
inline constexpr int exit_fatal = 1;
inline constexpr int exit_io = 2;

}  // namespace hyloma

namespace hyloma_mod {

// The one routine through which the program's own checks end a run after
// they have reported the error: an INFO line, then the stop with status (1
// for the program's own checks, 2 for an input file that cannot be opened).
// It belongs to the run phases (hyloma/hyloma.cpp), which define it; it is
// declared here, at the ground, so that every module can call it without
// reaching up to the run phases.
[[noreturn]] void HYLOMA_Terminate(int status = 1);

}  // namespace hyloma_mod
