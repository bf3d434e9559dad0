// Fixed 8-byte records: byte encoding, the write-back buffer and the read
// block cache.
#include "io/record_file.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace io {

namespace {

// Records held back before a write reaches the disk, and records fetched per
// read: big enough that whole-array transfers move in large blocks.
constexpr std::int64_t write_block_records = std::int64_t{1} << 16;
// At 8 bytes a record this is 64 KiB for a read, against 512 KiB held back for writing.
constexpr std::int64_t read_block_records = std::int64_t{1} << 13;
// Signed copy of the record size, so that offsets worked out from signed record numbers stay
// signed.
constexpr std::int64_t rb = static_cast<std::int64_t>(RecordFile::record_bytes);

// Lowest byte first whatever the byte order of the machine, so files can move between machines: 1
// is stored as 01 and seven zero bytes.
void put_u64(unsigned char* p, std::uint64_t u) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t u = 0;
    // Each byte is widened to 64 bits before the shift; as an int it could not be shifted by 32 or
    // more.
    for (int i = 0; i < 8; ++i) u |= std::uint64_t{p[i]} << (8 * i);
    return u;
}

// Falls back to EIO when the failed call left errno at 0, so the message does not speak of
// success.
[[noreturn]] void errno_error(std::string_view what, const std::string& path, int error_number) {
    units::file_error(what, path, std::strerror(error_number != 0 ? error_number : EIO));
}

}  // namespace

// The counts are taken out of the source as well as the file, so it holds no pending records and
// its destructor finds nothing to close.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)),
      mode_(other.mode_),
      file_(std::move(other.file_)),
      disk_records_(std::exchange(other.disk_records_, 0)),
      write_buf_(std::move(other.write_buf_)),
      write_first_(std::exchange(other.write_first_, 1)),
      write_count_(std::exchange(other.write_count_, 0)),
      read_buf_(std::move(other.read_buf_)),
      read_first_(std::exchange(other.read_first_, 1)),
      read_count_(std::exchange(other.read_count_, 0)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // Without this test a self-assignment would close the very file it is meant to keep.
    if (this == &other) return *this;
    try {
        // Records pending for the old file must be written before its buffer is replaced. The stop
        // is caught because an exception leaving a noexcept function would end the program at
        // once.
        close();
    } catch (const hyloma::ProgramStop&) {
        // Already reported on the error stream.
    }
    path_ = std::move(other.path_);
    mode_ = other.mode_;
    file_ = std::move(other.file_);
    disk_records_ = std::exchange(other.disk_records_, 0);
    write_buf_ = std::move(other.write_buf_);
    write_first_ = std::exchange(other.write_first_, 1);
    write_count_ = std::exchange(other.write_count_, 0);
    read_buf_ = std::move(other.read_buf_);
    read_first_ = std::exchange(other.read_first_, 1);
    read_count_ = std::exchange(other.read_count_, 0);
    return *this;
}

// Pending records are still written here, but a failure cannot reach the caller; code that must
// react to one has to call close() itself.
RecordFile::~RecordFile() {
    try {
        close();
    } catch (const hyloma::ProgramStop&) {
        // Already reported on the error stream; a destructor cannot end the run.
    }
}

// Gives 0 or an errno value. The file held before is closed first, so after a failed open the
// object has no file. A failure while closing that one is reported by close() and not through the
// return value.
int RecordFile::open(const std::string& path, Mode mode) {
    close();
    const char* how = "rb";
    if (mode == Mode::Replace) {
        // Creates the file or empties an existing one, and allows reading back what was written.
        how = "w+b";
    } else if (mode == Mode::Update) {
        std::error_code ec;
        // "r+b" keeps the contents but needs an existing file, so a new one is created with "w+b".
        how = std::filesystem::exists(path, ec) ? "r+b" : "w+b";
    }
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), how);
    if (!f) return errno != 0 ? errno : EIO;
    // The class does its own blocking, so stdio buffering is switched off. This has to come before
    // any other operation on the stream.
    std::setvbuf(f, nullptr, _IONBF, 0);
    if (std::fseek(f, 0, SEEK_END) != 0) {
        int e = errno != 0 ? errno : EIO;
        std::fclose(f);
        return e;
    }
    long bytes = std::ftell(f);
    file_.reset(f);
    path_ = path;
    mode_ = mode;
    // Only whole records count: a file of 20 bytes holds 2.
    disk_records_ = bytes > 0 ? bytes / rb : 0;
    write_first_ = 1;
    write_count_ = 0;
    read_first_ = 1;
    read_count_ = 0;
    // Sized in full at once, because put_record copies into slots by index and does not grow the
    // buffer.
    if (mode != Mode::ReadOnly) write_buf_.resize(static_cast<std::size_t>(write_block_records * rb));
    read_buf_.resize(static_cast<std::size_t>(read_block_records * rb));
    return 0;
}

// Includes records not yet on disk: 5 buffered ones starting at record 101 make the file end at
// 105 or later.
std::int64_t RecordFile::records() const {
    std::int64_t buffered_end = write_count_ > 0 ? write_first_ + write_count_ - 1 : 0;
    return std::max(disk_records_, buffered_end);
}

