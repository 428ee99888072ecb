// Attitude projects damaged at random (fixed seed): every file is either refused whole, with one
// message and the model as it was, or read whole; from an accepted file the mass balance, the
// disturbance torques along the orbit and the attitude motion (4 steps of the clock's step, 1440 for
// one file in two hundred) stay finite. By hand, VESKAN_FUZZ_LONG=1: 100,000 files, the torques of one
// in ten over a whole year (VESKAN_FUZZ_SHARD=i/n spreads the files over processes).

#include "attitude/att_domains.h"
#include "attitude/att_dynamics.h"
#include "attitude/att_file.h"
#include "attitude/att_global.h"
#include "attitude/att_mass_balance.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "support/fuzz_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

const QString fixture_dir = QStringLiteral(VESKAN_TEST_DATA);

// Offsets of the record's doubles (the two runs of three 16-bit words at 272 and 302 apart).
std::vector<int> double_offsets()
{
    std::vector<int> starts;
    for (int off = 0; off < 272; off += 8) starts.push_back(off);
    for (int off = 278; off < 302; off += 8) starts.push_back(off);
    for (int off = 308; off < 820; off += 8) starts.push_back(off);
    return starts;
}

QByteArray model_bytes()
{
    return QByteArray(reinterpret_cast<const char*>(&g_att), sizeof g_att);
}

// The torque record and the mass balance's results hold finite numbers only.
bool torques_finite()
{
    const att_torque_rec& t = g_att_torque;
    const att_rec& a = g_att;
    return all_finite(t.att_torque_mag, 3) && all_finite(t.att_torque_aero, 3) && all_finite(t.att_torque_grav, 3) &&
           all_finite(t.att_torque_srp, 3) && all_finite(t.ctot, 3) && all_finite(t.att_field_ecef, 3) &&
           all_finite(&a.att_mass_total, 1) && all_finite(&a.att_inertia_total[0][0], 9) && all_finite(&a.att_face_pos[0][0], 18);
}

// The attitude state holds finite numbers only.
bool motion_finite()
{
    const att_state_rec& st = g_att_state;
    return all_finite(st.omega, 6) && all_finite(st.yi, 6) && all_finite(st.yd, 6) && all_finite(st.att_damp_pos, 3) &&
           all_finite(st.att_damp_vel, 3) && all_finite(st.att_damp_acc, 3) && all_finite(st.att_wheel_rate_ref, 3) &&
           all_finite(st.om, 3) && all_finite(st.att_wheel_acc_rel, 3) && all_finite(st.att_quat_block, 8);
}

// A value for a damaged slot: the slot's value scaled, a usual bound or just past it, any magnitude
// from 1e-300 to 1e300, or raw bytes.
double random_value(std::mt19937& rng, double current)
{
    static const double edges[] = {0.0, 1e-60, -1e-60, 0.45, 10.0, 10.5, 90.0, 90.5, 100.0, 100.5, -100.0, 500.0,
                                   1000.0, 1e6, 2e6, 1e9, -1e9, 327690.0, 2e50, 1e300};
    return random_double(rng, current, edges, true);
}

QByteArray damage(std::mt19937& rng, const QByteArray& good, const std::vector<int>& offsets)
{
    QByteArray data = good;
    const int count = 1 + static_cast<int>(rng() % 3);
    bool cut = false;
    for (int n = 0; n < count; ++n) {
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 80) {
            const int off = offsets[rng() % offsets.size()];
            double current = 0.0;
            std::memcpy(&current, data.constData() + off, 8);
            const double v = random_value(rng, current);
            std::memcpy(data.data() + off, &v, 8);
        } else if (kind < 92) {
            data[static_cast<int>(rng() % data.size())] = static_cast<char>(rng() % 256);
        } else {
            cut = true;
        }
    }
    if (cut) {
        data.truncate(static_cast<int>(rng() % data.size()));
    }
    return data;
}

}  // namespace

TEST(att_file_fuzz, damaged_projects_are_refused_whole_or_give_finite_torques_and_motion)
{
    QTemporaryDir dir(scratch_dir_template());
    ASSERT_TRUE(dir.isValid());
    const QString saved_base = app_base_path;
    app_base_path = fixture_dir + QStringLiteral("/../../resources/data");  // the density table
    message_capture messages;
    messages.start();
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.att"));
    ASSERT_EQ(good.size(), 820);
    const std::vector<int> offsets = double_offsets();
    const QString file = dir.filePath(QStringLiteral("f.att"));
    std::mt19937 rng(20261213);
    const bool long_run = fuzz_long_run();
    const int files = long_run ? 100000 : 10000;
    int accepted = 0;
    long long steps_run = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < files; ++k) {
        const QByteArray data = damage(rng, good, offsets);
        // Every file is read in every shard, so that the count of accepted files, which chooses the
        // files run longer, is that of the whole run however the files are spread; only the runs are
        // spread.
        ASSERT_TRUE(write_bytes(file, data));
        set_model_defaults();
        g_att.att_mass_body = 12.5;  // a model unlike the fixture's, so a half-load shows
        const QByteArray before = model_bytes();
        messages.clear();
        if (!read_att_file(file)) {
            ASSERT_EQ(messages.size(), 1) << k;
            ASSERT_TRUE(model_bytes() == before) << "half-load from damaged file " << k;
            continue;
        }
        ASSERT_EQ(messages.size(), 0) << k;
        ASSERT_TRUE(att_rec_in_domain(g_att)) << k;
        ++accepted;
        if (!fuzz_in_shard(k)) {
            continue;
        }
        calc_att_mass_balance();
        // Torques along the orbit from the clock's start, at the clock's step; a short span for most
        // files, the full 1440 steps for one file in two hundred (a whole year for one in ten in the long
        // run).
        sim_control_rec& clk = g_sim_control;
        const int year = static_cast<int>(365.25 * 86400.0 / clk.sim_step);
        const int steps = long_run && accepted % 10 == 0 ? year : (accepted % 200 == 0 ? 1440 : 4);
        steps_run += steps;
        clk.sim_date_current = clk.sim_date_start;
        for (int s = 0; s < steps; ++s) {
            eval_att_torques_now();
            ASSERT_TRUE(torques_finite()) << "file " << k << " step " << s;
            clk.sim_date_current = clk.sim_date_current + clk.sim_step / 86400.0;
        }
        // The attitude motion from the project's initial rates, over 4 steps or 1440 for one file in two
        // hundred, as in the short form: explicit steps of the clock's 120 s turn the gyroscopic terms
        // unstable within some 30 steps for some projects (a residual dipole of 5 A m2, an inertia of
        // 10.5 kg m2 about one axis of a 2.2 kg m2 body), so the long form adds no longer motion.
        init_att_sim_state();
        double date = clk.sim_date_start;
        const int motion_steps = accepted % 200 == 0 ? 1440 : 4;
        for (int s = 0; s < motion_steps; ++s) {
            integrate_att_step(static_cast<double>(clk.sim_step), date);
            ASSERT_TRUE(motion_finite()) << "file " << k << " motion step " << s;
            date = date + clk.sim_step / 86400.0;
        }
    }
    app_base_path = saved_base;
    std::printf("attitude projects: %d files, %d accepted, %lld steps, %.1f s\n", files, accepted, steps_run,
                clock.elapsed() / 1000.0);
    EXPECT_GT(accepted, files / 10);
}
