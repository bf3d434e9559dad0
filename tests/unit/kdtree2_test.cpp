// The k-d tree against an exhaustive search: nearest-n, fixed-radius and
// around-a-point queries over random, duplicated, collinear and coincident
// point sets; the tie rule; the result heap; and the misuse refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "runtime/stop.hpp"

namespace {

using kdtree2_module::Kdtree2_result;
namespace kd = kdtree2_module;
namespace pq = kdtree2_priority_queue_module;

// Points as a 2 x N array, column j at [2(j-1)], [2(j-1)+1].
using Points = std::vector<double>;

// Columns count from 1, so column 3 reads p[4] and p[5]. The tests compare this value with the
// tree's stated distance for exact equality, so a change to the arithmetic here, even one that
// only alters the rounding, can make them fail.
double squared_distance(const Points& p, const double* q, int column) {
    const double dx = p[2 * (column - 1)] - q[0];
    const double dy = p[2 * (column - 1) + 1] - q[1];
    return dx * dx + dy * dy;
}

// Squared distances of every column except those in [lo, hi], ascending.
std::vector<double> all_distances(const Points& p, const double* q, int lo = 0, int hi = -1) {
    std::vector<double> d;
    const int n = static_cast<int>(p.size() / 2);
    // With the default lo = 0 and hi = -1 the test j > hi holds for every column, so nothing is
    // left out. With lo = 5 and hi = 9, columns 5 to 9 are skipped.
    for (int j = 1; j <= n; ++j)
        if (j < lo || j > hi) d.push_back(squared_distance(p, q, j));
    std::sort(d.begin(), d.end());
    return d;
}

// How a query leaves its results: ascending, as a max-heap, or in the order
// the points were met.
enum class Order { ascending, heap, as_met };

// The returned pairs are distinct points of the set at their stated distances,
// and their distances are the nn smallest.
void expect_nearest(const Points& p, const double* q, const std::vector<double>& expected, int nn,
                    std::vector<Kdtree2_result> got, Order order, const std::string& where) {
    SCOPED_TRACE(where);
    const int n = static_cast<int>(p.size() / 2);
    // The results come in by value, so cutting and sorting them here leaves the caller's vector
    // alone. The cut matters for radius queries, whose buffer has room for the whole set while
    // just the first nn entries were filled.
    got.resize(static_cast<std::size_t>(nn));
    const auto nearer = [](const Kdtree2_result& a, const Kdtree2_result& b) { return a.dis < b.dis; };
    // The order has to be checked before the sort further down, which would hide a wrong one.
    // Results in the order met get no order check.
    if (order == Order::ascending) {
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), nearer));
    }
    if (order == Order::heap) {
        // This checks that no entry is farther than the first one, not the parent and child order
        // deeper in the heap.
        for (auto& r : got) EXPECT_LE(r.dis, got[0].dis) << "heap order puts the farthest first";
    }
    std::sort(got.begin(), got.end(), nearer);
    std::vector<int> columns;
    for (int i = 0; i < nn; ++i) {
        const auto& r = got[static_cast<std::size_t>(i)];
        // The two range checks are fatal because the next check uses idx to index the points; a
        // bad idx must end the function before that read.
        ASSERT_GE(r.idx, 1);
        ASSERT_LE(r.idx, n);
        EXPECT_EQ(r.dis, squared_distance(p, q, r.idx));
        // Ranks are compared by distance, not by column: among equally distant points the tree may
        // return any of them, and the sorted distances still agree.
        EXPECT_EQ(r.dis, expected[static_cast<std::size_t>(i)]) << "rank " << i + 1;
        columns.push_back(r.idx);
    }
    // Sorting brings equal columns side by side for adjacent_find. The distance checks alone would
    // miss a repeat: with coincident points, one column returned twice has the same distances as
    // two different columns.
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(std::adjacent_find(columns.begin(), columns.end()), columns.end()) << "a point returned twice";
}

// A named point set: make is called with n and the test's shared generator, and must return n
// points, that is 2 * n numbers, because n is also what the tree is told.
struct PointCase {
    const char* name;
    int n;
    std::function<Points(int, std::mt19937_64&)> make;
};

Points random_points(int n, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(-500.0, 1500.0);
    Points p;
    for (int j = 0; j < 2 * n; ++j) p.push_back(u(rng));
    return p;
}

// Points on a coarse integer grid: many exact duplicates and equal distances.
Points grid_duplicates(int n, std::mt19937_64& rng) {
    // Seven values per axis give 49 positions, so 1000 points must share them, about 20 to each.
    // The coordinates are small whole numbers, so equal distances from a grid position come out
    // exactly equal.
    std::uniform_int_distribution<int> u(0, 6);
    Points p;
    for (int j = 0; j < 2 * n; ++j) p.push_back(u(rng));
    return p;
}

