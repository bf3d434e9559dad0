// Framed sequential records: the length markers around each record and the
// byte order of the values inside it.
#include "io/framed_records.hpp"

#include <bit>
#include <cerrno>
#include <cstring>

namespace io {

namespace {

// Built from shifts, so the result does not depend on the host's byte order: the bytes 00 01 00 00
// give 256.
std::uint32_t little_endian_u32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Values read as bytes of the file into their place become host values.
template <class T>
void from_little_endian(T* values, std::size_t n) {
    // On a big-endian host each value has its bytes reversed in place, by way of a byte buffer, so
    // that no value is handled as a T before its bytes are in host order.
    if constexpr (std::endian::native == std::endian::little) return;
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &values[k], sizeof(T));
        for (std::size_t b = 0; b < sizeof(T) / 2; ++b) std::swap(bytes[b], bytes[sizeof(T) - 1 - b]);
        std::memcpy(&values[k], bytes, sizeof(T));
    }
}

}  // namespace

int FramedRecordReader::open(const std::string& path) {
    // Closing comes first, so a failed open leaves the reader closed, with path_ still naming the
    // file opened before.
    close();
    // The C standard does not require fopen to set errno. Clearing it keeps a stale number from
    // being returned, and EIO stands in when none was set, as 0 would mean open.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return errno != 0 ? errno : EIO;
    file_.reset(f);
    path_ = path;
    return 0;
}

void FramedRecordReader::close() {
    file_.reset();
    record_ = 0;
    in_record_ = false;
    length_ = taken_ = 0;
}

FramedRecordReader::Status FramedRecordReader::fail(std::string what) {
    error_ = "record " + std::to_string(record_) + " of '" + path_ + "' " + what;
    return Status::failed;
}

FramedRecordReader::Status FramedRecordReader::begin_record() {
    // The file has to stand just behind the closing marker before the next opening one can be
    // read. If ending the old record fails, no new one is begun.
    if (in_record_) {
        if (Status s = end_record(); s != Status::ok) return s;
    }
    // Counted before the marker is read, so that a failure names the record being begun; a clean
    // end of file takes the count back.
    ++record_;
    unsigned char marker[4];
    const std::size_t got = std::fread(marker, 1, 4, file_.get());
    if (got == 0 && std::feof(file_.get())) {
        --record_;
        return Status::end_of_file;
    }
    if (got < 4) return fail("is cut off inside its length marker");
    length_ = little_endian_u32(marker);
    taken_ = 0;
    in_record_ = true;
    return Status::ok;
}

FramedRecordReader::Status FramedRecordReader::take(void* out, std::size_t bytes) {
    if (!in_record_) return fail("is read before it was begun");
    // taken_ never exceeds length_, so this difference cannot wrap as a 32-bit sum could. With 24
    // bytes in the record and 16 taken, a request for 16 is refused before anything is read, and
    // the message gives 32.
    if (bytes > length_ - taken_) {
        return fail("holds " + std::to_string(length_) + " bytes, fewer than the " +
                    std::to_string(std::uint64_t{taken_} + bytes) + " read from it");
    }
    if (std::fread(out, 1, bytes, file_.get()) != bytes) {
        return fail("ends before its length of " + std::to_string(length_) + " bytes");
    }
    taken_ += static_cast<std::uint32_t>(bytes);
    return Status::ok;
}

FramedRecordReader::Status FramedRecordReader::read_reals(double* out, std::size_t n) {
    // The bytes land directly in out and are converted there only after a complete read; after a
    // short read out may hold some unconverted bytes.
    const Status s = take(out, n * sizeof(double));
    if (s == Status::ok) from_little_endian(out, n);
    return s;
}

FramedRecordReader::Status FramedRecordReader::read_ints(std::int32_t* out, std::size_t n) {
    const Status s = take(out, n * sizeof(std::int32_t));
    if (s == Status::ok) from_little_endian(out, n);
    return s;
}

FramedRecordReader::Status FramedRecordReader::end_record() {
    if (!in_record_) return Status::ok;
    // Cleared before the reads below, so the record counts as ended even if they fail, and a
    // second call returns ok without touching the file.
    in_record_ = false;
    // The rest of the record, read past rather than sought over, so a file
    // that ends inside it is noticed.
    unsigned char skip[4096];
    std::uint32_t left = length_ - taken_;
    while (left > 0) {
        // With 10000 bytes left the passes read 4096, 4096 and 1808.
        const std::size_t chunk = left < sizeof skip ? left : sizeof skip;
        if (std::fread(skip, 1, chunk, file_.get()) != chunk) {
            return fail("ends before its length of " + std::to_string(length_) + " bytes");
        }
        left -= static_cast<std::uint32_t>(chunk);
    }
    unsigned char marker[4];
    if (std::fread(marker, 1, 4, file_.get()) != 4) {
        return fail("ends without the length marker that closes it");
    }
    const std::uint32_t closing = little_endian_u32(marker);
    if (closing != length_) {
        return fail("is framed by different lengths: " + std::to_string(length_) + " bytes before it, " +
                    std::to_string(closing) + " after it");
    }
    return Status::ok;
}

}  // namespace io
