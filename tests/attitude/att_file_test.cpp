#include <gtest/gtest.h>

#include "attitude/att_domains.h"
#include "attitude/att_file.h"
#include "attitude/att_records.h"
#include "common/message.h"
#include "model/model_defaults.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString fixture_dir = QStringLiteral(VESKAN_TEST_DATA);

// The doubles of an attitude record, field by field.
std::vector<std::pair<const double*, int>> doubles_of(const att_rec& a)
{
    return {{&a.att_inertia_body[0][0], 9}, {a.att_body_dims, 3},     {&a.att_mass_body, 1},  {a.att_cm, 3},
            {a.att_boom_pos, 3},            {a.att_boom_mass, 3},      {a.att_rate_init, 6},   {a.att_dip_actual, 3},
            {a.att_dip_res, 3},             {a.att_dip_mtq, 3},        {a.att_jet_torque, 3},  {a.att_wheel_inertia, 3},
            {a.att_wheel_rate, 3},          {a.att_damp_mass, 3},      {a.att_damp_dist, 3},   {a.att_damp_c, 3},
            {a.att_damp_k, 3},              {&a.att_mass_total, 1},    {a.att_cm_copy, 3},     {&a.att_inertia_total[0][0], 9},
            {&a.att_face_pos[0][0], 18},    {a.att_face_sigma_n, 6},   {a.att_face_sigma_t, 6}, {a.att_face_cr, 6},
            {a.att_face_cd, 6}};
}

// Every field of an attitude record as bytes (padding between fields left out).
QByteArray record_bytes(const att_rec& a)
{
    QByteArray b;
    for (const auto& [p, n] : doubles_of(a)) {
        b.append(reinterpret_cast<const char*>(p), n * sizeof(double));
    }
    b.append(reinterpret_cast<const char*>(a.att_mtq_cmd), sizeof a.att_mtq_cmd);
    b.append(reinterpret_cast<const char*>(a.att_cmd_unused), sizeof a.att_cmd_unused);
    return b;
}

QByteArray att_bytes()
{
    return record_bytes(g_att);
}

double double_at(const QByteArray& b, int offset)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(b[offset + i])) << (8 * i);
    }
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void put_double(QByteArray& b, int offset, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i) {
        b[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

// Every stored value set apart from the defaults (and within the bounds the configuration accepts).
void set_distinct_values()
{
    att_rec& a = g_att;
    double v = 0.001;
    auto next = [&v]() { return v += 0.0173; };
    for (auto& row : a.att_inertia_body) {
        for (double& x : row) {
            x = next();
        }
    }
    for (double* arr : {a.att_body_dims, a.att_cm, a.att_boom_pos, a.att_boom_mass, a.att_rate_init, a.att_dip_actual,
                        a.att_dip_res, a.att_dip_mtq, a.att_jet_torque, a.att_wheel_inertia, a.att_wheel_rate,
                        a.att_damp_mass, a.att_damp_dist, a.att_damp_c, a.att_damp_k, a.att_cm_copy}) {
        for (int i = 0; i < 3; ++i) {
            arr[i] = next();
        }
    }
    // The body tensor is symmetric and the centre of mass lies within the box.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < i; ++j) {
            a.att_inertia_body[i][j] = a.att_inertia_body[j][i];
        }
    }
    a.att_body_dims[0] = 2.5;
    a.att_body_dims[1] = 2.25;
    a.att_body_dims[2] = 89.875;
    a.att_cm[1] = -0.1;
    a.att_boom_pos[2] = -12.5;
    a.att_rate_init[0] = -1.0e-3;
    a.att_mass_body = 48.25;
    a.att_mass_total = 1.0 / 3.0;
    for (auto& row : a.att_inertia_total) {
        for (double& x : row) {
            x = next();
        }
    }
    for (double* arr : {a.att_face_sigma_n, a.att_face_sigma_t, a.att_face_cr, a.att_face_cd}) {
        for (int i = 0; i < 6; ++i) {
            arr[i] = next();
        }
    }
    a.att_mtq_cmd[0] = 1;
    a.att_mtq_cmd[1] = 0;
    a.att_mtq_cmd[2] = -1;
    a.att_cmd_unused[0] = 258;
    a.att_cmd_unused[1] = -32768;
    a.att_cmd_unused[2] = 32767;
}

// Every double of the attitude record is a finite number.
bool all_finite(const att_rec& a)
{
    for (const auto& [p, n] : doubles_of(a)) {
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(p[i])) {
                return false;
            }
        }
    }
    return true;
}

