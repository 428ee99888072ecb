#include <gtest/gtest.h>

#include "common/message.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "power/power_cells.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

const QString fixture_dir = QStringLiteral(VESKAN_TEST_DATA);

// The bytes of every field an energy project reads or writes (and of the clock fields it does not),
// field by field so that padding between fields never enters a comparison.
#define ADD(rec, field) b.append(reinterpret_cast<const char*>(&(rec).field), sizeof (rec).field)
QByteArray state_bytes()
{
    QByteArray b;
    const cel_rec& c = g_cel;
    ADD(c, cel_type); ADD(c, cel_isc); ADD(c, cel_imp); ADD(c, cel_voc); ADD(c, cel_vmp); ADD(c, cel_disc_dt);
    ADD(c, cel_dimp_dt); ADD(c, cel_dvoc_dt); ADD(c, cel_dvmp_dt); ADD(c, cel_isc_ratio); ADD(c, cel_imp_ratio);
    ADD(c, cel_voc_ratio); ADD(c, cel_vmp_ratio); ADD(c, cel_nb_series); ADD(c, cel_nb_parallel);
    ADD(c, cel_surface); ADD(c, cel_temp_ref); ADD(c, cel_incidence_div); ADD(c, cel_incidence_max);
    ADD(c, cel_eff);
    const thex_rec& x = g_thex;
    ADD(x, thex_panel_area); ADD(x, thex_body_face_area); ADD(x, th_date_init); ADD(x, thex_alpha_init);
    ADD(x, thex_alpha_lim); ADD(x, thex_t99); ADD(x, thex_epsilon); ADD(x, thex_mass); ADD(x, thex_cspec);
    ADD(x, thex_cond); ADD(x, thex_rad); ADD(x, thex_temp_init);
    const thbd_rec& t = g_thbd;
    ADD(t, thbd_alpha_init); ADD(t, thbd_alpha_lim); ADD(t, thbd_t99); ADD(t, thbd_epsilon); ADD(t, thbd_mass);
    ADD(t, thbd_cspec); ADD(t, thbd_cond); ADD(t, thbd_rad); ADD(t, thbd_temp_init); ADD(t, thbd_cond_cyl);
    ADD(t, thbd_int_mass); ADD(t, thbd_int_cspec); ADD(t, thbd_int_temp_init);
    ADD(g_env, env_albedo_month); ADD(g_env, env_ir_month); ADD(g_env, env_solar_luminosity);
    const gst_rec& g = g_gst;
    ADD(g, gst_power_demand); ADD(g, gst_power_dissip_pct); ADD(g, gst_eff_gs_cu); ADD(g, gst_eff_bat_cu);
    ADD(g, gst_bus_voltage); ADD(g, gst_regulated); ADD(g, bat_charge_imax); ADD(g, bat_charge_init);
    ADD(g, bat_charge_vmax); ADD(g, bat_recharge_coef); ADD(g, bat_trickle_current);
    const bat_rec& a = g_bat;
    ADD(a, bat_type); ADD(a, bat_cells_series); ADD(a, bat_cells_parallel); ADD(a, bat_capacity_nom);
    ADD(a, bat_ch_pt0); ADD(a, bat_ch_pt1); ADD(a, bat_ch_pt2); ADD(a, bat_ch_pt3); ADD(a, bat_dch_pt0);
    ADD(a, bat_dch_pt1); ADD(a, bat_dch_pt2); ADD(a, bat_dch_pt3); ADD(a, bat_cmax_ratio); ADD(a, bat_c10_ratio);
    ADD(a, bat_temp_min); ADD(a, bat_cmin_pct); ADD(a, bat_temp_999); ADD(a, bat_selfdis_tau0);
    ADD(a, bat_selfdis_tau50);
    const pan_geometry_rec& n = g_pan_geometry;
    ADD(n, pan_external); ADD(n, pan_body_shape); ADD(n, pan_body_height); ADD(n, pan_body_width);
    ADD(n, pan_ext_fixed); ADD(n, pan_ext_angle_init); ADD(n, pan_ext_gap); ADD(n, pan_ext_lag);
    ADD(n, pan_ext_omega); ADD(n, pan_body_face_count); ADD(n, pan_face_azimuth); ADD(n, pan_face_elevation);
    const sim_control_rec& s = g_sim_control;
    ADD(s, sim_state); ADD(s, sim_realtime); ADD(s, sim_date_start); ADD(s, sim_date_end); ADD(s, sim_date_current);
    ADD(s, sim_step);
    b.append(reinterpret_cast<const char*>(&cel_eol), sizeof cel_eol);
    return b;
}
#undef ADD

