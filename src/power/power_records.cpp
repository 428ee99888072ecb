/*
 * Defines the single global instance of each power record. Derives two sets of values from them:
 * the lateral face directions, from the body shape, and the shown cell efficiency, from the cell
 * data.
 */
#include "power/power_records.h"

#include "common/constants.h"

cel_rec g_cel;
thex_rec g_thex;
thbd_rec g_thbd;
env_rec g_env;
gst_rec g_gst;
bat_rec g_bat;
pan_geometry_rec g_pan_geometry;
env_state_rec g_env_state;
pow_state_rec g_pow_state;

int16_t cel_eol = 0;

void derive_pan_face_tables(pan_geometry_rec& pan)
{
    int16_t count = 0;
    if (pan.pan_body_shape == 0) {
        count = 4;
    } else if (pan.pan_body_shape == 1) {
        count = 6;
    } else {
        return;
    }
    pan.pan_body_face_count = count;
    // Integer division: 361 / 4 = 90 and 361 / 6 = 60, so a hexagonal body gets faces at 0, 60,
    // ..., 300 degrees.
    const int16_t step_deg = static_cast<int16_t>(361 / count);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t face_deg = static_cast<int16_t>(i * step_deg);
        pan.pan_face_azimuth[i] = face_deg * deg_to_rad;
        pan.pan_face_elevation[i] = 0.0;
    }
}

float compute_cel_nominal_efficiency(bool eol)
{
    // Power at the maximum-power point over the solar power on the cell: Vmp Imp / (1368 W/m2 x area).
    const cel_rec& c = g_cel;
    if (eol)
        return static_cast<float>(c.cel_imp_ratio * c.cel_imp * c.cel_vmp * c.cel_vmp_ratio * 10000.0 /
                                  solar_constant / c.cel_surface);
    return static_cast<float>(c.cel_vmp * c.cel_imp * 10000.0 / solar_constant / c.cel_surface);
}

void derive_cel_eff()
{
    // cel_eol holds -1 when set, so the test is for non-zero rather than for 1.
    g_cel.cel_eff = compute_cel_nominal_efficiency(cel_eol != 0);
}