void RecordFile::flush_writes() {
    if (write_count_ == 0) return;
    std::int64_t count = std::exchange(write_count_, 0);  // a failed write is not retried
    errno = 0;
    // Record 1 sits at byte 0. The seek is needed each time because reads move the same file
    // position, and C also asks for one between reading and writing a stream.
    if (std::fseek(file_.get(), static_cast<long>((write_first_ - 1) * rb), SEEK_SET) != 0)
        errno_error("Error writing", path_, errno);
    std::size_t bytes = static_cast<std::size_t>(count * rb);
    if (std::fwrite(write_buf_.data(), 1, bytes, file_.get()) != bytes) errno_error("Error writing", path_, errno);
    // Rewriting records in the middle must not lower the count, hence the maximum.
    disk_records_ = std::max(disk_records_, write_first_ + count - 1);
}

// Gathers consecutive records into one run in the write buffer, which reaches the disk when a
// record does not fit the run, or on load_block, flush, sync, truncate_after or close.
void RecordFile::put_record(std::int64_t rec, const unsigned char* bytes) {
    if (!file_) units::file_error("Write to a binary file that is not open:", path_);
    if (mode_ == Mode::ReadOnly) units::file_error("Cannot write to a file opened for reading only:", path_);
    if (rec < 1)
        units::file_error("Error writing record " + std::to_string(rec) + " of file", path_,
                          "records are counted from 1");

    // Keep the read cache in step with what the file will hold.
    if (rec >= read_first_ && rec < read_first_ + read_count_)
        std::memcpy(&read_buf_[static_cast<std::size_t>((rec - read_first_) * rb)], bytes, record_bytes);

    // With records 10 to 14 buffered, 12 is overwritten in place and 15 is appended, while 20
    // writes the run out and starts a new one. A full buffer also forces that, even for the next
    // record in order.
    bool inside = write_count_ > 0 && rec >= write_first_ && rec < write_first_ + write_count_;
    bool next = write_count_ > 0 && rec == write_first_ + write_count_ && write_count_ < write_block_records;
    if (!inside && !next) {
        flush_writes();
        write_first_ = rec;
    }
    std::int64_t slot = rec - write_first_;
    std::memcpy(&write_buf_[static_cast<std::size_t>(slot * rb)], bytes, record_bytes);
    // Overwriting an earlier slot leaves the length of the run as it was.
    write_count_ = std::max(write_count_, slot + 1);
}

// Expects 1 <= rec <= records(). The block starts at rec itself, not at a block boundary, which
// suits reading forwards.
void RecordFile::load_block(std::int64_t rec) {
    // Records still in the write buffer must reach the disk before a block
    // is read from it, or the cache would hold their old values.
    flush_writes();
    // Cut at the end of the file: with 10000 records on disk, a block from 8193 has 1808. The
    // flush above has to come first, since it may raise disk_records_.
    std::int64_t count = std::min(read_block_records, disk_records_ - rec + 1);
    errno = 0;
    if (std::fseek(file_.get(), static_cast<long>((rec - 1) * rb), SEEK_SET) != 0)
        errno_error("Error reading", path_, errno);
    std::size_t bytes = static_cast<std::size_t>(count * rb);
    if (std::fread(read_buf_.data(), 1, bytes, file_.get()) != bytes) errno_error("Error reading", path_, errno);
    read_first_ = rec;
    read_count_ = count;
}

// Gives 0, -1 past the last record, or an errno value for a closed file or a record number below
// 1. A failing seek or read does not come back as a status but goes through errno_error.
int RecordFile::get_record(std::int64_t rec, unsigned char* bytes) {
    if (!file_) return EBADF;
    if (rec < 1) return EINVAL;
    if (rec > records()) return -1;
    // The write buffer is asked first: it has the newest value, and reading from it avoids a
    // flush.
    if (write_count_ > 0 && rec >= write_first_ && rec < write_first_ + write_count_) {
        std::memcpy(bytes, &write_buf_[static_cast<std::size_t>((rec - write_first_) * rb)], record_bytes);
        return 0;
    }
    // A cached block stays valid across writes because put_record copies each new value into it.
    if (!(rec >= read_first_ && rec < read_first_ + read_count_)) load_block(rec);
    std::memcpy(bytes, &read_buf_[static_cast<std::size_t>((rec - read_first_) * rb)], record_bytes);
    return 0;
}

void RecordFile::read_failed(std::int64_t rec, int status) const {
    std::string what = "Error reading record " + std::to_string(rec) + " of file";
    // Negative means past the end; the other statuses are errno values.
    if (status < 0)
        units::file_error(what, path_, "end of file (the file holds " + std::to_string(records()) + " records)");
    if (status == EINVAL) units::file_error(what, path_, "records are counted from 1");
    units::file_error(what, path_, std::strerror(status));
}

void RecordFile::write_real(std::int64_t rec, double value) {
    unsigned char b[record_bytes];
    // The bit pattern is kept, so a negative zero or a NaN is written as it stands.
    put_u64(b, std::bit_cast<std::uint64_t>(value));
    put_record(rec, b);
}

