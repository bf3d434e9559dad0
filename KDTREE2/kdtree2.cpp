// The k-d tree and its result heap: building a tree over the caller's points,
// the nearest-n, fixed-radius, counting and exhaustive queries, and the
// max-heap that bounds a nearest-n search.
//
// The tree splits a range of points at the mean of its widest coordinate and
// stops at ranges of at most 13 points. A query descends the nearer child
// first, so the search ball shrinks early, and prunes the far child by its
// distance to the split plane and then to the child's bounding box. All
// distances are squared; a point's sum is abandoned as soon as it exceeds the
// ball.
#include "KDTREE2/kdtree2.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>

#include "runtime/stop.hpp"

namespace {

// Misuse reports go to standard output in free form: a leading blank, texts
// joined as they stand, each integer after one blank and right-aligned in 11
// columns.
std::string int_item(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %11d", v);
    return buf;
}

void say(std::initializer_list<std::string_view> items) {
    std::string line = " ";
    for (std::string_view s : items) line += s;
    line += '\n';
    std::cout << line << std::flush;
}

[[noreturn]] void stop() { throw hyloma::ProgramStop{hyloma::exit_fatal}; }

}  // namespace

namespace kdtree2_priority_queue_module {

namespace {

Kdtree2_result& at(Pq& a, int k) { return a.elems[static_cast<std::size_t>(k - 1)]; }

// Moves e down from entry i below every larger child, the larger of two
// children first (the left one when they are equal), and stores it there.
void sink(std::span<Kdtree2_result> h, int size, int i, Kdtree2_result e) {
    auto el = [&](int k) -> Kdtree2_result& { return h[static_cast<std::size_t>(k - 1)]; };
    for (;;) {
        const int l = 2 * i;
        if (l > size) break;
        const int r = l + 1;
        const int child = (r <= size && el(r).dis > el(l).dis) ? r : l;
        if (!(el(child).dis > e.dis)) break;
        el(i) = el(child);
        i = child;
    }
    el(i) = e;
}

// Moves e up from entry i past every parent with a smaller distance.
void rise(Pq& a, int i, Kdtree2_result e) {
    while (i > 1) {
        const int parent = i / 2;
        if (!(at(a, parent).dis < e.dis)) break;
        at(a, i) = at(a, parent);
        i = parent;
    }
    at(a, i) = e;
}

}  // namespace

Pq pq_create(std::span<Kdtree2_result> results) {
    if (results.empty()) say({"PQ_CREATE: error, input arrays must be allocated."});
    return Pq{0, results};
}

double pq_insert(Pq& a, double dis, int idx) {
    if (static_cast<std::size_t>(a.heap_size) >= a.elems.size()) {
        say({"PQ_INSERT: error, the result array is full."});
        stop();
    }
    a.heap_size += 1;
    rise(a, a.heap_size, Kdtree2_result{dis, idx});
    return at(a, 1).dis;
}

double pq_replace_max(Pq& a, double dis, int idx) {
    if (a.heap_size <= 0) {
        if (!a.elems.empty()) at(a, 1) = Kdtree2_result{dis, idx};
        return dis;
    }
    sink(a.elems, a.heap_size, 1, Kdtree2_result{dis, idx});
    return at(a, 1).dis;
}

Kdtree2_result pq_extract_max(Pq& a) {
    if (a.heap_size <= 0) {
        say({"PQ_EXTRACT_MAX: error,", " attempted to pop non-positive PQ"});
        stop();
    }
    const Kdtree2_result top = at(a, 1);
    const Kdtree2_result last = at(a, a.heap_size);
    a.heap_size -= 1;
    if (a.heap_size > 0) sink(a.elems, a.heap_size, 1, last);
    return top;
}

double pq_maxpri(const Pq& a) {
    if (a.heap_size < 1) {
        say({"PQ_MAX_PRI: ERROR, heapsize < 1"});
        stop();
    }
    return a.elems[0].dis;
}

Kdtree2_result pq_max(const Pq& a) {
    if (a.heap_size < 1) {
        say({"PQ_MAX: ERROR, heap_size < 1"});
        stop();
    }
    return a.elems[0];
}

void pq_delete(Pq& a, int k) {
    if (k < 1 || k > a.heap_size) {
        say({"PQ_DELETE: error, attempt to remove", " out of bounds element."});
        stop();
    }
    const Kdtree2_result last = at(a, a.heap_size);
    a.heap_size -= 1;
    if (k > a.heap_size) return;
    // The last element may be larger than the parent of the hole as well as
    // smaller than its children, so it rises or sinks as the heap requires.
    if (k > 1 && at(a, k / 2).dis < last.dis)
        rise(a, k, last);
    else
        sink(a.elems, a.heap_size, k, last);
}

}  // namespace kdtree2_priority_queue_module

