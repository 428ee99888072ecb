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
    const int16_t step_deg = static_cast<int16_t>(361 / count);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t face_deg = static_cast<int16_t>(i * step_deg);
        pan.pan_face_azimuth[i] = face_deg * deg_to_rad;
        pan.pan_face_elevation[i] = 0.0;
    }
}
