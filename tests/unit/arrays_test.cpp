// One-based arrays and the allocation registry: bounds, memory layout,
// initial values, the allocation messages, the release of every array and
// the index check; and the control value groups that tests restore.
#include <gtest/gtest.h>

#include "support/stops.hpp"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "runtime/stop.hpp"

using hyloma::Array1;
using hyloma::Array2;

using testing_support::stop_and_stderr;

namespace {

// Allocates five elements under a mixed-case tag and then looks the record up in lower case, so it
// holds only if the registry folds names. type_name is the text the record must carry for T. The
// array is local and leaves the registry when the call ends, which lets each call use the same
// tag.
template <class T>
void expect_initialised(const char* type_name, const T& init) {
    SCOPED_TRACE(type_name);
    Array1<T> a;
    hyloma::allocate(a, "TipoTag", 5, init);
    ASSERT_EQ(a.size(), 5u);
    for (const T& v : a) EXPECT_EQ(v, init);

    const hyloma::ArrayRecord* r = hyloma::find_array("tipotag");
    // A failed ASSERT leaves only this helper, before the null record is read; the calling test
    // goes on with its next type.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "tipotag");
    EXPECT_STREQ(r->type_name, type_name);
    EXPECT_EQ(r->rank, 1);
    EXPECT_EQ(r->lo[0], 1);
    EXPECT_EQ(r->hi[0], 5);
    EXPECT_EQ(r->count, 5u);
    EXPECT_EQ(r->bytes, 5 * sizeof(T));
    // The record must point at the array's own storage, not at a copy.
    EXPECT_EQ(r->values<T>(), a.data());
}

}  // namespace

TEST(Arrays, LowerBoundsAndFirstIndexFastest) {
    Array2<double> l_n;
    // The bounds come as a lower and upper pair per dimension: 0 to 2 and 1 to 4, hence 3 x 4 = 12
    // elements.
    hyloma::allocate(l_n, "l_n", 0, 2, 1, 4, 0.0);
    EXPECT_EQ(l_n.lbound(1), 0);
    EXPECT_EQ(l_n.ubound(1), 2);
    EXPECT_EQ(l_n.lbound(2), 1);
    EXPECT_EQ(l_n.ubound(2), 4);
    EXPECT_EQ(l_n.size(1), 3);
    EXPECT_EQ(l_n.size(2), 4);
    EXPECT_EQ(l_n.size(), 12u);
    for (int j = 1; j <= 4; ++j)
        for (int i = 0; i <= 2; ++i) l_n(i, j) = 10 * i + j;
    // With the first index fastest, k % 3 is i and k / 3 + 1 is j: k = 7 is element (1, 3), which
    // holds 13.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(l_n.data()[k], 10 * (k % 3) + (k / 3 + 1)) << k;

    Array1<std::int32_t> v;
    hyloma::allocate(v, "v", -2, 2, 0);
    for (int i = -2; i <= 2; ++i) v(i) = i * i;
    // Offset 0 belongs to the lower bound, so data()[0] is v(-2) = 4 and data()[2] is v(0) = 0.
    EXPECT_EQ(v.data()[0], 4);
    EXPECT_EQ(v.data()[2], 0);
    EXPECT_EQ(v.lbound(), -2);
    EXPECT_EQ(v.ubound(), 2);
}

TEST(Arrays, AColumnArrayKeepsEachNodesLevelsSideBySide) {
    hyloma::ColumnArray<double> c;
    hyloma::allocate(c, "c", 0, 2, 1, 4, -1.0);
    EXPECT_EQ(c.lbound(1), 0);
    EXPECT_EQ(c.ubound(1), 2);
    EXPECT_EQ(c.lbound(2), 1);
    EXPECT_EQ(c.ubound(2), 4);
    EXPECT_EQ(c.size(), 12u);
    for (double v : c) EXPECT_EQ(v, -1.0);
    for (int i = 0; i <= 2; ++i)
        for (int k = 1; k <= 4; ++k) c(i, k) = 10 * i + k;
    // Here the second index runs fastest, the reverse of Array2: n = 7 is element (1, 4), which
    // holds 14.
    for (int n = 0; n < 12; ++n) EXPECT_EQ(c.data()[n], 10 * (n / 4) + (n % 4 + 1)) << n;
    const hyloma::ArrayRecord* r = hyloma::find_array("c");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rank, 2);
    EXPECT_EQ(r->hi[0], 2);
    EXPECT_EQ(r->hi[1], 4);

    // A moved array keeps its order and its elements.
    hyloma::ColumnArray<double> moved = std::move(c);
    EXPECT_EQ(moved(2, 3), 23.0);
    // The last level of node 1 (offset 7) is followed directly by the first level of node 2
    // (offset 8).
    EXPECT_EQ(&moved(1, 4) + 1, &moved(2, 1));
    // The move has to carry the registry along: a lookup by name finds the storage under its new
    // owner.
    EXPECT_EQ(hyloma::find_array("c")->data, moved.data());
}