namespace kdtree2_module {

namespace pqm = kdtree2_priority_queue_module;

namespace {

// ---- Building ----

double coord(const Kdtree2& tp, int k, int column) {
    return tp.the_data[static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(tp.rows) +
                       static_cast<std::size_t>(k - 1)];
}

int perm(const Kdtree2& tp, int position) {
    return tp.permutation[static_cast<std::size_t>(position - 1)];
}

Interval& box_of(Kdtree2& tp, int node, int k) {
    return tp.boxes[static_cast<std::size_t>(tp.nodes[static_cast<std::size_t>(node)].box + k - 1)];
}

// The exact interval of coordinate k over positions first..last, scanning
// the points in pairs: the smaller of a pair meets the running minimum, the
// larger the running maximum.
Interval spread_in_coordinate(const Kdtree2& tp, int k, int first, int last) {
    double lo = coord(tp, k, perm(tp, first));
    double hi = lo;
    int i = first + 1;
    for (; i + 1 <= last; i += 2) {
        double a = coord(tp, k, perm(tp, i));
        double b = coord(tp, k, perm(tp, i + 1));
        if (a > b) std::swap(a, b);
        if (a < lo) lo = a;
        if (b > hi) hi = b;
    }
    if (i == last) {
        const double a = coord(tp, k, perm(tp, last));
        if (a < lo) lo = a;
        if (a > hi) hi = a;
    }
    return Interval{lo, hi};
}

void make_leaf(Kdtree2& tp, int node, int first, int last) {
    for (int k = 1; k <= tp.dimension; ++k) box_of(tp, node, k) = spread_in_coordinate(tp, k, first, last);
    Tree_node& nd = tp.nodes[static_cast<std::size_t>(node)];
    nd.cut_dim = 0;
    nd.cut_val = 0.0;
}

// Builds the node over positions first..last and returns its index, or -1
// for an empty range. same_range counts the ancestors in an unbroken line
// above this node that cover the same range (the partition left one side
// empty).
int build(Kdtree2& tp, int first, int last, int parent, int same_range) {
    if (last < first) return -1;
    const int D = tp.dimension;

    // 1. A new node with its D intervals.
    const int node = static_cast<int>(tp.nodes.size());
    Tree_node fresh;
    fresh.first = first;
    fresh.last = last;
    fresh.box = static_cast<int>(tp.boxes.size());
    tp.nodes.push_back(fresh);
    tp.boxes.resize(tp.boxes.size() + static_cast<std::size_t>(D));

    // 2. A small range is a leaf with an exact box.
    if (last - first <= bucket_size) {
        make_leaf(tp, node, first, last);
        return node;
    }

    // 3. The box: inherited from the parent except in the parent's split
    //    coordinate, which the split has changed.
    const int parent_cut = parent >= 0 ? tp.nodes[static_cast<std::size_t>(parent)].cut_dim : 0;
    for (int k = 1; k <= D; ++k) {
        if (parent >= 0 && k != parent_cut)
            box_of(tp, node, k) = box_of(tp, parent, k);
        else
            box_of(tp, node, k) = spread_in_coordinate(tp, k, first, last);
    }

    // 4. The split coordinate: the widest, the lowest-numbered among equals.
    int c = 1;
    double widest = box_of(tp, node, 1).upper - box_of(tp, node, 1).lower;
    bool all_flat = widest == 0.0;
    for (int k = 2; k <= D; ++k) {
        const double w = box_of(tp, node, k).upper - box_of(tp, node, k).lower;
        if (w != 0.0) all_flat = false;
        if (w > widest) {
            widest = w;
            c = k;
        }
    }

    // 5. A range the mean cannot divide ends as an oversized leaf: points that
    //    all coincide, or a range that its parent failed to divide and that
    //    would be split on the same coordinate again (or has gone round every
    //    coordinate without dividing).
    if (all_flat || (same_range > 0 && (c == parent_cut || same_range > D))) {
        make_leaf(tp, node, first, last);
        return node;
    }

    // 6. The mean of coordinate c over the range.
    double sum = 0.0;
    for (int i = first; i <= last; ++i) sum += coord(tp, c, perm(tp, i));
    const double mean = sum / static_cast<double>(last - first + 1);

    // 7. Partition the positions: coordinate c <= mean to the left.
    int a = first;
    int b = last;
    while (a < b) {
        if (coord(tp, c, perm(tp, a)) <= mean) {
            a += 1;
        } else {
            std::swap(tp.permutation[static_cast<std::size_t>(a - 1)],
                      tp.permutation[static_cast<std::size_t>(b - 1)]);
            b -= 1;
        }
    }
    const int m = coord(tp, c, perm(tp, a)) <= mean ? a : a - 1;

    // 8. The children; a child over the whole range continues the count of
    //    undivided ranges.
    tp.nodes[static_cast<std::size_t>(node)].cut_dim = c;
    tp.nodes[static_cast<std::size_t>(node)].cut_val = mean;
    const bool undivided = m == last || m < first;
    const int next_same = undivided ? same_range + 1 : 0;
    const int left = build(tp, first, m, node, next_same);
    const int right = build(tp, m + 1, last, node, next_same);

    // 9. Extents, the split value between them, and the box as the union of
    //    the children's boxes.
    Tree_node& nd = tp.nodes[static_cast<std::size_t>(node)];
    nd.left = left;
    nd.right = right;
    if (left >= 0 && right >= 0) {
        nd.cut_val_right = box_of(tp, right, c).lower;
        nd.cut_val_left = box_of(tp, left, c).upper;
        nd.cut_val = (nd.cut_val_left + nd.cut_val_right) / 2.0;
        for (int k = 1; k <= D; ++k) {
            const Interval l = box_of(tp, left, k);
            const Interval r = box_of(tp, right, k);
            box_of(tp, node, k) = Interval{std::min(l.lower, r.lower), std::max(l.upper, r.upper)};
        }
    } else if (left >= 0) {
        for (int k = 1; k <= D; ++k) box_of(tp, node, k) = box_of(tp, left, k);
        nd.cut_val_left = box_of(tp, left, c).upper;
        nd.cut_val = nd.cut_val_left;
    } else {
        for (int k = 1; k <= D; ++k) box_of(tp, node, k) = box_of(tp, right, k);
        nd.cut_val_right = box_of(tp, right, c).lower;
        nd.cut_val = nd.cut_val_right;
    }
    return node;
}

// ---- Searching ----

double dis2_from_bnd(double x, const Interval& b) {
    if (x > b.upper) return (x - b.upper) * (x - b.upper);
    if (x < b.lower) return (b.lower - x) * (b.lower - x);
    return 0.0;
}

// Scans every point of the node's range in position order.
void process_terminal_node(const Tree_node& node) {
    const int D = sr.dimension;
    const double* qv = sr.qv;
    double ballsize = sr.ballsize;
    for (int i = node.first; i <= node.last; ++i) {
        const int column = sr.ind[i - 1];
        const double* p = sr.rearrange
                              ? sr.data + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(sr.stride)
                              : sr.data + static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(sr.stride);
        double sd = 0.0;
        bool outside = false;
        for (int k = 0; k < D; ++k) {
            const double diff = p[k] - qv[k];
            sd += diff * diff;
            if (sd > ballsize) {
                outside = true;
                break;
            }
        }
        if (outside) continue;
        if (sr.centeridx > 0 && std::abs(column - sr.centeridx) < sr.correltime) continue;

        if (sr.nn == 0) {
            // Fixed radius: count every point, store while there is room.
            sr.nfound += 1;
            if (sr.nfound > sr.nalloc)
                sr.overflow = true;
            else
                sr.results[static_cast<std::size_t>(sr.nfound - 1)] = Kdtree2_result{sd, column};
        } else if (sr.nfound < sr.nn) {
            sr.nfound += 1;
            const double largest = pqm::pq_insert(sr.pq, sd, column);
            if (sr.nfound == sr.nn) ballsize = largest;
        } else {
            // A point at exactly the ball distance displaces the farthest.
            ballsize = pqm::pq_replace_max(sr.pq, sd, column);
        }
    }
    sr.ballsize = ballsize;
}

void search(const Kdtree2& tp, int node_index) {
    const Tree_node& node = tp.nodes[static_cast<std::size_t>(node_index)];
    if (node.left < 0 || node.right < 0) {
        process_terminal_node(node);
        return;
    }
    const int c = node.cut_dim;
    const double q = sr.qv[c - 1];
    int nearer;
    int farther;
    double extra;
    if (q < node.cut_val) {
        nearer = node.left;
        farther = node.right;
        extra = (node.cut_val_right - q) * (node.cut_val_right - q);
    } else {
        nearer = node.right;
        farther = node.left;
        extra = (node.cut_val_left - q) * (node.cut_val_left - q);
    }
    search(tp, nearer);
    if (extra <= sr.ballsize) {
        const Interval* box = &tp.boxes[static_cast<std::size_t>(node.box)];
        for (int k = 1; k <= sr.dimension; ++k) {
            if (k == c) continue;
            extra += dis2_from_bnd(sr.qv[k - 1], box[k - 1]);
            if (extra > sr.ballsize) return;
        }
        search(tp, farther);
    }
}

// ---- Query set-up ----

void check_query(const Kdtree2& tp, std::span<const double> qv) {
    if (qv.size() < static_cast<std::size_t>(tp.dimension)) {
        say({"KD_TREE_TRANS: the query vector has fewer coordinates than D=", int_item(tp.dimension)});
        stop();
    }
}

void check_centre(const Kdtree2& tp, int idxin) {
    if (idxin < 1 || idxin > tp.n) {
        say({"KD_TREE_TRANS: centre column", int_item(idxin), " is not a point of the tree with N=",
             int_item(tp.n)});
        stop();
    }
}

void check_storage(int nn, std::span<Kdtree2_result> results) {
    if (static_cast<long long>(results.size()) < nn) {
        say({"KD_TREE_TRANS:  you did not provide enough", " storage for results(1:n)"});
        stop();
    }
}

void check_count(const Kdtree2& tp, int nn) {
    if (nn > tp.n) {
        say({"KD_TREE_TRANS: asked for n=", int_item(nn), " nearest points of a tree with N=", int_item(tp.n)});
        stop();
    }
}

const double* data_column(const Kdtree2& tp, int column) {
    return tp.the_data + static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(tp.rows);
}

void start_search(Kdtree2& tp, const double* qv, int nn, double ball, int centre, int window,
                  std::span<Kdtree2_result> results, int nalloc) {
    sr.dimension = tp.dimension;
    sr.nn = nn;
    sr.nfound = 0;
    sr.ballsize = ball;
    sr.centeridx = centre;
    sr.correltime = window;
    sr.overflow = false;
    sr.nalloc = nalloc;
    sr.qv = qv;
    sr.results = results;
    sr.pq = pqm::Pq{0, results};
    sr.rearrange = tp.rearrange;
    if (tp.rearrange) {
        sr.data = tp.rearranged_data.data();
        sr.stride = tp.dimension;
    } else {
        sr.data = tp.the_data;
        sr.stride = tp.rows;
    }
    sr.ind = tp.permutation.data();
}

void n_nearest_from(Kdtree2& tp, const double* qv, int centre, int window, int nn,
                    std::span<Kdtree2_result> results) {
    check_storage(nn, results);
    if (results.empty()) say({"PQ_CREATE: error, input arrays must be allocated."});
    if (nn <= 0) return;
    check_count(tp, nn);
    start_search(tp, qv, nn, unbounded_ball, centre, window, results, 0);
    search(tp, tp.root);
    if (tp.sort) kdtree2_sort_results(nn, results);
}

int r_nearest_from(Kdtree2& tp, const double* qv, int centre, int window, double r2, int nalloc,
                   std::span<Kdtree2_result> results) {
    const int room = static_cast<int>(std::min<long long>(std::max(nalloc, 0),
                                                          static_cast<long long>(results.size())));
    start_search(tp, qv, 0, r2, centre, window, results, room);
    search(tp, tp.root);
    const int nfound = sr.nfound;
    if (tp.sort) kdtree2_sort_results(std::min(nfound, room), results);
    if (sr.overflow) {
        say({"KD_TREE_TRANS: warning! return from", " kdtree2_r_nearest found more neighbors"});
        say({"KD_TREE_TRANS: than storage was provided for.", "  Answer is NOT smallest ball"});
        say({"KD_TREE_TRANS: with that number of neighbors!", "  I.e. it is wrong."});
    }
    return nfound;
}

int r_count_from(Kdtree2& tp, const double* qv, int centre, int window, double r2) {
    start_search(tp, qv, 0, r2, centre, window, {}, 0);
    search(tp, tp.root);
    return sr.nfound;
}

double squared_distance(const Kdtree2& tp, const double* qv, int column) {
    const double* p = data_column(tp, column);
    double sd = 0.0;
    for (int k = 0; k < tp.dimension; ++k) {
        const double diff = p[k] - qv[k];
        sd += diff * diff;
    }
    return sd;
}

}  // namespace

std::unique_ptr<Kdtree2> kdtree2_create(const double* data, int rows, int n, std::optional<int> dimension,
                                        bool sort, bool rearrange) {
    // 1. Dimension and size; a tree needs at least one point.
    const int D = dimension.value_or(rows);
    if (n < 1 || D < 1 || D > rows || data == nullptr) {
        say({"KD_TREE_TRANS: likely user error."});
        say({"KD_TREE_TRANS: You passed in matrix with D=", int_item(D)});
        say({"KD_TREE_TRANS: and N=", int_item(n)});
        say({"KD_TREE_TRANS: note, that new format is", " data(1:D,1:N)"});
        say({"KD_TREE_TRANS: with usually N >> D.  ", "If N =approx= D, then a k-d tree"});
        say({"KD_TREE_TRANS: is not an appropriate data", " structure."});
        stop();
    }
    auto tp = std::make_unique<Kdtree2>();
    tp->dimension = D;
    tp->n = n;
    tp->the_data = data;
    tp->rows = rows;

    // 2. The permutation starts in column order; the build reorders it.
    tp->permutation.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) tp->permutation[static_cast<std::size_t>(i)] = i + 1;
    tp->nodes.reserve(static_cast<std::size_t>(n / 4 + 4));
    tp->boxes.reserve(static_cast<std::size_t>(n / 4 + 4) * static_cast<std::size_t>(D));
    tp->root = build(*tp, 1, n, -1, 0);

