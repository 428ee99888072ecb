#include "power/power_records.h"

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