// Gives every saved field a value different from the defaults within its domain: a mix of signs,
// 7-digit mantissas, values below 1e-4 and above 1e7 (the exponent forms), whole numbers and zeros.
void set_distinct_values()
{
    static const float pool[] = {1.234567f, -0.002f, 1.5e-05f, -3.25e+12f, 0.53f,  7654321.0f, -42.0f, 0.0f,
                                 9.99e-5f,  1.0e+7f, -0.0001f, 123456.7f,  0.1f,   2.5e+20f,   5432.1f};
    int k = 0;
    // The next value of the pool that the domain holds.
    auto f = [&k](const num_domain& d) {
        for (;;) {
            const float v = pool[k++ % (sizeof pool / sizeof pool[0])];
            if (d.contains(v)) {
                return v;
            }
        }
    };
    using namespace pow_dom;
    cel_rec& c = g_cel;
    c.cel_type = 2;
    for (float* p : {&c.cel_isc, &c.cel_imp, &c.cel_voc, &c.cel_vmp}) {
        *p = f(cel_iv);
    }
    for (float* p : {&c.cel_disc_dt, &c.cel_dimp_dt, &c.cel_dvoc_dt, &c.cel_dvmp_dt}) {
        *p = f(cel_slope);
    }
    for (float* p : {&c.cel_isc_ratio, &c.cel_imp_ratio, &c.cel_voc_ratio, &c.cel_vmp_ratio}) {
        *p = f(cel_ratio);
    }
    c.cel_nb_series = f(cel_count);
    c.cel_nb_parallel = f(cel_count);
    c.cel_surface = 87.65432f;  // Voc Isc of the values above within 1368 W/m2 on the cell at any temperature
    c.cel_temp_ref = f(temperature);
    c.cel_incidence_div = 1.5e-05f;
    c.cel_incidence_max = 89.99999f;
    derive_cel_eff();  // the shown efficiency follows the cell values
    thex_rec& x = g_thex;
    x.thex_panel_area = f(panel_area);
    x.thex_body_face_area = f(face_area);
    x.th_date_init = -17897;
    for (int i = 0; i < 8; ++i) {
        x.thex_alpha_init[i] = f(alpha_init);
        x.thex_alpha_lim[i] = i % 2 ? 0.899999f : 0.999999f;
        x.thex_epsilon[i] = f(emissivity);
        x.thex_t99[i] = 1000000 - i;
    }
    for (int i = 0; i < 6; ++i) {
        x.thex_cond[i] = f(th_cond);
        x.thex_rad[i] = f(th_rad);
    }
    for (int i = 0; i < 9; ++i) {
        x.thex_mass[i] = i == 1 ? 1.5e-05f : f(i == 8 ? mass : mass_per_area);
        x.thex_cspec[i] = i == 1 ? 9.99e-5f : f(cspec);
        x.thex_temp_init[i] = f(temperature);
    }
    thbd_rec& b = g_thbd;
    for (int i = 0; i < 3; ++i) {
        b.thbd_cond[i] = f(th_cond);
        b.thbd_temp_init[i] = f(temperature);
        b.thbd_alpha_init[i] = f(alpha_init);
        b.thbd_alpha_lim[i] = 0.999f;
        b.thbd_t99[i] = 100 * i + 7;
        b.thbd_epsilon[i] = f(emissivity);
        b.thbd_cspec[i] = f(cspec);
        b.thbd_mass[i] = f(mass);
        b.thbd_rad[i] = f(th_rad);
    }
    b.thbd_int_mass = 54321.5f;  // the inside node's couplings with the body's faces stable
    b.thbd_int_cspec = f(cspec);
    b.thbd_int_temp_init = f(temperature);
    b.thbd_cond_cyl = f(th_cond_cyl);
    for (int i = 0; i < 12; ++i) {
        g_env.env_albedo_month[i] = f(albedo);
        g_env.env_ir_month[i] = f(earth_ir);
    }
    g_env.env_solar_luminosity = 3.8271e26;  // five significant digits: exact through "0.0000E+00"
    gst_rec& g = g_gst;
    g.bat_charge_init = f(percent);
    g.bat_charge_vmax = f(charge_vmax);
    g.bat_trickle_current = f(trickle_current);
    g.bat_charge_imax = f(charge_imax);
    g.bat_recharge_coef = f(recharge_coef);
    g.gst_eff_bat_cu = f(bat_efficiency);
    g.gst_eff_gs_cu = f(percent);
    g.gst_bus_voltage = f(bus_voltage);
    for (int i = 0; i < 2; ++i) {
        g.gst_power_demand[i] = f(power_demand);
        g.gst_power_dissip_pct[i] = f(percent);
    }
    g.gst_regulated = 1;
    bat_rec& t = g_bat;
    t.bat_type = 3;
    t.bat_cells_series = 255;
    t.bat_cells_parallel = 7;
    t.bat_capacity_nom = f(bat_capacity);
    float* const charge[4] = {t.bat_ch_pt0, t.bat_ch_pt1, t.bat_ch_pt2, t.bat_ch_pt3};
    float* const discharge[4] = {t.bat_dch_pt0, t.bat_dch_pt1, t.bat_dch_pt2, t.bat_dch_pt3};
    for (float* const* curve : {charge, discharge}) {
        for (int i = 0; i < 4; ++i) {
            float* pt = curve[i];
            static const float levels[4] = {1.5e-05f, 49.5f, 99.0f, 148.5f};
            pt[0] = levels[i];
            for (int k2 : {1, 2, 4, 5}) {
                pt[k2] = f(bat_coef[k2]);
            }
            // Each curve above 0 V over its reach (both start from 2.5 V).
            static const float volts[2][4] = {{2.5f, 1.234567f, 4.999999f, 1.0f}, {2.5f, 3.234567f, 4.999999f, 2.5f}};
            pt[3] = volts[curve == charge ? 0 : 1][i];
        }
    }
    t.bat_cmax_ratio = f(bat_cmax_ratio);
    t.bat_c10_ratio = f(bat_c10_ratio);
    t.bat_cmin_pct = f(bat_cmin_pct);
    t.bat_temp_999 = f(temperature);
    t.bat_temp_min = -200.0f;
    t.bat_selfdis_tau0 = 98765.43f;
    t.bat_selfdis_tau50 = 9.99e-5f;
    pan_geometry_rec& n = g_pan_geometry;
    n.pan_external = 0;
    n.pan_body_shape = 1;
    n.pan_body_height = f(body_size);
    n.pan_body_width = f(body_size);
    n.pan_ext_fixed = -1;
    n.pan_ext_angle_init = f(ext_angle);
    n.pan_ext_gap = f(ext_gap);
    n.pan_ext_lag = 3600;
    n.pan_ext_omega = f(ext_omega);
    // The face tables a hexagonal body derives when read: azimuths 0, 60, ... 300 degrees.
    n.pan_body_face_count = 6;
    for (int i = 0; i < 6; ++i) {
        n.pan_face_azimuth[i] = i * 60 * 0.017453292519943278;
        n.pan_face_elevation[i] = 0.0;
    }
    g_sim_control.sim_date_start = 18707.55;
    g_sim_control.sim_date_end = 18708.125;
    g_sim_control.sim_step = 2700;
    EXPECT_EQ(pow_params_fault(pow_params{g_cel, g_thex, g_thbd, g_env, g_gst, g_bat, g_pan_geometry,
                                          18707.55, 18708.125, 2700}),
              nullptr);
}

