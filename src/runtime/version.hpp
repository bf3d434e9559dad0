// Module version: the program version and the file-format version of the
// hot start and output files.
#pragma once

namespace version {

inline constexpr const char* version_string = "v54.00";
inline int filefmtmajor = 1;
inline int filefmtminor = 2;
inline int filefmtrev = 0;

}  // namespace version
