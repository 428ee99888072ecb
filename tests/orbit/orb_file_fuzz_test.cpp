// Orbit files damaged at random (fixed seed): every file is either refused, leaving the elements as
// they were, or read whole with every element in its domain; the orbit propagated from an accepted
// file (1440 steps of 120 s from its epoch for one file in a hundred, 8 steps for the others) keeps the
// satellite, Sun and ground point finite. By hand, VESKAN_FUZZ_LONG=1: 100,000 files, each propagated
// over a whole year (VESKAN_FUZZ_SHARD=i/n spreads the files over processes).

#include "orbit/orb_domains.h"
#include "orbit/orb_elements.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "support/fuzz_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Builds each test file from the 128-byte fixture with one to three random damages, then checks
// that read_orb_file either refuses it with the record unchanged or accepts a record in domain. An
// accepted record goes into g_orb and is propagated through update_orb_sat_sun_eclipse, with
// g_orb_state checked for finite values after every step. Damage is drawn before the shard test,
// so every shard sees the same random sequence and the same files.
const QString fixture_dir = QStringLiteral(VESKAN_TEST_DATA);

bool orbit_state_finite()
{
    const orb_state_rec& s = g_orb_state;
    return all_finite(s.sun_pos, 3) && all_finite(s.orb_pos, 3) && all_finite(s.orb_vel, 3) &&
           all_finite(&s.orb_mean_anomaly_now, 1) && all_finite(s.orb_earth_dir, 3) && all_finite(s.orb_sun_dir, 3) &&
           all_finite(s.orb_ground_point, 3);
}

// Edge values include the domain limits read in orb_file_test and their near neighbours, such as
// 50 and 50.5 for the mean motion or 3199 and 3200 for the axis.
double random_value(std::mt19937& rng, double current)
{
    static const double edges[] = {0.0,    -0.0,  1e-60, 0.05,     0.1,      1.0,  0.9999999999999999, 18.0,  50.0,
                                   50.5,   180.0, 360.0, 366.0,    3200.0,   3199.0, 300000.0, 1e300, -1.0};
    return random_double(rng, current, edges, false);
}

}  // namespace

TEST(orb_file_fuzz, damaged_files_are_refused_whole_or_propagate_finite)
{
    QTemporaryDir dir(scratch_dir_template());
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/leo.orb"));
    ASSERT_EQ(good.size(), 128);
    // Offsets of the eight-byte elements, inclination at 24 through semi-major axis at 82, then
    // the three reserved doubles; the two-byte year sits at 72, so the epoch day starts at 74.
    const int offsets[] = {24, 32, 40, 48, 56, 64, 74, 82, 90, 98, 106};
    const QString file = dir.filePath(QStringLiteral("f.orb"));
    std::mt19937 rng(20261214);
    const bool long_run = fuzz_long_run();
    const int files = long_run ? 100000 : 10000;
    int accepted = 0;
    long long steps_run = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < files; ++k) {
        QByteArray data = good;
        // One to three damages per file.
        const int count = 1 + static_cast<int>(rng() % 3);
        bool cut = false;
        for (int n = 0; n < count; ++n) {
            const int kind = static_cast<int>(rng() % 100);
            if (kind < 75) {
                const int off = offsets[rng() % (sizeof offsets / sizeof offsets[0])];
                double current = 0.0;
                std::memcpy(&current, data.constData() + off, 8);
                const double v = random_value(rng, current);
                std::memcpy(data.data() + off, &v, 8);
            } else if (kind < 85) {
                // Half the draws give a year from 0 to 9999; the others keep the low 16 bits of
                // rng(), which can be negative.
                const int16_t year = static_cast<int16_t>(rng() % 2 ? rng() % 10000 : rng());
                data[72] = static_cast<char>(year & 0xFF);
                data[73] = static_cast<char>((year >> 8) & 0xFF);
            } else if (kind < 95) {
                data[static_cast<int>(rng() % data.size())] = static_cast<char>(rng() % 256);
            } else {
                cut = true;
            }
        }
        if (cut) {
            // Length 0 to 127; a cut at 114 or more still holds the whole 114-byte record.
            data.truncate(static_cast<int>(rng() % data.size()));
        }
        if (!fuzz_in_shard(k)) {
            continue;
        }
        ASSERT_TRUE(write_bytes(file, data));
        orb_rec r;
        r.orb_inclination = 51.6;
        r.orb_semi_major_axis = 6800.0;
        // Two fields differ from the defaults, so a half-load shows up as a changed image.
        const QByteArray before = orb_record_image(r);
        if (!read_orb_file(file, r)) {
            ASSERT_TRUE(orb_record_image(r) == before) << "half-load from damaged file " << k;
            continue;
        }
        ASSERT_TRUE(orb_rec_in_domain(r)) << k;
        ++accepted;
        g_orb = r;
        const double epoch = orb_epoch_day_count(r);
        // The long run takes 262,980 steps of 120 s; 1440 steps span one day.
        const int full = long_run ? static_cast<int>(365.25 * 86400.0 / 120.0) : 1440;
        // Every hundredth accepted file runs the full count.
        const int steps = long_run || accepted % 100 == 0 ? full : 8;
        steps_run += steps;
        for (int s = 0; s < steps; ++s) {
            update_orb_sat_sun_eclipse(epoch + s * 120.0 / 86400.0);
            ASSERT_TRUE(orbit_state_finite()) << "file " << k << " step " << s;
        }
    }
    std::printf("orbit files: %d files, %d accepted, %lld steps, %.1f s\n", files, accepted, steps_run,
                clock.elapsed() / 1000.0);
    // Unsharded, more than 1000 of the 10,000 files must be accepted; under a shard any count
    // passes.
    EXPECT_GT(accepted, std::getenv("VESKAN_FUZZ_SHARD") == nullptr ? files / 10 : 0);
}
