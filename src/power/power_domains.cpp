#include "power/power_domains.h"

#include "common/utilitaires.h"

namespace {

// Walks the parameters in file order and keeps the first one refused.
class fault_finder {
public:
    const void* fault = nullptr;

    template <class T>
    void in(const T& v, const num_domain& d)
    {
        if (!fault && !d.contains(static_cast<double>(v))) {
            fault = &v;
        }
    }
    template <class T, int N>
    void all(const T (&a)[N], const num_domain& d)
    {
        for (const T& v : a) {
            in(v, d);
        }
    }
    // A rule between two fields, reported on the second.
    template <class T>
    void rule(bool holds, const T& later)
    {
        if (!fault && !holds) {
            fault = &later;
        }
    }
};

}  // namespace

const void* pow_params_fault(const pow_params& p)
{
    using namespace pow_dom;
    fault_finder f;

    const cel_rec& c = p.cel;
    f.in(c.cel_type, cel_type);
    for (const float* v : {&c.cel_isc, &c.cel_imp, &c.cel_voc, &c.cel_vmp}) {
        f.in(*v, cel_iv_stored);
    }
    for (const float* v : {&c.cel_disc_dt, &c.cel_dimp_dt, &c.cel_dvoc_dt, &c.cel_dvmp_dt}) {
        f.in(*v, cel_slope);
    }
    for (const float* v : {&c.cel_isc_ratio, &c.cel_imp_ratio, &c.cel_voc_ratio, &c.cel_vmp_ratio}) {
        f.in(*v, cel_ratio_stored);
    }
    f.in(c.cel_nb_series, cel_count);
    f.in(c.cel_nb_parallel, cel_count);
    f.in(c.cel_surface, cel_surface);
    f.in(c.cel_temp_ref, temperature);
    f.in(c.cel_incidence_div, cel_incidence);
    f.in(c.cel_incidence_max, cel_incidence);
    f.rule(c.cel_incidence_div < c.cel_incidence_max, c.cel_incidence_max);

    // External panels: surfaces 0..7, nodes 0 and 2..8 (node 1 is no node: its values are kept as read).
    const thex_rec& x = p.thex;
    f.in(x.thex_panel_area, area);
    f.in(x.thex_body_face_area, area);
    f.in(x.th_date_init, th_date_init);
    f.all(x.thex_alpha_init, alpha_init);
    f.all(x.thex_alpha_lim, alpha_lim);
    f.all(x.thex_epsilon, unit);
    f.all(x.thex_t99, t99);
    f.all(x.thex_cond, positive);
    f.all(x.thex_rad, positive);
    for (int n = 0; n < 9; ++n) {
        const num_domain& node = n == 1 ? non_negative : positive;
        f.in(x.thex_mass[n], node);
        f.in(x.thex_cspec[n], node);
        f.in(x.thex_temp_init[n], temperature);
    }
    for (int i = 0; i < 8; ++i) {
        f.rule(x.thex_alpha_init[i] < x.thex_alpha_lim[i], x.thex_alpha_lim[i]);
    }

    const thbd_rec& b = p.thbd;
    f.all(b.thbd_cond, positive);
    f.all(b.thbd_temp_init, temperature);
    f.all(b.thbd_alpha_init, alpha_init);
    f.all(b.thbd_alpha_lim, alpha_lim);
    f.all(b.thbd_t99, t99);
    f.all(b.thbd_epsilon, unit);
    f.all(b.thbd_cspec, positive);
    f.all(b.thbd_mass, positive);
    f.all(b.thbd_rad, positive);
    f.in(b.thbd_int_mass, positive);
    f.in(b.thbd_int_cspec, positive);
    f.in(b.thbd_int_temp_init, temperature);
    f.in(b.thbd_cond_cyl, non_negative);
    for (int g = 0; g < 3; ++g) {
        f.rule(b.thbd_alpha_init[g] < b.thbd_alpha_lim[g], b.thbd_alpha_lim[g]);
    }

    f.all(p.env.env_albedo_month, albedo);
    f.all(p.env.env_ir_month, earth_ir);
    f.in(p.env.env_solar_luminosity, solar_luminosity);

    const gst_rec& g = p.gst;
    f.in(g.bat_charge_init, percent);
    f.in(g.bat_charge_vmax, charge_vmax);
    f.in(g.bat_trickle_current, trickle_current);
    f.in(g.bat_charge_imax, charge_imax);
    f.in(g.bat_recharge_coef, recharge_coef);
    f.in(g.gst_eff_bat_cu, percent);
    f.in(g.gst_eff_gs_cu, percent);
    if (g.gst_bus_voltage != 0) {  // 0 is the start-up value: no voltage set yet
        f.in(g.gst_bus_voltage, bus_voltage);
    }
    for (int i = 0; i < 2; ++i) {
        f.in(g.gst_power_demand[i], power_demand);
        f.in(g.gst_power_dissip_pct[i], percent);
    }
    f.in(g.gst_regulated, regulated);

    const bat_rec& t = p.bat;
    f.in(t.bat_type, bat_type);
    f.in(t.bat_cells_series, bat_cells);
    f.in(t.bat_cells_parallel, bat_cells);
    f.in(t.bat_capacity_nom, bat_capacity);
    const float* const charge[4] = {t.bat_ch_pt0, t.bat_ch_pt1, t.bat_ch_pt2, t.bat_ch_pt3};
    const float* const discharge[4] = {t.bat_dch_pt0, t.bat_dch_pt1, t.bat_dch_pt2, t.bat_dch_pt3};
    for (const auto* curve : {charge, discharge}) {
        for (int i = 0; i < 4; ++i) {
            const float* pt = curve[i];
            f.in(pt[0], bat_level);
            for (int k : {1, 2, 4, 5}) {
                f.in(pt[k], bat_coef[k]);
            }
            f.in(pt[3], curve == charge && i == 2 ? bat_voltage_ch2 : bat_voltage);
            if (i > 0) {
                f.rule(curve[i - 1][0] < pt[0], pt[0]);
            }
        }
    }
    f.in(t.bat_cmax_ratio, bat_cmax_ratio);
    f.in(t.bat_c10_ratio, bat_c10_ratio);
    f.in(t.bat_cmin_pct, bat_cmin_pct);
    f.in(t.bat_temp_999, temperature);
    f.in(t.bat_temp_min, temperature);
    f.rule(t.bat_temp_min != t.bat_temp_999, t.bat_temp_min);
    f.in(t.bat_selfdis_tau0, bat_tau);
    f.in(t.bat_selfdis_tau50, bat_tau);
    f.rule(t.bat_selfdis_tau50 <= t.bat_selfdis_tau0, t.bat_selfdis_tau50);

    const pan_geometry_rec& n = p.pan;
    f.in(n.pan_body_shape, body_shape);
    f.in(n.pan_body_height, body_size);
    f.in(n.pan_body_width, body_size);
    f.in(n.pan_ext_angle_init, ext_angle);
    f.in(n.pan_ext_gap, ext_gap);
    f.in(n.pan_ext_lag, ext_lag);
    f.in(n.pan_ext_omega, ext_omega);

    f.in(p.date_start, day_count_domain);
    f.in(p.date_end, day_count_domain);
    f.rule(p.date_start <= p.date_end, p.date_end);
    f.in(p.step, sim_step);
    return f.fault;
}