TEST(Arrays, EveryElementStartsWithTheInitialValue) {
    expect_initialised<double>("real", -99999.0);
    expect_initialised<std::int32_t>("int", -99999);
    expect_initialised<float>("real(4)", 0.5f);
    expect_initialised<bool>("logical", true);
    expect_initialised<std::string>("text", "     ");

    Array2<double> prmin;
    hyloma::allocate(prmin, "PRMIN", 3, 2, 99999.0);
    for (double v : prmin) EXPECT_EQ(v, 99999.0);
    const hyloma::ArrayRecord* r = hyloma::find_array("prmin");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rank, 2);
    EXPECT_EQ(r->hi[0], 3);
    EXPECT_EQ(r->hi[1], 2);

    // Logical elements are real objects that can be referred to.
    Array1<bool> flags;
    hyloma::allocate(flags, "flags", 3, true);
    // This binding compiles only if the element is a true bool; a bit-packed container such as
    // std::vector<bool> would hand back a proxy.
    bool& second = flags(2);
    second = false;
    EXPECT_FALSE(flags(2));
    EXPECT_TRUE(flags(3));
}

TEST(Arrays, ASizeOfZeroOrLessGivesAnEmptyAllocatedArray) {
    // A negative size counts as zero instead of being an error. The tag can be used again in the
    // second pass because the first array is gone by then.
    for (int n : {0, -3}) {
        Array1<double> a;
        hyloma::allocate(a, "esbin1", n, -99999.0);
        EXPECT_TRUE(a.allocated());
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.begin(), a.end());
    }
    // A boundary table with no neighbour columns keeps its row count.
    Array2<double> obccoef;
    hyloma::allocate(obccoef, "obccoef", 5, 0, -99999.0);
    EXPECT_TRUE(obccoef.allocated());
    EXPECT_EQ(obccoef.size(1), 5);
    EXPECT_EQ(obccoef.size(2), 0);
    EXPECT_EQ(obccoef.size(), 0u);
}

TEST(Arrays, SecondAllocationStopsWithItsMessage) {
    Array1<double> eta2;
    hyloma::allocate(eta2, "ETA2", 4, -99999.0);
    // The refused call asks for another size and value than the first, so the 4 elements and
    // -99999.0 found below can only come from the first allocation.
    auto [status, err] = stop_and_stderr([&] { hyloma::allocate(eta2, "ETA2", 8, 0.0); });
    EXPECT_EQ(status, hyloma::exit_io);
    EXPECT_EQ(err, "Attempting to allocate already allocated variable 'eta2'\n");
    EXPECT_EQ(eta2.size(), 4u);
    EXPECT_EQ(eta2(4), -99999.0);

    Array2<double> coef;
    hyloma::allocate(coef, "COEF", 2, 3, -99999.0);
    std::tie(status, err) = stop_and_stderr([&] { hyloma::allocate(coef, "COEF", 2, 3, 0.0); });
    EXPECT_EQ(status, hyloma::exit_io);
    EXPECT_EQ(err, "Attempting to allocate already allocated variable 'coef'\n");
}

TEST(Arrays, ASizeBeyondMemoryStopsWithTheMemoryMessage) {
    Array2<double> huge;
    // INT_MAX squared is about 4.6e18 elements, and at 8 bytes each the total no longer fits in 64
    // bits.
    auto [status, err] = stop_and_stderr([&] { hyloma::allocate(huge, "huge", INT_MAX, INT_MAX, 0.0); });
    EXPECT_EQ(status, hyloma::exit_fatal);
    EXPECT_EQ(err, "Allocation would exceed memory limit\n");
    // A refused allocation leaves nothing behind, neither an allocated array nor a record.
    EXPECT_FALSE(huge.allocated());
    EXPECT_EQ(hyloma::find_array("huge"), nullptr);
}

TEST(Arrays, ReleaseAndAllocateAgain) {
    // The total covers the whole registry, so the checks compare with this starting value instead
    // of with zero.
    const std::size_t before = hyloma::allocated_bytes();
    Array1<double> scratch;
    hyloma::allocate(scratch, "Scratch", 4, 1.0);
    EXPECT_EQ(hyloma::allocated_bytes() - before, 4 * sizeof(double));

    hyloma::deallocate(scratch);
    EXPECT_FALSE(scratch.allocated());
    EXPECT_EQ(hyloma::find_array("scratch"), nullptr);
    EXPECT_EQ(hyloma::allocated_bytes(), before);

    // A released array may come back with other bounds: 0 to 6 gives seven elements.
    hyloma::allocate(scratch, "scratch", 0, 6, 2.0);
    EXPECT_EQ(scratch.size(), 7u);
    EXPECT_EQ(scratch(0), 2.0);
    hyloma::deallocate(scratch);

    // The record is already gone here, yet the message still names the array, so the name has to
    // outlast the release.
    auto [status, err] = stop_and_stderr([&] { hyloma::deallocate(scratch); });
    EXPECT_EQ(status, hyloma::exit_io);
    EXPECT_EQ(err, "Attempt to DEALLOCATE unallocated 'scratch'\n");

    {
        Array1<double> local;
        hyloma::allocate(local, "local", 10, 0.0);
        Array1<double> moved = std::move(local);
        EXPECT_EQ(hyloma::find_array("local")->data, moved.data());
    }
    // Leaving the block destroys moved first and the emptied local after it; the record and its
    // bytes go with the owner of the storage.
    EXPECT_EQ(hyloma::find_array("local"), nullptr);
    EXPECT_EQ(hyloma::allocated_bytes(), before);
}

