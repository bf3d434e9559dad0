// The sponge factors of the elevation boundary; see sponge.hpp.
#include "read_input/sponge.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "KDTREE2/kdtree2.hpp"

namespace {

// A boundary node held for the line of a node, and its distance.
struct Slot {
    int node = 0;
    double distance = 0.0;
};

// The distance from (xj, yj) to the straight line through (x1, y1) and
// (x2, y2), two distinct points: the offset in x of a line of equal x, in y
// of a line of equal y, else the perpendicular distance through its slope.
double distance_to_line(double xj, double yj, double x1, double y1, double x2, double y2) {
    if (x1 == x2) return std::abs(xj - x1);
    if (y1 == y2) return std::abs(yj - y1);
    const double m = (y2 - y1) / (x2 - x1);
    return std::abs((yj - y1) - m * (xj - x1)) / std::sqrt(1.0 + m * m);
}

// The two nearest candidates of one node as the boundary order offers them.
class SlotPair {
public:
    SlotPair(const hyloma::Array1<double>& x, const hyloma::Array1<double>& y) : x_(x), y_(y) {}

    void offer(int b, double d) {
        if (count_ == 0) {
            first_ = {b, d};
        } else if (count_ == 1) {
            if (coincide(b, first_.node)) return;
            second_ = {b, d};
        } else if (d < first_.distance) {
            if (coincide(b, second_.node)) return;
            first_ = {b, d};
        } else if (d < second_.distance) {
            if (coincide(b, first_.node)) return;
            second_ = {b, d};
        } else {
            return;
        }
        ++count_;
    }

    int count() const { return count_; }
    const Slot& first() const { return first_; }
    const Slot& second() const { return second_; }

private:
    bool coincide(int a, int b) const { return x_(a) == x_(b) && y_(a) == y_(b); }

    const hyloma::Array1<double>& x_;
    const hyloma::Array1<double>& y_;
    Slot first_;
    Slot second_;
    int count_ = 0;
};

}  // namespace

void sponge_factors(const hyloma::Array1<double>& x, const hyloma::Array1<double>& y, int np,
                    const hyloma::Array1<int>& boundary, int nboundary, double distance,
                    hyloma::Array1<double>& sponge) {
    for (int j = 1; j <= np; ++j) sponge(j) = 1.0;
    if (!(distance >= 0.0) || nboundary <= 0) return;

    // The boundary nodes as points of a tree, in boundary order.
    std::vector<double> points(2 * static_cast<std::size_t>(nboundary));
    for (int k = 1; k <= nboundary; ++k) {
        points[2 * (k - 1)] = x(boundary(k));
        points[2 * (k - 1) + 1] = y(boundary(k));
    }
    std::unique_ptr<kdtree2_module::Kdtree2> tree =
        kdtree2_module::kdtree2_create(points.data(), 2, nboundary, std::nullopt, false, true);
    std::vector<kdtree2_module::Kdtree2_result> found(static_cast<std::size_t>(nboundary));

    // The tree gathers a slightly wider circle than 2 S, so that rounding of
    // its squared distances never loses a candidate; the exact test below
    // decides.
    const double reach = 2.0 * distance;
    const double r2 = reach * reach * (1.0 + 1.0e-9) + std::numeric_limits<double>::denorm_min();
    for (int j = 1; j <= np; ++j) {
        const double xj = x(j);
        const double yj = y(j);
        const std::array<double, 2> at{xj, yj};
        const int n = kdtree2_module::kdtree2_r_nearest(*tree, at, r2, nboundary, found);
        std::sort(found.begin(), found.begin() + n,
                  [](const auto& a, const auto& b) { return a.idx < b.idx; });
        SlotPair slots(x, y);
        bool at_boundary = false;
        for (int i = 0; i < n; ++i) {
            const int b = boundary(found[i].idx);
            const double d = std::sqrt((x(b) - xj) * (x(b) - xj) + (y(b) - yj) * (y(b) - yj));
            if (!(d <= reach)) continue;
            // The node is a boundary node, or lies on one.
            if (d == 0.0) {
                at_boundary = true;
                break;
            }
            slots.offer(b, d);
        }
        if (at_boundary) {
            sponge(j) = 0.0;
            continue;
        }
        if (slots.count() < 2) continue;
        const int b1 = slots.first().node;
        const int b2 = slots.second().node;
        const double dj = distance_to_line(xj, yj, x(b1), y(b1), x(b2), y(b2));
        if (dj > distance) continue;
        sponge(j) = dj > 0.0 ? dj / distance : 0.0;
    }
    kdtree2_module::kdtree2_destroy(tree);
}