// Points on one sloping line, each position taken by several points.
Points collinear(int n, std::mt19937_64&) {
    Points p;
    for (int j = 0; j < n; ++j) {
        // There are 37 positions, with x from 0 to 18. For 300 points the first four positions are
        // taken nine times and the others eight, since 300 = 8 * 37 + 4.
        const double x = 0.5 * (j % 37);
        p.push_back(x);
        p.push_back(2.0 * x + 1.0);
    }
    return p;
}

// All distances from a query are equal here, so even the radius of the single nearest point takes
// in the whole set.
Points identical(int n, std::mt19937_64&) {
    Points p;
    for (int j = 0; j < n; ++j) {
        p.push_back(3.25);
        p.push_back(-1.5);
    }
    return p;
}

// n - 1 copies of a point and one a single bit further in x, where the
// rounded mean of x falls outside the points, so the mean divides nothing.
std::function<Points(int, std::mt19937_64&)> last_bit_apart(double a) {
    // The value is captured by copy, since the returned function is called after last_bit_apart
    // has returned.
    return [a](int n, std::mt19937_64&) {
        Points p;
        for (int j = 0; j < n - 1; ++j) {
            p.push_back(a);
            p.push_back(7.0);
        }
        // The next double above a, so x takes two values with no double between them. The odd
        // point is the last column, n.
        p.push_back(std::nextafter(a, 1e300));
        p.push_back(7.0);
        return p;
    };
}

