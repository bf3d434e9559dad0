// The fixed-record binary file: exact bytes, round trips, update in place,
// reads past the end, and buffered access checked against a plain model.
#include <gtest/gtest.h>

#include "support/run.hpp"
#include "support/stops.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "io/record_file.hpp"
#include "runtime/stop.hpp"

namespace fs = std::filesystem;
using io::RecordFile;

using testing_support::stop_status;

namespace {

// Google Test builds a new fixture object for each test, so the tests can reuse file names without
// meeting each other's data. The helper file() only joins a name to the directory; the file
// appears when a test opens it for writing.
class RecordFiles : public ::testing::Test {
protected:
    std::string file(const char* name) const { return (dir_ / name).string(); }
    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(RecordFiles, RecordsAreLittleEndianAndEightBytesEach) {
    const std::string path = file("fort.67");
    RecordFile f;
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    f.write_int(1, -2);
    f.write_real(2, 1.0);
    EXPECT_EQ(f.write_text(3, "ABCDEFGHIJ"), 2);
    f.write_int(5, 1050624);
    EXPECT_EQ(f.records(), 5);
    f.close();

    // Low byte first, -2 is fe ff ff ff, and four zero bytes fill its record. The ten letters take
    // records 3 and 4, the second padded with six blanks, which is why the next integer goes to
    // record 5. That integer, 1050624, is 0x00100800, hence 00 08 10 00. The explicit length 8 is
    // needed because a string built from a bare literal would end at its first zero byte.
    const std::string expected = std::string("\xfe\xff\xff\xff\0\0\0\0", 8) +
                                 std::string("\0\0\0\0\0\0\xf0\x3f", 8) + "ABCDEFGH" + "IJ      " +
                                 std::string("\x00\x08\x10\x00\0\0\0\0", 8);
    EXPECT_EQ(testing_support::read_file(path), expected);

    // The second half of an integer record is not part of its value.
    std::ofstream(path, std::ios::binary) << std::string("\x05\0\0\0\xff\xff\xff\xff", 8);
    // The temporary stream above is destroyed at the end of its statement, so its bytes are in the
    // file before this open.
    ASSERT_EQ(f.open(path, RecordFile::Mode::ReadOnly), 0);
    EXPECT_EQ(f.read_int(1), 5);
}

TEST_F(RecordFiles, ValuesComeBackBitForBit) {
    // Values that a detour through text or arithmetic could alter: a negative zero, the smallest
    // subnormal, an infinity and a NaN carrying the payload 0x123.
    const double reals[] = {0.0,
                            -0.0,
                            -99999.0,
                            9.806650161743164,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            std::bit_cast<double>(std::uint64_t{0x7ff8000000000123})};
    const std::int32_t ints[] = {0, 1, -1, -99999, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
    struct Text {
        std::string text;
        std::int64_t records;
    };
    // The record count is the length divided by 8, rounded up: 17 characters need 3 records. The
    // empty text takes none, so the text after it starts at the same record.
    const Text texts[] = {{"", 0}, {"M2", 1}, {"ABCDEFGH", 1}, {"STEADY    ", 2}, {"fort.68_000000001", 3}};

    const std::string path = file("values.bin");
    RecordFile f;
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    std::int64_t rec = 1;
    for (double v : reals) f.write_real(rec++, v);
    for (std::int32_t v : ints) f.write_int(rec++, v);
    for (const Text& t : texts) {
        EXPECT_EQ(f.write_text(rec, t.text), t.records) << t.text;
        rec += t.records;
    }
    f.close();
    // rec is the next free record: 8 reals, 6 integers and 7 text records leave it at 22, so the
    // file has 21 records, 168 bytes.
    EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(8 * (rec - 1)));

    ASSERT_EQ(f.open(path, RecordFile::Mode::ReadOnly), 0);
    rec = 1;
    // Compared as bits because == would accept 0.0 for -0.0 and would reject the NaN even when it
    // came back intact.
    for (double v : reals) EXPECT_EQ(std::bit_cast<std::uint64_t>(f.read_real(rec++)), std::bit_cast<std::uint64_t>(v));
    for (std::int32_t v : ints) EXPECT_EQ(f.read_int(rec++), v);
    for (const Text& t : texts) {
        // The reader returns the length asked for and does not trim, so the four blanks that
        // belong to "STEADY    " must survive.
        EXPECT_EQ(f.read_text(rec, t.text.size()), t.text);
        // Read back in whole records, a text shows its blank padding.
        std::string whole = t.text + std::string(8 * t.records - t.text.size(), ' ');
        EXPECT_EQ(f.read_text(rec, whole.size()), whole);
        rec += t.records;
    }
}

TEST_F(RecordFiles, UpdateInPlaceKeepsTheRecordsNotWritten) {
    const std::string path = file("fort.63");
    RecordFile f;
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    for (int r = 1; r <= 10; ++r) f.write_real(r, 1.5 * r);
    f.close();

    ASSERT_EQ(f.open(path, RecordFile::Mode::Update), 0);
    EXPECT_EQ(f.records(), 10);
    f.write_real(3, -1.0);
    f.write_int(12, 7);  // past the end: record 11 is left as zeros
    f.close();
    EXPECT_EQ(fs::file_size(path), 96u);

    ASSERT_EQ(f.open(path, RecordFile::Mode::ReadOnly), 0);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(f.read_real(r), r == 3 ? -1.0 : 1.5 * r) << r;
    EXPECT_EQ(f.read_real(11), 0.0);
    EXPECT_EQ(f.read_int(12), 7);
    f.close();

    // Replace empties an existing file even when nothing is written afterwards.
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    f.close();
    EXPECT_EQ(fs::file_size(path), 0u);

    const std::string fresh = file("fort.64");
    // Update creates a file that does not exist, unlike ReadOnly, which must return ENOENT.
    ASSERT_EQ(f.open(fresh, RecordFile::Mode::Update), 0);
    f.write_int(1, 4);
    f.close();
    EXPECT_EQ(fs::file_size(fresh), 8u);
}

TEST_F(RecordFiles, ReadingPastTheEndIsAReadError) {
    const std::string path = file("short.bin");
    RecordFile f;
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    for (int r = 1; r <= 4; ++r) f.write_real(r, r);
    f.close();
    ASSERT_EQ(f.open(path, RecordFile::Mode::ReadOnly), 0);

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* record;
    };
    // The message names the first record that cannot be read, not the one where the read began: 24
    // characters from record 3 need records 3 to 5, and the file ends at 4. The blank after the
    // number keeps "record 5 " from matching record 50.
    const Case cases[] = {
        {"real", [&] { f.read_real(5); }, "record 5 "},
        {"int", [&] { f.read_int(9); }, "record 9 "},
        {"text across the end", [&] { f.read_text(3, 24); }, "record 5 "},
        {"record 0", [&] { f.read_real(0); }, "record 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_EQ(stop_status(c.read), hyloma::exit_io);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.record), std::string::npos) << err;
    }

    double v = 42;
    // The non-stopping read tells its outcomes apart by sign: -1 past the end with v left alone,
    // positive for an invalid record number, 0 for success. It also shows that the file still
    // reads correctly after the stops above.
    EXPECT_EQ(f.try_read_real(5, v), -1);
    EXPECT_EQ(v, 42);
    EXPECT_GT(f.try_read_real(0, v), 0);
    EXPECT_EQ(f.try_read_real(4, v), 0);
    EXPECT_EQ(v, 4.0);

    testing::internal::CaptureStderr();
    // The file is open ReadOnly, so the write itself must stop, not a later close.
    EXPECT_EQ(stop_status([&] { f.write_real(1, 0.0); }), hyloma::exit_io);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);

