#pragma once
// Attitude project file ("*.att"): the attitude model g_att as one fixed-length record of 820 bytes,
// fields packed little-endian without padding (IEEE 754 binary64 doubles, signed 16-bit integers),
// tensors column-major. Only the face centres +X, +Y, +Z are stored; reading recomputes all six.

#include <QByteArray>
#include <QString>

constexpr int att_record_size = 820;  // [bytes] length of the record

// The record image of g_att.
QByteArray att_record_image();

// Writes the record at the start of path. Bytes of an older, longer file beyond the record stay; the
// file is written beside the target and renamed over it, so a failed save keeps the previous file. On
// failure shows "Erreur d'écriture." and returns false; a target that is not a regular file, or is
// larger than any project (max_project_file_bytes), fails the same way without being read.
bool write_att_file(const QString& path);

// Reads the record of path into g_att, then recomputes the face centres. All or nothing: a missing
// file, a file that is not a regular one or is larger than any project, a file shorter than the
// record or a stored value outside its domain shows the read error message, leaves g_att as it was
// and returns false. Only the record's bytes are read.
bool read_att_file(const QString& path);