TEST(Kdtree2, QueriesAgreeWithExhaustiveSearch) {
    const PointCase cases[] = {
        {"one point", 1, random_points},
        {"two points", 2, random_points},
        {"one full leaf", 13, random_points},
        {"one past a leaf", 14, random_points},
        {"random", 1000, random_points},
        {"grid duplicates", 1000, grid_duplicates},
        {"collinear", 300, collinear},
        {"identical", 50, identical},
        {"twenty identical", 20, identical},
        {"mean above every point", 14, last_bit_apart(1.0292099090649256)},
        {"mean below every point", 34, last_bit_apart(4.549961541408507)},
    };
    // One generator with a fixed seed serves all cases in turn. Adding, resizing or reordering a
    // case changes the points and queries of those after it.
    std::mt19937_64 rng(20240611);
    for (const auto& pc : cases) {
        const Points p = pc.make(pc.n, rng);
        std::vector<std::vector<double>> queries;
        // The range reaches 100 beyond the random points on each side, so a query may also fall
        // outside the set.
        std::uniform_real_distribution<double> u(-600.0, 1600.0);
        for (int i = 0; i < 12; ++i) queries.push_back({u(rng), u(rng)});
        // The first, last and middle columns as queries have a nearest distance of exactly zero.
        // For a single point all three are column 1.
        for (int j : {1, pc.n, (pc.n + 1) / 2})
            queries.push_back({p[2 * (j - 1)], p[2 * (j - 1) + 1]});
        // This is a position of the duplicate grid, so its distances there are whole numbers with
        // many ties.
        queries.push_back({3.0, 3.0});
        queries.push_back({p[0] + 1e-3, p[1]});

        for (bool sort_and_copy : {true, false}) {
            // One flag sets both options, so two of the four combinations are tried. The tree
            // without a copy works on p itself, which therefore has to stay alive and unchanged
            // until the tree is destroyed.
            auto tree = kd::kdtree2_create(p.data(), 2, pc.n, std::nullopt, sort_and_copy, sort_and_copy);
            const std::string what =
                std::string(pc.name) + (sort_and_copy ? ", sorted with copy" : ", heap order on caller's data");
            for (const auto& q : queries) {
                // The full sorted list is made once per query and serves each nn and the radius
                // checks as well.
                const auto expected = all_distances(p, q.data());
                for (int nn : {1, std::min(7, pc.n), pc.n}) {
                    const std::string where = what + ", n=" + std::to_string(nn) + ", query (" +
                                              std::to_string(q[0]) + ", " + std::to_string(q[1]) + ")";
                    std::vector<Kdtree2_result> got(static_cast<std::size_t>(nn));
                    kd::kdtree2_n_nearest(*tree, q, nn, got);
                    expect_nearest(p, q.data(), expected, nn, got, sort_and_copy ? Order::ascending : Order::heap, where);

                    // The exhaustive routine overwrites the same buffer. Its results are expected
                    // in ascending order in both modes, unlike those of the tree search.
                    kd::kdtree2_n_nearest_brute_force(*tree, q, nn, got);
                    expect_nearest(p, q.data(), expected, nn, got, Order::ascending, where + ", exhaustive");

                    // Every point within the nn-th distance, the boundary included.
                    const double r2 = expected[static_cast<std::size_t>(nn - 1)];
                    // upper_bound passes all entries equal to r2, so ties with the nn-th point
                    // count as inside. For distances 1, 2, 2, 5 and nn = 2, r2 is 2 and inside is
                    // 3.
                    const int inside = static_cast<int>(std::upper_bound(expected.begin(), expected.end(), r2) -
                                                        expected.begin());
                    EXPECT_EQ(kd::kdtree2_r_count(*tree, q, r2), inside) << where;
                    // Room for the whole set, so the query cannot run out of storage however many
                    // ties lie on the boundary.
                    std::vector<Kdtree2_result> ball(static_cast<std::size_t>(pc.n));
                    ASSERT_EQ(kd::kdtree2_r_nearest(*tree, q, r2, pc.n, ball), inside) << where;
                    expect_nearest(p, q.data(), expected, inside, ball, sort_and_copy ? Order::ascending : Order::as_met,
                                   where + ", radius");
                }
            }
            // Around a point of the set: its own column and its neighbours in
            // column order are left out.
            for (int window : {1, 3}) {
                const int k = (pc.n + 1) / 2;
                // A window of 1 leaves out column k alone, a window of 3 the five columns k - 2 to
                // k + 2. For n = 1000, k is 500 and columns 498 to 502 go. Bounds beyond the set
                // do no harm, as they are just compared with column numbers.
                const int lo = k - window + 1;
                const int hi = k + window - 1;
                const auto expected = all_distances(p, &p[2 * (k - 1)], lo, hi);
                const int nn = std::min<int>(5, static_cast<int>(expected.size()));
                // The window can cover the whole set: with two points k is 1, and a window of 3
                // spans columns -1 to 3. Without this exit expected[nn - 1] would be read before
                // its start.
                if (nn == 0) continue;
                std::vector<Kdtree2_result> got(static_cast<std::size_t>(nn));
                kd::kdtree2_n_nearest_around_point(*tree, k, window, nn, got);
                for (auto& r : got) EXPECT_TRUE(r.idx < lo || r.idx > hi) << what;
                expect_nearest(p, &p[2 * (k - 1)], expected, nn, got, sort_and_copy ? Order::ascending : Order::heap,
                               what + ", around point, window " + std::to_string(window));
                const double r2 = expected[static_cast<std::size_t>(nn - 1)];
                const int inside = static_cast<int>(std::upper_bound(expected.begin(), expected.end(), r2) -
                                                    expected.begin());
                EXPECT_EQ(kd::kdtree2_r_count_around_point(*tree, k, window, r2), inside) << what;
            }
            kd::kdtree2_destroy(tree);
        }
    }
}

TEST(Kdtree2, TenThousandRandomPointsAgreeWithExhaustiveScan) {
    // The station locator's use: a sorted tree with its own copy, asked for
    // the 1, 13 or 100 nearest of many points.
    constexpr int n = 10000;
    std::mt19937_64 rng(4711);
    const Points p = random_points(n, rng);
    auto tree = kd::kdtree2_create(p.data(), 2, n, std::nullopt, true, true);
    std::uniform_real_distribution<double> u(-600.0, 1600.0);
    std::vector<double> all(n);
    for (int query = 0; query < 200; ++query) {
        const std::vector<double> q = {u(rng), u(rng)};
        // The whole array is refilled for each query, because partial_sort has left the previous
        // one rearranged.
        for (int j = 1; j <= n; ++j) all[static_cast<std::size_t>(j - 1)] = squared_distance(p, q.data(), j);
        // 100 is the largest nn asked below, so sorting that many ranks is enough; the order of
        // the rest is unspecified.
        std::partial_sort(all.begin(), all.begin() + 100, all.end());
        for (int nn : {1, 13, 100}) {
            std::vector<Kdtree2_result> got(static_cast<std::size_t>(nn));
            kd::kdtree2_n_nearest(*tree, q, nn, got);
            for (int k = 0; k < nn; ++k) {
                const auto& r = got[static_cast<std::size_t>(k)];
                ASSERT_EQ(r.dis, all[static_cast<std::size_t>(k)])
                    << "query " << query << ", n=" << nn << ", rank " << k;
                // Ties the distance to its column: the right distance paired with the wrong idx
                // would pass the check before.
                ASSERT_EQ(r.dis, squared_distance(p, q.data(), r.idx));
            }
        }
    }
    kd::kdtree2_destroy(tree);
}

