// Energy projects damaged at random (fixed seed): every file is either refused whole, with one
// message and the parameters as they were, or read whole; a run from an accepted file (its own step,
// from its start date to its end date, at most 1440 steps) keeps every state value finite.

#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

const QString fixture_dir = QStringLiteral(VESKAN_TEST_DATA);

// The parameters a project sets, as bytes (padding left out).
QByteArray params_bytes()
{
    QByteArray b;
    auto add = [&b](const auto& v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(g_cel.cel_type);
    add(g_cel.cel_isc);
    add(g_cel.cel_nb_series);
    add(g_cel.cel_incidence_max);
    add(g_thex.thex_panel_area);
    add(g_thex.th_date_init);
    add(g_thex.thex_alpha_init);
    add(g_thex.thex_temp_init);
    add(g_thbd.thbd_mass);
    add(g_thbd.thbd_int_temp_init);
    add(g_env.env_albedo_month);
    add(g_env.env_solar_luminosity);
    add(g_gst.gst_power_demand);
    add(g_gst.gst_bus_voltage);
    add(g_bat.bat_cells_parallel);
    add(g_bat.bat_ch_pt3);
    add(g_bat.bat_dch_pt1);
    add(g_bat.bat_selfdis_tau50);
    add(g_pan_geometry.pan_body_shape);
    add(g_pan_geometry.pan_ext_omega);
    add(g_pan_geometry.pan_face_azimuth);
    add(g_sim_control.sim_date_start);
    add(g_sim_control.sim_date_end);
    add(g_sim_control.sim_step);
    return b;
}

bool all_finite(std::initializer_list<double> values)
{
    for (const double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// Every value of the power and environment states is finite.
bool states_finite()
{
    const pow_state_rec& s = g_pow_state;
    for (const double t : s.th_node_temp) {
        if (!std::isfinite(t)) {
            return false;
        }
    }
    for (int i = 0; i < 36; ++i) {
        if (!std::isfinite(s.pow_cell_eff[i]) || !std::isfinite(s.pow_panel_power[i])) {
            return false;
        }
    }
    const env_state_rec& e = g_env_state;
    return all_finite({s.pan_ext_angle_target, s.pan_ext_angle, s.th_temp_internal, s.pow_array_power, s.bat_soc,
                       s.bat_cell_current, s.bat_cell_voltage, s.bat_power, s.pow_diss_gs_cu, s.pow_diss_bat_cu,
                       s.pow_diss_bat_charge, s.pow_excess_power, s.pow_useful_power, s.pow_diss_cu,
                       s.pow_diss_total, e.env_earth_ang_radius, e.env_cos_sun_earth_sat, e.env_solar_flux,
                       e.env_albedo_current, e.env_ir_current, e.env_albedo_flux, e.env_ir_flux,
                       e.env_cos_sun_nadir, e.env_sun_az, e.env_earth_az, e.env_sun_z, e.env_earth_z, e.env_sun_h,
                       e.env_earth_h});
}

// A number text for a value line: the line's own value scaled, a value at or past a usual bound,
// or any magnitude from 1e-60 to 1e60 of either sign.
QByteArray random_number(std::mt19937& rng, double current)
{
    static const double edges[] = {0.0,    -0.0,  1e-60, -1e-60, 0.5,      1.0,    -1.0,   1.02,  2.0,  10.0,
                                   90.0,   100.0, 180.0, 200.0,  255.0,    256.0,  366.0,  1000.0, -273.15,
                                   -274.0, 1e6,   1e12,  -1e12,  3.4e38,   1e30,   1e31,   2147483648.0, 3600.0};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pick = unit(rng);
    double v = 0.0;
    if (pick < 0.5) {
        v = current * (unit(rng) * 4.0 - 1.0);
    } else if (pick < 0.75) {
        v = edges[rng() % (sizeof edges / sizeof edges[0])];
    } else {
        v = std::pow(10.0, unit(rng) * 120.0 - 60.0) * (rng() % 2 ? 1.0 : -1.0);
    }
    return " " + QByteArray::number(v, 'g', 1 + rng() % 9) + " ";
}

// One to three damages: a value replaced, a byte replaced, a line removed or doubled, a comma put in,
// the file cut.
QByteArray damage(std::mt19937& rng, const QByteArray& good)
{
    QList<QByteArray> lines = good.split('\n');  // the last element is empty (after the final LF)
    const int count = 1 + static_cast<int>(rng() % 3);
    bool cut = false;
    for (int n = 0; n < count; ++n) {
        const int kind = static_cast<int>(rng() % 100);
        const int i = static_cast<int>(rng() % 279);
        if (kind < 70) {
            QByteArray& l = lines[i];
            if (l.startsWith('!')) {
                continue;
            }
            const QByteArray value = l.left(15).trimmed();
            l = random_number(rng, value.toDouble()).leftJustified(15, ' ') + l.mid(15);
            if (!l.endsWith('\r')) {
                l += '\r';
            }
        } else if (kind < 82) {
            QByteArray& l = lines[i];
            if (!l.isEmpty()) {
                l[static_cast<int>(rng() % l.size())] = static_cast<char>(rng() % 256);
            }
        } else if (kind < 88) {
            lines.removeAt(i);
        } else if (kind < 92) {
            lines.insert(i, lines[i]);
        } else if (kind < 96) {
            QByteArray& l = lines[i];
            l.insert(static_cast<int>(rng() % (l.size() + 1)), ',');
        } else {
            cut = true;
        }
    }
    QByteArray data = lines.join('\n');
    if (cut) {
        data.truncate(static_cast<int>(rng() % data.size()));
    }
    return data;
}

}  // namespace

TEST(power_file_fuzz, damaged_projects_are_refused_whole_or_run_finite)
{
    QTemporaryDir dir(scratch_dir_template());
    ASSERT_TRUE(dir.isValid());
    message_capture messages;
    messages.start();
    const QByteArray good = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    ASSERT_EQ(good.count('\n'), 279);
    const QString file = dir.filePath(QStringLiteral("f.pwr"));
    std::mt19937 rng(20261212);
    int accepted = 0;
    int long_runs = 0;
    for (int k = 0; k < 10000; ++k) {
        const QByteArray data = damage(rng, good);
        ASSERT_TRUE(write_bytes(file, data));
        set_model_defaults();
        g_cel.cel_type = 1;  // a state unlike the fixture's, so a half-load shows
        g_sim_control.sim_step = 30;
        const QByteArray before = params_bytes();
        messages.clear();
        if (!read_pow_file(file)) {
            ASSERT_EQ(messages.size(), 1) << k;
            ASSERT_TRUE(params_bytes() == before) << "half-load from damaged file " << k;
            continue;
        }
        ASSERT_EQ(messages.size(), 0) << k;
        ASSERT_EQ(pow_params_fault(pow_params{g_cel, g_thex, g_thbd, g_env, g_gst, g_bat, g_pan_geometry,
                                              g_sim_control.sim_date_start, g_sim_control.sim_date_end,
                                              g_sim_control.sim_step}),
                  nullptr)
            << k;
        ++accepted;
        // The run: from the start date to the end date at the file's step, at most 1440 steps.
        sim_control_rec& clk = g_sim_control;
        const double span_steps = (clk.sim_date_end - clk.sim_date_start) * 86400.0 / clk.sim_step;
        const int steps = static_cast<int>(std::min(1440.0, std::floor(span_steps) + 1));
        long_runs += steps == 1440;
        clk.sim_date_current = clk.sim_date_start;
        init_pow_state();
        for (int s = 0; s < steps; ++s) {
            run_pow_step();
            ASSERT_TRUE(states_finite()) << "file " << k << " step " << s;
            clk.sim_date_current = clk.sim_date_current + clk.sim_step / 86400.0;
        }
    }
    // Damage mostly lands in values; enough files stay valid to exercise the runs.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(long_runs, 10);
}

// Every value of a project at one end of its domain: the largest single where a domain has no upper
// bound, the luminosity at 1e30 W, the longest step. A run of 1440 steps keeps every state finite.
TEST(power_file_fuzz, projects_at_the_ends_of_their_domains_run_finite)
{
    for (const bool upper : {false, true}) {
        for (const int16_t shape : {int16_t(0), int16_t(2)}) {
            for (const int16_t external : {int16_t(0), int16_t(-1)}) {
                set_model_defaults();
                const float big = 3.4e38f;
                const float small = 1e-38f;
                const float hot = upper ? 1000.0f : -273.15f;
                const float cold = upper ? -273.15f : 1000.0f;
                auto pos = [&](float& v) { v = upper ? big : small; };
                cel_rec& c = g_cel;
                c.cel_nb_series = upper ? 99.99f : 0.0f;
                c.cel_nb_parallel = upper ? 99.99f : 0.0f;
                c.cel_surface = upper ? 100.0f : small;
                c.cel_temp_ref = cold;
                thex_rec& x = g_thex;
                pos(x.thex_panel_area);
                pos(x.thex_body_face_area);
                for (int i = 0; i < 9; ++i) {
                    if (i != 1) {
                        pos(x.thex_mass[i]);
                        pos(x.thex_cspec[i]);
                    }
                    x.thex_temp_init[i] = hot;
                }
                for (int i = 0; i < 6; ++i) {
                    pos(x.thex_cond[i]);
                    pos(x.thex_rad[i]);
                }
                for (int i = 0; i < 8; ++i) {
                    x.thex_t99[i] = upper ? 2147483647 : 1;
                    x.thex_epsilon[i] = upper ? 1.0f : 0.0f;
                }
                thbd_rec& b = g_thbd;
                for (int g = 0; g < 3; ++g) {
                    pos(b.thbd_mass[g]);
                    pos(b.thbd_cspec[g]);
                    pos(b.thbd_cond[g]);
                    pos(b.thbd_rad[g]);
                    b.thbd_temp_init[g] = hot;
                    b.thbd_t99[g] = upper ? 2147483647 : 1;
                }
                pos(b.thbd_int_mass);
                pos(b.thbd_int_cspec);
                b.thbd_cond_cyl = upper ? big : 0.0f;
                b.thbd_int_temp_init = hot;
                for (int m = 0; m < 12; ++m) {
                    g_env.env_albedo_month[m] = upper ? 1.0f : 0.0f;
                    g_env.env_ir_month[m] = upper ? big : 0.0f;
                }
                g_env.env_solar_luminosity = upper ? 1e30 : 1e-300;
                gst_rec& g = g_gst;
                g.bat_charge_vmax = upper ? big : 1.0f;
                g.bat_charge_imax = upper ? big : small;
                g.bat_recharge_coef = upper ? big : 1.0f;
                g.gst_power_demand[0] = g.gst_power_demand[1] = upper ? big : 0.0f;
                g.gst_regulated = upper ? 1 : 0;
                g.gst_bus_voltage = 100.0f;
                bat_rec& t = g_bat;
                t.bat_capacity_nom = upper ? big : small;
                t.bat_cells_series = t.bat_cells_parallel = upper ? 255 : 1;
                t.bat_selfdis_tau0 = upper ? big : small;
                t.bat_selfdis_tau50 = small;
                t.bat_temp_min = cold;
                t.bat_temp_999 = hot;
                pan_geometry_rec& n = g_pan_geometry;
                n.pan_body_shape = shape;
                n.pan_external = external;
                pos(n.pan_body_height);
                pos(n.pan_body_width);
                n.pan_ext_gap = upper ? big : 0.0f;
                n.pan_ext_lag = upper ? 2147483647 : 0;
                n.pan_ext_omega = upper ? big : 0.0f;
                g_sim_control.sim_step = upper ? 3600 : 1;
                g_sim_control.sim_date_end = g_sim_control.sim_date_start + 60.0;
                ASSERT_EQ(pow_params_fault(pow_params{g_cel, g_thex, g_thbd, g_env, g_gst, g_bat, g_pan_geometry,
                                                      g_sim_control.sim_date_start, g_sim_control.sim_date_end,
                                                      g_sim_control.sim_step}),
                          nullptr);
                sim_control_rec& clk = g_sim_control;
                clk.sim_date_current = clk.sim_date_start;
                init_pow_state();
                for (int s = 0; s < 1440; ++s) {
                    run_pow_step();
                    ASSERT_TRUE(states_finite()) << upper << " shape " << shape << " ext " << external << " step " << s;
                    clk.sim_date_current = clk.sim_date_current + clk.sim_step / 86400.0;
                }
            }
        }
    }
}
