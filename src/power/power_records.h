#pragma once
// Power subsystem parameters (cells, thermal models, environment tables, management, battery,
// panel geometry), the values derived from them (face tables, cell efficiency) and the power and
// environment states of the current simulation step.
// Booleans are 16-bit with true = -1.

#include <cstdint>

// Solar cells.
struct cel_rec {
    int16_t cel_type = 0;            // [list index] 0 "AsGa", 1 "Silicium", 2 "Autre"
    float cel_isc = 0.0f;            // [A] short-circuit current of one cell at cel_temp_ref
    float cel_imp = 0.0f;            // [A] maximum-power current of one cell at cel_temp_ref
    float cel_voc = 0.0f;            // [V] open-circuit voltage of one cell at cel_temp_ref
    float cel_vmp = 0.0f;            // [V] maximum-power voltage of one cell at cel_temp_ref
    float cel_disc_dt = 0.0f;        // [A/degC] temperature slope of Isc
    float cel_dimp_dt = 0.0f;        // [A/degC] temperature slope of Imp
    float cel_dvoc_dt = 0.0f;        // [V/degC] temperature slope of Voc
    float cel_dvmp_dt = 0.0f;        // [V/degC] temperature slope of Vmp
    float cel_isc_ratio = 0.0f;      // [-] end-of-life factor Isc/Isc0
    float cel_imp_ratio = 0.0f;      // [-] end-of-life factor Imp/Imp0
    float cel_voc_ratio = 0.0f;      // [-] end-of-life factor Voc/Voc0
    float cel_vmp_ratio = 0.0f;      // [-] end-of-life factor Vmp/Vmp0
    float cel_nb_series = 0.0f;      // [count] cells in series per string
    float cel_nb_parallel = 0.0f;    // [count] strings in parallel
    float cel_surface = 0.0f;        // [cm2] area of one cell
    float cel_temp_ref = 0.0f;       // [degC] reference temperature of the cell data
    float cel_incidence_div = 0.0f;  // [deg] incidence up to which the response follows the cosine
    float cel_incidence_max = 0.0f;  // [deg] incidence beyond which the cell gives nothing
    float cel_eff = 0.0f;            // [fraction of 1368 W/m2] efficiency of one cell, display only
};

// Thermal model of the external panels. Surfaces 0 panel front, 1 panel back, 2..7 body faces
// (+X, +Y, -X, -Y, +Z, -Z); nodes 0 panels, 1 unused, 2..7 body faces, 8 central body.
struct thex_rec {
    float thex_panel_area = 0.0f;      // [m2] area of one external panel
    float thex_body_face_area = 0.0f;  // [m2] area of one face of the central body
    int32_t th_date_init = 0;          // [whole day count since 1950-01-01] start of the coating ageing
    float thex_alpha_init[8] = {};     // [-] solar absorptivity of each surface at th_date_init
    float thex_alpha_lim[8] = {};      // [-] limit absorptivity reached by ageing
    int32_t thex_t99[8] = {};          // [h] time to cover 99 % of the absorptivity drift
    float thex_epsilon[8] = {};        // [-] infrared emissivity of each surface
    float thex_mass[9] = {};           // [kg/m2] nodes 0, 2..7 mass per area; [kg] node 8 mass
    float thex_cspec[9] = {};          // [J/(kg K)] specific heat of each node
    float thex_cond[6] = {};           // [W/(m2 K)] conductive coupling face node k+2 <-> node 8
    float thex_rad[6] = {};            // [-] radiative coupling factor face node k+2 <-> node 8
    float thex_temp_init[9] = {};      // [degC] initial node temperatures
};

// Thermal models of the body-mounted panels. Groups 0 lateral faces or cylinder sectors,
// 1 upper end face, 2 lower end face.
struct thbd_rec {
    float thbd_alpha_init[3] = {};     // [-] solar absorptivity of the group at th_date_init
    float thbd_alpha_lim[3] = {};      // [-] limit absorptivity
    int32_t thbd_t99[3] = {};          // [h] time to 99 % of the absorptivity drift
    float thbd_epsilon[3] = {};        // [-] infrared emissivity
    float thbd_mass[3] = {};           // [kg/m2] mass per area of the group (of each of its faces)
    float thbd_cspec[3] = {};          // [J/(kg K)] specific heat of the group
    float thbd_cond[3] = {};           // [W/(m2 K)] conductive coupling with the internal node
    float thbd_rad[3] = {};            // [-] radiative coupling factor with the internal node
    float thbd_temp_init[3] = {};      // [degC] initial temperature of the group
    float thbd_cond_cyl = 0.0f;        // [W/K] conductance between neighbouring cylinder sectors
    float thbd_int_mass = 0.0f;        // [kg] mass of the internal node
    float thbd_int_cspec = 0.0f;       // [J/(kg K)] specific heat of the internal node
    float thbd_int_temp_init = 0.0f;   // [degC] initial temperature of the internal node
};