TEST(Kdtree2, PointMetLaterAtTheBallDistanceDisplacesTheFarthest) {
    // One leaf scanned in column order: columns 2 and 3 lie equally far from
    // the query, and column 3, met later, takes the place of column 2.
    const Points p = {0, 0, 1, 0, 0, 1, 1, 1, 5, 5};
    const std::vector<double> q = {0.1, 0.1};
    // These follow the steps of the squared distance, so exact comparison works: about 0.02 for
    // column 1 and 0.82 for columns 2 and 3. Column 4 lies at about 1.62, out of reach. The
    // decimal 0.02 may differ in the last bit, hence the looser check on it below.
    const double near = 0.1 * 0.1 + 0.1 * 0.1;
    const double side = 0.1 * 0.1 + (1.0 - 0.1) * (1.0 - 0.1);

    auto sorted_tree = kd::kdtree2_create(p.data(), 2, 5, std::nullopt, true, true);
    std::vector<Kdtree2_result> r(2);
    kd::kdtree2_n_nearest(*sorted_tree, q, 2, r);
    EXPECT_EQ(r[0].idx, 1);
    EXPECT_EQ(r[0].dis, near);
    EXPECT_EQ(r[1].idx, 3);
    EXPECT_EQ(r[1].dis, side);
    EXPECT_DOUBLE_EQ(r[0].dis, 0.02);

    // Here the sort and copy options are left at their defaults, and the same pair is expected in
    // the opposite order.
    auto heap_tree = kd::kdtree2_create(p.data(), 2, 5);
    kd::kdtree2_n_nearest(*heap_tree, q, 2, r);
    EXPECT_EQ(r[0].idx, 3) << "unsorted results start with the farthest";
    EXPECT_EQ(r[1].idx, 1);
    kd::kdtree2_destroy(sorted_tree);
    kd::kdtree2_destroy(heap_tree);
    // Destroying a tree also clears the caller's pointer.
    EXPECT_EQ(sorted_tree, nullptr);
}

TEST(Kdtree2, RebuiltTreeAnswersFromItsOwnCopy) {
    const Points first = {0, 0, 10, 10, 20, 20};
    auto tree = kd::kdtree2_create(first.data(), 2, 3, std::nullopt, true, true);
    kd::kdtree2_destroy(tree);
    Points second = {100, 100, 7, 8, 300, 300, 9, 9};
    tree = kd::kdtree2_create(second.data(), 2, 4, std::nullopt, true, true);
    // If the tree still read this array, all points would lie at (-1, -1) with distance 2. From
    // its own copy, column 2 gives 49 + 64 = 113 and column 4 gives 81 + 81 = 162.
    second.assign(second.size(), -1.0);  // the caller may reuse its array
    std::vector<Kdtree2_result> r(2);
    kd::kdtree2_n_nearest(*tree, std::vector<double>{0.0, 0.0}, 2, r);
    EXPECT_EQ(r[0].idx, 2);
    EXPECT_EQ(r[0].dis, 113.0);
    EXPECT_EQ(r[1].idx, 4);
    EXPECT_EQ(r[1].dis, 162.0);
    kd::kdtree2_destroy(tree);
}

TEST(Kdtree2, HeapKeepsItsOrderThroughDeletes) {
    std::vector<Kdtree2_result> store(7);
    // The heap keeps its elements in store, which is why the test can look into store directly;
    // the vector must outlive the heap.
    pq::Pq h = pq::pq_create(store);
    // Each value is smaller than its parent as it arrives, so the heap stays in the order of
    // insertion: 4 at position 4 under 5 at position 2, and 7 last.
    for (double d : {10.0, 5.0, 9.0, 4.0, 3.0, 8.0, 7.0}) pq::pq_insert(h, d, static_cast<int>(d));
    EXPECT_EQ(pq::pq_maxpri(h), 10.0);
    // The last element moved into the hole is larger than the hole's parent.
    int hole = 0;
    // Heap positions count from 1, so position k is store[k - 1]; hole = 0 means not found.
    for (int k = 1; k <= h.heap_size; ++k)
        if (store[static_cast<std::size_t>(k - 1)].dis == 4.0) hole = k;
    ASSERT_GT(hole, 0);
    // The 7 goes into the hole under the 5 and has to move up, where a delete that only sifts
    // downwards would leave it out of order.
    pq::pq_delete(h, hole);
    // The value returned is the largest after the exchange: 10 leaves, 6 enters and 9 is on top.
    EXPECT_EQ(pq::pq_replace_max(h, 6.0, 6), 9.0);
    std::vector<double> order;
    while (h.heap_size > 0) order.push_back(pq::pq_extract_max(h).dis);
    EXPECT_EQ(order, (std::vector<double>{9, 8, 7, 6, 5, 3}));
}

