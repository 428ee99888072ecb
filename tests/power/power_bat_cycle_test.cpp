// Battery cycle: discharge bookkeeping, recharge time, constant-power and constant-voltage phases,
// the chart rows and the duration text, with the start-up battery parameters; the cycles of the
// nickel and lithium-ion presets and the voltage band of the chart a battery takes.

#include "common/message.h"
#include "model/model_defaults.h"
#include "power/power_bat_cycle.h"
#include "power/power_presets.h"
#include "power/power_records.h"
#include "support/message_capture.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Start-up battery: bat_cmin_pct 30 at bat_temp_min -50 degC, 99.9 % at bat_temp_999 50 degC.
// At 25 degC: k = ln(1000 x 0.7) / 100 = 0.0655108, f_T = 0.7 (1 - exp(-75 k)) + 0.3 = 0.9948563.
// At rate 1 the rate factor is 1 - 0.4 log10(1) = 1.
constexpr double f_temp_25 = 0.9948563132763895;

// The chart's voltage band of nickel cells: 1 V at its foot, 0.2 V a step, 2 V at its top.
constexpr bat_voltage_band nickel_band{100, 20};

struct sample {
    bat_cycle_state st;
    int progress;
};

class bat_cycle_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_model_defaults();
        messages.start();
    }

    // The cycle, stopped by its observer at the sample of time stop_at (s) when given.
    bat_cycle_result run(const bat_cycle_inputs& in, int32_t stop_at = -1)
    {
        samples.clear();
        st = bat_cycle_state{};
        start_bat_cycle(in, st);
        return run_bat_cycle(in, st, [this, stop_at](const bat_cycle_state& s, int p) {
            samples.push_back({s, p});
            return s.t_cycle != stop_at;
        });
    }

    message_capture messages;
    bat_cycle_state st;
    std::vector<sample> samples;
};