struct power_file_test : ::testing::Test {
    QTemporaryDir dir{scratch_dir_template()};
    message_capture messages;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        set_model_defaults();
        messages.start();
    }
    void TearDown() override
    {
        messages.stop();
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(power_file_test, defaults_are_written_line_for_line_as_the_fixture)
{
    const QString out = path(QStringLiteral("defaults.pwr"));
    ASSERT_TRUE(write_pow_file(out));
    const QByteArray got = read_bytes(out);
    const QByteArray want = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    ASSERT_FALSE(want.isEmpty());

    // 279 lines, each ended by CR LF, nothing after the last.
    EXPECT_EQ(got.count("\r\n"), 279);
    EXPECT_EQ(got.count('\n'), 279);
    EXPECT_TRUE(got.endsWith("\r\n"));
    const QList<QByteArray> g = got.split('\n');
    const QList<QByteArray> w = want.split('\n');
    ASSERT_EQ(g.size(), w.size());
    for (int i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i], w[i]) << "line " << i + 1;
    }
    EXPECT_EQ(messages.size(), 0);
}

TEST_F(power_file_test, fixture_reads_back_as_the_defaults)
{
    set_distinct_values();
    ASSERT_TRUE(read_pow_file(fixture_dir + QStringLiteral("/defaults.pwr")));
    EXPECT_EQ(messages.size(), 0);

    // The fixture's dates are "18707.55" (21/03/2001 13:12:00) and "18707.6166550926" (14:47:59 =
    // 53279 s into the day): within a millisecond of the clock defaults.
    const double ms = 1.0 / 86400000.0;
    EXPECT_NEAR(g_sim_control.sim_date_start, 18707.55, ms);
    EXPECT_NEAR(g_sim_control.sim_date_end, 18707.0 + 53279.0 / 86400.0, ms);
    EXPECT_EQ(g_sim_control.sim_step, 120);

    // Square prism: 4 faces at 0, 90, 180, 270 degrees, elevation 0 (derived on reading).
    EXPECT_EQ(g_pan_geometry.pan_body_face_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(g_pan_geometry.pan_face_azimuth[i], i * 90 * 0.017453292519943278);
        EXPECT_EQ(g_pan_geometry.pan_face_elevation[i], 0.0);
    }

    // Every other byte is that of the defaults.
    const QByteArray got = state_bytes();
    const pan_geometry_rec derived = g_pan_geometry;
    const sim_control_rec clock = g_sim_control;
    set_model_defaults();
    std::memcpy(g_pan_geometry.pan_face_azimuth, derived.pan_face_azimuth, sizeof derived.pan_face_azimuth);
    std::memcpy(g_pan_geometry.pan_face_elevation, derived.pan_face_elevation, sizeof derived.pan_face_elevation);
    g_sim_control.sim_date_start = clock.sim_date_start;
    g_sim_control.sim_date_end = clock.sim_date_end;
    EXPECT_TRUE(state_bytes() == got);
}

TEST_F(power_file_test, every_field_survives_write_then_read_under_a_comma_locale)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // A C-library conversion would then use ",": the set-up generates this locale.
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    set_distinct_values();
    const QByteArray expected = state_bytes();
    const QString file = path(QStringLiteral("tous.pwr"));
    ASSERT_TRUE(write_pow_file(file));
    const QByteArray text = read_bytes(file);
    EXPECT_FALSE(text.contains(',')) << "the file never holds a comma";
    EXPECT_EQ(text.count("\r\n"), 279);
    // Every value text ends within the first 15 columns (labels begin in column 16).
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < 279; ++i) {
        const QByteArray l = lines[i].chopped(1);
        if (!l.startsWith('!')) {
            EXPECT_LE(l.indexOf(' ', 1), 14) << "line " << i + 1 << ": " << l.constData();
        }
    }

    set_model_defaults();
    ASSERT_TRUE(read_pow_file(file));
    EXPECT_EQ(messages.size(), 0);
    EXPECT_TRUE(state_bytes() == expected);
}

struct power_file_test;
void expect_refused(power_file_test& t, const QString& file, const char* what);

// A value line: the value text in columns 1 to 15, the label from column 16.
QByteArray labelled(const char* value, const char* label)
{
    return QByteArray(value).leftJustified(15, ' ') + label + "\r";
}

TEST_F(power_file_test, value_forms_of_older_files_are_read)
{
    // Value forms another writer produced: no leading zero, exponent forms, signs, a lone "!" where a
    // value stands (the value stays), Booleans given as 1 or -1.
    QList<QByteArray> lines = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr")).split('\n');
    lines[7] = labelled(" .53 ", "Isc");            // line 8
    lines[11] = labelled(" 3E-04 ", "dIsc/dT");     // line 12
    lines[13] = labelled("-.002 ", "dVoc/dT");      // line 14
    lines[14] = labelled("-2e-3", "dVmp/dT");       // line 15
    lines[19] = labelled("+2.", "Nb série");        // line 20
    lines[264] = labelled(" 1 ", "Option");         // line 265
    lines[268] = labelled("-1 ", "Liberté");        // line 269
    lines[29] = "!\r";                              // line 30
    const QString file = path(QStringLiteral("formes.pwr"));
    ASSERT_TRUE(write_bytes(file, lines.join('\n')));
    g_thex.thex_body_face_area = 6.5f;
    g_pan_geometry.pan_external = 0;
    ASSERT_TRUE(read_pow_file(file));
    EXPECT_EQ(messages.size(), 0);
    EXPECT_EQ(g_cel.cel_isc, 0.53f);
    EXPECT_EQ(g_cel.cel_disc_dt, 0.0003f);
    EXPECT_EQ(g_cel.cel_dvoc_dt, -0.002f);
    EXPECT_EQ(g_cel.cel_dvmp_dt, -0.002f);
    EXPECT_EQ(g_cel.cel_nb_series, 2.0f);
    EXPECT_EQ(g_pan_geometry.pan_external, -1);
    EXPECT_EQ(g_pan_geometry.pan_ext_fixed, -1);
    EXPECT_EQ(g_thex.thex_body_face_area, 6.5f);
}

