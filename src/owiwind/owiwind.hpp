// Module owiwind: wind and atmospheric pressure from gridded snapshot files,
// one pair of files (pressure, wind) per domain on a regular longitude and
// latitude grid, turned into nodal values by bilinear interpolation.
//
// The met drivers of module wind call it for NWS +-12 and for the gridded
// background of the vortex blends (NWS +-29, +-30): nws12init once at the
// cold or hot start, then nws12get once per snapshot interval wtiminc, each
// call taking one snapshot of every domain; findStormCenter after each
// snapshot when the Powell drag law wants the storm's eye. Where domains
// overlap the higher-numbered domain wins; a domain whose files end no
// longer contributes and its nodes fall to the lower domains or to the
// background pressure. The control file "fort.22" names the domains:
//
//     line 1  number of domains (1..3 the default files, negative: a list)
//     line 2  blank snapshots (> 0) or snapshots to skip (< 0)
//     line 3  wind multiplier
//     line 4+ the pressure and wind file of each domain (negative line 1)
//
// Each snapshot file opens with a header line (start date in columns 56-65,
// end date in 71-80, YYYYMMDDHH); each snapshot with a grid line (rows,
// columns, spacings, south-west corner, date and minute), then its blocks
// of values in fields of ten, eight to a line, row by row from the south:
// the pressure (mb), or the u and v wind (m/s).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace owiwind {

// One domain: its files, its time frame, its current grid and snapshot, and
// the mapping of the mesh nodes onto that grid.
struct Oceanweather {
    std::string pressure_file, wind_file;
    std::int64_t start_date = 0, end_date = 0;  // YYYYMMDDHH of the pressure file's header
    std::int64_t date = 0;                       // the snapshot read last
    int minute = 0;
    int rows = 0, columns = 0;  // latitude rows, longitude columns
    int pressure_unit = 0, wind_unit = 0;
    int snapshots = 0;  // snapshots read (an end of file counts as one)
    bool remap = false;
    double dlat = 0.0, dlon = 0.0, corner_lon = 0.0, corner_lat = 0.0;  // degrees
    bool active = false;
    bool end_of_file = false;
    // The last snapshot, (column, row): mb and m/s.
    hyloma::Array2<double> p, u, v;
    // Bilinear weights (node, 4) of the cell corners south-west, south-east,
    // north-east, north-west; the cell (node, 2) as its south-west column
    // and row, column 0 for a node outside the grid.
    hyloma::Array2<double> weights;
    hyloma::Array2<int> cells;
};

inline int numSets = 0;
inline int numblanksnaps = 0;
inline int numskipsnaps = 0;
inline double windmultiplier = 1.0;
inline int cntsnaps = 0;
inline int npowellsearchdomains = -1;

// The domains, created once by nws12init.
class Domains {
public:
    Domains() = default;
    Domains(const Domains&) = delete;
    Domains& operator=(const Domains&) = delete;
    ~Domains() { release(); }
    // n fresh domains; a second creation ends the run with the allocation
    // message.
    void create(int n);
    bool allocated() const { return created_; }
    int size() const { return static_cast<int>(domains_.size()); }
    Oceanweather& operator()(int k) { return domains_[static_cast<std::size_t>(k - 1)]; }

private:
    void release();
    static void release_owner(void* owner) { static_cast<Domains*>(owner)->release(); }
    std::vector<Oceanweather> domains_;
    bool created_ = false;
};
inline Domains owi;

// Reads "fort.22", opens every domain's files and reads their headers,
// creates the domains and consumes the snapshots to be skipped (through
// nws12get with these arguments). NP is the number of nodes, PRBCKGRND the
// background pressure in mb.
void nws12init(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, int NP,
               double PRBCKGRND);
// The next snapshot of every domain at the nodes: wind (m/s) and pressure
// as metres of water.
void nws12get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, int NP,
              double PRBCKGRND);
// The storm's eye: the lowest pressure below 1000 mb of the searched domains,
// not on the edge of its grid. A new position is appended to the histories
// (entry 3 the newest).
void findStormCenter(std::array<double, 3>& EYELAT, std::array<double, 3>& EYELON, bool& FOUNDEYE);
// Opens one snapshot file on its unit and reads its start and end dates.
void readHeader(const std::string& file, int unit, std::int64_t& start, std::int64_t& end);
// The module's fatal exit: nothing when status is 0; otherwise the failure
// line naming what, the file and the unit (when what is not blank), the
// termination line, and the stop: exit status 2 for a file that cannot be
// opened or read, 1 for the module's own checks.
void check_owi_err(int status, const std::string& what, const std::string& file, int unit, int exit_status = 2);
// A domain whose files have ended: the warning naming the file, a blank
// grid (no wind, the background pressure) and the domain out for good.
void owi_setEndOfFileBlankSnap(const std::string& file, double PRBCKGRND, int domain);
// The node mapping of a domain onto its current grid.
void nws12interp(int domain);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"owiwind", numSets, numblanksnaps, numskipsnaps, windmultiplier, cntsnaps,
                                     npowellsearchdomains};

}  // namespace owiwind
