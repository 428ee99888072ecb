/*
 * Builds the bus, power and battery groups at fixed positions and binds each box to its member of
 * g_gst, so a commit writes the record directly. Four fields (the demand of each period, the
 * battery efficiency and the maximum charge current) commit within the rules between parameters.
 * For them, a value outside the domain is refused with the range every rule accepts, and a commit
 * that breaks a rule is taken back with the rule's message. refresh copies the record back into
 * the boxes and the regulation option. The option's handler writes the flag unless a refresh is
 * running, and in both cases it enables the voltage box only for a regulated bus.
 */
#include "power_conf/power_conf_management_tab_widget.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/utilitaires.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power_conf/power_conf_fields_gui.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

const label_opts wrapped{.wrap = true};

// Every value is stored as the energy project's text gives it back.
void bind_in(QLineEdit* box, float& var, const num_domain& d)
{
    // Used for the fields that no rule between parameters reads; the others go through
    // bind_field_in_rules.
    bind_field(box, var, stored_as(pow_file_value, in_domain<float>(d)), enter_key::ignored);
}

}  // namespace

power_conf_management_tab::power_conf_management_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf_management_tab"));
    build_ui();
}

void power_conf_management_tab::build_ui()
{
    // The same tip serves the caption and its box.
    const QString tip_gs =
        QStringLiteral("Rendement du transfert de puissance entre le Generateur Solaire et la Charge Utile");

    // Bus architecture.
    auto* arch = new QGroupBox(QStringLiteral("Architecture/Distribution "), this);
    arch->setObjectName(QStringLiteral("z_frm_arch"));
    arch->setGeometry(10, 10, 350, 200);
    // Both options have the group as parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    gst_opt_regul[0] = new QRadioButton(QStringLiteral("Régulée"), arch);
    gst_opt_regul[0]->setObjectName(QStringLiteral("gst_opt_regul_0"));
    gst_opt_regul[0]->setGeometry(14, 26, 120, 22);
    gst_opt_regul[1] = new QRadioButton(QStringLiteral("Non régulée"), arch);
    gst_opt_regul[1]->setObjectName(QStringLiteral("gst_opt_regul_1"));
    gst_opt_regul[1]->setGeometry(14, 54, 120, 22);
    make_label(arch, QStringLiteral("Tension"), QRect(150, 28, 80, 20), wrapped);
    gst_txt_Vregul = make_box(arch, QStringLiteral("gst_txt_Vregul"), QRect(240, 26, 90, 24));
    QLabel* l_gs = make_label(arch, QStringLiteral("Rendement GS/CU (%)"), QRect(14, 100, 210, 20), wrapped);
    l_gs->setToolTip(tip_gs);
    gst_txt_rendgs = make_box(arch, QStringLiteral("gst_txt_rendgs"), QRect(240, 98, 90, 24));
    gst_txt_rendgs->setToolTip(tip_gs);
    QLabel* l_bat = make_label(arch, QStringLiteral("Rendement BAT/CU (%)"), QRect(14, 140, 210, 20), wrapped);
    l_bat->setToolTip(
        QStringLiteral("Rendement du transfert de puissance entre la Batterie et la Charge Utile"));
    gst_txt_rendbat = make_box(arch, QStringLiteral("gst_txt_rendbat"), QRect(240, 138, 90, 24));
    gst_txt_rendbat->setToolTip(
        QStringLiteral("Rendement du transfert de puissance entre les batteries et la Charge Utile"));

    // Power demanded and dissipated, sunlight and eclipse.
    auto* power = new QGroupBox(QStringLiteral("Puissance"), this);
    power->setObjectName(QStringLiteral("z_frm_puissance"));
    power->setGeometry(10, 220, 350, 180);
    make_label(power, QStringLiteral("Demandée (W)"), QRect(14, 70, 110, 20), wrapped);
    make_label(power, QStringLiteral("Dissipée (%)"), QRect(14, 120, 110, 20), wrapped);
    const QString period[2] = {QStringLiteral("Jour"), QStringLiteral("Eclipse ")};
    // Column 0 is sunlight and 1 is eclipse; i is also the index into gst_power_demand and
    // gst_power_dissip_pct that each box edits.
    for (int i = 0; i < 2; ++i) {
        auto* f = new QGroupBox(period[i], power);
        f->setObjectName(QStringLiteral("z_frm_periode_%1").arg(i));
        f->setGeometry(130 + 108 * i, 24, 100, 140);
        gst_txt_pdem[i] = make_box(f, QStringLiteral("gst_txt_pdem_%1").arg(i), QRect(8, 42, 84, 24));
        gst_txt_diss[i] = make_box(f, QStringLiteral("gst_txt_diss_%1").arg(i), QRect(8, 92, 84, 24));
    }

    // Battery management.
    auto* bat = new QGroupBox(QStringLiteral("Gestion batteries"), this);
    bat->setObjectName(QStringLiteral("z_frm_batteries"));
    bat->setGeometry(370, 10, 370, 250);
    make_label(bat, QStringLiteral("Charge initiale (%)"), QRect(14, 30, 252, 20), wrapped);
    gst_txt_chini = make_box(bat, QStringLiteral("gst_txt_chini"), QRect(270, 28, 86, 24));
    QLabel* l_vmax =
        make_label(bat, QStringLiteral("Tension de charge maximum (V/accu)"), QRect(14, 70, 252, 20), wrapped);
    l_vmax->setToolTip(QStringLiteral("Voltage fixé par le régulateur shunt"));
    gst_txt_chvmax = make_box(bat, QStringLiteral("gst_txt_chvmax"), QRect(270, 68, 86, 24));
    gst_txt_chvmax->setToolTip(QStringLiteral("Tension fixée par le régulateur shunt"));
    make_label(bat, QStringLiteral("Courant de charge maximum (A/accu)"), QRect(14, 110, 252, 20), wrapped);
    gst_txt_ichmax = make_box(bat, QStringLiteral("gst_txt_ichmax"), QRect(270, 108, 86, 24));
    make_label(bat, QStringLiteral("Courant d'entretien (A/accu)"), QRect(14, 150, 252, 20), wrapped);
    gst_txt_cour_ent = make_box(bat, QStringLiteral("gst_txt_cour_ent"), QRect(270, 148, 86, 24));
    QLabel* l_k = make_label(bat, QStringLiteral("Coefficient de recharge"), QRect(14, 190, 252, 20), wrapped);
    l_k->setToolTip(QStringLiteral("Capacité chargée/Capacité déchargée"));
    gst_txt_kcharge = make_box(bat, QStringLiteral("gst_txt_kcharge"), QRect(270, 188, 86, 24));
    gst_txt_kcharge->setToolTip(QStringLiteral("Capacité chargée/Capacité déchargée"));

    for (int i = 0; i < 2; ++i) {
        // Only the option turned on runs the handler, so a switch runs it once, not once per
        // toggled signal.
        connect(gst_opt_regul[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                gst_opt_regul_Click(i);
            }
        });
        // The demand drawn from the battery is dissipated on board: it enters the inside node's heat rule;
        // it also sets the highest rate at which the discharge curve is taken.
        bind_field_in_rules(gst_txt_pdem[i], g_gst.gst_power_demand[i],
                            stored_as(pow_file_value, in_domain_within_rules(pow_dom::power_demand, [i] {
                                          return &g_gst.gst_power_demand[i];
                                      })),
                            enter_key::ignored);
        bind_in(gst_txt_diss[i], g_gst.gst_power_dissip_pct[i], pow_dom::percent);
    }
    gst_rec& g = g_gst;
    bind_in(gst_txt_Vregul, g.gst_bus_voltage, pow_dom::bus_voltage);
    bind_in(gst_txt_rendgs, g.gst_eff_gs_cu, pow_dom::percent);
    // The battery efficiency is read by the rules, so an out-of-domain value is refused with the
    // range every rule accepts within the domain.
    bind_field_in_rules(gst_txt_rendbat, g.gst_eff_bat_cu,
                        stored_as(pow_file_value,
                                  in_domain_within_rules(pow_dom::bat_efficiency, [] { return &g_gst.gst_eff_bat_cu; })),
                        enter_key::ignored);
    bind_in(gst_txt_chini, g.bat_charge_init, pow_dom::percent);
    bind_in(gst_txt_chvmax, g.bat_charge_vmax, pow_dom::charge_vmax);
    // The maximum charge current sets the highest rate at which the charge curve is taken.
    bind_field_in_rules(gst_txt_ichmax, g.bat_charge_imax,
                        stored_as(pow_file_value,
                                  in_domain_within_rules(pow_dom::charge_imax, [] { return &g_gst.bat_charge_imax; })),
                        enter_key::ignored);
    bind_in(gst_txt_cour_ent, g.bat_trickle_current, pow_dom::trickle_current);
    bind_in(gst_txt_kcharge, g.bat_recharge_coef, pow_dom::recharge_coef);
}