TEST_F(power_file_test, single_values_convert_to_their_type)
{
    struct row {
        int line;
        const char* text;
        bool ok;
    };
    const row rows[] = {
        {203, " 255 ", true},      // byte: 0..255 (a series cell count from 1)
        {203, " 256 ", false},     // byte above 255
        {203, "-1 ", false},       // byte below 0
        {7, " 32768 ", false},     // beyond 16 bits
        {7, "-32769 ", false},
        {7, " 2.5 ", true},        // whole types take the nearest, halves to even
        {150, " 99999 ", true},    // a single within the inside mass's domain (up to 1e5 kg)
        {150, " 3.4E+38 ", false}, // a single (largest 3.4028235E+38) past the domain
        {150, " 1E+39 ", false},   // no single
        {8, " abc ", false},
        {8, " ", false},           // no value
        {8, " 0x10 ", false},
        {8, " 1.5.2 ", false},
        {8, " 1E ", false},
        {8, " nan ", false},
        {8, " inf ", false},
        {8, " 0,53 ", false},      // a comma ends the field: every later line shifts
        {183, "3.8000E+999", false},
        {277, " 18707.5x ", false},
        {277, "", false},
        {279, " 0 ", false},       // a step must be positive
        {279, "-120 ", false},
        {279, " 300 ", true},      // a step of the step list
    };
    const QByteArray base = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    const QString file = path(QStringLiteral("v.pwr"));
    for (const row& r : rows) {
        QList<QByteArray> lines = base.split('\n');
        lines[r.line - 1] = r.line >= 277 ? QByteArray(r.text) + "\r" : labelled(r.text, "label");
        ASSERT_TRUE(write_bytes(file, lines.join('\n')));
        set_model_defaults();
        g_cel.cel_type = 1;
        g_sim_control.sim_step = 30;
        const QByteArray before = state_bytes();
        messages.clear();
        EXPECT_EQ(read_pow_file(file), r.ok) << "line " << r.line << " [" << r.text << "]";
        EXPECT_EQ(messages.size(), r.ok ? 0 : 1) << r.text;
        if (!r.ok) {
            EXPECT_TRUE(state_bytes() == before) << r.text;
        }
    }
    // "2.5" into a 16-bit integer gives 2 (halves to even); a step of 300 s is kept as read.
    QList<QByteArray> lines = base.split('\n');
    lines[6] = labelled(" 2.5 ", "Type cellules");
    lines[278] = " 300 \r";
    ASSERT_TRUE(write_bytes(file, lines.join('\n')));
    ASSERT_TRUE(read_pow_file(file));
    EXPECT_EQ(g_cel.cel_type, 2);
    EXPECT_EQ(g_sim_control.sim_step, 300);
}

