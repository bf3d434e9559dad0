// The layout that the gridded snapshot files of wind and pressure (module
// owiwind) and of ice concentration (module owi_ice) share, and the
// bilinear mapping of the mesh nodes onto such a grid.
//
// Each snapshot opens with a grid line read with the format
//
//     (t6,i4,t16,i4,t23,f6.0,t32,f6.0,t44,f8.0,t58,f8.0,t69,i10,i2)
//
// (latitude rows, longitude columns, longitude and latitude spacing, the
// latitude and longitude of the south-west grid point in degrees, the date
// YYYYMMDDHH and the minute), followed by blocks of rows x columns values in
// fields of ten characters, eight to a line, row by row from the south, each
// row from the west. The readers here only parse; each module reports a
// fault in its own words.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/arrays.hpp"
#include "io/text_reader.hpp"

namespace owiwind {

// The grid line that opens a snapshot.
struct GridLine {
    int rows = 0, columns = 0;
    double dlon = 0.0, dlat = 0.0, corner_lat = 0.0, corner_lon = 0.0;
    std::int64_t date = 0;
    int minute = 0;
    bool operator==(const GridLine&) const = default;
    // The same grid (the date and minute aside): reals compared exactly.
    bool same_grid(const GridLine& o) const {
        return rows == o.rows && columns == o.columns && dlon == o.dlon && dlat == o.dlat &&
               corner_lat == o.corner_lat && corner_lon == o.corner_lon;
    }
};

// not_finite: a value that reads as a number but is not a finite one (NaN,
// Inf), which would spread into the forcing of every node near it.
enum class GridRead { ok, end_of_file, bad_field, bad_size, not_finite };

// Where a read went wrong: the line number and the text that could not be
// read (the whole grid line, or the one field of a block).
struct GridFault {
    long line = 0;
    std::string text;
};

// The next line as a grid line. Its sizes are checked before anyone uses
// them: rows and columns must be positive and their product must fit in
// 32 bits (bad_size).
GridRead read_grid_line(io::TextReader& in, GridLine& g, GridFault& fault);

// A block of values, starting on a new line, into the grid (column, row) in
// storage order. Blanks inside a field are ignored and an all-blank field
// reads as 0.
GridRead read_block(io::TextReader& in, hyloma::Array2<double>& grid, GridFault& fault);

// The cell of every node 1..NP on the grid and its bilinear weights: the
// cell (node, 2) as its south-west column and row, column 0 for a node
// outside; the weights (node, 4) of the corners south-west, south-east,
// north-east, north-west. A grid holds lon(1) <= x <= lon(columns) and
// lat(1) <= y <= lat(rows), x and y the node's geographic longitude and
// latitude in degrees (projected back for a mesh in plane coordinates), the
// longitude moved by whole turns into the grid's convention.
// Returns the number of wet nodes on the grid (every node on it when the
// wet state is not yet known).
int map_nodes_to_grid(const GridLine& g, int NP, hyloma::Array2<int>& cells, hyloma::Array2<double>& weights);

// A grid that holds no wet node of the mesh: one WARNING naming the file
// (its longitudes may be in another convention or its area elsewhere), given
// the first time only for each file.
void warn_when_no_wet_node(int wet_nodes, const std::string& file);

}  // namespace owiwind