    // 3. The copy in tree order puts the points of a leaf next to each other.
    tp->sort = sort;
    tp->rearrange = rearrange;
    if (rearrange) {
        tp->rearranged_data.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(D));
        for (int i = 1; i <= n; ++i) {
            const double* src = data_column(*tp, perm(*tp, i));
            std::copy(src, src + D, tp->rearranged_data.begin() + static_cast<std::ptrdiff_t>(i - 1) * D);
        }
    }
    return tp;
}

void kdtree2_n_nearest(Kdtree2& tp, std::span<const double> qv, int nn, std::span<Kdtree2_result> results) {
    check_query(tp, qv);
    n_nearest_from(tp, qv.data(), -1, 0, nn, results);
}

void kdtree2_n_nearest_around_point(Kdtree2& tp, int idxin, int correltime, int nn,
                                    std::span<Kdtree2_result> results) {
    check_centre(tp, idxin);
    n_nearest_from(tp, data_column(tp, idxin), idxin, correltime, nn, results);
}

int kdtree2_r_nearest(Kdtree2& tp, std::span<const double> qv, double r2, int nalloc,
                      std::span<Kdtree2_result> results) {
    check_query(tp, qv);
    return r_nearest_from(tp, qv.data(), -1, 0, r2, nalloc, results);
}