TEST_F(power_file_test, values_outside_their_domains_are_refused_at_their_line)
{
    // One value per family of fields, outside what its field accepts, in the defaults fixture. A
    // value breaking a rule between two fields is reported at the later of the two. A project saved
    // before a bound was set is refused the same way.
    struct row {
        int line;
        const char* text;
        int reported;
    };
    const row rows[] = {
        {7, " 3 ", 7},            // cell type: 0, 1 or 2
        {8, " 10.5 ", 8},         // Isc below 10 (10.03 after a correction of its pair)
        {12, " 0.05 ", 12},       // temperature slope below 0.05
        {16, " 1.06 ", 16},       // end-of-life factor below 1.02 (1.05 after a correction)
        {20, " 3.4E+38 ", 20},    // cells in series below 10000
        {21, "-1 ", 21},          // cells in parallel from 0
        {22, " 0 ", 22},          // cell area above 0
        {23, "-300 ", 23},        // reference temperature from -200 degC
        {24, " 80 ", 25},         // divergence 80 above the maximum incidence 75
        {25, " 95 ", 25},         // maximum incidence up to 90
        {29, " 0.0099 ", 29},     // panel area from 0.01 m2
        {29, " 501 ", 29},        // panel area up to 500 m2
        {30, " 1E+06 ", 30},      // body face area up to 100 m2
        {31, " 100000 ", 31},     // initial date within 1901 .. 2099
        {33, " 1 ", 33},          // initial absorptivity below 1
        {42, " 0.5 ", 42},        // limit absorptivity 0.5 below the initial 0.75
        {51, " 1.5 ", 51},        // emissivity up to 1
        {51, " 0.01 ", 51},       // emissivity from 0.02
        {60, " 0 ", 60},          // ageing time from 1 h
        {60, " 1000001 ", 60},    // ageing time up to 1e6 h
        {69, " 0 ", 69},          // conductive coupling from 0.001 W/(m2 K)
        {69, " 30000 ", 69},      // conductive coupling up to 1000 W/(m2 K)
        {76, " 10000 ", 76},      // radiative coupling up to 1
        {83, "-1 ", 83},          // panel mass from 0.1 kg/m2
        {83, " 0.001 ", 83},      // 1 g/m2
        {91, " 100001 ", 91},     // inside mass up to 1e5 kg
        {93, " 0.2 ", 93},        // specific heat from 50 J/(kg K): 0.2 is a value in kJ
        {93, " 20001 ", 93},      // specific heat up to 20000 J/(kg K)
        {103, " 201 ", 103},      // initial temperature up to 200 degC
        {153, " 1001 ", 153},     // conductance between cylinder sectors up to 1000 W/K
        {158, " 1.5 ", 158},      // albedo up to 1
        {171, "-1 ", 171},        // Earth infrared from 0
        {171, " 501 ", 171},      // Earth infrared up to 500 W/m2
        {183, "1.0000E+30", 183}, // luminosity up to 4.5e26 W
        {183, "2.9000E+26", 183}, // luminosity from 3e26 W
        {187, " 101 ", 187},      // initial charge up to 100 %
        {188, " 0.5 ", 188},      // charge voltage from 1 V
        {188, " 11 ", 188},       // charge voltage up to 10 V
        {190, " 0 ", 190},        // charge current above 0
        {190, " 1001 ", 190},     // charge current up to 1000 A
        {191, " 0.9 ", 191},      // recharge coefficient from 1
        {191, " 2.1 ", 191},      // recharge coefficient up to 2
        {192, " 0 ", 192},        // battery transfer efficiency from 1 %
        {194, " 301 ", 194},      // bus voltage up to 300 V
        {195, "-1 ", 195},        // power demand from 0
        {197, " 130000 ", 197},   // eclipse demand up to 120 kW
        {197, " 1E+30 ", 197},
        {199, " 2 ", 199},        // regulated: 0 or 1
        {202, " 4 ", 202},        // battery type 0 to 3
        {204, " 0 ", 204},        // cells in parallel from 1
        {205, " 0 ", 205},        // capacity from 0.01 Ah
        {205, " 1001 ", 205},     // capacity up to 1000 Ah
        {207, "-1 ", 207},        // charge level from 0
        {208, " 0 ", 208},        // level of point 1 not above that of point 0
        {210, " 250 ", 210},      // charge level below 200
        {211, " 1.5 ", 211},      // level coefficient per degC up to 1 in magnitude
        {215, " 11 ", 215},       // level coefficient per decade up to 10
        {219, " 0.5 ", 219},      // cell voltage from 1 V
        {223, " 0.02 ", 223},     // voltage coefficient per degC up to 0.01
        {256, " 2 ", 256},        // Cmax/Cnom below 2
        {257, " 1 ", 257},        // C10/Cnom below 1
        {258, " 100 ", 258},      // Cmin below 100 %
        {259, "-50 ", 260},       // temperature 99.9 % equal to the minimum -50
        {261, " 10 ", 262},       // time constant at 0 degC below the one at 50 degC (15)
        {261, " 100001 ", 261},   // time constant up to 1e5 days
        {262, " 0 ", 262},        // time constant above 0
        {266, " 5 ", 266},        // body shape 0, 1 or 2
        {267, " 0 ", 267},        // height from 0.01 m
        {268, " 101 ", 268},      // width up to 100 m
        {270, " 200 ", 270},      // panel orientation within -180 .. 180
        {271, "-1 ", 271},        // admissible gap from 0
        {271, " 181 ", 271},      // admissible gap up to 180 deg
        {272, "-1 ", 272},        // response delay from 0 s
        {272, " 86401 ", 272},    // response delay up to a day
        {273, "-1 ", 273},        // angular speed from 0
        {273, " 361 ", 273},      // angular speed up to 360 deg/s
        {277, " 1E+12 ", 277},    // a start date the calendar conversions cannot hold
        {277, "-20000 ", 277},    // before 1900
        {278, " 18000 ", 278},    // an end before the start
        {279, " 45 ", 279},       // a step the step list does not hold
    };
    const QByteArray base = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    const QString file = path(QStringLiteral("hors.pwr"));
    for (const row& r : rows) {
        QList<QByteArray> lines = base.split('\n');
        lines[r.line - 1] = r.line >= 277 ? QByteArray(r.text) + "\r" : labelled(r.text, "label");
        ASSERT_TRUE(write_bytes(file, lines.join('\n')));
        set_distinct_values();
        expect_refused(*this, file, r.text);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("Erreur de lecture du fichier de configuration à la ligne %1.").arg(r.reported) +
                      QChar(13) + QStringLiteral("Format non valable, la configuration est inchangée !!"))
            << "line " << r.line << " [" << r.text << "]";
    }
}

