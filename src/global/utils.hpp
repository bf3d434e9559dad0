// The small text and number routines of module global: case conversion, an
// overflow-safe Euclidean norm, the lenient text-to-number conversions and
// the field splitter used for station lines, packed file-format version
// numbers, the output-format word table and the great-circle distance.
//
// Callers across the model use them: the station reader splits and converts
// its lines, start-up packs the file-format version, the hot start reader
// compares versions, the momentum limiter takes norms and the wind models
// measure distances. None of them keeps any state.
//
// Texts in the system are fixed-length and blank-padded. These routines take
// any length; where trailing blanks are ignored, only the blank character
// counts as one (a tab does not).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace global {

// Length of each field that parse fills, and of the line it splits.
inline constexpr std::size_t parse_field_length = 50;
inline constexpr std::size_t parse_line_length = 132;

// Copies with a..z turned into A..Z (or the reverse); every other character
// and the length are unchanged.
std::string touppercase(std::string_view s);
std::string tolowercase(std::string_view s);

// Euclidean norm computed with a running scale, so that neither squares of
// large elements overflow nor squares of small ones underflow.
double hyloma_norm2(std::span<const double> x);

// Lenient conversions: after the first non-blank character, a '-' anywhere
// makes the value negative and every character that is not a digit is
// skipped. An integer too large for the result saturates.
std::int32_t a2i(std::string_view s);
// Real conversions in 4-byte (a2f) and 8-byte (a2d) arithmetic; a text with
// no '.' is read as an integer, so "1E5" gives 15.
float a2f(std::string_view s);
double a2d(std::string_view s);

// One-based position of the first non-blank character, 1 for a blank text.
std::int32_t front_trim(std::string_view s);

// Decimal digits of n, without leading zeros ("0" for 0); a negative n gets
// a leading '-'.
std::string i2a(std::int32_t n);

// The shortest decimal text that reads back as x ("3600", "1e+12",
// "-inf", "nan"): a value named in a message exactly as it stands.
std::string d2a(double x);

// Left-adjusts s, turns every run of blanks and tabs into one blank, drops
// the other control characters and left-adjusts again; the result has the
// length of s, padded with blanks.
std::string compact(std::string_view s);

// Splits a station line (its first 132 characters) into the first two words,
// separated by blanks, tabs or a comma, and the comment after them: one
// leading '!' skipped, up to the next '!'. Each field is left-adjusted and
// cut or padded with blanks to 50 characters.
std::array<std::string, 3> parse(std::string_view line);

// Packed version: major in bits 20 and up, minor in bits 10..19, revision
// in bits 0..9 (combined by bitwise or).
std::int32_t version_number(std::int32_t major, std::int32_t minor, std::int32_t revision);
// True when two packed versions agree in major and minor number.
bool cmp_version_numbers(std::int32_t a, std::int32_t b);

// The code of an output-format word ("OFF", "ASCII", "BINARY", "NETCDF3",
// "SPARSE_ASCII", "NETCDF4", "XDMF"; exact, upper case, trailing blanks
// ignored). Any other word leaves code as it was and writes a warning line
// on the screen unit (standard output).
void getformatinteger(std::string_view word, std::int32_t& code);

// Great-circle distance in metres by the haversine rule: dlon and dlat are
// differences in radians, lat1 and lat2 latitudes in degrees.
double sphericaldistance(double dlon, double dlat, double lat1, double lat2);

}  // namespace global