void power_conf_management_tab::refresh()
{
    const gst_rec& g = g_gst;
    gst_txt_chvmax->setText(general_text(g.bat_charge_vmax));
    gst_txt_kcharge->setText(general_text(g.bat_recharge_coef));
    gst_txt_ichmax->setText(general_text(g.bat_charge_imax));
    gst_txt_chini->setText(general_text(g.bat_charge_init));
    gst_txt_cour_ent->setText(general_text(g.bat_trickle_current));
    for (int i = 0; i < 2; ++i) {
        gst_txt_pdem[i]->setText(general_text(g.gst_power_demand[i]));
        gst_txt_diss[i]->setText(general_text(g.gst_power_dissip_pct[i]));
    }
    gst_txt_rendgs->setText(general_text(g.gst_eff_gs_cu));
    gst_txt_Vregul->setText(general_text(g.gst_bus_voltage));
    gst_txt_rendbat->setText(general_text(g.gst_eff_bat_cu));
    // The option the model uses: any non-zero flag is a regulated bus. An option of an exclusive pair is
    // deselected by selecting the other one; the option's handler then only displays.
    const bool regulated = g.gst_regulated != 0;
    // refreshing_ is raised only from here until the return, after the boxes are filled, so that
    // only the option change is covered.
    const QScopedValueRollback<bool> filling(refreshing_, true);
    gst_opt_regul[regulated ? 0 : 1]->setChecked(true);
    // Also written here, since toggled is not emitted when the option is already checked.
    gst_txt_Vregul->setEnabled(regulated);
}

void power_conf_management_tab::gst_opt_regul_Click(int /*index*/)
{
    const bool regulated = gst_opt_regul[0]->isChecked();
    // A click writes 1 or 0. During a refresh the flag is left as stored, so a non-zero value such
    // as -1 is not turned into 1.
    if (!refreshing_) {
        g_gst.gst_regulated = regulated ? int16_t(1) : int16_t(0);
    }
    gst_txt_Vregul->setEnabled(regulated);
}