TEST_F(power_file_test, values_breaking_a_rule_between_parameters_are_refused_at_the_rules_line)
{
    // Values each within its domain that together break a rule, in the defaults fixture (external
    // panels, step 120 s). The reader reports the rule at the line of the last parameter it names.
    struct edit {
        int line;
        const char* text;
    };
    struct row {
        std::vector<edit> edits;
        int reported;
        const char* rule;  // words of the rule's message
        const char* why;
    };
    const row rows[] = {
        // Panel node of 0.1 kg/m2 at 50 J/(kg K): at its bound of 467.5 K it needs 0.747 kg/m2; reported at
        // the panel's specific heat (line 93).
        {{{83, " 0.1 "}, {93, " 50 "}}, 93, "noeud « Panneaux »", "panel of 0.1 kg/m2 at 50 J/(kg K)"},
        // Face +Y (node 2) of 0.1 kg/m2 at 50 J/(kg K), at its specific heat.
        {{{85, " 0.1 "}, {95, " 50 "}}, 95, "noeud « Face Y »", "face of 0.1 kg/m2 at 50 J/(kg K)"},
        // Inside node: 100 m2 x 6 x (1000 + ...) / (40 x 800) = 18.75 > 1 with a conductive coupling of
        // 1000 on every face: the sixth face's line is 74, the inside's specific heat 101.
        {{{30, " 100 "}, {69, " 1000 "}, {70, " 1000 "}, {71, " 1000 "}, {72, " 1000 "}, {73, " 1000 "},
          {74, " 1000 "}},
         101,
         "noeud « Noeud intérieur »",
         "face area 100 m2 and conductive couplings 1000"},
        // Cylinder at 3600 s (sub-steps of 12 s) with an upper end face of 0.1 kg: 12 x (0.01 + 4 sigma
        // 437.3^3 (0.005 + 0.85)) / (0.1 x 800) = 2.4 > 1, at its radiative coupling (line 148).
        {{{265, " 0 "}, {266, " 2 "}, {145, " 0.1 "}, {279, " 3600 "}}, 148, "noeud « Face supérieure »",
         "cylinder at 3600 s with a 0.1 kg end face"},
        // Cell efficiency: Voc x Isc at 0 K = (1 + 0.002 x 301.15) x (9 - 0.0003 x 301.15) = 14.3 W
        // against 1368 x 16e-4 = 2.19 W; reported at the reference temperature (line 23).
        {{{8, " 9 "}}, 23, "Rendement de cellule supérieur à 100 %", "Isc 9 A on 16 cm2"},
        // Panel cells: 99 x 99 x 0.7045 W (Voc Isc at 0 K: 1.60230 x 0.43965) = 6905 W against
        // 0.75 x 0.5 m2 x 1368 = 513 W; reported at the initial absorptivity of the cell side (line 33).
        {{{20, " 99 "}, {21, " 99 "}}, 33, "Les cellules d'un panneau fourniraient", "9801 cells on a 0.5 m2 panel"},
        // Ageing: 0.765 / 0.77 = 0.9935 > 0.99, reported at the limit absorptivity (line 42).
        {{{33, " 0.765 "}}, 42, "au plus à 99 %", "initial absorptivity within 1 % of its limit"},
        // Inside node: 20 kW through a battery efficiency of 50 % and 3.42 W of cells, 40003.42 W, against
        // the 27036.7 W its faces take with the inside at 2000 K; reported at the eclipse demand (line 197).
        {{{192, " 50 "}, {197, " 20000 "}}, 197, "Le noeud intérieur dépasserait 2000 K", "20 kW through 50 %"},
        // Discharge curve: point 3 at +1 V per decade of current gives 1 + log10(1e-6) = -5 V at the
        // smallest rate a run takes; reported at the curve's last value (line 255).
        {{{255, " 1 "}}, 255, "Courbe de décharge", "discharge point 3 at +1 V per decade"},
        // Point 3 at -1 V per decade: 1 - log10(i) is below 0 from 10 per hour, which a demand of 500 W
        // may ask (500 / 10 cells / 0.9 / (1 V / 2) / 10 Ah = 11.1 per hour).
        {{{255, "-1 "}, {197, " 500 "}}, 255, "Courbe de décharge", "discharge point 3 at -1 V per decade and 500 W"},
        // Charge curve: point 0 at +0.3 V per decade gives 1.3 - 1.8 = -0.5 V for an empty cell at 1e-6 per
        // hour; reported at the curve's last value (line 230).
        {{{227, " 0.3 "}}, 230, "Courbe de charge", "charge point 0 at +0.3 V per decade"},
    };
    const QByteArray base = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    const QString file = path(QStringLiteral("regle.pwr"));
    for (const row& r : rows) {
        QList<QByteArray> lines = base.split('\n');
        for (const edit& e : r.edits) {
            lines[e.line - 1] = e.line >= 277 ? QByteArray(e.text) + "\r" : labelled(e.text, "label");
        }
        ASSERT_TRUE(write_bytes(file, lines.join('\n')));
        set_distinct_values();
        expect_refused(*this, file, r.why);
        ASSERT_EQ(messages.size(), 1);
        // The message names the rule and its parameters, at the line of one of them.
        const QString head = QStringLiteral("Erreur de lecture du fichier de configuration à la ligne %1.").arg(r.reported) +
                             QChar(13) + QStringLiteral("Règle entre paramètres non respectée : ");
        EXPECT_TRUE(messages[0].text.startsWith(head)) << r.why << ": " << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(r.rule))) << r.why;
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Paramètres en cause : "))) << r.why;
        EXPECT_TRUE(messages[0].text.endsWith(QChar(13) + QStringLiteral("La configuration est inchangée !!"))) << r.why;
        EXPECT_FALSE(messages[0].text.contains(QStringLiteral("Format non valable"))) << r.why;
    }
    // Real spacecraft these rules once refused are read: panels of 0.5 kg/m2, faces at 200 J/(kg K), the
    // cylinder at 3600 s, 20 kW through 90 %; and discharge point 3 at -1 V per decade for 400 W (8.9 per
    // hour: 0.05 V).
    for (const std::vector<edit>& edits : std::vector<std::vector<edit>>{
             {{83, " 0.5 "}}, {{95, " 200 "}}, {{265, " 0 "}, {266, " 2 "}, {279, " 3600 "}}, {{197, " 20000 "}},
             {{255, "-1 "}, {197, " 400 "}}}) {
        QList<QByteArray> lines = base.split('\n');
        for (const edit& e : edits) {
            lines[e.line - 1] = e.line >= 277 ? QByteArray(e.text) + "\r" : labelled(e.text, "label");
        }
        ASSERT_TRUE(write_bytes(file, lines.join('\n')));
        messages.clear();
        EXPECT_TRUE(read_pow_file(file)) << edits.front().line;
        EXPECT_EQ(messages.size(), 0);
    }
}

