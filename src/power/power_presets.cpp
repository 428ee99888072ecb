/*
 * Holds fixed cell and battery data sets and copies one into the live records on request. Cell
 * presets sit in an array indexed by type. Battery types go through a pointer table, so types 0
 * and 1 share one nickel data set. The *_of accessors return a preset without checking the type,
 * so callers must keep it in range. The apply_* functions ignore an out-of-range type and
 * otherwise overwrite the matching fields of g_cel, or of g_bat and g_gst.
 */
#include "power/power_presets.h"

#include "common/constants.h"
#include "power/power_records.h"

namespace {

// Fields follow cel_preset's order (isc, imp, voc, vmp, four slopes, surface, eff). eff repeats
// compute_cel_nominal_efficiency's formula on vmp x imp, for example 0.86 x 0.5 x 10000 = 4300.
const cel_preset cel_presets[cel_preset_count] = {
    // AsGa: 0.86 V x 0.5 A on 16 cm2.
    {0.53f, 0.5f, 1.0f, 0.86f, 0.0003f, 0.00025f, -0.002f, -0.002f, 16.0f,
     static_cast<float>(4300.0 / solar_constant / 16.0)},
    // Silicium: 0.45 V x 0.95 A on 20 cm2.
    {1.0f, 0.95f, 0.54f, 0.45f, 0.0012f, 0.0009f, -0.002f, -0.002f, 20.0f,
     static_cast<float>(4275.0 / solar_constant / 20.0)},
};

const bat_preset nickel_preset = {
    {{0, 0, 0, 1.3f, 0, 0},
     {15, 0.1f, -5, 1.4f, -0.001f, 0.01f},
     {65, 0.5f, -5, 1.41f, -0.001f, 0.01f},
     {120, 0.1f, -5, 1.59f, -0.002f, 0.02f}},
    {{0, 0, 0, 1.3f, 0, 0},
     {15, 0.1f, -5, 1.21f, 0.001f, -0.01f},
     {95, 0.1f, -2, 1.2f, 0.001f, -0.01f},
     {100, 0, 0, 1.0f, 0, 0}},
    1.2f, 0.6f, -50, 30, 50, 100, 15, 1.05f, 1.55f};

const bat_preset lithium_preset = {
    {{0, 0, 0, 3.3f, 0, 0},
     {20, 0, -5, 4.15f, -0.001f, 0.4f},
     {80, 0, -5, 4.15f, -0.001f, 0.15f},
     {100, 0, -5, 4.15f, -0.001f, 0.15f}},
    {{0, 0, 0, 4.1f, 0, 0},
     {20, 0.1f, -5, 3.6f, 0.002f, -0.4f},
     {80, 0.1f, -2, 3.4f, 0.002f, -0.4f},
     {100, 0, 0, 2.8f, 0, 0}},
    1.0f, 0.8f, -50, 30, 50, 500, 300, 1.0f, 4.0f};

// Indexed by battery type: entries 0 and 1 point at the same data.
const bat_preset* const bat_presets[bat_preset_count] = {&nickel_preset, &nickel_preset, &lithium_preset};

void copy6(float (&dst)[6], const float (&src)[6])
{
    for (int i = 0; i < 6; ++i) {
        dst[i] = src[i];
    }
}

}  // namespace

const cel_preset& cel_preset_of(int type)
{
    return cel_presets[type];
}

const bat_preset& bat_preset_of(int type)
{
    return *bat_presets[type];
}

void apply_cel_preset(int type)
{
    if (type < 0 || type >= cel_preset_count) {
        return;
    }
    const cel_preset& p = cel_presets[type];
    cel_rec& c = g_cel;
    // Only the preset fields are written; the end-of-life factors, cell counts, reference
    // temperature and incidence limits of g_cel keep their values.
    c.cel_isc = p.isc;
    c.cel_imp = p.imp;
    c.cel_voc = p.voc;
    c.cel_vmp = p.vmp;
    c.cel_disc_dt = p.disc_dt;
    c.cel_dimp_dt = p.dimp_dt;
    c.cel_dvoc_dt = p.dvoc_dt;
    c.cel_dvmp_dt = p.dvmp_dt;
    c.cel_surface = p.surface;
    c.cel_eff = p.eff;
}

void apply_bat_preset(int type)
{
    if (type < 0 || type >= bat_preset_count) {
        return;
    }
    const bat_preset& p = *bat_presets[type];
    bat_rec& b = g_bat;
    // Maps curve row k to the record's separately named point arrays, so one loop copies all eight
    // points.
    float(*const ch[4])[6] = {&b.bat_ch_pt0, &b.bat_ch_pt1, &b.bat_ch_pt2, &b.bat_ch_pt3};
    float(*const dch[4])[6] = {&b.bat_dch_pt0, &b.bat_dch_pt1, &b.bat_dch_pt2, &b.bat_dch_pt3};
    for (int k = 0; k < 4; ++k) {
        copy6(*ch[k], p.ch[k]);
        copy6(*dch[k], p.dch[k]);
    }
    b.bat_cmax_ratio = p.cmax_ratio;
    b.bat_c10_ratio = p.c10_ratio;
    b.bat_temp_min = p.temp_min;
    b.bat_cmin_pct = p.cmin_pct;
    b.bat_temp_999 = p.temp_999;
    b.bat_selfdis_tau0 = p.tau0;
    b.bat_selfdis_tau50 = p.tau50;
    g_gst.bat_recharge_coef = p.recharge_coef;
    g_gst.bat_charge_vmax = p.charge_vmax;
}
