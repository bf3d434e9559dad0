// The neighbour tables of the mesh: for every node the nodes that share an
// edge with it, in clockwise order starting from east, and the elements
// between successive neighbours (neighb); and the check that every element
// sits in the fan of each of its three nodes (check_element_fans).
//
// initializeMesh calls both once, after the plane coordinates are known and
// the tables are allocated with the width sizes::MNEI. The continuity and
// momentum equations assemble their node rows from these tables, and the
// flow-boundary set-up walks them. Every step costs a bounded amount of work
// per element or per table entry: the rows are searched and sorted only
// within themselves, so a mesh of a million nodes takes well under a second.
#include <algorithm>
#include <cmath>

#include "runtime/arrays.hpp"
#include "global/global.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

namespace mesh {

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// An ERROR to the log and the screen, then the end of the run.
template <class... A>
[[noreturn]] void refuse(const io::Format& text, const A&... values) {
    global::allmessage(global::ERROR, io::format(text, values...));
    terminate();
}

[[noreturn]] void refuse_table_too_narrow() {
    static const io::Format text(
        "('!!!!!!!!!!  FATAL ERROR !!!!!!!!! ',      'THE DIMENSIONING PARAMETER MNEI IS TOO SMALL. ',      "
        "'THERE IS A PROBLEM WITH THE DYNAMIC MEMORY ALLOCATION. ',      "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    refuse(text);
}

// An element must name three different nodes: a node named twice would be
// its own neighbour.
void require_three_nodes(int e, int a, int b, int c) {
    static const io::Format text(
        "('!!!!!!!!!!  FATAL ERROR !!!!!!!!! ',      'ELEMENT ',i0,' NAMES NODE ',i0,' MORE THAN ONCE. ',      "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    if (a == b || a == c) refuse(text, e, a);
    if (b == c) refuse(text, e, b);
}

// Records the edge p-q once, in the rows of both nodes.
void add_edge(int p, int q) {
    for (int k = 1; k <= nneigh(p); ++k)
        if (neitab(p, k) == q) return;
    nneigh(p) += 1;
    nneigh(q) += 1;
    if (nneigh(p) >= sizes::MNEI || nneigh(q) >= sizes::MNEI) refuse_table_too_narrow();
    neitab(p, nneigh(p)) = q;
    neitab(q, nneigh(q)) = p;
}

// Direction of (dx, dy) in degrees, clockwise from east: east 0, south 90,
// west 180, north 270.
double angle_key(double dx, double dy, double d) {
    if (dy < 0.0) return std::acos(dx / d) * degrees_per_radian;
    if (dy > 0.0) return 360.0 - std::acos(dx / d) * degrees_per_radian;
    return dx > 0.0 ? 0.0 : 180.0;
}

// Work space for one node's row, allocated once for the widest row.
struct RowWork {
    hyloma::Array1<int> neighbour;  // the row's neighbours as collected
    hyloma::Array1<double> key;     // their directions
    hyloma::Array1<double> dx;
    hyloma::Array1<double> dy;
    hyloma::Array1<int> order;      // positions in clockwise order
    hyloma::Array1<int> element;    // the node's elements, in element order
    hyloma::Array1<int> slot;       // row positions 2.. sorted by neighbour

    explicit RowWork(int width) {
        hyloma::allocate(neighbour, "neighb_neighbours", width, 0);
        hyloma::allocate(key, "neighb_angles", width, 0.0);
        hyloma::allocate(dx, "neighb_dx", width, 0.0);
        hyloma::allocate(dy, "neighb_dy", width, 0.0);
        hyloma::allocate(order, "neighb_order", width, 0);
        hyloma::allocate(element, "neighb_elements", width, 0);
        hyloma::allocate(slot, "neighb_slots", width, 0);
    }
};

// Two neighbours p and q in the same direction from node i are the other
// corners of a flat element when one of i's elements has them both; that
// element is named. The rows of neitabele still list i's elements here.
void refuse_flat_element_between(int i, int p, int q) {
    for (int k = 1; k <= nneighele(i); ++k) {
        const int e = neitabele(i, k);
        int corners = 0;
        for (int j = 1; j <= 3; ++j) corners += (nm(e, j) == p || nm(e, j) == q) ? 1 : 0;
        if (corners == 2) refuse_flat_element(e);
    }
}

// Puts the m neighbours of node i in clockwise order from east. A neighbour
// at the same place as the node, or two in the same direction from it, end
// the run: the row could not hold them both.
void order_row(int i, int m, RowWork& w) {
    static const io::Format coincident(
        "('!!!!!!!!!!  FATAL ERROR !!!!!!!!! ',     'NODES ',i0,' AND ',i0,' HAVE THE SAME COORDINATES.'     "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    static const io::Format same_direction(
        "('!!!!!!!!!!  FATAL ERROR !!!!!!!!! ',     'NODE ',i0,' HAS THE NEIGHBORS ',i0,' AND ',i0,"
        "' IN THE SAME DIRECTION: ELEMENTS AROUND IT OVERLAP. '     "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");

    // 1. Direction of each neighbour, in the order collected.
    for (int j = 1; j <= m; ++j) {
        const int q = neitab(i, j);
        w.neighbour(j) = q;
        w.dx(j) = X(q) - X(i);
        w.dy(j) = Y(q) - Y(i);
        const double d = std::sqrt(w.dx(j) * w.dx(j) + w.dy(j) * w.dy(j));
        if (d == 0.0) refuse(coincident, i, q);
        w.key(j) = angle_key(w.dx(j), w.dy(j), d);
        w.order(j) = j;
    }

    // 2. Ascending direction; equal directions keep their collected order,
    //    so the pair reported is named in that order.
    int* first = &w.order(1);
    std::sort(first, first + m, [&w](int a, int b) { return w.key(a) < w.key(b) || (w.key(a) == w.key(b) && a < b); });
    for (int s = 1; s < m; ++s) {
        const int a = w.order(s), b = w.order(s + 1);
        const bool same_key = w.key(a) == w.key(b);
        const bool collinear = w.dx(a) * w.dy(b) - w.dy(a) * w.dx(b) == 0.0 &&
                               w.dx(a) * w.dx(b) + w.dy(a) * w.dy(b) > 0.0;
        if (!same_key && !collinear) continue;
        const int p = w.neighbour(std::min(a, b)), q = w.neighbour(std::max(a, b));
        refuse_flat_element_between(i, p, q);
        refuse(same_direction, i, p, q);
    }

    // 3. The row: the node itself, then its neighbours clockwise.
    for (int s = 1; s <= m; ++s) neitab(i, s + 1) = w.neighbour(w.order(s));
    neitab(i, 1) = i;
    nneigh(i) = m + 1;
}

// Places each element of node i between the two neighbours that are its
// other corners: element (i, B, A) counter-clockwise lies between row entries
// A and B, B following A clockwise.
void place_elements(int i, RowWork& w) {
    const int n = nneighele(i);
    for (int k = 1; k <= n; ++k) {
        w.element(k) = neitabele(i, k);
        neitabele(i, k) = 0;
    }
    const int last = nneigh(i);
    if (last <= 1) return;

    // Row positions sorted by neighbour, to find a neighbour's position.
    const int m = last - 1;
    for (int s = 1; s <= m; ++s) w.slot(s) = s + 1;
    int* first = &w.slot(1);
    std::sort(first, first + m, [i](int a, int b) { return neitab(i, a) < neitab(i, b); });
    const auto position_of = [&](int node) {
        const int* p = std::lower_bound(first, first + m, node, [i](int s, int v) { return neitab(i, s) < v; });
        return (p != first + m && neitab(i, *p) == node) ? *p : 0;
    };

    for (int k = 1; k <= n; ++k) {
        const int e = w.element(k);
        int at = 1;
        while (nm(e, at) != i) ++at;
        const int B = nm(e, at % 3 + 1);
        const int A = nm(e, (at + 1) % 3 + 1);
        const int slot_A = position_of(A);
        if (slot_A == 0) continue;
        const int after_A = slot_A == last ? neitab(i, 2) : neitab(i, slot_A + 1);
        if (after_A == B) neitabele(i, slot_A - 1) = e;
    }
}

}  // namespace

void neighb() {
    global::ScopedSource source("neighb");

    // 1. Working arrays; empty rows.
    hyloma::allocate(nneighele, "nneighele", NP, 0);
    nneigh.fill(0);
    neitab.fill(0);
    neitabele.fill(0);
    RowWork work(sizes::MNEI);

    // 2. Each element joins the element list of its nodes, and each of its
    //    edges the rows of its two nodes once.
    for (int e = 1; e <= NE; ++e) {
        const int a = nm(e, 1), b = nm(e, 2), c = nm(e, 3);
        require_three_nodes(e, a, b, c);
        for (int k : {a, b, c}) {
            nneighele(k) += 1;
            neitabele(k, nneighele(k)) = e;
        }
        add_edge(a, b);
        add_edge(a, c);
        add_edge(b, c);
    }

    // 3. Each row in clockwise order from east, the node itself first.
    for (int i = 1; i <= NP; ++i) order_row(i, nneigh(i), work);

    // 4. Each node's elements between their neighbours.
    for (int i = 1; i <= NP; ++i) place_elements(i, work);

    // 5. The shortest and the longest row.
    neimin = 1000;
    neimax = 0;
    for (int i = 1; i <= NP; ++i) {
        neimin = std::min(neimin, nneigh(i));
        neimax = std::max(neimax, nneigh(i));
    }

    // 6. The element counts were needed only here.
    hyloma::deallocate(nneighele);
}

void check_element_fans() {
    static const io::Format text(
        "('!!!!!!!!!!  FATAL ERROR !!!!!!!!! ',      'ELEMENT ',i0,' OVERLAPS ANOTHER ELEMENT AT NODE ',i0,'. ',"
        "      '!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    // An element of a sound mesh appears once in the row of each of its
    // nodes; one that was displaced, or fits between no pair of neighbours,
    // appears fewer times.
    hyloma::Array1<int> seen;
    hyloma::allocate(seen, "element_fan_count", NE, 0);
    for (int i = 1; i <= NP; ++i)
        for (int k = 1; k < nneigh(i); ++k)
            if (neitabele(i, k) > 0) seen(neitabele(i, k)) += 1;
    for (int e = 1; e <= NE; ++e) {
        if (seen(e) == 3) continue;
        for (int j = 1; j <= 3; ++j) {
            const int node = nm(e, j);
            bool found = false;
            for (int k = 1; k < nneigh(node) && !found; ++k) found = neitabele(node, k) == e;
            if (!found) refuse(text, e, node);
        }
    }
}

}  // namespace mesh
