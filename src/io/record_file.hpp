// The fixed-record binary file: 8-byte records counted from 1, no record
// markers, one value a record.
//
// The hot start files ("fort.67", "fort.68") and the binary forms of the
// time-series outputs are written and read through a RecordFile. A real fills
// a record as a little-endian IEEE binary64 value; a 32-bit integer fills the
// first 4 bytes (little-endian two's complement) and the other 4 are zero;
// text takes 8 characters a record, the last record blank-padded. The byte
// order is fixed here, whatever the host's.
//
// Records are addressed by number. Writes collect in a buffer of consecutive
// records, so a long run of records written in order leaves in large blocks;
// reads go through a block cache. Update mode opens without truncating, so
// records that are not written again keep their old values: that is how a
// continued output file is extended in place after a hot start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace io {

class RecordFile {
public:
    // Replace creates or empties the file; Update opens it as it stands (or
    // creates it); ReadOnly requires it to exist and refuses writes.
    enum class Mode { Replace, Update, ReadOnly };
    static constexpr std::size_t record_bytes = 8;

    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    // Closes the file; call close() first to have a failed final write end
    // the run (here it is only reported on the error stream).
    ~RecordFile();

    // 0 when open, else the system error number. An open file is closed first.
    int open(const std::string& path, Mode mode);
    bool is_open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Records in the file, buffered writes included.
    std::int64_t records() const;

    void write_real(std::int64_t rec, double value);
    void write_int(std::int64_t rec, std::int32_t value);
    // Writes the text from record rec on; returns the records used,
    // ceil(size / 8).
    std::int64_t write_text(std::int64_t rec, std::string_view text);

    // A record past the end of the file is a read error: reported on the
    // error stream with the file and the record, exit status 2.
    double read_real(std::int64_t rec);
    std::int32_t read_int(std::int64_t rec);
    // Reads ceil(nchars / 8) records from rec on and returns nchars characters.
    std::string read_text(std::int64_t rec, std::size_t nchars);

    // Guarded reads: 0 with the value, -1 when a record lies past the end of
    // the file, a positive status for a record number below 1 or a file that
    // is not open. A failing disk still ends the run.
    int try_read_real(std::int64_t rec, double& value);
    int try_read_int(std::int64_t rec, std::int32_t& value);
    int try_read_text(std::int64_t rec, std::size_t nchars, std::string& text);

    void flush();
    // Writes every buffered record and waits until the system has put the
    // file on the disk: 0, or the system error number.
    int sync();
    void close();
    // Cuts the file after its first n records (a file already as short is
    // left alone): 0, or the system error number.
    int truncate_after(std::int64_t n);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void put_record(std::int64_t rec, const unsigned char* bytes);
    // 0, -1 past the end, or a positive status; bytes filled on 0.
    int get_record(std::int64_t rec, unsigned char* bytes);
    [[noreturn]] void read_failed(std::int64_t rec, int status) const;
    void flush_writes();
    void load_block(std::int64_t rec);

    std::string path_;
    Mode mode_ = Mode::ReadOnly;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::int64_t disk_records_ = 0;  // whole records on disk

    std::vector<unsigned char> write_buf_;  // records write_first_ .. write_first_ + write_count_ - 1
    std::int64_t write_first_ = 1;
    std::int64_t write_count_ = 0;

    std::vector<unsigned char> read_buf_;   // records read_first_ .. read_first_ + read_count_ - 1
    std::int64_t read_first_ = 1;
    std::int64_t read_count_ = 0;
};

}  // namespace io