int kdtree2_r_nearest_around_point(Kdtree2& tp, int idxin, int correltime, double r2, int nalloc,
                                   std::span<Kdtree2_result> results) {
    check_centre(tp, idxin);
    return r_nearest_from(tp, data_column(tp, idxin), idxin, correltime, r2, nalloc, results);
}

int kdtree2_r_count(Kdtree2& tp, std::span<const double> qv, double r2) {
    check_query(tp, qv);
    return r_count_from(tp, qv.data(), -1, 0, r2);
}

int kdtree2_r_count_around_point(Kdtree2& tp, int idxin, int correltime, double r2) {
    check_centre(tp, idxin);
    return r_count_from(tp, data_column(tp, idxin), idxin, correltime, r2);
}

void kdtree2_n_nearest_brute_force(Kdtree2& tp, std::span<const double> qv, int nn,
                                   std::span<Kdtree2_result> results) {
    check_query(tp, qv);
    check_storage(nn, results);
    if (nn <= 0) return;
    for (int j = 0; j < nn; ++j) results[static_cast<std::size_t>(j)] = Kdtree2_result{unbounded_ball, -1};
    for (int column = 1; column <= tp.n; ++column) {
        const double sd = squared_distance(tp, qv.data(), column);
        if (!(sd < results[static_cast<std::size_t>(nn - 1)].dis)) continue;
        // Insert at its sorted place, after the results at equal distance.
        int j = nn - 1;
        while (j > 0 && results[static_cast<std::size_t>(j - 1)].dis > sd) {
            results[static_cast<std::size_t>(j)] = results[static_cast<std::size_t>(j - 1)];
            j -= 1;
        }
        results[static_cast<std::size_t>(j)] = Kdtree2_result{sd, column};
    }
}