TEST_F(power_file_test, luminosity_dates_booleans_and_face_tables)
{
    // Luminosity 3.82714e26 is written "3.8271E+26" and reads back to five significant digits.
    g_env.env_solar_luminosity = 3.82714e26;
    // A start date with a fraction of a millisecond: 15 significant digits keep it within 1 ms.
    g_sim_control.sim_date_start = 18707.550010001234;
    g_pan_geometry.pan_external = -1;
    g_pan_geometry.pan_body_shape = 2;  // cylinder: no face, the tables stay as they are
    g_pan_geometry.pan_face_azimuth[0] = 9.0;
    g_pan_geometry.pan_face_elevation[3] = 8.0;
    const QString file = path(QStringLiteral("l.pwr"));
    ASSERT_TRUE(write_pow_file(file));
    const QList<QByteArray> lines = read_bytes(file).split('\n');
    EXPECT_EQ(lines[182], "3.8271E+26     Flux solaire\r");
    EXPECT_EQ(lines[264], " 255           Option panneaux externes\r");
    EXPECT_EQ(lines[152], " 0.001         \r");

    g_env.env_solar_luminosity = 1.0;
    g_sim_control.sim_date_start = 0.0;
    g_pan_geometry.pan_body_face_count = 4;
    ASSERT_TRUE(read_pow_file(file));
    EXPECT_EQ(g_env.env_solar_luminosity, 3.8271e26);
    EXPECT_NEAR(g_sim_control.sim_date_start, 18707.550010001234, 1.0 / 86400000.0);
    EXPECT_EQ(g_pan_geometry.pan_external, -1);
    EXPECT_EQ(g_pan_geometry.pan_body_face_count, 0);
    EXPECT_EQ(g_pan_geometry.pan_face_azimuth[0], 9.0);
    EXPECT_EQ(g_pan_geometry.pan_face_elevation[3], 8.0);
}

TEST_F(power_file_test, extra_lines_after_the_last_are_ignored)
{
    QByteArray data = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    data += "texte ajouté\r\n 99 \r\n";
    ASSERT_TRUE(write_bytes(path(QStringLiteral("x.pwr")), data));
    ASSERT_TRUE(read_pow_file(path(QStringLiteral("x.pwr"))));
    EXPECT_EQ(g_sim_control.sim_step, 120);
    EXPECT_EQ(messages.size(), 0);
}

// Reads a bad file with a state unlike the file's, and checks: refused, one critical message, every
// byte of the state as before.
void expect_refused(power_file_test& t, const QString& file, const char* what)
{
    t.messages.clear();
    const QByteArray before = state_bytes();
    EXPECT_FALSE(read_pow_file(file)) << what;
    ASSERT_EQ(t.messages.size(), 1) << what;
    EXPECT_EQ(t.messages[0].icon, msg_icon::critical);
    EXPECT_TRUE(state_bytes() == before) << what;
}

TEST_F(power_file_test, missing_empty_and_foreign_files_change_nothing)
{
    set_distinct_values();
    expect_refused(*this, path(QStringLiteral("absent.pwr")), "missing file");
    ASSERT_TRUE(write_bytes(path(QStringLiteral("vide.pwr")), QByteArray()));
    expect_refused(*this, path(QStringLiteral("vide.pwr")), "empty file");
    expect_refused(*this, fixture_dir + QStringLiteral("/defaults.att"), "attitude project");
    ASSERT_TRUE(write_bytes(path(QStringLiteral("texte.pwr")), "Bonjour\r\nceci n'est pas un projet\r\n"));
    expect_refused(*this, path(QStringLiteral("texte.pwr")), "text file");
    expect_refused(*this, dir.path(), "a folder");
    // One line missing in the middle: every later line shifts, and the file ends too early.
    QList<QByteArray> lines = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr")).split('\n');
    lines.removeAt(100);
    ASSERT_TRUE(write_bytes(path(QStringLiteral("trou.pwr")), lines.join('\n')));
    expect_refused(*this, path(QStringLiteral("trou.pwr")), "line missing");
}

TEST_F(power_file_test, every_truncation_before_the_last_value_changes_nothing)
{
    set_distinct_values();
    const QByteArray full = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    const QString file = path(QStringLiteral("t.pwr"));
    // Line 279 starts after the 278th line break; a cut up to its first blank leaves no step value.
    const qsizetype last_line = full.lastIndexOf("\r\n", full.size() - 3) + 2;
    ASSERT_EQ(full.left(last_line).count("\r\n"), 278);
    for (qsizetype n = 0; n <= last_line + 1; ++n) {
        ASSERT_TRUE(write_bytes(file, full.left(n)));
        messages.clear();
        const QByteArray before = state_bytes();
        ASSERT_FALSE(read_pow_file(file)) << "cut at " << n;
        ASSERT_EQ(messages.size(), 1) << "cut at " << n;
        ASSERT_TRUE(state_bytes() == before) << "cut at " << n;
    }
}

TEST_F(power_file_test, a_last_line_without_its_line_break_is_read)
{
    // The fixture ends " 120 \r\n": without its LF, its CR LF or its trailing blank it reads the same.
    const QByteArray full = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    ASSERT_TRUE(full.endsWith(" 120 \r\n"));
    const QString file = path(QStringLiteral("fin.pwr"));
    for (const qsizetype cut : {1, 2, 3}) {
        set_distinct_values();
        ASSERT_TRUE(write_bytes(file, full.left(full.size() - cut)));
        messages.clear();
        EXPECT_TRUE(read_pow_file(file)) << "cut " << cut;
        EXPECT_TRUE(messages.isEmpty()) << "cut " << cut;
        EXPECT_EQ(g_sim_control.sim_step, 120) << "cut " << cut;
        const QByteArray read_cut = state_bytes();
        set_distinct_values();
        ASSERT_TRUE(read_pow_file(fixture_dir + QStringLiteral("/defaults.pwr")));
        EXPECT_TRUE(state_bytes() == read_cut) << "cut " << cut;
    }
}