// Monthly Earth environment and the Sun's output.
struct env_rec {
    float env_albedo_month[12] = {};      // [-] Earth albedo coefficient, January = 0
    float env_ir_month[12] = {};          // [W/m2] Earth infrared flux, January = 0
    double env_solar_luminosity = 0.0;    // [W] total power radiated by the Sun
};

// Power management, with the battery charge settings it uses.
struct gst_rec {
    float gst_power_demand[2] = {};       // [W] users' demand: 0 sunlight, 1 eclipse
    float gst_power_dissip_pct[2] = {};   // [%] share of the demand dissipated as heat: 0 sunlight, 1 eclipse
    float gst_eff_gs_cu = 0.0f;           // [%] efficiency solar array -> users
    float gst_eff_bat_cu = 0.0f;          // [%] efficiency battery -> users
    float gst_bus_voltage = 0.0f;         // [V] bus voltage held when the bus is regulated
    int16_t gst_regulated = 0;            // [-] 1 regulated bus, 0 unregulated
    float bat_charge_imax = 0.0f;         // [A per cell] maximum charge current
    float bat_charge_init = 0.0f;         // [% of nominal capacity] state of charge at the start of a run
    float bat_charge_vmax = 0.0f;         // [V per cell] maximum charge voltage
    float bat_recharge_coef = 0.0f;       // [-] charged capacity / discharged capacity
    float bat_trickle_current = 0.0f;     // [A per cell] current held when the battery is full
};

// Battery. A curve point holds [0] level (%), [1] level per degC (%/degC), [2] level per decade
// of I/Cnom (%), [3] cell voltage (V), [4] voltage per degC (V/degC), [5] voltage per decade of I/Cnom (V).
struct bat_rec {
    uint8_t bat_type = 0;               // [list index] 0 Ni-Cd, 1 Ni-H2, 2 Li-Ion, 3 generic
    uint8_t bat_cells_series = 0;       // [count] cells in series
    uint8_t bat_cells_parallel = 0;     // [count] strings in parallel
    float bat_capacity_nom = 0.0f;      // [Ah] nominal capacity of one cell
    float bat_ch_pt0[6] = {};           // [see above] charge curve point 0
    float bat_ch_pt1[6] = {};           // [see above] charge curve point 1
    float bat_ch_pt2[6] = {};           // [see above] charge curve point 2
    float bat_ch_pt3[6] = {};           // [see above] charge curve point 3
    float bat_dch_pt0[6] = {};          // [see above] discharge curve point 0
    float bat_dch_pt1[6] = {};          // [see above] discharge curve point 1
    float bat_dch_pt2[6] = {};          // [see above] discharge curve point 2
    float bat_dch_pt3[6] = {};          // [see above] discharge curve point 3
    float bat_cmax_ratio = 0.0f;        // [-] usable / nominal capacity at rates of 0.1 and below
    float bat_c10_ratio = 0.0f;         // [-] usable / nominal capacity at rate 10
    float bat_temp_min = 0.0f;          // [degC] temperature where the usable capacity is bat_cmin_pct
    float bat_cmin_pct = 0.0f;          // [%] usable capacity at bat_temp_min
    float bat_temp_999 = 0.0f;          // [degC] temperature where the usable capacity reaches 99.9 %
    float bat_selfdis_tau0 = 0.0f;      // [days] self-discharge time constant at 0 degC
    float bat_selfdis_tau50 = 0.0f;     // [days] self-discharge time constant at 50 degC
};

// Panel geometry and external panel drive.
struct pan_geometry_rec {
    int16_t pan_external = 0;           // [bool, true = -1] orientable external panels, else body-mounted
    int16_t pan_body_shape = 0;         // [list index] 0 square prism, 1 hexagonal prism, 2 cylinder
    float pan_body_height = 0.0f;       // [m] height of the body
    float pan_body_width = 0.0f;        // [m] side of a prism face or diameter of the cylinder
    int16_t pan_ext_fixed = 0;          // [bool, true = -1] external panels cannot tilt
    float pan_ext_angle_init = 0.0f;    // [deg] initial orientation of the external panels
    float pan_ext_gap = 0.0f;           // [deg] admissible pointing gap before the drive reacts
    int32_t pan_ext_lag = 0;            // [s] response delay of the drive
    float pan_ext_omega = 0.0f;         // [deg/s] angular speed of the drive
    int16_t pan_body_face_count = 0;    // [count] derived: 4 square prism, 6 hexagonal prism
    double pan_face_azimuth[10] = {};   // [rad] derived: azimuth of lateral face normal i, body frame
    double pan_face_elevation[10] = {}; // [rad] derived: elevation of lateral face normal i, body frame
};

