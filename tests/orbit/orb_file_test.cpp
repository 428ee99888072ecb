// Orbit file: the 114-byte record read from and written to a hand-made fixture, all-or-nothing reads,
// and the element arithmetic of the orbit window (size views, epoch, altitudes, period, plain reading).

#include "orbit/orb_domains.h"
#include "orbit/orb_elements.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "support/file_bytes.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QString data_dir = QStringLiteral(VESKAN_TEST_DATA);

// tests/data/leo.orb was written byte by byte with Python's struct.pack("<6dh5d", ...) after the name
// "LEO-TEST" padded with NULs to 24 bytes, then 14 zero bytes to fill the 128-byte slot.
orb_rec leo_fixture_values()
{
    orb_rec r;
    std::memcpy(r.orb_name, "LEO-TEST", 8);
    r.orb_inclination = 98.0;
    r.orb_raan = 10.5;
    r.orb_eccentricity = 0.001;
    r.orb_arg_perigee = 90.0;
    r.orb_mean_anomaly = 45.0;
    r.orb_mean_motion = 14.5;
    r.orb_epoch_year = 2002;
    r.orb_epoch_day = 88.5;
    r.orb_semi_major_axis = 7000.0;
    r.orb_reserved[0] = 1.0;
    r.orb_reserved[1] = 2.0;
    r.orb_reserved[2] = 3.0;
    return r;
}

void expect_same(const orb_rec& a, const orb_rec& b)
{
    EXPECT_EQ(0, std::memcmp(a.orb_name, b.orb_name, sizeof a.orb_name));
    EXPECT_EQ(a.orb_inclination, b.orb_inclination);
    EXPECT_EQ(a.orb_raan, b.orb_raan);
    EXPECT_EQ(a.orb_eccentricity, b.orb_eccentricity);
    EXPECT_EQ(a.orb_arg_perigee, b.orb_arg_perigee);
    EXPECT_EQ(a.orb_mean_anomaly, b.orb_mean_anomaly);
    EXPECT_EQ(a.orb_mean_motion, b.orb_mean_motion);
    EXPECT_EQ(a.orb_epoch_year, b.orb_epoch_year);
    EXPECT_EQ(a.orb_epoch_day, b.orb_epoch_day);
    EXPECT_EQ(a.orb_semi_major_axis, b.orb_semi_major_axis);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(a.orb_reserved[k], b.orb_reserved[k]);
}

}  // namespace

TEST(orb_file, reads_the_hand_made_fixture)
{
    orb_rec r;
    ASSERT_TRUE(read_orb_file(data_dir + QStringLiteral("/leo.orb"), r));
    expect_same(leo_fixture_values(), r);
}

TEST(orb_file, image_matches_the_fixture_bytes_and_offsets)
{
    const QByteArray fixture = read_bytes(data_dir + QStringLiteral("/leo.orb"));
    ASSERT_EQ(128, fixture.size());
    const QByteArray image = orb_record_image(leo_fixture_values());
    ASSERT_EQ(114, image.size());
    EXPECT_EQ(fixture.left(114), image);
    // Year 2002 = 0x07D2 little-endian at offset 72, the day 88.5 right after it at 74 (no gap):
    // 88.5 = 0x4056200000000000.
    EXPECT_EQ('\xD2', image[72]);
    EXPECT_EQ('\x07', image[73]);
    EXPECT_EQ('\x20', image[79]);
    EXPECT_EQ('\x56', image[80]);
    EXPECT_EQ('\x40', image[81]);
}

TEST(orb_file, write_then_read_gives_every_field_back)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.orb"));
    orb_rec w = leo_fixture_values();
    w.orb_name[23] = 'Z';
    w.orb_epoch_year = 0;  // the lowest epoch year
    w.orb_reserved[1] = -1e-30;
    ASSERT_TRUE(write_orb_file(path, w));
    const QByteArray bytes = read_bytes(path);
    ASSERT_EQ(128, bytes.size());
    EXPECT_EQ(QByteArray(14, '\0'), bytes.mid(114));
    orb_rec r;
    ASSERT_TRUE(read_orb_file(path, r));
    expect_same(w, r);
}