struct att_file_test : ::testing::Test {
    QTemporaryDir dir{scratch_dir_template()};
    message_capture messages;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        set_model_defaults();
        messages.on_message = [](const captured_message& m) {
            EXPECT_EQ(m.title, app_title);  // no title of its own
        };
        messages.start();
    }
    void TearDown() override { messages.stop(); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

const QString read_error = QStringLiteral(
    "Erreur de lecture_ligne du fichier de configuration.\rFichier non trouvable ou format non valable !!");

TEST_F(att_file_test, defaults_match_the_hand_packed_record)
{
    const QString file = path(QStringLiteral("d.att"));
    ASSERT_TRUE(write_att_file(file));
    const QByteArray got = read_bytes(file);
    const QByteArray want = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    ASSERT_EQ(got.size(), 820);
    ASSERT_EQ(want.size(), 820);
    // The face centres (556..627) compare by value: a zero component may be stored as -0.
    EXPECT_EQ(got.left(556), want.left(556));
    EXPECT_EQ(got.mid(628), want.mid(628));
    for (int off = 556; off < 628; off += 8) {
        EXPECT_EQ(double_at(got, off), double_at(want, off)) << "offset " << off;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(att_file_test, fields_stand_at_their_offsets_little_endian)
{
    g_att.att_mtq_cmd[0] = 1;
    g_att.att_mtq_cmd[2] = -1;
    g_att.att_cmd_unused[0] = 0x0102;
    g_att.att_jet_torque[0] = 50.0;
    g_att.att_rate_init[0] = -2.0;
    const QByteArray b = att_record_image();
    ASSERT_EQ(b.size(), 820);
    // offset, expected bytes (least significant first), source of the expected value
    struct row {
        int offset;
        QByteArray bytes;
        const char* what;
    };
    const row rows[] = {
        // 50 = 1.5625 x 2^5: exponent 1023 + 5 = 0x404, fraction .5625 = 0x9 -> 0x4049000000000000
        {96, QByteArray::fromHex("0000000000004940"), "att_mass_body 50"},
        {452, QByteArray::fromHex("0000000000004940"), "att_mass_total 50"},
        // -2 = -1 x 2^1: sign, exponent 0x400 -> 0xC000000000000000
        {176, QByteArray::fromHex("00000000000000c0"), "att_rate_init(0) -2"},
        // 2.188 and 2.347: IEEE 754 binary64 of the decimal (Python struct.pack('<d', ...))
        {0, QByteArray::fromHex("1b2fdd2406810140"), "inertia xx 2.188"},
        {32, QByteArray::fromHex("2db29defa7c60240"), "inertia yy 2.347 (element 4)"},
        // 0.45 = 0x3FDCCCCCCCCCCCCD
        {72, QByteArray::fromHex("cdccccccccccdc3f"), "att_body_dims(0) 0.45"},
        // sqrt(3) = 0x3FFBB67AE8584CAA
        {224, QByteArray::fromHex("aa4c58e87ab6fb3f"), "att_dip_res(0) sqrt 3"},
        // 16-bit words straight after att_dip_mtq, no padding: 1, 0, -1
        {272, QByteArray::fromHex("01000000ffff"), "att_mtq_cmd 1 0 -1"},
        {278, QByteArray::fromHex("0000000000004940"), "att_jet_torque(0) 50, right after the words"},
        {302, QByteArray::fromHex("02010000"), "att_cmd_unused 0x0102, 0"},
        // 0.9 = 0x3FECCCCCCCCCCCCD; last field ends at byte 819 with cd(5) 0.04 = 0x3FA47AE147AE147B
        {628, QByteArray::fromHex("cdccccccccccec3f"), "att_face_sigma_n(0) 0.9"},
        {812, QByteArray::fromHex("7b14ae47e17aa43f"), "att_face_cd(5) 0.04"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(b.mid(r.offset, r.bytes.size()).toHex(), r.bytes.toHex()) << r.what;
    }
    // Face centres of +X, +Y, +Z, axis by axis: element 3 j + i is face i, axis j; the diagonal 0.225.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(double_at(b, 556 + 8 * (3 * j + i)), i == j ? 0.225 : 0.0) << i << "," << j;
        }
    }
}

TEST_F(att_file_test, every_field_survives_write_then_read)
{
    set_distinct_values();
    // Stored centres deliberately off: reading recomputes them from the dimensions and centre of mass.
    g_att.att_face_pos[0][0] = 99.0;
    const att_rec saved = g_att;
    const QString file = path(QStringLiteral("r.att"));
    ASSERT_TRUE(write_att_file(file));
    EXPECT_EQ(QFile(file).size(), 820);

    set_model_defaults();
    ASSERT_TRUE(read_att_file(file));
    EXPECT_TRUE(messages.empty());
    const att_rec& a = g_att;
    // Bit-for-bit equality of every stored field: compare the record with the face centres and the
    // unsaved rates 3..5 taken from the defaults.
    att_rec expect = saved;
    std::memcpy(expect.att_face_pos, a.att_face_pos, sizeof a.att_face_pos);
    for (int i = 3; i < 6; ++i) {
        expect.att_rate_init[i] = a.att_rate_init[i];
    }
    EXPECT_EQ(record_bytes(expect), record_bytes(a));
    EXPECT_EQ(a.att_mtq_cmd[0], 1);
    EXPECT_EQ(a.att_mtq_cmd[2], -1);
    // Face centre of face f, axis k: -cm(k), plus or minus half the dimension on the face's own axis.
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) {
            double want = -saved.att_cm[k];
            if (k == f % 3) {
                want += (f < 3 ? 0.5 : -0.5) * saved.att_body_dims[k];
            }
            EXPECT_NEAR(a.att_face_pos[f][k], want, 1e-15) << f << "," << k;
        }
    }
}