// Environment at the current date (body frame directions).
struct env_state_rec {
    int16_t env_eclipse = 0;             // [bool, true = -1] satellite in the Earth's shadow
    double env_earth_ang_radius = 0.0;   // [rad] angular radius of the Earth seen from the satellite
    double env_cos_sun_earth_sat = 0.0;  // [-] cosine of the Sun-satellite angle at the Earth's centre
    float env_solar_flux = 0.0f;         // [W/m2] direct solar flux at the satellite
    float env_albedo_current = 0.0f;     // [-] albedo coefficient of the month of the date
    float env_ir_current = 0.0f;         // [W/m2] Earth infrared flux of the month
    double env_albedo_flux = 0.0;        // [W/m2] albedo flux before the view factor
    double env_ir_flux = 0.0;            // [W/m2] Earth infrared flux before the view factor
    double env_cos_sun_nadir = 0.0;      // [-] cosine of the angle between Sun and nadir directions
    double env_sun_az = 0.0;             // [rad] azimuth of the Sun direction, body frame, (-pi/2, 3pi/2]
    double env_earth_az = 0.0;           // [rad] azimuth of the nadir direction, body frame, (-pi/2, 3pi/2]
    double env_sun_z = 0.0;              // [-] z component of the unit Sun vector, body frame
    double env_earth_z = 0.0;            // [-] z component of the unit nadir vector, body frame
    double env_sun_h = 0.0;              // [-] horizontal part sqrt(1 - z^2) of the Sun vector
    double env_earth_h = 0.0;            // [-] horizontal part sqrt(1 - z^2) of the nadir vector
};

// Power state kept from step to step.
struct pow_state_rec {
    double pan_ext_angle_target = 0.0;   // [rad] orientation of maximum flux, 999.0 = undefined
    double pan_ext_angle = 0.0;          // [rad] current orientation of the external panels, [-pi, pi]
    int32_t pan_ext_lag_counter = 0;     // [s] remaining response delay, -1 = idle
    int16_t pan_ext_moving = 0;          // [bool, true = -1] drive turning
    double th_node_temp[39] = {};        // [K] thermal node temperatures, layout by panel configuration
    double th_temp_internal = 0.0;       // [degC] battery temperature for the next step
    float pow_cell_eff[36] = {};         // [fraction] cell efficiency of panel 0, face i or sector i
    double pow_panel_power[36] = {};     // [W] electrical power of panel 0, face i or sector i
    double pow_array_power = 0.0;        // [W] total power of the solar array
    double bat_soc = 0.0;                // [-] battery state of charge, 0 empty .. 1 full
    double bat_cell_current = 0.0;       // [A] current of one cell, charge or discharge, >= 0
    double bat_cell_voltage = 0.0;       // [V] voltage of one cell
    double bat_power = 0.0;              // [W] battery power: > 0 discharging, < 0 charging
    double pow_diss_gs_cu = 0.0;         // [W] loss of the array -> users transfer
    double pow_diss_bat_cu = 0.0;        // [W] loss of the battery -> users transfer
    double pow_diss_bat_charge = 0.0;    // [W] loss of the recharge
    double pow_excess_power = 0.0;       // [W] balance after the demand: < 0 deficit, > 0 surplus
    double pow_useful_power = 0.0;       // [W] power delivered to the users
    double pow_diss_cu = 0.0;            // [W] power dissipated by the users
    double pow_diss_total = 0.0;         // [W] total power dissipated inside the satellite
    int32_t bat_charge_time = 0;         // [s] time spent charging since the last full charge
    int32_t bat_discharge_time = 0;      // [s] time spent discharging since the last charge step
};

extern cel_rec g_cel;
extern thex_rec g_thex;
extern thbd_rec g_thbd;
extern env_rec g_env;
extern gst_rec g_gst;
extern bat_rec g_bat;
extern pan_geometry_rec g_pan_geometry;
extern env_state_rec g_env_state;
extern pow_state_rec g_pow_state;

extern int16_t cel_eol;  // [bool, true = -1] end-of-life cell option; not saved in the energy project

// Lateral faces of a prism body from its shape: 4 faces 90 degrees apart (square prism), 6 faces 60
// degrees apart (hexagonal prism), the face step being the whole part of 361 / n degrees, all at
// elevation 0. Another shape (the cylinder, whose model has no face table) leaves the count and the
// tables as they are; faces beyond the count keep their values.
void derive_pan_face_tables(pan_geometry_rec& pan);

// Efficiency of one cell at its maximum-power point at the reference temperature (cel_eff):
// Vmp Imp / (1368 W/m2 x cell area), the end-of-life factors of Vmp and Imp applied when eol.
float compute_cel_nominal_efficiency(bool eol);
// The efficiency shown by the power configuration: cel_eff = compute_cel_nominal_efficiency for the
// option cel_eol, derived at start-up, when a project is read and when the option changes.
void derive_cel_eff();