    RecordFile missing;
    EXPECT_EQ(missing.open(file("absent.bin"), RecordFile::Mode::ReadOnly), ENOENT);
}

// Long runs of writes cross the write buffer and read block sizes; every read,
// before and after the data reach the disk, must give what a plain vector of
// records holds.
TEST_F(RecordFiles, BufferedAccessMatchesAPlainModel) {
    const std::string path = file("big.bin");
    const std::int64_t n = 300000;
    // One extra element lets the model share the file's record numbers, which start at 1.
    std::vector<double> model(n + 1, 0.0);
    RecordFile f;
    ASSERT_EQ(f.open(path, RecordFile::Mode::Replace), 0);
    for (std::int64_t r = 1; r <= n; ++r) {
        model[r] = 0.25 * static_cast<double>(r);
        f.write_real(r, model[r]);
    }

    // A walk that mostly stays near its last record, so reads hit cached
    // blocks and writes land next to, inside and away from the buffered run,
    // with a jump anywhere now and then.
    std::uint64_t state = 12345;
    // A linear congruential generator with a fixed seed, so a failing step can be repeated. The
    // shift keeps the upper 31 bits, as the low bits of such a generator repeat after short
    // periods. The result lies in 0 to bound - 1.
    auto next = [&state](std::int64_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(bound));
    };
    std::int64_t r = 1;
    for (int k = 0; k < 50000; ++k) {
        // About one step in 40 jumps anywhere in 1 to n; the others move by -32 to 32 records. The
        // clamp holds the ends: from record 10 a move of -32 gives -22, which becomes 1.
        r = next(40) == 0 ? next(n) + 1 : std::clamp<std::int64_t>(r + next(65) - 32, 1, n);
        if (next(3) == 0) {
            // The step number marks the value, so a stale read shows which write it came from.
            model[r] = -static_cast<double>(k);
            f.write_real(r, model[r]);
        } else {
            ASSERT_EQ(f.read_real(r), model[r]) << "record " << r << " at step " << k;
        }
    }
    // The walk stays within 1 to n, so rewriting records must not lengthen the file.
    EXPECT_EQ(f.records(), n);
    f.close();
    EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(8 * n));

    ASSERT_EQ(f.open(path, RecordFile::Mode::ReadOnly), 0);
    for (std::int64_t r = 1; r <= n; ++r) ASSERT_EQ(f.read_real(r), model[r]) << "record " << r;
}