TEST_F(att_file_test, a_longer_file_keeps_its_tail)
{
    const QString file = path(QStringLiteral("long.att"));
    QByteArray old(1000, '\x5a');
    for (int i = 820; i < 1000; ++i) {
        old[i] = static_cast<char>(i & 0xFF);
    }
    ASSERT_TRUE(write_bytes(file, old));
    ASSERT_TRUE(write_att_file(file));
    const QByteArray now = read_bytes(file);
    ASSERT_EQ(now.size(), 1000);
    EXPECT_EQ(now.mid(820), old.mid(820));
    EXPECT_EQ(now.left(820), att_record_image());
    // A longer file reads its first record.
    set_distinct_values();
    ASSERT_TRUE(read_att_file(file));
    EXPECT_EQ(g_att.att_mass_body, 50.0);
    // A shorter old file is replaced by the record alone.
    ASSERT_TRUE(write_bytes(file, QByteArray(100, 'q')));
    ASSERT_TRUE(write_att_file(file));
    EXPECT_EQ(read_bytes(file).size(), 820);
}

TEST_F(att_file_test, bad_files_change_nothing_and_tell)
{
    set_distinct_values();
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    auto nan_at = [&good](int offset) {
        QByteArray b = good;
        put_double(b, offset, std::numeric_limits<double>::quiet_NaN());
        return b;
    };
    auto value_at = [&good](int offset, double v) {
        QByteArray b = good;
        put_double(b, offset, v);
        return b;
    };
    struct row {
        const char* what;
        QByteArray data;
        bool create;
    };
    const row rows[] = {
        {"missing file", {}, false},
        {"empty file", QByteArray(), true},
        {"819 bytes", good.left(819), true},
        {"short text file", QByteArray("Bonjour\r\nceci n'est pas un projet\r\n"), true},
        {"NaN mass", nan_at(96), true},
        {"infinite damper mass", value_at(356, std::numeric_limits<double>::infinity()), true},
        {"minus infinite jet torque", value_at(278 + 16, -std::numeric_limits<double>::infinity()), true},
        {"NaN total inertia", nan_at(484 + 8), true},
        {"NaN face coefficient cd(5), last field", nan_at(812), true},
        // Files of another kind, long enough to fill the record: their bytes read as doubles give
        // magnitudes no attitude quantity has (printable text gives exponents of about 1e-150 or
        // 1e+200: its high bytes lie between 0x20 and 0x7E).
        {"energy project opened as attitude", read_bytes(fixture_dir + QStringLiteral("/defaults.pwr")), true},
        {"900 bytes of text", QByteArray("Satellite VESKAN, projet energie. ").repeated(27), true},
        {"a stored 1e+60 (no quantity that large)", value_at(0, 1e60), true},
    };
    for (const row& r : rows) {
        const QString file = path(QStringLiteral("bad.att"));
        QFile::remove(file);
        if (r.create) {
            ASSERT_TRUE(write_bytes(file, r.data));
        }
        messages.clear();
        const QByteArray before = att_bytes();
        EXPECT_FALSE(read_att_file(file)) << r.what;
        ASSERT_EQ(messages.size(), 1) << r.what;
        EXPECT_EQ(messages[0].text, read_error);
        EXPECT_EQ(messages[0].icon, msg_icon::critical);
        EXPECT_EQ(att_bytes(), before) << r.what;
    }
}

