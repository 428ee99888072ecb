#include "attitude/att_file.h"

#include "attitude/att_domains.h"
#include "attitude/att_global.h"
#include "attitude/att_records.h"
#include "common/message.h"
#include "common/safe_file.h"


#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Sequential packing of the record, little-endian, no padding.
class record_writer {
public:
    explicit record_writer(QByteArray& image) : image_(image) {}
    void put(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            image_[pos_++] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
    }
    void put(int16_t v)
    {
        const auto u = static_cast<uint16_t>(v);
        image_[pos_++] = static_cast<char>(u & 0xFF);
        image_[pos_++] = static_cast<char>(u >> 8);
    }
    int pos() const { return pos_; }

private:
    QByteArray& image_;
    int pos_ = 0;
};

class record_reader {
public:
    explicit record_reader(const QByteArray& image) : image_(image) {}
    void get(double& v)
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<uint64_t>(static_cast<uint8_t>(image_[pos_++])) << (8 * i);
        }
        std::memcpy(&v, &bits, sizeof v);
    }
    void get(int16_t& v)
    {
        const auto lo = static_cast<uint16_t>(static_cast<uint8_t>(image_[pos_++]));
        const auto hi = static_cast<uint16_t>(static_cast<uint8_t>(image_[pos_++]));
        v = static_cast<int16_t>(lo | (hi << 8));
    }
    int pos() const { return pos_; }

private:
    const QByteArray& image_;
    int pos_ = 0;
};

// The record's fields in file order; io.field(x) packs or unpacks one value. Tensors go column-major
// (xx, yx, zx, xy, ...); the face centres of +X, +Y, +Z go axis by axis (element 3 j + i = face i,
// axis j).
template <class IO, class R>
void visit_record(IO& io, R& a)
{
    auto tensor = [&](auto& m) {
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) {
                io.field(m[row][col]);
            }
        }
    };
    auto vec = [&](auto& v, int n) {
        for (int i = 0; i < n; ++i) {
            io.field(v[i]);
        }
    };
    tensor(a.att_inertia_body);                 // 0
    vec(a.att_body_dims, 3);                    // 72
    io.field(a.att_mass_body);                  // 96
    vec(a.att_cm, 3);                           // 104
    vec(a.att_boom_pos, 3);                     // 128
    vec(a.att_boom_mass, 3);                    // 152
    vec(a.att_rate_init, 3);                    // 176
    vec(a.att_dip_actual, 3);                   // 200
    vec(a.att_dip_res, 3);                      // 224
    vec(a.att_dip_mtq, 3);                      // 248
    vec(a.att_mtq_cmd, 3);                      // 272
    vec(a.att_jet_torque, 3);                   // 278
    vec(a.att_cmd_unused, 3);                   // 302
    vec(a.att_wheel_inertia, 3);                // 308
    vec(a.att_wheel_rate, 3);                   // 332
    vec(a.att_damp_mass, 3);                    // 356
    vec(a.att_damp_dist, 3);                    // 380
    vec(a.att_damp_c, 3);                       // 404
    vec(a.att_damp_k, 3);                       // 428
    io.field(a.att_mass_total);                 // 452
    vec(a.att_cm_copy, 3);                      // 460
    tensor(a.att_inertia_total);                // 484
    for (int axis = 0; axis < 3; ++axis) {      // 556
        for (int face = 0; face < 3; ++face) {
            io.field(a.att_face_pos[face][axis]);
        }
    }
    vec(a.att_face_sigma_n, 6);                 // 628
    vec(a.att_face_sigma_t, 6);                 // 676
    vec(a.att_face_cr, 6);                      // 724
    vec(a.att_face_cd, 6);                      // 772
}

struct packer {
    record_writer w;
    void field(double v) { w.put(v); }
    void field(int16_t v) { w.put(v); }
};

struct unpacker {
    record_reader r;
    void field(double& v) { r.get(v); }
    void field(int16_t& v) { r.get(v); }
};

void show_read_error()
{
    show_message(QStringLiteral("Erreur de lecture_ligne du fichier de configuration.") + QChar(13) +
                     QStringLiteral("Fichier non trouvable ou format non valable !!"),
                 msg_icon::critical);
}

}  // namespace

QByteArray att_record_image()
{
    QByteArray image(att_record_size, '\0');
    packer p{record_writer(image)};
    visit_record(p, g_att);
    return image;
}

bool write_att_file(const QString& path)
{
    QByteArray contents = att_record_image();
    // Record 1 is rewritten in place: what an older, longer file holds after it stays. Only a regular
    // file no larger than any project is read for that, and replaced: the very file that is read.
    safe_save save(path, max_project_file_bytes);
    QByteArray previous;
    const bool ok = save.open() && save.read_previous(previous);
    if (ok && previous.size() > att_record_size) {
        contents += previous.mid(att_record_size);
    }
    if (!ok || !save.write(contents) || !save.commit()) {
        // The writer's own words, then why, naming the file.
        show_message(project_write_failure + QChar(13) + save.error(), msg_icon::critical);
        return false;
    }
    return true;
}

bool read_att_file(const QString& path)
{
    // Only a regular file no larger than any project is read, and only its record (a FIFO is not
    // waited on).
    QByteArray image;
    qint64 size = 0;
    if (!read_regular_file(path, att_record_size, image, nullptr, &size) || size > max_project_file_bytes) {
        show_read_error();
        return false;
    }
    if (image.size() != att_record_size) {
        show_read_error();
        return false;
    }
    att_rec a = g_att;
    unpacker u{record_reader(image)};
    visit_record(u, a);
    // A value outside its field's domain is refused; bytes of another kind of file seldom hold
    // numbers that all fall in theirs.
    if (!att_rec_in_domain(a)) {
        show_read_error();
        return false;
    }
    g_att = a;
    compute_att_face_centers();
    return true;
}