void RecordFile::write_int(std::int64_t rec, std::int32_t value) {
    unsigned char b[record_bytes];
    // Passing through the unsigned type leaves the upper four bytes zero for negative values too:
    // -1 is stored as four FF bytes and four zero bytes.
    put_u64(b, std::uint64_t{std::bit_cast<std::uint32_t>(value)});
    put_record(rec, b);
}

// Gives the number of records used, so the caller can go on behind them. 10 characters take 2
// records, the second filled up with 6 blanks; an empty text writes nothing and gives 0.
std::int64_t RecordFile::write_text(std::int64_t rec, std::string_view text) {
    std::int64_t used = static_cast<std::int64_t>((text.size() + record_bytes - 1) / record_bytes);
    for (std::int64_t k = 0; k < used; ++k) {
        unsigned char b[record_bytes];
        std::memset(b, ' ', record_bytes);
        std::string_view part = text.substr(static_cast<std::size_t>(k) * record_bytes, record_bytes);
        std::memcpy(b, part.data(), part.size());
        put_record(rec + k, b);
    }
    return used;
}

// On any status but 0 the caller's value is left as it was.
int RecordFile::try_read_real(std::int64_t rec, double& value) {
    unsigned char b[record_bytes];
    int status = get_record(rec, b);
    if (status == 0) value = std::bit_cast<double>(get_u64(b));
    return status;
}

int RecordFile::try_read_int(std::int64_t rec, std::int32_t& value) {
    unsigned char b[record_bytes];
    int status = get_record(rec, b);
    // The second half of an integer record is ignored.
    if (status == 0) value = std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(get_u64(b)));
    return status;
}

int RecordFile::try_read_text(std::int64_t rec, std::size_t nchars, std::string& text) {
    // Collected apart, so that the caller's text stays unchanged if a later record is missing.
    std::string out;
    out.reserve(nchars);
    std::int64_t used = static_cast<std::int64_t>((nchars + record_bytes - 1) / record_bytes);
    for (std::int64_t k = 0; k < used; ++k) {
        unsigned char b[record_bytes];
        if (int status = get_record(rec + k, b); status != 0) return status;
        // The last record may be used in part: for 10 characters the loop takes 8 and then 2.
        std::size_t take = std::min(record_bytes, nchars - out.size());
        out.append(reinterpret_cast<const char*>(b), take);
    }
    text = std::move(out);
    return 0;
}

double RecordFile::read_real(std::int64_t rec) {
    double v = 0;
    if (int status = try_read_real(rec, v); status != 0) read_failed(rec, status);
    return v;
}

std::int32_t RecordFile::read_int(std::int64_t rec) {
    std::int32_t v = 0;
    if (int status = try_read_int(rec, v); status != 0) read_failed(rec, status);
    return v;
}

std::string RecordFile::read_text(std::int64_t rec, std::size_t nchars) {
    std::string s;
    // In a file of 5 records, a text over records 4 to 6 is reported as failing at 6; one starting
    // at 9 is reported at 9.
    if (int status = try_read_text(rec, nchars, s); status != 0)
        read_failed(status < 0 ? std::max(rec, records() + 1) : rec, status);  // the first record missing
    return s;
}

// Hands the pending records to the system without forcing them onto the device, which is what
// sync() adds.
void RecordFile::flush() {
    if (file_) flush_writes();
}

// The order matters: own buffer, then stdio, then the device, as fsync covers only what the system
// has received. A failing flush_writes is reported through errno_error and not by the status.
int RecordFile::sync() {
    if (!file_) return EBADF;
    flush_writes();
    errno = 0;
    if (std::fflush(file_.get()) != 0) return errno != 0 ? errno : EIO;
    if (::fsync(::fileno(file_.get())) != 0) return errno != 0 ? errno : EIO;
    return 0;
}

int RecordFile::truncate_after(std::int64_t n) {
    if (!file_) return EBADF;
    // Pending records go out before the cut; left in the buffer, they could be written later and
    // lengthen the file again.
    flush_writes();
    if (std::fflush(file_.get()) != 0) return errno != 0 ? errno : EIO;
    // The file is only ever shortened here, so an n at or beyond the end changes nothing.
    if (records() <= n) return 0;
    std::error_code ec;
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(n) * rb, ec);
    if (ec) return ec.value();
    disk_records_ = n;
    // The cached block may hold records that were cut off.
    read_count_ = 0;
    return 0;
}

// May be called again without effect. After a failure the object has no file either, so the
// destructor does not try a second time.
void RecordFile::close() {
    if (!file_) return;
    try {
        flush_writes();
    } catch (...) {
        // The stream is still closed when the last write fails, and the failure is then passed on.
        file_.reset();
        throw;
    }
    // Ownership is given up before fclose, because a stream may not be closed twice even when
    // closing it fails.
    std::FILE* f = file_.release();
    errno = 0;
    if (std::fclose(f) != 0) errno_error("Error closing", path_, errno);
}

}  // namespace io