TEST_F(power_file_test, a_value_that_is_not_a_finite_number_fails_the_save_without_a_crash)
{
    const QString file = path(QStringLiteral("p.pwr"));
    const QByteArray old_bytes("projet précédent\r\n");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct bad_case {
        const char* what;
        std::function<void()> set;
    };
    const bad_case cases[] = {
        {"NaN cell Isc", [&] { g_cel.cel_isc = nan; }},
        {"infinite albedo", [&] { g_env.env_albedo_month[11] = inf; }},
        {"-inf curve point", [&] { g_bat.bat_dch_pt3[5] = -inf; }},
        {"infinite luminosity", [] { g_env.env_solar_luminosity = std::numeric_limits<double>::infinity(); }},
        {"NaN luminosity", [] { g_env.env_solar_luminosity = std::numeric_limits<double>::quiet_NaN(); }},
        {"NaN start date", [] { g_sim_control.sim_date_start = std::numeric_limits<double>::quiet_NaN(); }},
        {"-inf end date", [] { g_sim_control.sim_date_end = -std::numeric_limits<double>::infinity(); }},
    };
    for (const bad_case& c : cases) {
        set_model_defaults();
        c.set();
        ASSERT_TRUE(write_bytes(file, old_bytes));
        messages.clear();
        EXPECT_FALSE(write_pow_file(file)) << c.what;
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_EQ(messages[0].text, QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!"));
        EXPECT_EQ(read_bytes(file), old_bytes) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << c.what;
    }
}

TEST_F(power_file_test, single_byte_corruptions_are_refused_or_read_whole)
{
    const QByteArray full = read_bytes(fixture_dir + QStringLiteral("/defaults.pwr"));
    const QString file = path(QStringLiteral("c.pwr"));
    // Reference: the fixture read over the distinct values.
    set_distinct_values();
    ASSERT_TRUE(read_pow_file(fixture_dir + QStringLiteral("/defaults.pwr")));
    int refused = 0;
    for (const char bad : {'x', ',', '\n', '\0'}) {
        for (qsizetype i = 0; i < full.size(); ++i) {
            QByteArray data = full;
            if (data[i] == bad) {
                continue;
            }
            // A digit of a value (first 15 columns of a line that is not a comment).
            const qsizetype line_start = data.lastIndexOf('\n', i - 1) + 1;
            const bool in_value = data[i] >= '0' && data[i] <= '9' && i - line_start < 15 && data[line_start] != '!';
            data[i] = bad;
            ASSERT_TRUE(write_bytes(file, data));
            set_distinct_values();
            const QByteArray before = state_bytes();
            messages.clear();
            const bool ok = read_pow_file(file);
            if (ok) {
                ASSERT_EQ(messages.size(), 0) << i;
                ASSERT_FALSE(in_value && (bad == 'x' || bad == '\0')) << "digit replaced at " << i << " by " << int(bad);
            } else {
                ++refused;
                ASSERT_EQ(messages.size(), 1) << i;
                ASSERT_TRUE(state_bytes() == before) << "corruption at " << i << " by " << int(bad);
            }
        }
    }
    EXPECT_GT(refused, 1000);
}

TEST_F(power_file_test, failed_save_keeps_the_previous_file_and_reports)
{
    // A folder that does not exist: nothing can be created.
    EXPECT_FALSE(write_pow_file(path(QStringLiteral("absent/projet.pwr"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r") +
                                    QDir::toNativeSeparators(path(QStringLiteral("absent/projet.pwr"))) +
                                    QStringLiteral(" : le dossier n'existe pas."));
    EXPECT_EQ(messages[0].icon, msg_icon::critical);

    // A successful save replaces a longer file whole and leaves no temporary file beside it.
    const QString file = path(QStringLiteral("p.pwr"));
    ASSERT_TRUE(write_bytes(file, QByteArray(20000, 'z')));
    ASSERT_TRUE(write_pow_file(file));
    EXPECT_EQ(read_bytes(file), read_bytes(fixture_dir + QStringLiteral("/defaults.pwr")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace

TEST_F(power_file_test, a_single_takes_the_digits_that_read_it_back_within_the_fourteen_the_reader_takes)
{
    // Singles given by their bits; the fewest digits that give each back were found in Python (struct
    // "f" round trips of "%.*e" texts). The reader takes 14 characters, the sign included: nine digits
    // in exponent form fit a positive value only; a negative one is written with eight, and the single
    // kept is the one that text gives (that is also what a field stores, pow_file_value).
    struct row {
        uint32_t bits;
        const char* text;  // the value as the file holds it
        uint32_t back;     // the single read back
    };
    const row rows[] = {
        {0x3d4ccccc, "0.049999997", 0x3d4ccccc},        // just below 0.05f: 7 digits would give 0.05
        {0x3fffffff, "1.9999999", 0x3fffffff},          // just below 2
        {0x3f7fffff, "0.99999994", 0x3f7fffff},         // just below 1
        {0x374f2053, "1.23456875E-05", 0x374f2053},     // nine digits, 14 characters
        {0xb74f2053, "-1.2345688E-05", 0xb74f2054},     // -1.23456875E-05 would take 15: -1.2345688E-05
        {0x80000000, "0", 0x00000000},                  // -0 is written 0
        {0xc3162666, "-150.15", 0xc3162666},            // a cold inside node in degC
    };
    for (const row& r : rows) {
        float v = 0.0f;
        std::memcpy(&v, &r.bits, 4);
        set_model_defaults();
        g_thbd.thbd_int_temp_init = v;
        const QString file = path(QStringLiteral("s.pwr"));
        ASSERT_TRUE(write_pow_file(file));
        QByteArray line;
        for (const QByteArray& l : read_bytes(file).split('\n')) {
            if (l.contains(QStringLiteral("Température initiale noeud interne").toLatin1())) {
                line = l;
            }
        }
        EXPECT_EQ(line.left(15).trimmed(), QByteArray(r.text)) << r.text;
        g_thbd.thbd_int_temp_init = 1.0f;
        ASSERT_TRUE(read_pow_file(file)) << r.text;
        uint32_t back = 0;
        std::memcpy(&back, &g_thbd.thbd_int_temp_init, 4);
        EXPECT_EQ(back, r.back) << r.text;
        const float kept = pow_file_value(v);
        std::memcpy(&back, &kept, 4);
        EXPECT_EQ(back, r.back) << r.text;
    }
    EXPECT_EQ(messages.size(), 0);
    // The luminosity keeps five significant digits: 1400 W/m2 at perihelion gives 3.806324168704176e26 W.
    EXPECT_EQ(pow_file_luminosity(3.806324168704176e26), 3.8063e26);
    EXPECT_EQ(pow_file_luminosity(1e30), 1e30);
}