TEST_F(att_file_test, every_truncation_changes_nothing)
{
    set_distinct_values();
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    const QString file = path(QStringLiteral("t.att"));
    for (int n = 0; n < 820; ++n) {
        ASSERT_TRUE(write_bytes(file, good.left(n)));
        messages.clear();
        const QByteArray before = att_bytes();
        ASSERT_FALSE(read_att_file(file)) << n;
        ASSERT_EQ(messages.size(), 1) << n;
        ASSERT_EQ(att_bytes(), before) << n;
    }
}

TEST_F(att_file_test, corruptions_never_bring_a_non_number)
{
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    const QString file = path(QStringLiteral("c.att"));
    // Single bytes 0xFF, 0x7F, 0x80 anywhere, then the two top bytes of each double slot set to an
    // all-ones exponent (0x7FF0 infinity, 0xFFF8 NaN: IEEE 754 binary64).
    std::vector<QByteArray> variants;
    for (int i = 0; i < 820; ++i) {
        for (const uint8_t bad : {0xFF, 0x7F, 0x80}) {
            QByteArray data = good;
            data[i] = static_cast<char>(bad);
            variants.push_back(data);
        }
    }
    int poisoned = 0;
    // Double slots: the record's doubles start at the offsets below (the two runs of 16-bit words
    // at 272 and 302 shift the later ones by 6 bytes each).
    std::vector<int> starts;
    for (int off = 0; off < 272; off += 8) starts.push_back(off);
    for (int off = 278; off < 302; off += 8) starts.push_back(off);
    for (int off = 308; off < 820; off += 8) starts.push_back(off);
    ASSERT_EQ(starts.size(), 34u + 3u + 64u);  // 101 doubles: 820 - 12 bytes of words = 808 = 101 x 8
    for (const int off : starts) {
        for (const uint16_t top : {uint16_t(0x7FF0), uint16_t(0xFFF8)}) {
            QByteArray data = good;
            data[off + 6] = static_cast<char>(top & 0xFF);
            data[off + 7] = static_cast<char>(top >> 8);
            variants.push_back(data);
            ++poisoned;
        }
    }
    int refused = 0;
    for (std::size_t k = 0; k < variants.size(); ++k) {
        ASSERT_TRUE(write_bytes(file, variants[k]));
        set_distinct_values();
        const QByteArray before = att_bytes();
        messages.clear();
        if (read_att_file(file)) {
            ASSERT_TRUE(messages.empty());
            ASSERT_TRUE(all_finite(g_att)) << k;
        } else {
            ++refused;
            ASSERT_EQ(messages.size(), 1) << k;
            ASSERT_EQ(att_bytes(), before) << k;
        }
    }
    EXPECT_GE(refused, poisoned);
}

TEST_F(att_file_test, values_outside_their_domains_are_refused)
{
    // One value per family of fields, just outside what its field accepts (offsets of the record).
    struct row {
        int offset;
        double value;
        const char* what;
    };
    const row rows[] = {
        {0, 100.5, "inertia xx 100.5 kg m2, beyond 100"},
        {8, 0.5, "inertia yx 0.5 while xy is 0: not symmetric"},
        {72, 90.5, "att_body_dims(0) 90.5 m, beyond 90"},
        {96, -100.5, "att_mass_body -100.5 kg"},
        {104, 0.3, "att_cm(0) 0.3 m, outside the 0.45 m box"},
        {128 + 16, 500.5, "att_boom_pos(2) 500.5 m, beyond the 500 m of the distance field"},
        {152 + 16, -5.0, "att_boom_mass(2) -5 kg, below the 0 of the mass field"},
        {176, 10.5, "att_rate_init(0) 10.5 rad/s"},
        {224, -1.0e3, "att_dip_res(0) -1000 A m2, beyond -10"},
        {248, 10.5, "att_dip_mtq(0) 10.5 A m2"},
        {278, -10.5, "att_jet_torque(0) -10.5 N m"},
        {308, 100.5, "att_wheel_inertia(0) 100.5 kg m2"},
        {332, -1000.5, "att_wheel_rate(0) -1000.5 rad/s"},
        {356, -1e-60, "att_damp_mass(0) below 0"},
        {380, 500.5, "att_damp_dist(0) 500.5 m"},
        {404, 2e50, "att_damp_c(0) 2e50 N s/m"},
        {428, -1.0, "att_damp_k(0) -1 N/m"},
        {452, 1000.5, "att_mass_total 1000.5 kg"},
        {460, -0.3, "att_cm_copy(0) outside the box"},
        {484, 2e9, "att_inertia_total xx 2e9 kg m2"},
        {724, 10.5, "att_face_cr(0) 10.5, beyond 10"},
    };
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    const QString file = path(QStringLiteral("hors.att"));
    for (const row& r : rows) {
        QByteArray data = good;
        put_double(data, r.offset, r.value);
        ASSERT_TRUE(write_bytes(file, data));
        set_distinct_values();
        const QByteArray before = att_bytes();
        messages.clear();
        EXPECT_FALSE(read_att_file(file)) << r.what;
        ASSERT_EQ(messages.size(), 1) << r.what;
        EXPECT_EQ(messages[0].text, read_error) << r.what;
        EXPECT_EQ(att_bytes(), before) << r.what;
    }
}

