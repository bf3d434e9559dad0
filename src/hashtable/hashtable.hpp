// Module hashtable: a dictionary from int32 keys to int32 values with a fixed
// number of chained buckets, no resizing.
//
// The mesh keeps one, mesh::node_dict, that turns the node labels of the mesh
// file into node indices 1..NP: created with one bucket per node when the
// mesh arrays are allocated, filled while the node lines are read, and asked
// whenever an element, boundary, nodal attribute or load tide line names a
// node by its label.
//
// Key k lives in bucket modulo(k - 1, n) + 1 (the modulo has the sign of n,
// so 0 goes to bucket n and negative keys fall in 1..n as well). Each bucket
// head holds its first pair; later pairs of the bucket are kept in insertion
// order in one flat pool, linked by index, so insertions cost no allocation
// beyond the pool's amortised growth. With repeated insertion of a key, the
// first value inserted is the one found.
#pragma once

#include <cstdint>
#include <vector>

namespace hashtable {

// One entry. In a bucket head that holds no pair yet, key and value are 0
// and empty is set. next is the pool position (1-based) of the following
// entry of the bucket, 0 at the end of the chain.
struct Ipair {
    std::int32_t key = 0;
    std::int32_t value = 0;
    bool empty = true;
    std::int32_t next = 0;
};

struct Dict {
    // Bucket heads 1..n, stored at positions 0..n-1.
    std::vector<Ipair> heads;
    // Entries behind the heads, in order of insertion; Ipair::next and tail
    // refer to them by position 1..size.
    std::vector<Ipair> chain;
    // Pool position of each bucket's last entry, 0 while the head is last.
    std::vector<std::int32_t> tail;

    bool allocated() const { return !heads.empty(); }
};

// The bucket (1..nbuckets) that holds key; nbuckets >= 1.
std::int32_t bucket_of(std::int32_t key, std::int32_t nbuckets);

// Creates d with n >= 1 empty buckets. Creating a dictionary that exists
// stops the run with status 2, a bucket count below 1 with status 1, and
// running out of memory with status 1.
void dict(Dict& d, std::int32_t n);
// Inserts the pair without checking for an earlier pair of the same key.
void add_ipair(Dict& d, std::int32_t key, std::int32_t value);
// The first value stored for key, 0 when it is absent (or d does not exist).
std::int32_t find(const Dict& d, std::int32_t key);
// Releases every entry and the buckets; d can be created again afterwards.
// Releasing a dictionary that does not exist stops the run with status 2.
void close_dict(Dict& d);

}  // namespace hashtable
