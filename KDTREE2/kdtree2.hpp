// The k-d tree: nearest-point searches over a fixed set of points.
//
// Module kdtree2_module owns the tree (build, queries, release) and module
// kdtree2_priority_queue_module the bounded max-heap that collects the results
// of a nearest-n query. The points are the columns of the caller's D x N array
// of reals (first index fastest, so column j starts at data + (j-1)*rows).
// Three callers build trees during input and set-up: the station locator over
// the element centroids, the time-varying weir set-up over the weir boundary
// nodes and the gridded wind reader over its grid points; each asks only for
// the n nearest points, as (squared distance, column) pairs sorted by distance.
//
// A tree is built once and never changed by queries. Every query shares the
// one search record kdtree2_module::sr, so one query runs at a time.
// Misuse (no points, a result array shorter than n, a heap operation on an
// empty heap) is reported on standard output and stops the program.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kdtree2_priority_queue_module {

// One result of a query: the squared Euclidean distance and the column of the
// point in the caller's array (1..N).
struct Kdtree2_result {
    double dis = 0.0;
    int idx = 0;
};

// A max-heap on the distance over the first heap_size entries of the caller's
// result array: entry 1 the largest, the children of entry k at 2k and 2k + 1
// (entry k is elems[k - 1]).
struct Pq {
    int heap_size = 0;
    std::span<Kdtree2_result> elems;
};

Pq pq_create(std::span<Kdtree2_result> results);
// Adds an element and returns the largest distance in the heap.
double pq_insert(Pq& a, double dis, int idx);
// Puts an element in place of the largest one and returns the new largest
// distance.
double pq_replace_max(Pq& a, double dis, int idx);
Kdtree2_result pq_extract_max(Pq& a);
double pq_maxpri(const Pq& a);
Kdtree2_result pq_max(const Pq& a);
// Removes entry k (1..heap_size).
void pq_delete(Pq& a, int k);

}  // namespace kdtree2_priority_queue_module

namespace kdtree2_module {

using kdtree2_priority_queue_module::Kdtree2_result;

// A node covering at most bucket_size + 1 points is a leaf.
inline constexpr int bucket_size = 12;
// The starting radius of a nearest-n search, standing for an unbounded ball.
inline constexpr double unbounded_ball = 3.4028234663852886e38;

struct Interval {
    double lower = 0.0;
    double upper = 0.0;
};

// Nodes live in Kdtree2::nodes and refer to each other by their index there;
// -1 stands for no child. first and last are permutation positions (1..N).
struct Tree_node {
    int cut_dim = 0;          // split coordinate 1..D; 0 in a leaf
    double cut_val = 0.0;     // a query goes left when its coordinate is smaller
    double cut_val_left = 0.0;   // largest split coordinate in the left subtree
    double cut_val_right = 0.0;  // smallest split coordinate in the right subtree
    int first = 0;
    int last = 0;
    int left = -1;
    int right = -1;
    int box = 0;  // offset of the node's D bounding intervals in Kdtree2::boxes
};

struct Kdtree2 {
    int dimension = 0;
    int n = 0;
    // The caller's points, not owned: column j (1..N) begins at
    // the_data + (j - 1) * rows.
    const double* the_data = nullptr;
    int rows = 0;
    // Tree order: position i (1..N) holds the column of the point stored
    // there, in permutation[i - 1].
    std::vector<int> permutation;
    bool sort = false;
    bool rearrange = false;
    // With rearrange on, a D x N copy of the points in tree order.
    std::vector<double> rearranged_data;
    int root = -1;
    std::vector<Tree_node> nodes;
    std::vector<Interval> boxes;
};

// The state of the query in progress.
struct Tree_search_record {
    int dimension = 0;
    int nn = 0;  // points asked for; 0 in a fixed-radius query
    int nfound = 0;
    double ballsize = 0.0;  // current squared search radius
    int centeridx = -1;     // centre column of an around-a-point query
    int correltime = 0;     // exclusion window around the centre column
    bool overflow = false;  // a fixed-radius query found more than it can store
    int nalloc = 0;         // storage of a fixed-radius query
    const double* qv = nullptr;
    std::span<Kdtree2_result> results;
    kdtree2_priority_queue_module::Pq pq;
    const double* data = nullptr;  // the points searched
    int stride = 0;                // distance between their columns
    const int* ind = nullptr;      // the tree's permutation
    bool rearrange = false;
};

inline Tree_search_record sr;

// Builds a tree over the n columns of data (a rows x n array). The dimension
// defaults to rows; sort defaults to false, rearrange to true. With rearrange
// on, the nearest-n and fixed-radius queries read only the tree's own copy.
std::unique_ptr<Kdtree2> kdtree2_create(const double* data, int rows, int n,
                                        std::optional<int> dimension = std::nullopt,
                                        bool sort = false, bool rearrange = true);

// Fills results[0 .. nn-1] with the nn points nearest to qv: ascending by
// squared distance when the tree sorts, otherwise in heap order (results[0]
// the farthest).
void kdtree2_n_nearest(Kdtree2& tp, std::span<const double> qv, int nn,
                       std::span<Kdtree2_result> results);

// As kdtree2_n_nearest around the point in column idxin itself, skipping every
// point whose column differs from idxin by less than correltime. Reads the
// caller's data, which must still exist.
void kdtree2_n_nearest_around_point(Kdtree2& tp, int idxin, int correltime, int nn,
                                    std::span<Kdtree2_result> results);

// Every point with squared distance <= r2, stored up to nalloc entries (and
// the size of results); returns the number found, which may exceed them.
int kdtree2_r_nearest(Kdtree2& tp, std::span<const double> qv, double r2, int nalloc,
                      std::span<Kdtree2_result> results);
int kdtree2_r_nearest_around_point(Kdtree2& tp, int idxin, int correltime, double r2,
                                   int nalloc, std::span<Kdtree2_result> results);

// The number of points with squared distance <= r2.
int kdtree2_r_count(Kdtree2& tp, std::span<const double> qv, double r2);
int kdtree2_r_count_around_point(Kdtree2& tp, int idxin, int correltime, double r2);

// Exhaustive searches over the caller's data, in column order.
void kdtree2_n_nearest_brute_force(Kdtree2& tp, std::span<const double> qv, int nn,
                                   std::span<Kdtree2_result> results);
// Returns the number of points stored (distance strictly below r2), sorted.
int kdtree2_r_nearest_brute_force(Kdtree2& tp, std::span<const double> qv, double r2,
                                  std::span<Kdtree2_result> results);

// Heapsort of results[0 .. nfound-1] ascending by distance.
void kdtree2_sort_results(int nfound, std::span<Kdtree2_result> results);

// Releases the tree and clears the handle; the caller's data are untouched.
void kdtree2_destroy(std::unique_ptr<Kdtree2>& tp);

}  // namespace kdtree2_module