TEST(orb_file, write_replaces_only_the_first_record_of_a_longer_file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.orb"));
    ASSERT_TRUE(write_bytes(path, QByteArray(200, 'x')));
    ASSERT_TRUE(write_orb_file(path, leo_fixture_values()));
    const QByteArray bytes = read_bytes(path);
    ASSERT_EQ(200, bytes.size());
    EXPECT_EQ(orb_record_image(leo_fixture_values()), bytes.left(114));
    EXPECT_EQ(QByteArray(14, '\0'), bytes.mid(114, 14));
    EXPECT_EQ(QByteArray(72, 'x'), bytes.mid(128));
}

TEST(orb_file, failed_write_reports_and_keeps_nothing)
{
    QString error;
    EXPECT_FALSE(write_orb_file(QStringLiteral("/nonexistent-folder/x.orb"), leo_fixture_values(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(orb_file, refused_files_leave_the_record_as_it_was)
{
    QTemporaryDir dir;
    // A NaN in the eccentricity slot (offset 40) and an infinite semi-major axis (offset 82).
    QByteArray nan_rec = orb_record_image(leo_fixture_values());
    const double nan = std::nan("");
    std::memcpy(nan_rec.data() + 40, &nan, 8);
    QByteArray inf_rec = orb_record_image(leo_fixture_values());
    const double inf = HUGE_VAL;
    std::memcpy(inf_rec.data() + 82, &inf, 8);
    ASSERT_TRUE(write_bytes(dir.filePath(QStringLiteral("nan.orb")), nan_rec));
    ASSERT_TRUE(write_bytes(dir.filePath(QStringLiteral("inf.orb")), inf_rec));
    ASSERT_TRUE(write_bytes(dir.filePath(QStringLiteral("empty.orb")), QByteArray()));

    const QString cases[] = {
        data_dir + QStringLiteral("/short.orb"),     // the fixture cut at 100 bytes
        data_dir + QStringLiteral("/defaults.pwr"),  // an energy project: text read as doubles
        dir.filePath(QStringLiteral("nan.orb")),
        dir.filePath(QStringLiteral("inf.orb")),
        dir.filePath(QStringLiteral("empty.orb")),
        dir.filePath(QStringLiteral("missing.orb")),
    };
    for (const QString& path : cases) {
        orb_rec r;
        r.orb_inclination = 51.6;
        r.orb_epoch_year = 1999;
        EXPECT_FALSE(read_orb_file(path, r)) << path.toStdString();
        EXPECT_EQ(51.6, r.orb_inclination);
        EXPECT_EQ(1999, r.orb_epoch_year);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.orb"))));
}

TEST(orb_file, elements_outside_their_domains_are_refused)
{
    // One element per family just outside its domain, at its offset in the record.
    struct row {
        int offset;
        double value;
        const char* what;
    };
    const row rows[] = {
        {24, 180.5, "inclination beyond 180 deg"},
        {32, -0.5, "ascending node below 0 deg"},
        {40, 1.0, "eccentricity 1: an open orbit"},
        {40, -0.001, "negative eccentricity"},
        {48, 360.5, "argument of perigee beyond 360 deg"},
        {56, 1e300, "mean anomaly 1e300 deg"},
        {64, 50.5, "mean motion beyond 50 rev/day"},
        {64, 0.0, "mean motion 0"},
        {74, 366.5, "epoch day beyond 366"},
        {82, 0.0, "semi-major axis 0 km"},
        {82, 300000.5, "semi-major axis beyond 300000 km"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hors.orb"));
    for (const row& r : rows) {
        QByteArray rec = orb_record_image(leo_fixture_values());
        std::memcpy(rec.data() + r.offset, &r.value, 8);
        ASSERT_TRUE(write_bytes(path, rec));
        orb_rec got;
        got.orb_inclination = 51.6;
        got.orb_semi_major_axis = 6800.0;
        EXPECT_FALSE(read_orb_file(path, got)) << r.what;
        EXPECT_EQ(51.6, got.orb_inclination) << r.what;
        EXPECT_EQ(6800.0, got.orb_semi_major_axis) << r.what;
    }
    // A negative year (16-bit word at offset 72).
    QByteArray rec = orb_record_image(leo_fixture_values());
    rec[72] = '\xFF';
    rec[73] = '\xFF';
    ASSERT_TRUE(write_bytes(path, rec));
    orb_rec got;
    EXPECT_FALSE(read_orb_file(path, got));
}

TEST(orb_file, the_extremes_of_every_domain_read_back)
{
    // Every element at the lower, then the upper end of what its field can store (the eccentricity
    // just below 1, the mean motion the semi-major axis field derives at 3200 and 300000 km).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bornes.orb"));
    for (const bool upper : {false, true}) {
        auto end = [upper](const num_domain& d) { return upper ? d.clamp_max() : d.clamp_min(); };
        orb_rec w = leo_fixture_values();
        w.orb_inclination = end(orb_dom::inclination);
        w.orb_raan = end(orb_dom::angle);
        w.orb_eccentricity = end(orb_dom::eccentricity);
        w.orb_arg_perigee = end(orb_dom::angle);
        w.orb_mean_anomaly = end(orb_dom::angle);
        w.orb_semi_major_axis = end(orb_dom::semi_major_axis);
        w.orb_mean_motion = orb_mean_motion_from_semi_major_axis(upper ? orb_dom::semi_major_axis.vmin
                                                                       : orb_dom::semi_major_axis.vmax);
        w.orb_epoch_year = static_cast<int16_t>(end(orb_dom::epoch_year));
        w.orb_epoch_day = end(orb_dom::epoch_day);
        ASSERT_LT(w.orb_eccentricity, 1.0);
        ASSERT_TRUE(write_orb_file(path, w));
        orb_rec r;
        ASSERT_TRUE(read_orb_file(path, r)) << upper;
        expect_same(w, r);
    }
}

TEST(orb_elements, semi_major_axis_and_mean_motion)
{
    // Kepler's third law with mu = 398601.3 km3/s2, computed in Python with math.pi:
    // a = (mu / w^2)^(1/3), w = 2 pi n / 86400; n = sqrt(mu / a^3) 86400 / (2 pi).
    struct { double n; double a; } from_n[] = {
        {15.0, 6945.03832994579}, {18.0, 6150.170412182154}, {0.1, 196065.93871316148}};
    for (const auto& c : from_n)
        EXPECT_NEAR(c.a, orb_semi_major_axis_from_mean_motion(c.n), 1e-6) << c.n;
    struct { double a; double n; } from_a[] = {
        {3200.0, 47.95989924223647}, {300000.0, 0.052834955676719655}, {7000.0, 14.823684718053343}};
    for (const auto& c : from_a)
        EXPECT_NEAR(c.n, orb_mean_motion_from_semi_major_axis(c.a), 1e-10) << c.a;
}

TEST(orb_elements, epoch_altitudes_and_period)
{
    orb_rec r;
    // 1 January 2002 is 52 years after 1950 with 13 leap days (1952 .. 2000): 18993; day 88.5 adds 87.5.
    r.orb_epoch_year = 2002;
    r.orb_epoch_day = 88.5;
    EXPECT_NEAR(19080.5, orb_epoch_day_count(r), 1e-9);
    // e = 0, a = 7174 km: both altitudes 7174 - 6378.137 = 795.863 km; e = 0.1: 7891.4 and 6456.6 less 6378.137.
    r.orb_semi_major_axis = 7174.0;
    r.orb_eccentricity = 0.0;
    EXPECT_NEAR(795.863, orb_apogee_altitude(r), 1e-9);
    EXPECT_NEAR(795.863, orb_perigee_altitude(r), 1e-9);
    r.orb_eccentricity = 0.1;
    EXPECT_NEAR(1513.263, orb_apogee_altitude(r), 1e-9);
    EXPECT_NEAR(78.463, orb_perigee_altitude(r), 1e-9);
    // 1/15 day = 96 min; 1/0.5 = 2 days; 1/0.9 = 1.1111 day = 1 d 02:40:00; n = 0: period taken as 0.
    struct { double n; const char* text; } periods[] = {
        {15.0, "00  01:36:00"}, {0.5, "02  00:00:00"}, {0.9, "01  02:40:00"}, {0.0, "00  00:00:00"},
        {14.0, "00  01:42:51"},  // 86400 / 14 = 6171.43 s = 1 h 42 min 51.4 s
    };
    for (const auto& p : periods)
        EXPECT_EQ(QString::fromLatin1(p.text), orb_period_text(orb_period_days(p.n))) << p.n;
}

TEST(orb_elements, plain_reading)
{
    struct { const char* text; double value; } cases[] = {
        {"12.5", 12.5}, {"12,5", 12.0}, {"abc", 0.0}, {"", 0.0}, {" 1 2 . 5 ", 12.5},
        {"-0.5", -0.5}, {"+7", 7.0}, {".5", 0.5}, {"5.", 5.0}, {"1.2.3", 1.2}, {"1.5E2", 150.0},
        {"2D3", 2000.0}, {"2d-1", 0.2}, {"1e", 1.0}, {"1e+", 1.0}, {"-", 0.0}, {"45deg", 45.0},
        {"1e-400", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value, read_plain_number(QString::fromLatin1(c.text))) << c.text;
    EXPECT_EQ(HUGE_VAL, read_plain_number(QStringLiteral("1e400")));
    EXPECT_EQ(-HUGE_VAL, read_plain_number(QStringLiteral("-1e400")));
}

TEST(orb_domains, axis_and_mean_motion_share_one_domain)
{
    // The mean motion's ends are the mean motions of the axis ends (300000 km: 0.0528350 rev/day, 3200 km:
    // 47.9598992 rev/day, Kepler's third law as computed in Python above), and either field's value gives
    // the other one inside its own domain: the two conversions are monotonic over the domain, checked
    // over a geometric sweep and the neighbours of the ends.
    const num_domain& a = orb_dom::semi_major_axis;
    const num_domain& n = orb_dom::mean_motion;
    EXPECT_NEAR(0.052834955676719655, n.vmin, 1e-15);
    EXPECT_NEAR(47.95989924223647, n.vmax, 1e-12);
    EXPECT_EQ(n.vmin, orb_mean_motion_from_semi_major_axis(a.vmax));
    EXPECT_EQ(n.vmax, orb_mean_motion_from_semi_major_axis(a.vmin));
    std::vector<double> axes;
    std::vector<double> motions;
    for (int k = 0; k <= 20000; ++k) {
        axes.push_back(a.vmin * std::pow(a.vmax / a.vmin, k / 20000.0));
        motions.push_back(n.vmin * std::pow(n.vmax / n.vmin, k / 20000.0));
    }
    for (const double end : {a.vmin, a.vmax}) {
        for (double v = end, k = 0; k < 64; ++k, v = std::nextafter(v, end == a.vmin ? 1e9 : 0.0))
            axes.push_back(v);
    }
    for (const double end : {n.vmin, n.vmax}) {
        for (double v = end, k = 0; k < 64; ++k, v = std::nextafter(v, end == n.vmin ? 1e9 : 0.0))
            motions.push_back(v);
    }
    for (const double v : axes) {
        ASSERT_TRUE(a.contains(v)) << v;
        EXPECT_TRUE(n.contains(orb_mean_motion_from_semi_major_axis(v))) << v;
    }
    for (const double v : motions) {
        ASSERT_TRUE(n.contains(v)) << v;
        EXPECT_TRUE(a.contains(orb_semi_major_axis_from_mean_motion(v))) << v;
    }
}

TEST(orb_file, axis_and_mean_motion_that_disagree_are_read_as_held)
{
    // A file may hold a mean motion that is not the one of its axis (another program wrote both): each
    // inside its own domain, the file is read and both kept as they are; the propagation follows the axis.
    // One of them outside its domain refuses the whole file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desaccord.orb"));
    struct row {
        double a;
        double n;
        bool read;
    };
    const row rows[] = {{7000.0, 15.0, true},   // n(7000 km) = 14.82 rev/day
                        {300000.0, 47.9, true}, // the two opposite ends of the pair's domain
                        {7000.0, 0.05, false},  // n below n(300000 km)
                        {3100.0, 15.0, false}}; // a below 3200 km
    for (const row& r : rows) {
        orb_rec w = leo_fixture_values();
        w.orb_semi_major_axis = r.a;
        w.orb_mean_motion = r.n;
        ASSERT_TRUE(write_orb_file(path, w));
        orb_rec got = leo_fixture_values();
        got.orb_inclination = 1.0;
        EXPECT_EQ(read_orb_file(path, got), r.read) << r.a << " " << r.n;
        if (r.read) {
            expect_same(w, got);
        } else {
            EXPECT_EQ(got.orb_inclination, 1.0);
        }
    }
}
