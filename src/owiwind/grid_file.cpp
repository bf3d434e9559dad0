// The grid line and value blocks of the gridded snapshot files and the node
// mapping onto their grids (owiwind/grid_file.hpp).
//
// A node at longitude x and latitude y (degrees) inside the cell whose
// south-west corner is column i, row j takes
//
//     g(x, y) = w1 g(i, j) + w2 g(i+1, j) + w3 g(i+1, j+1) + w4 g(i, j+1)
//     w1 = (xh - x)(yh - y)/A   w2 = (x - xl)(yh - y)/A
//     w3 = (x - xl)(y - yl)/A   w4 = (xh - x)(y - yl)/A,  A = (xh - xl)(yh - yl)
//
// The weights are computed once per grid, so a snapshot costs one pass over
// the nodes.
#include "owiwind/grid_file.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "global/global.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"

namespace owiwind {

namespace {

constexpr double rad2deg = 57.29577951308232;

// The longitudes of the columns and latitudes of the rows of the grid being
// mapped, kept so a remap during the run allocates only when a grid grows.
std::vector<double> lon, lat;
// The files already warned of covering no wet node.
std::set<std::string> warned_files;

// One field of ten characters read as a real: blanks inside the field are
// ignored and an all-blank field is 0. Plain numbers are converted directly;
// every other form goes through the format engine.
bool read_field(std::string_view field, double& value) {
    std::size_t a = 0, b = field.size();
    while (a < b && field[a] == ' ') ++a;
    while (b > a && field[b - 1] == ' ') --b;
    if (a == b) {
        value = 0.0;
        return true;
    }
    const char* first = field.data() + a;
    const char* last = field.data() + b;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return true;
    static const io::Format f("(F10.0)");
    return io::read_format(f, field, {&value}) == 0;
}

// The first index k of the ascending list with list(k) <= x < list(k + 1),
// for an x inside [list(1), list(n)], the last cell (k = n - 1) for x on
// the far edge: found from the spacing and then moved onto the cell, which
// gives the first such index of a scan.
int cell_index(const std::vector<double>& list, double x, double first, double spacing) {
    const int n = static_cast<int>(list.size());
    double guess = std::floor((x - first) / spacing);
    int k = guess < 0.0 ? 1 : (guess > n - 2 ? n - 1 : static_cast<int>(guess) + 1);
    while (k > 1 && list[static_cast<std::size_t>(k - 1)] > x) --k;
    while (k < n - 1 && list[static_cast<std::size_t>(k)] <= x) ++k;
    return k;
}

}  // namespace

GridRead read_grid_line(io::TextReader& in, GridLine& g, GridFault& fault) {
    static const io::Format f("(t6,i4,t16,i4,t23,f6.0,t32,f6.0,       t44,f8.0,t58,f8.0,t69,i10,i2)");
    std::string_view line;
    if (!in.next_line(line)) return GridRead::end_of_file;
    fault.line = in.line_number();
    const int bad =
        io::read_format(f, line, {&g.rows, &g.columns, &g.dlon, &g.dlat, &g.corner_lat, &g.corner_lon, &g.date, &g.minute});
    if (bad != 0) {
        fault.text = std::string(line);
        return GridRead::bad_field;
    }
    if (!std::isfinite(g.dlon) || !std::isfinite(g.dlat) || !std::isfinite(g.corner_lat) ||
        !std::isfinite(g.corner_lon)) {
        fault.text = std::string(line);
        return GridRead::not_finite;
    }
    const std::int64_t cells = std::int64_t{g.rows} * g.columns;
    if (g.rows <= 0 || g.columns <= 0 || cells > std::numeric_limits<std::int32_t>::max()) {
        fault.text = std::string(line);
        return GridRead::bad_size;
    }
    return GridRead::ok;
}

GridRead read_block(io::TextReader& in, hyloma::Array2<double>& grid, GridFault& fault) {
    double* out = grid.data();
    std::int64_t left = std::int64_t{grid.size(1)} * grid.size(2);
    std::string_view line;
    while (left > 0) {
        if (!in.next_line(line)) return GridRead::end_of_file;
        const int n = left < 8 ? static_cast<int>(left) : 8;
        for (int f = 0; f < n; ++f) {
            const std::size_t at = static_cast<std::size_t>(f) * 10;
            const std::string_view field = at < line.size() ? line.substr(at, 10) : std::string_view();
            if (!read_field(field, *out)) {
                fault.line = in.line_number();
                fault.text = std::string(field);
                return GridRead::bad_field;
            }
            if (!std::isfinite(*out)) {
                fault.line = in.line_number();
                fault.text = std::string(field);
                return GridRead::not_finite;
            }
            ++out;
        }
        left -= n;
    }
    return GridRead::ok;
}

int map_nodes_to_grid(const GridLine& g, int NP, hyloma::Array2<int>& cells, hyloma::Array2<double>& weights) {
    lat.resize(static_cast<std::size_t>(g.rows));
    lon.resize(static_cast<std::size_t>(g.columns));
    for (int j = 1; j <= g.rows; ++j) lat[static_cast<std::size_t>(j - 1)] = g.corner_lat + (j - 1) * g.dlat;
    for (int i = 1; i <= g.columns; ++i) lon[static_cast<std::size_t>(i - 1)] = g.corner_lon + (i - 1) * g.dlon;
    const double west = lon.front(), east = lon.back(), south = lat.front(), north = lat.back();
    const bool has_cells = g.rows >= 2 && g.columns >= 2 && east > west && north > south;
    const bool wet_known = global::nnodecode.allocated() && global::nnodecode.size(1) >= NP;
    int wet_nodes = 0;
    for (int n = 1; n <= NP; ++n) {
        // The node's geographic position, its longitude taken in the
        // grid's convention (0...360 or -180...180) from the west edge. A
        // node on the east or north edge lies on the grid.
        double lon_n = 0.0, lat_n = 0.0;
        mesh::node_radians(n, lon_n, lat_n);
        const double x = mesh::longitude_from(lon_n * rad2deg, west);
        const double y = lat_n * rad2deg;
        if (!(has_cells && west <= x && x <= east && south <= y && y <= north)) {
            cells(n, 1) = 0;
            cells(n, 2) = 0;
            continue;
        }
        const int i = cell_index(lon, x, g.corner_lon, g.dlon);
        const int j = cell_index(lat, y, g.corner_lat, g.dlat);
        const double xl = lon[static_cast<std::size_t>(i - 1)], xh = lon[static_cast<std::size_t>(i)];
        const double yl = lat[static_cast<std::size_t>(j - 1)], yh = lat[static_cast<std::size_t>(j)];
        const double A = (xh - xl) * (yh - yl);
        cells(n, 1) = i;
        cells(n, 2) = j;
        if (!wet_known || global::nnodecode(n) != 0) ++wet_nodes;
        weights(n, 1) = (xh - x) * (yh - y) / A;
        weights(n, 2) = (x - xl) * (yh - y) / A;
        weights(n, 3) = (x - xl) * (y - yl) / A;
        weights(n, 4) = (xh - x) * (y - yl) / A;
    }
    return wet_nodes;
}

void warn_when_no_wet_node(int wet_nodes, const std::string& file) {
    if (wet_nodes > 0 || !warned_files.insert(file).second) return;
    global::allmessage(global::WARNING, "The grid of " + file +
                                            " covers no wet node of the mesh: its field reaches no node.");
}

}  // namespace owiwind
