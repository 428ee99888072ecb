#pragma once
// The cell and battery types the power configuration offers with their data: choosing a type loads
// its preset into the cell or battery record; the start-up values are those of type 0. Types without
// a preset ("Autre" cells, "Générique" batteries) keep the values typed.

#include <cstdint>

// Cell data at the reference temperature and its temperature slopes.
struct cel_preset {
    float isc, imp, voc, vmp;                  // [A, A, V, V] short-circuit, maximum-power and open-circuit points
    float disc_dt, dimp_dt, dvoc_dt, dvmp_dt;  // [A/degC, A/degC, V/degC, V/degC] slopes of those values
    float surface;                             // [cm2] cell area
    float eff;                                 // [-] efficiency shown with the preset: Vmp Imp / (1368 W/m2 x area)
};

// Battery characteristic points c0..c3 (charge) and d0..d3 (discharge), each level %, dC/dT %/degC,
// dC/dlog(Ic) %, V, dV/dT V/degC, dV/dlog(Ic) V, then the capacity, self-discharge and charge laws.
struct bat_preset {
    float ch[4][6];
    float dch[4][6];
    float cmax_ratio;     // [-] maximum capacity over the nominal one
    float c10_ratio;      // [-] capacity at a tenth of the nominal current over the nominal one
    float temp_min;       // [degC] temperature of no available capacity
    float cmin_pct;       // [%] lowest available capacity
    float temp_999;       // [degC] temperature of full available capacity
    float tau0, tau50;    // [days] self-discharge time constants at 0 and 50 degC
    float recharge_coef;  // [-] charged capacity over discharged capacity
    float charge_vmax;    // [V] maximum cell voltage in charge
};

// Cell types 0 "AsGa" and 1 "Silicium" have a preset; type 2 "Autre" none.
constexpr int cel_preset_count = 2;
// Battery types 0 "Nickel-Cadmium" and 1 "Nickel-Hydrogène" (the nickel preset) and 2 "Lithium-Ion";
// type 3 "Générique" none.
constexpr int bat_preset_count = 3;

// The preset of a type that has one (0 <= type < the count).
const cel_preset& cel_preset_of(int type);
const bat_preset& bat_preset_of(int type);

// Loads the preset of cell type `type` into g_cel (data, slopes, area and the efficiency shown);
// nothing for a type without one.
void apply_cel_preset(int type);
// Loads the preset of battery type `type` into g_bat (points, capacity and self-discharge laws) and
// g_gst (recharge coefficient, charge voltage limit); nothing for a type without one. The cell counts
// and the nominal capacity are not touched.
void apply_bat_preset(int type);