TEST_F(att_file_test, the_extremes_of_every_domain_read_back)
{
    // Each field at the lower, then the upper end of its domain (and a damper mass of 1e-60 kg, a
    // value far below the old 1e-50 cut), written by the program and read back exactly.
    for (const bool upper : {false, true}) {
        set_model_defaults();
        att_rec& a = g_att;
        auto end = [upper](const num_domain& d) { return upper ? d.vmax : d.vmin; };
        using namespace att_dom;
        for (int i = 0; i < 3; ++i) {
            a.att_body_dims[i] = end(body_dim);
            for (int j = 0; j < 3; ++j) {
                a.att_inertia_body[i][j] = end(body_inertia);
                a.att_inertia_total[i][j] = end(inertia_total);
            }
            a.att_cm[i] = a.att_body_dims[i] / 2;
            a.att_cm_copy[i] = -a.att_body_dims[i] / 2;
            a.att_boom_pos[i] = upper ? -boom_dist.vmax : boom_dist.vmin;
            a.att_boom_mass[i] = end(boom_mass);
            a.att_rate_init[i] = end(rate_init);
            a.att_dip_actual[i] = end(dip_actual);
            a.att_dip_res[i] = end(dipole);
            a.att_dip_mtq[i] = end(dipole);
            a.att_mtq_cmd[i] = static_cast<int16_t>(end(command));
            a.att_jet_torque[i] = end(jet_torque);
            a.att_cmd_unused[i] = static_cast<int16_t>(end(command));
            a.att_wheel_inertia[i] = end(wheel_inertia);
            a.att_wheel_rate[i] = end(wheel_rate);
            a.att_damp_mass[i] = upper ? damp_mass.vmax : 1e-60;
            a.att_damp_dist[i] = end(damp_dist);
            a.att_damp_c[i] = end(damp_c);
            a.att_damp_k[i] = end(damp_k);
        }
        a.att_mass_body = end(body_mass);
        a.att_mass_total = end(mass_total);
        for (int f = 0; f < 6; ++f) {
            a.att_face_sigma_n[f] = end(face_coef);
            a.att_face_sigma_t[f] = end(face_coef);
            a.att_face_cr[f] = end(face_coef);
            a.att_face_cd[f] = end(face_coef);
        }
        const QByteArray saved = att_bytes();
        const att_rec saved_rec = g_att;
        const QString file = path(QStringLiteral("bornes.att"));
        ASSERT_TRUE(write_att_file(file)) << upper;
        set_model_defaults();
        ASSERT_TRUE(read_att_file(file)) << upper;
        EXPECT_TRUE(messages.empty());
        // The face centres are derived again on reading; every other field is as saved.
        att_rec back = g_att;
        std::memcpy(back.att_face_pos, saved_rec.att_face_pos, sizeof back.att_face_pos);
        g_att = back;
        EXPECT_EQ(att_bytes(), saved) << upper;
    }
}

TEST_F(att_file_test, failed_save_reports_and_keeps_the_old_file)
{
    EXPECT_FALSE(write_att_file(path(QStringLiteral("absent/p.att"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r") +
                                    QDir::toNativeSeparators(path(QStringLiteral("absent/p.att"))) +
                                    QStringLiteral(" : le dossier n'existe pas."));
    EXPECT_EQ(messages[0].icon, msg_icon::critical);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("absent/p.att"))));

    // A successful save leaves the record alone in the folder (no temporary file left behind).
    ASSERT_TRUE(write_att_file(path(QStringLiteral("p.att"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
