// The integer dictionary that maps node labels to node indices: agreement
// with an ordered map on many random labels, the bucket rule for zero and
// negative keys, and the faults that stop the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>

#include "hashtable/hashtable.hpp"
#include "support/stops.hpp"

namespace {

// Runs the action, expecting a stop with the given status and message line
// on the error stream.
void expect_stop(auto&& action, int status, const std::string& message) {
    auto [got, err] = testing_support::stop_and_stderr(action);
    EXPECT_EQ(err, message + "\n");
    EXPECT_EQ(got, status);
}

TEST(Hashtable, AgreesWithOrderedMapOnRandomLabels) {
    // Labels around zero with many repeats, into few buckets (long chains)
    // and into one bucket per label.
    for (std::int32_t buckets : {997, 100000}) {
        std::mt19937 rng(12345);
        std::uniform_int_distribution<std::int32_t> label(-60000, 60000);
        std::map<std::int32_t, std::int32_t> expected;
        hashtable::Dict d;
        hashtable::dict(d, buckets);
        for (std::int32_t i = 1; i <= 100000; ++i) {
            std::int32_t key = label(rng);
            hashtable::add_ipair(d, key, i);
            expected.emplace(key, i);
        }
        for (std::int32_t key = -60001; key <= 60001; ++key) {
            auto it = expected.find(key);
            ASSERT_EQ(hashtable::find(d, key), it == expected.end() ? 0 : it->second) << "key " << key;
        }
        hashtable::close_dict(d);
    }
}

TEST(Hashtable, BucketRuleTakesTheSignOfTheBucketCount) {
    struct Case {
        std::int32_t key, buckets, bucket;
    };
    const Case cases[] = {
        {1, 10, 1},
        {10, 10, 10},
        {11, 10, 1},
        {0, 10, 10},
        {-1, 10, 9},
        {-10, 10, 10},
        {std::numeric_limits<std::int32_t>::min(), 7, 5},
        {std::numeric_limits<std::int32_t>::max(), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hashtable::bucket_of(c.key, c.buckets), c.bucket) << "key " << c.key;
    }
}

TEST(Hashtable, LabelsOneToNFillTheHeadsAndSharedBucketsChain) {
    hashtable::Dict d;
    hashtable::dict(d, 5);
    for (std::int32_t label = 1; label <= 5; ++label) hashtable::add_ipair(d, label, 10 * label);
    EXPECT_TRUE(d.chain.empty());

    // 0, -5 and 10 all share bucket 5 with label 5; 5 again keeps its first value.
    hashtable::add_ipair(d, 0, 7);
    hashtable::add_ipair(d, -5, 8);
    hashtable::add_ipair(d, 5, 99);
    hashtable::add_ipair(d, 10, 9);
    EXPECT_EQ(d.chain.size(), 4u);
    EXPECT_EQ(hashtable::find(d, 5), 50);
    EXPECT_EQ(hashtable::find(d, 0), 7);
    EXPECT_EQ(hashtable::find(d, -5), 8);
    EXPECT_EQ(hashtable::find(d, 10), 9);
    EXPECT_EQ(hashtable::find(d, 15), 0);
    EXPECT_EQ(hashtable::find(d, -1), 0);
    for (std::int32_t label = 1; label <= 4; ++label) EXPECT_EQ(hashtable::find(d, label), 10 * label);

    // Released and created again: nothing of the old pairs remains.
    hashtable::close_dict(d);
    EXPECT_EQ(hashtable::find(d, 1), 0);
    hashtable::dict(d, 2);
    EXPECT_EQ(hashtable::find(d, 1), 0);
    hashtable::add_ipair(d, 1, 3);
    EXPECT_EQ(hashtable::find(d, 1), 3);
}

TEST(Hashtable, FaultsStopTheRun) {
    hashtable::Dict d;
    expect_stop([&] { hashtable::close_dict(d); }, 2, "Attempt to DEALLOCATE unallocated 'd'");
    expect_stop([&] { hashtable::add_ipair(d, 1, 1); }, 1, "Attempt to add a pair to the unallocated dictionary 'd'");
    expect_stop([&] { hashtable::dict(d, 0); }, 1, "The node dictionary needs at least one bucket; 0 were requested.");
    hashtable::dict(d, 3);
    expect_stop([&] { hashtable::dict(d, 3); }, 2, "Attempting to allocate already allocated variable 'ipair_array'");
}

}  // namespace