TEST(Kdtree2, MisuseIsRefusedOnStandardOutput) {
    const Points two = {0, 0, 1, 1};
    std::vector<Kdtree2_result> five(5);
    struct Misuse {
        const char* name;
        std::function<void()> act;
        const char* text;
    };
    const Misuse cases[] = {
        {"no points", [&] { kd::kdtree2_create(two.data(), 2, 0, std::nullopt, true, true); },
         " KD_TREE_TRANS: likely user error.\n"
         " KD_TREE_TRANS: You passed in matrix with D=           2\n"
         " KD_TREE_TRANS: and N=           0\n"
         " KD_TREE_TRANS: note, that new format is data(1:D,1:N)\n"
         " KD_TREE_TRANS: with usually N >> D.  If N =approx= D, then a k-d tree\n"
         " KD_TREE_TRANS: is not an appropriate data structure.\n"},
        {"results too short",
         [&] {
             auto t = kd::kdtree2_create(two.data(), 2, 2);
             // Six is more than the five results provided and also more than the two points held;
             // the expected text shows that the storage complaint comes first.
             kd::kdtree2_n_nearest(*t, two, 6, five);
         },
         " KD_TREE_TRANS:  you did not provide enough storage for results(1:n)\n"},
        {"more asked than held",
         [&] {
             auto t = kd::kdtree2_create(two.data(), 2, 2);
             // Three fit into the storage, so this call gets as far as the check against the
             // number of points.
             kd::kdtree2_n_nearest(*t, two, 3, five);
         },
         " KD_TREE_TRANS: asked for n=           3 nearest points of a tree with N=           2\n"},
        {"pop empty heap",
         [&] {
             // A new heap is empty even though the vector given as its storage has five elements.
             pq::Pq h = pq::pq_create(five);
             pq::pq_extract_max(h);
         },
         " PQ_EXTRACT_MAX: error, attempted to pop non-positive PQ\n"},
        {"largest of empty heap",
         [&] {
             pq::Pq h = pq::pq_create(five);
             pq::pq_maxpri(h);
         },
         " PQ_MAX_PRI: ERROR, heapsize < 1\n"},
        {"root of empty heap",
         [&] {
             pq::Pq h = pq::pq_create(five);
             pq::pq_max(h);
         },
         " PQ_MAX: ERROR, heap_size < 1\n"},
        {"delete outside heap",
         [&] {
             pq::Pq h = pq::pq_create(five);
             pq::pq_insert(h, 1.0, 1);
             // With one element held, position 2 is the first one outside the heap.
             pq::pq_delete(h, 2);
         },
         " PQ_DELETE: error, attempt to remove out of bounds element.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // The refusal arrives as a ProgramStop exception. If none is thrown, status stays -1 and
        // the check for 1 fails.
        int status = -1;
        try {
            c.act();
        } catch (const hyloma::ProgramStop& s) {
            status = s.status;
        }
        // Fetching the text also ends the capture, which must happen before the next case starts
        // its own.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
        EXPECT_EQ(status, 1);
    }
}

TEST(Kdtree2, RadiusOverflowWarnsAndStoresWhatFits) {
    const Points p = {0, 0, 1, 0, 2, 0, 3, 0};
    auto tree = kd::kdtree2_create(p.data(), 2, 4, std::nullopt, true, true);
    std::vector<Kdtree2_result> r(2);
    testing::internal::CaptureStdout();
    // The radius is given squared. The squared distances 0, 1, 4 and 9 all lie within 100, so the
    // return value is 4, the number found, although there is room for just 2.
    EXPECT_EQ(kd::kdtree2_r_nearest(*tree, std::vector<double>{0.0, 0.0}, 100.0, 2, r), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " KD_TREE_TRANS: warning! return from kdtree2_r_nearest found more neighbors\n"
              " KD_TREE_TRANS: than storage was provided for.  Answer is NOT smallest ball\n"
              " KD_TREE_TRANS: with that number of neighbors!  I.e. it is wrong.\n");
    // Just the order of the two stored results is checked, not which points they are, since on
    // overflow they need not be the nearest.
    EXPECT_LE(r[0].dis, r[1].dis);
    kd::kdtree2_destroy(tree);
}

}  // namespace