TEST(Arrays, ReleaseOfEveryArrayKeepsOnlyTheNamedOnes) {
    Array1<double> kept, moved_from, second;
    Array2<int> table;
    hyloma::allocate(kept, "Kept", 3, 1.0);
    hyloma::allocate(moved_from, "moved", 2, 0.0);
    hyloma::allocate(table, "table", 0, 2, 1, 4, 7);
    // An array moved after its allocation is released where it now lives.
    Array1<double> moved = std::move(moved_from);
    hyloma::allocate(second, "second", 5, 0.0);

    // The names to keep are matched without regard to case: "KEPT" spares the array registered as
    // "kept".
    hyloma::release_arrays({"KEPT"});
    EXPECT_TRUE(kept.allocated());
    for (bool allocated : {moved.allocated(), table.allocated(), second.allocated()}) EXPECT_FALSE(allocated);
    EXPECT_EQ(hyloma::array_names(), std::vector<std::string>{"kept"});
    // Released arrays can be allocated again.
    hyloma::allocate(table, "table", 2, 2, 0);
    EXPECT_EQ(table.size(), 4u);
    hyloma::release_arrays();
    EXPECT_FALSE(kept.allocated());
    EXPECT_TRUE(hyloma::array_names().empty());
    // The total can be compared with zero here because a release without names spares nothing in
    // the registry.
    EXPECT_EQ(hyloma::allocated_bytes(), 0u);
}

TEST(Controls, ValuesReturnToTheirStartAndToASnapshot) {
    int count = 3;
    std::string name = "start";
    struct Pair {
        double a = 1.5;
        bool b = true;
    } pair;
    // The group notes the values at its construction as the start (3, "start", 1.5) and stays tied
    // to the variables themselves, which must outlive its use.
    hyloma::ControlGroup group{"test", count, name, pair};
    count = 7;
    name = "snapshot";
    pair.a = -2.0;
    // The snapshot is given no group and finds the registered ones itself, so the group has to
    // exist before this line.
    const hyloma::ControlSnapshot snapshot;
    count = 9;
    name = "changed";
    pair = {0.0, false};
    snapshot.restore();
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, "snapshot");
    EXPECT_EQ(pair.a, -2.0);
    EXPECT_TRUE(pair.b);
    // The start values are kept apart from the snapshot: count goes from 7 back to 3.
    group.restore_start();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(name, "start");
    EXPECT_EQ(pair.a, 1.5);
}

TEST(ArraysDeathTest, IndexOutsideTheBoundsAborts) {
#ifndef HYLOMA_BOUNDS_CHECK
    // Without index checks the bad accesses below need not abort, and the death expectations would
    // fail.
    GTEST_SKIP() << "built without index checks";
#else
    // In this style each death check runs the test anew in a fresh process up to its statement,
    // instead of only forking the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Array1<double> eta2;
    hyloma::allocate(eta2, "eta2", 4, 0.0);
    Array2<double> l_n;
    hyloma::allocate(l_n, "l_n", 0, 2, 1, 4, 0.0);
    Array1<double> unset;
    // The text is a regular expression searched for within stderr, hence the escaped parentheses;
    // a part of the message is enough, as in the next check.
    EXPECT_DEATH(eta2(5), "Index 5 of array 'eta2' is outside its bounds \\(1:4\\) in dimension 1");
    EXPECT_DEATH(eta2(0), "Index 0 of array 'eta2'");
    EXPECT_DEATH(l_n(-1, 1), "Index -1 of array 'l_n' is outside its bounds \\(0:2\\) in dimension 1");
    EXPECT_DEATH(l_n(2, 5), "Index 5 of array 'l_n' is outside its bounds \\(1:4\\) in dimension 2");
    hyloma::ColumnArray<double> q20;
    hyloma::allocate(q20, "q20", 3, 5, 0.0);
    EXPECT_DEATH(q20(4, 1), "Index 4 of array 'q20' is outside its bounds \\(1:3\\) in dimension 1");
    // Each dimension needs its own check: element (1, 6) would fall on offset 5, which is inside
    // the storage and belongs to (2, 1).
    EXPECT_DEATH(q20(1, 6), "Index 6 of array 'q20' is outside its bounds \\(1:5\\) in dimension 2");
    EXPECT_DEATH(unset(1), "not allocated");
#endif
}