TEST_F(bat_cycle_test, constant_current_discharge_and_recharge_times)
{
    // Discharge at rate 1 over tecl minutes runs floor(60 tecl) + 1 one-second steps, each removing
    // 1 / (3600 f_T) of the nominal capacity. The charge at rate 1 below the voltage limit adds
    // 1 / (3600 k) per second, so it takes the first whole n >= k (steps of discharge) / f_T seconds.
    struct row {
        float tecl, chk;
        double dod;          // [%]
        int32_t recharge_s;  // [s]
        const char* text;
    };
    const row rows[] = {
        // 1801 steps: 100 x 1801 / (3600 x 0.9948563) = 50.29 -> 50; 1801 / f_T = 1810.31 -> 1811 s.
        {30.0f, 1.0f, 50.0, 1811, "00:30:11"},
        // Same discharge, k = 1.1: 1991.34 -> 1992 s, 10 % longer.
        {30.0f, 1.1f, 50.0, 1992, "00:33:12"},
        // 0 min: one step at t = 0, 1 / (3600 f_T) = 0.028 % -> 0; 1 / f_T = 1.005 -> 2 s.
        {0.0f, 1.0f, 0.0, 2, "00:00:02"},
        // 10 min: 601 steps, 16.78 % -> 16; 601 / f_T = 604.11 -> 605 s.
        {10.0f, 1.0f, 16.0, 605, "00:10:05"},
    };
    for (const row& r : rows) {
        bat_cycle_inputs in;
        in.decour = 1.0f;
        in.chcour = 1.0f;
        in.chvmax = 2.0f;  // above the whole charge curve (its top is 1.59 V)
        in.chk = r.chk;
        in.tecl = r.tecl;
        const bat_cycle_result res = run(in);
        EXPECT_EQ(res.dod_pct, r.dod) << r.tecl;
        EXPECT_NEAR(st.soc_dis_end, 1.0 - (std::floor(60.0 * r.tecl) + 1.0) / (3600.0 * f_temp_25), 1e-12);
        EXPECT_EQ(res.recharge_s, r.recharge_s) << r.tecl << " " << r.chk;
        EXPECT_EQ(bat_duration_text(res.recharge_s), QString::fromLatin1(r.text));
        EXPECT_TRUE(res.charge_complete);
        EXPECT_GE(st.soc, 1.0);
        EXPECT_LT(st.soc, 1.0 + 1.0 / 3600.0);
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(bat_cycle_test, samples_every_ten_seconds_with_progress)
{
    // 30 min eclipse: samples at t = 0, 10, ..., 1800 (181), then charge samples at multiples of 10
    // from 1810 up to t = 1801 + 1811 - 1 = 3611 (181 more).
    bat_cycle_inputs in;
    in.chvmax = 2.0f;
    in.chk = 1.0f;
    run(in);
    ASSERT_EQ(samples.size(), 362u);
    EXPECT_EQ(samples.front().st.t_cycle, 0);
    EXPECT_EQ(samples.front().progress, 0);
    // t = 1800: floor(100 x 30 / 31) = 96.
    EXPECT_EQ(samples[180].st.t_cycle, 1800);
    EXPECT_EQ(samples[180].progress, 96);
    EXPECT_EQ(samples[181].st.t_cycle, 1810);
    EXPECT_EQ(samples.back().st.t_cycle, 3610);
    // Constant-current charge below the limit: the state of charge rises 10 / 3600 per sample.
    for (size_t n = 182; n < samples.size(); ++n) {
        EXPECT_NEAR(samples[n].st.soc - samples[n - 1].st.soc, 10.0 / 3600.0, 1e-12);
        EXPECT_DOUBLE_EQ(samples[n].st.i_cell, 1.0);
        EXPECT_GE(samples[n].progress, samples[n - 1].progress);
    }
    EXPECT_LE(samples.back().progress, 200);
    EXPECT_GE(samples.back().progress, 199);
}

TEST_F(bat_cycle_test, observer_stops_the_cycle_at_its_sample)
{
    // Default cycle (30 min at rate 1, charge below a 2 V limit, ends at t = 3611 s): stopped at a
    // sample, the state stays as that sample saw it and nothing after it is reached. The depth of
    // discharge is that of the whole eclipse once the discharge has ended (50, as above).
    struct row {
        int32_t stop_at;          // [s]
        bool discharge_complete;
        bool charge_complete;
        double dod;               // [%]
        size_t samples;           // [count] samples at 0, 10, ... up to stop_at
    };
    const row rows[] = {
        {600, false, true, 0.0, 61},
        {2500, true, false, 50.0, 251},
    };
    for (const row& r : rows) {
        bat_cycle_inputs in;
        in.chvmax = 2.0f;
        const bat_cycle_result res = run(in, r.stop_at);
        EXPECT_TRUE(res.stopped);
        EXPECT_EQ(res.discharge_complete, r.discharge_complete) << r.stop_at;
        EXPECT_EQ(res.charge_complete, r.charge_complete) << r.stop_at;
        EXPECT_EQ(res.dod_pct, r.dod) << r.stop_at;
        EXPECT_EQ(res.recharge_s, 0);
        EXPECT_EQ(samples.size(), r.samples);
        EXPECT_EQ(st.t_cycle, r.stop_at);
    }
    // Never stopped: the whole cycle.
    bat_cycle_inputs in;
    in.chvmax = 2.0f;
    EXPECT_FALSE(run(in).stopped);
}

TEST_F(bat_cycle_test, battery_emptied_stays_empty)
{
    // Rate 3: rate factor 1 - 0.4 log10(3) = 0.8091515, each second removes
    // 3 / (3600 x 0.9948563 x 0.8091515) = 1.0352e-3, so the cell is empty after 966 s, before the end
    // of a 30 min eclipse.
    bat_cycle_inputs in;
    in.decour = 3.0f;
    in.chvmax = 2.0f;
    const bat_cycle_result res = run(in);
    EXPECT_EQ(res.dod_pct, 100.0);
    EXPECT_EQ(st.soc_dis_end, 0.0);
    for (const sample& s : samples) {
        if (s.st.t_cycle < 960) {
            EXPECT_GT(s.st.soc, 0.0) << s.st.t_cycle;
        } else if (s.st.t_cycle >= 970 && s.st.t_cycle <= 1800) {
            EXPECT_EQ(s.st.soc, 0.0);
            EXPECT_EQ(s.st.v_cell, 0.0);
            EXPECT_EQ(s.st.i_cell, 0.01);
            // 0 V is drawn one pixel below the voltage band; 71 + 0.5 = 71.5 rounds to even 72.
            EXPECT_EQ(bat_trace_y(bat_curve::voltage, s.st, in.tecl, nickel_band), 260);
            EXPECT_EQ(bat_trace_y(bat_curve::soc, s.st, in.tecl, nickel_band), 397);
            EXPECT_EQ(bat_trace_y(bat_curve::current, s.st, in.tecl, nickel_band), 72);
        }
    }
    // From empty at rate 1 (k 1.05): 3600 x 1.05 = 3780 s, within a step either way of the sum.
    EXPECT_NEAR(res.recharge_s, 3780, 1);
}

TEST_F(bat_cycle_test, constant_power_current_rises_as_voltage_falls)
{
    // P = i V per Ah of nominal capacity held at 1.3 W/Ah while the voltage falls.
    bat_cycle_inputs in;
    in.const_current = false;
    in.depuis = 1.3f;
    in.chvmax = 2.0f;
    run(in);
    int discharge_samples = 0;
    for (size_t n = 1; n < samples.size() && samples[n].st.t_cycle <= 1800; ++n) {
        const bat_cycle_state& s = samples[n].st;
        EXPECT_NEAR(s.i_cell * s.v_cell, 1.3, 1e-4) << s.t_cycle;
        EXPECT_GE(s.i_cell, samples[n - 1].st.i_cell - 1e-9);
        EXPECT_LE(s.v_cell, samples[n - 1].st.v_cell + 1e-9);
        ++discharge_samples;
    }
    EXPECT_EQ(discharge_samples, 180);
    EXPECT_GT(samples[180].st.i_cell, samples[0].st.i_cell);
}

TEST_F(bat_cycle_test, voltage_limit_switches_to_constant_voltage)
{
    struct row {
        float chvmax;
        bool cv_from_start;  // the limit lies below the whole curve reached in charge
    };
    // Start-up charge curve at rate 1, 25 degC: straight segment from 1.40 to 1.41 V between 15 % and 65 %,
    // then rising to 1.59 V at 120 %. After a 30 min discharge (soc 0.497) it reads about 1.405 V.
    const row rows[] = {{1.45f, false}, {1.39f, true}};
    bat_cycle_inputs cc;
    cc.chvmax = 2.0f;
    const int32_t cc_time = run(cc).recharge_s;
    for (const row& r : rows) {
        bat_cycle_inputs in;
        in.chvmax = r.chvmax;
        const bat_cycle_result res = run(in);
        EXPECT_TRUE(res.charge_complete);
        EXPECT_GT(res.recharge_s, cc_time);
        bool limited = false;
        double prev_i = 1.0;
        for (const sample& s : samples) {
            if (s.st.t_cycle <= 1800)
                continue;
            // Never above the limit; once the current has dropped it never rises again.
            EXPECT_LE(static_cast<float>(s.st.v_cell), r.chvmax);
            if (r.cv_from_start && s.st.t_cycle == 1810) {
                EXPECT_LT(s.st.i_cell, 1.0);
            }
            if (s.st.i_cell < 1.0)
                limited = true;
            if (limited) {
                EXPECT_LE(s.st.i_cell, prev_i + 1e-12) << s.st.t_cycle;
            } else {
                        EXPECT_LT(static_cast<float>(s.st.v_cell), r.chvmax);
            }
            prev_i = s.st.i_cell;
        }
        EXPECT_TRUE(limited);
    }
}

TEST_F(bat_cycle_test, charge_that_cannot_complete_stops_at_the_cap)
{
    // A 1.0 V limit lies below the charge curve at every rate the solver may take, so the current sits
    // at the solver's floor and the cell never fills: the run stops after 10000 h of charge.
    bat_cycle_inputs in;
    in.chvmax = 1.0f;
    const auto t0 = std::chrono::steady_clock::now();
    const bat_cycle_result res = run(in);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(res.charge_complete);
    EXPECT_EQ(res.recharge_s, bat_cycle_max_phase_s);
    EXPECT_EQ(bat_duration_text(res.recharge_s), QStringLiteral("10000:00:00"));
    EXPECT_LT(st.soc, 1.0);
    EXPECT_TRUE(std::isfinite(st.soc));
    EXPECT_LT(secs, 30.0);
}

TEST_F(bat_cycle_test, inconsistent_charge_curve_reported_once_per_cycle)
{
    // Charge points 1 and 2 at the same level: the curve reads 0 V, the charge goes on at constant
    // current and the message shows once in each cycle.
    g_bat.bat_ch_pt2[0] = g_bat.bat_ch_pt1[0];
    g_bat.bat_ch_pt2[1] = g_bat.bat_ch_pt1[1];
    g_bat.bat_ch_pt2[2] = g_bat.bat_ch_pt1[2];
    bat_cycle_inputs in;
    for (int cycle = 1; cycle <= 2; ++cycle) {
        const bat_cycle_result res = run(in);
        EXPECT_TRUE(res.charge_complete);
        EXPECT_EQ(res.recharge_s, 1901);  // 1.05 x 1810.31 = 1900.83 -> 1901 s at constant current
        ASSERT_EQ(messages.size(), cycle);
        EXPECT_EQ(messages.last().text, QStringLiteral("Incompatibilité entre les paramètres de charge des batteries !!"));
    }
}

TEST(bat_cycle_chart, rows_and_columns)
{
    // One pixel per 10 s from x = 7; state of charge 297 (full) .. 397 (empty), voltage 159 (top of
    // the band) .. 259 (its foot), 100 rows over the band, current about the zero line 71, 50 pixels per
    // Cnom/h; one pixel beyond each band.
    constexpr bat_voltage_band lithium_band{280, 40};  // 2.8 to 4.8 V
    struct row {
        bat_curve k;
        int32_t t;
        double soc, v, i;
        int y;
        bat_voltage_band band = nickel_band;
    };
    const row rows[] = {
        {bat_curve::soc, 0, 1.0, 0, 0, 297},
        {bat_curve::soc, 0, 0.5, 0, 0, 347},
        {bat_curve::soc, 0, 0.0, 0, 0, 397},
        {bat_curve::soc, 0, 1.02, 0, 0, 296},     // 397 - 102 = 295, above the band
        {bat_curve::soc, 0, -0.05, 0, 0, 398},    // 397 + 5 = 402, below the band
        {bat_curve::soc, 0, 0.4975, 0, 0, 348},   // floor(49.75) = 49
        {bat_curve::voltage, 0, 0, 2.0, 0, 159},
        {bat_curve::voltage, 0, 0, 1.5, 0, 209},
        {bat_curve::voltage, 0, 0, 1.2575, 0, 234},  // floor(25.75) = 25
        {bat_curve::voltage, 0, 0, 0.0, 0, 260},
        {bat_curve::voltage, 0, 0, 2.3, 0, 158},
        // 2.8 to 4.8 V, 50 rows per volt from the foot 2.8 held as a single (2.79999995):
        // 4.0 -> 60.0000024 -> 199; 3.58281 -> 39.14 -> 220; 4.8 -> 100.0000024 -> 159.
        {bat_curve::voltage, 0, 0, 4.0, 0, 199, lithium_band},
        {bat_curve::voltage, 0, 0, 3.58281, 0, 220, lithium_band},
        {bat_curve::voltage, 0, 0, 4.8, 0, 159, lithium_band},
        {bat_curve::voltage, 0, 0, static_cast<float>(2.8), 0, 259, lithium_band},  // the foot itself
        {bat_curve::voltage, 0, 0, 4.9, 0, 158, lithium_band},                       // 105 rows up
        {bat_curve::voltage, 0, 0, 2.79, 0, 260, lithium_band},                      // below the foot
        {bat_curve::voltage, 0, 0, 0.0, 0, 260, lithium_band},                       // an empty cell
        {bat_curve::current, 0, 0, 0, 1.0, 121},      // discharge below the zero line
        {bat_curve::current, 1800, 0, 0, 0.01, 72},   // 71.5 -> 72 (even), still the eclipse
        {bat_curve::current, 1801, 0, 0, 0.01, 70},   // charge: 70.5 -> 70 (even)
        {bat_curve::current, 1801, 0, 0, 0.5, 46},
        {bat_curve::current, 0, 0, 0, 1.2, 122},      // 131 past the band
        {bat_curve::current, 1801, 0, 0, 1.2, 20},    // 11 past the band
    };
    for (const row& r : rows) {
        bat_cycle_state s;
        s.t_cycle = r.t;
        s.soc = r.soc;
        s.v_cell = r.v;
        s.i_cell = r.i;
        EXPECT_EQ(bat_trace_y(r.k, s, 30.0f, r.band), r.y)
            << static_cast<int>(r.k) << " " << r.soc << " " << r.v << " " << r.i << " " << r.band.foot_cv;
    }
    EXPECT_EQ(bat_trace_x(0), 7);
    EXPECT_EQ(bat_trace_x(9), 7);
    EXPECT_EQ(bat_trace_x(10), 8);
    EXPECT_EQ(bat_trace_x(1800), 187);
}

TEST(bat_cycle_chart, voltage_band_of_the_battery)
{
    // The narrowest of the steps 0.2, 0.4, 0.5, 1, 2 ... V whose foot (whole steps) lies at or below the
    // lowest point voltage and whose top (foot + 5 steps) at or above the highest.
    struct row {
        const char* battery;
        int preset;           // preset applied, -1 for none
        float ch[4], dch[4];  // [V] point voltages set after it, 0 for those kept
        int32_t foot_cv, step_cv;
    };
    const row rows[] = {
        // Start-up and nickel points 1.0 .. 1.59 V: 1.0 + 5 x 0.2 = 2.0 >= 1.59.
        {"start-up", -1, {}, {}, 100, 20},
        {"Nickel-Hydrogène", 1, {}, {}, 100, 20},
        // Lithium-ion 2.8 .. 4.15 V: 2.8 + 1.0 = 3.8 < 4.15; steps of 0.4 from 7 x 0.4 = 2.8 reach 4.8.
        {"Lithium-Ion", 2, {}, {}, 280, 40},
        // An iron-phosphate cell 2.5 .. 3.65 V: 2.4 + 1.0 = 3.4 < 3.65; 2.4 + 2.0 = 4.4.
        {"iron phosphate", -1, {3.2f, 3.4f, 3.45f, 3.65f}, {3.4f, 3.3f, 3.2f, 2.5f}, 240, 40},
        // Charge point 2 up to 9.5 V (its field takes up to 10 V) over a 1-V foot: 0.4 -> 0.8 .. 2.8,
        // 0.5 -> 1 .. 3.5, 1 -> 1 .. 6, 2 -> 0 .. 10.
        {"9.5 V", -1, {0, 0, 9.5f, 0}, {}, 0, 200},
    };
    for (const row& r : rows) {
        set_model_defaults();
        if (r.preset >= 0)
            apply_bat_preset(r.preset);
        float* const ch[4] = {g_bat.bat_ch_pt0, g_bat.bat_ch_pt1, g_bat.bat_ch_pt2, g_bat.bat_ch_pt3};
        float* const dch[4] = {g_bat.bat_dch_pt0, g_bat.bat_dch_pt1, g_bat.bat_dch_pt2, g_bat.bat_dch_pt3};
        for (int k = 0; k < 4; ++k) {
            if (r.ch[k] != 0)
                ch[k][3] = r.ch[k];
            if (r.dch[k] != 0)
                dch[k][3] = r.dch[k];
        }
        const bat_voltage_band band = bat_cycle_voltage_band(g_bat);
        EXPECT_EQ(band.foot_cv, r.foot_cv) << r.battery;
        EXPECT_EQ(band.step_cv, r.step_cv) << r.battery;
    }
}

TEST_F(bat_cycle_test, preset_cycles_recharge_within_their_band)
{
    // The window's start texts with each preset as the battery tab applies it: rate 1 for 30 min at
    // 25 degC, charge at rate 1, the preset's recharge coefficient and charge voltage limit. Both
    // presets have the start-up capacity laws at rate 1 and 25 degC (factor 1 and f_T), so the discharge
    // is that of the start-up battery: 1801 / (3600 f_T) = 50.29 % -> 50.
    struct row {
        const char* battery;
        int preset;
        bat_voltage_band band;
        int32_t recharge_min_s, recharge_max_s;  // [s]
    };
    const row rows[] = {
        // Nickel, limit 1.55 V: the charge curve at rate 1 is the cubic from (0.65, 1.41 V, slope
        // 0.01 / 0.5) to (1.2, 1.59 V, slope 0); at soc 1 (t = 0.35 / 0.55) the Hermite weights give
        // 0.30052 x 1.41 + 0.08414 x 0.55 x 0.02 + 0.69948 x 1.59 = 1.5368 V < 1.55: constant current
        // throughout, 1.05 x 1801 / f_T = 1900.83 -> 1901 s.
        {"Nickel-Hydrogène", 1, nickel_band, 1901, 1901},
        // Lithium-ion, limit 4.0 V, k = 1: the charge curve reads 4.15 V at rate 1 from 20 % to 80 %,
        // so the limit holds from the charge's start and the current falls below rate 1: longer than
        // the constant-current 1801 / f_T = 1810.3 -> 1811 s.
        {"Lithium-Ion", 2, bat_voltage_band{280, 40}, 1812, bat_cycle_max_phase_s - 1},
    };
    for (const row& r : rows) {
        set_model_defaults();
        apply_bat_preset(r.preset);
        const bat_voltage_band band = bat_cycle_voltage_band(g_bat);
        EXPECT_EQ(band.foot_cv, r.band.foot_cv) << r.battery;
        EXPECT_EQ(band.step_cv, r.band.step_cv) << r.battery;
        bat_cycle_inputs in;
        in.chk = g_gst.bat_recharge_coef;
        in.chvmax = g_gst.bat_charge_vmax;
        const bat_cycle_result res = run(in);
        EXPECT_EQ(res.dod_pct, 50.0) << r.battery;
        EXPECT_TRUE(res.charge_complete) << r.battery;
        EXPECT_GE(res.recharge_s, r.recharge_min_s) << r.battery;
        EXPECT_LE(res.recharge_s, r.recharge_max_s) << r.battery;
        EXPECT_GE(st.soc, 1.0);
        // Every sample's voltage drawn inside the band (rows 159 .. 259), never above the limit in charge.
        for (const sample& s : samples) {
            const int y = bat_trace_y(bat_curve::voltage, s.st, in.tecl, band);
            EXPECT_GE(y, 159) << r.battery << " " << s.st.t_cycle << " " << s.st.v_cell;
            EXPECT_LE(y, 259) << r.battery << " " << s.st.t_cycle << " " << s.st.v_cell;
            if (s.st.t_cycle > 1800) {
                EXPECT_LE(static_cast<float>(s.st.v_cell), in.chvmax);
            }
        }
        EXPECT_TRUE(messages.isEmpty()) << r.battery;
    }
}

TEST(bat_cycle_chart, duration_text)
{
    struct row {
        int32_t s;
        const char* text;
    };
    const row rows[] = {{0, "00:00:00"},      {59, "00:00:59"},      {3661, "01:01:01"},
                        {86399, "23:59:59"},  {90061, "25:01:01"},   {3600000, "1000:00:00"}};
    for (const row& r : rows)
        EXPECT_EQ(bat_duration_text(r.s), QString::fromLatin1(r.text));
}

}  // namespace
