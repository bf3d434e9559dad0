// Sequential binary files of framed records: each record is preceded and
// followed by its length in bytes as a 4-byte little-endian integer.
//
// A reader takes the records one after the other. Within a record the values
// are taken in the order they stand (little-endian IEEE binary64 reals and
// 32-bit integers, whatever the host's byte order); what a reader does not
// take of a record is skipped when the record is ended, and the closing
// length is checked against the opening one. Taking more than a record holds
// is a failure. Failures are returned with a description naming the file and
// the record, so the caller reports them in its own terms; nothing here stops
// the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace io {

class FramedRecordReader {
public:
    // ok: done; end_of_file: the file ended cleanly before a record began;
    // failed: a damaged or short record, described by error().
    enum class Status { ok, end_of_file, failed };

    // 0 when open, else the system error number. An open file is closed first.
    int open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    void close();

    // Starts the next record (a record still open is ended first).
    Status begin_record();
    // The next n values of the open record.
    Status read_reals(double* out, std::size_t n);
    Status read_ints(std::int32_t* out, std::size_t n);
    // Skips what is left of the open record and checks its closing length.
    Status end_record();

    // Records begun since the open, the open one included.
    std::int64_t record_number() const { return record_; }
    // What went wrong at the last failure.
    const std::string& error() const { return error_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    Status take(void* out, std::size_t bytes);
    Status fail(std::string what);

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::int64_t record_ = 0;
    bool in_record_ = false;
    std::uint32_t length_ = 0;  // bytes of the open record
    std::uint32_t taken_ = 0;   // bytes taken from it so far
    std::string error_;
};

}  // namespace io
