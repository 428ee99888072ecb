#pragma once
// Orbit file ("*.orb"): the orbit elements g_orb as one 114-byte record at the start of a file of
// 128-byte records, fields packed little-endian without gaps (24-byte name slot, IEEE 754 binary64
// doubles, a signed 16-bit year at offset 72, the epoch day at offset 74).

#include "orbit/orb_records.h"

#include <QByteArray>
#include <QString>

constexpr int orb_record_size = 114;       // [bytes] the orbit record
constexpr int orb_file_record_size = 128;  // [bytes] a record slot of the file

// The 114-byte image of orb.
QByteArray orb_record_image(const orb_rec& orb);

// Reads a record image into out. All or nothing: false (out untouched) when data holds fewer than 114
// bytes or a stored double is not a number an orbit element can be (not finite, or a magnitude outside
// zero and 1e-50 .. 1e50). Bytes past the record are ignored.
bool parse_orb_record(const QByteArray& data, orb_rec& out);

// Writes orb as the first record of path: bytes 0..113 the record, 114..127 zeros, any later bytes of
// an existing file kept. The file is written beside the target and renamed over it, so a failed save
// keeps the previous file. False on failure, error (when given) receiving the platform's reason; a
// target that is not a regular file, or is larger than any project (max_project_file_bytes), is
// refused without being read.
bool write_orb_file(const QString& path, const orb_rec& orb, QString* error = nullptr);

// Reads the first record of path into out, all or nothing: false (out untouched) when the file cannot
// be read, is not a regular file, is larger than any project, is shorter than the record or is not an
// orbit file (parse_orb_record). Only the first record's bytes are read.
bool read_orb_file(const QString& path, orb_rec& out);
