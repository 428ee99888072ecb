// Power step, bit for bit: three days of 60 s steps for each panel configuration, on unregulated and
// regulated buses, with an array large enough to charge the battery (the runs go through charge, full
// battery with trickle current, discharge in eclipse, and for the unregulated prism an empty battery). After every step the bytes of
// every field of the power and environment states are folded into one FNV-1a hash; the expected hashes
// were recorded from a reviewed run of the step. Any change of a computed value, down to its last
// bit, changes the hash: the step may be made faster, never different.

#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"
#include "power/power.h"
#include "power/power_records.h"
#include "shell/model_defaults.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t steps_3_days = 3 * 1440;  // 60 s steps

// FNV-1a, 64 bits (offset basis 14695981039346656037, prime 1099511628211).
class fnv1a {
public:
    template <class T>
    void add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            h_ ^= b;
            h_ *= 1099511628211ULL;
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ULL;
};

// Every member, one by one (the padding between members carries no value).
void add_state(fnv1a& h)
{
    const pow_state_rec& p = g_pow_state;
    h.add(p.pan_ext_angle_target);
    h.add(p.pan_ext_angle);
    h.add(p.pan_ext_lag_counter);
    h.add(p.pan_ext_moving);
    h.add(p.th_node_temp);
    h.add(p.th_temp_internal);
    h.add(p.pow_cell_eff);
    h.add(p.pow_panel_power);
    h.add(p.pow_array_power);
    h.add(p.bat_soc);
    h.add(p.bat_cell_current);
    h.add(p.bat_cell_voltage);
    h.add(p.bat_power);
    h.add(p.pow_diss_gs_cu);
    h.add(p.pow_diss_bat_cu);
    h.add(p.pow_diss_bat_charge);
    h.add(p.pow_excess_power);
    h.add(p.pow_useful_power);
    h.add(p.pow_diss_cu);
    h.add(p.pow_diss_total);
    h.add(p.bat_charge_time);
    h.add(p.bat_discharge_time);

    const env_state_rec& e = g_env_state;
    h.add(e.env_eclipse);
    h.add(e.env_earth_ang_radius);
    h.add(e.env_cos_sun_earth_sat);
    h.add(e.env_solar_flux);
    h.add(e.env_albedo_current);
    h.add(e.env_ir_current);
    h.add(e.env_albedo_flux);
    h.add(e.env_ir_flux);
    h.add(e.env_cos_sun_nadir);
    h.add(e.env_sun_az);
    h.add(e.env_earth_az);
    h.add(e.env_sun_z);
    h.add(e.env_earth_z);
    h.add(e.env_sun_h);
    h.add(e.env_earth_h);
}

struct run_case {
    const char* name;
    int config;           // 0 external panels, 1 cylinder, 2 square prism
    bool regulated;       // regulated 16 V bus, else the battery string sets the array voltage
    bool tilted;          // inclined orbit, spinning and tilted body
    uint64_t expected;    // hash of the states after every step
};

// Defaults with an array of 20 x 13 cells and a battery at 50 %, then the case's layout.
void set_up(const run_case& c)
{
    set_model_defaults();
    g_cel.cel_nb_series = 20.0f;
    g_cel.cel_nb_parallel = 13.0f;
    g_gst.bat_charge_init = 50.0f;
    if (c.regulated) {
        g_gst.gst_regulated = 1;
        g_gst.gst_bus_voltage = 16.0f;
    }
    if (c.tilted) {
        g_orb.orb_inclination = 51.6;
        g_orb.orb_raan = 30.0;
        g_orb.orb_eccentricity = 0.01;
        g_att_point.att_spin_rate = 0.37;
        g_att_point.att_pitch_deg = 12.0;
        g_att_point.att_roll_deg = -7.0;
    }
    pan_geometry_rec& g = g_pan_geometry;
    g.pan_external = c.config == 0 ? -1 : 0;
    g.pan_body_shape = c.config == 1 ? 2 : 0;
    g.pan_body_face_count = 4;
    for (int i = 0; i < 4; ++i) {
        g.pan_face_azimuth[i] = i * 1.5707963267948966;  // +X, +Y, -X, -Y
        g.pan_face_elevation[i] = 0.0;
    }
    g_sim_control.sim_step = 60;
    init_pow_state();
    g_pow_state.bat_charge_time = 0;
    g_pow_state.bat_discharge_time = 0;
}

uint64_t run_hash(const run_case& c)
{
    set_up(c);
    fnv1a h;
    const double start = g_sim_control.sim_date_start;
    for (int32_t k = 0; k < steps_3_days; ++k) {
        g_sim_control.sim_date_current = start + k * 60.0 / 86400.0;
        run_pow_step();
        add_state(h);
    }
    return h.value();
}

}  // namespace

TEST(PowerRegression, ThreeDaysAt60sHashEveryStepUnchanged)
{
    const run_case cases[] = {
        {"external, unregulated", 0, false, false, 0x7288504174de13b3ULL},
        {"external, regulated, tilted", 0, true, true, 0x0b26d9354ba64bbcULL},
        {"cylinder, unregulated", 1, false, false, 0x9aacd38323a534c6ULL},
        {"cylinder, regulated, tilted", 1, true, true, 0xd24a42b4087c1256ULL},
        {"prism, unregulated", 2, false, false, 0x330acc578aa889d5ULL},
        {"prism, regulated, tilted", 2, true, true, 0xb7a7cb81ec84f2caULL},
    };
    for (const run_case& c : cases) {
        char text[24];
        const uint64_t h = run_hash(c);
        std::snprintf(text, sizeof text, "0x%016" PRIx64, h);
        EXPECT_EQ(h, c.expected) << c.name << ": hash " << text;
    }
}