int kdtree2_r_nearest_brute_force(Kdtree2& tp, std::span<const double> qv, double r2,
                                  std::span<Kdtree2_result> results) {
    check_query(tp, qv);
    int nfound = 0;
    for (int column = 1; column <= tp.n && static_cast<std::size_t>(nfound) < results.size(); ++column) {
        const double sd = squared_distance(tp, qv.data(), column);
        if (sd < r2) results[static_cast<std::size_t>(nfound++)] = Kdtree2_result{sd, column};
    }
    kdtree2_sort_results(nfound, results);
    return nfound;
}

void kdtree2_sort_results(int nfound, std::span<Kdtree2_result> results) {
    const int n = static_cast<int>(std::min<long long>(nfound, static_cast<long long>(results.size())));
    if (n <= 1) return;
    // Heapsort: a max-heap over the whole range, then the largest moved to
    // the end one by one.
    for (int i = n / 2; i >= 1; --i)
        pqm::sink(results, n, i, results[static_cast<std::size_t>(i - 1)]);
    for (int size = n; size >= 2; --size) {
        const Kdtree2_result top = results[0];
        const Kdtree2_result last = results[static_cast<std::size_t>(size - 1)];
        results[static_cast<std::size_t>(size - 1)] = top;
        pqm::sink(results, size - 1, 1, last);
    }
}

void kdtree2_destroy(std::unique_ptr<Kdtree2>& tp) { tp.reset(); }

}  // namespace kdtree2_module
