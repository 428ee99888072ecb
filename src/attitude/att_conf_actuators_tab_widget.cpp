/*
 * Builds the actuator configuration tab and keeps it in step with the global attitude record
 * g_att. The tab has frames for torquer residual dipoles, jet torques, reaction wheel inertias and
 * rates, and damper masses, distances, damping and stiffness, and each line edit is bound to one
 * g_att field. Dipole and jet entries are limited into their domains. Wheel and damper entries
 * keep the stored value when outside their domain, and otherwise call on_model_changed. Two option
 * boxes open the wheel and damper fields; unchecking one zeroes its g_att values, unless a run
 * refuses it.
 */
#include "attitude/att_conf_actuators_tab_widget.h"

#include "attitude/att_domains.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

att_conf_actuators_tab::att_conf_actuators_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("att_conf_actuators_tab"));
    build_ui();
}

void att_conf_actuators_tab::build_ui()
{
    // Axis suffixes shared by the captions and the object names of the three rows in each frame.
    static const char* const xyz[3] = {"x", "y", "z"};
    const QString tip = QStringLiteral("par rapport à la position du centre masse du corps central");

    // Magnetic torquers.
    auto* mtq = new QGroupBox(QStringLiteral("Magnétocoupleurs"), this);
    mtq->setGeometry(4, 4, 284, 104);
    for (int i = 0; i < 3; ++i) {
        // Rows are 26 px apart and each caption sits 2 px below its box's top so the texts line
        // up; row i = 1 puts the caption at y = 48 and the box at y = 46.
        make_label(mtq, QStringLiteral("Dipole résiduel %1").arg(QLatin1String(xyz[i])), QRect(8, 22 + 26 * i, 112, 22));
        dip_act[i] = make_box(mtq, QStringLiteral("dip_%1_act").arg(QLatin1String(xyz[i])),
                              QRect(124, 20 + 26 * i, 96, 24));
        make_label(mtq, QStringLiteral("A.m²"), QRect(226, 22 + 26 * i, 50, 22));
    }

    // Jets.
    auto* jet = new QGroupBox(QStringLiteral("Tuyères"), this);
    jet->setGeometry(292, 4, 284, 104);
    for (int i = 0; i < 3; ++i) {
        make_label(jet, QStringLiteral("Moment %1").arg(QLatin1String(xyz[i])), QRect(8, 22 + 26 * i, 100, 22));
        jets[i] = make_box(jet, QStringLiteral("txt_jets_%1").arg(QLatin1String(xyz[i])), QRect(112, 20 + 26 * i, 96, 24));
        make_label(jet, QStringLiteral("N.m"), QRect(214, 22 + 26 * i, 50, 22));
    }

    // Reaction wheels; each option box sits just left of its frame caption.
    auto* wheels = new QGroupBox(QStringLiteral("Roues d'inertie"), this);
    wheels->setGeometry(24, 112, 552, 108);
    // The box is a child of the tab, not of the frame, so it can sit left of the frame: x 6..22
    // ends just before the frame's left edge at 24, at the frame's top y = 112.
    chk_roue = new QCheckBox(this);
    chk_roue->setObjectName(QStringLiteral("chk_roue"));
    chk_roue->setGeometry(6, 112, 16, 16);
    make_label(wheels, QStringLiteral("(Stabilisation gyroscopique) -> active et passive"), QRect(10, 18, 400, 18));
    for (int i = 0; i < 3; ++i) {
        const int y = 38 + 22 * i;
        make_label(wheels, QStringLiteral("Ir%1").arg(QLatin1String(xyz[i])), QRect(10, y + 2, 30, 20));
        txt_JR[i] = make_box(wheels, QStringLiteral("txt_JR%1").arg(i + 1), QRect(44, y, 96, 22));
        make_label(wheels, QStringLiteral("kg m²"), QRect(146, y + 2, 60, 20));
        make_label(wheels, QStringLiteral("Ω"), QRect(280, y + 2, 14, 20));
        make_label(wheels, QStringLiteral("r%1").arg(QLatin1String(xyz[i])), QRect(294, y + 6, 20, 18));
        txt_OM[i] = make_box(wheels, QStringLiteral("txt_OM%1").arg(i + 1), QRect(318, y, 96, 22));
        make_label(wheels, QStringLiteral("deg/s"), QRect(420, y + 2, 60, 20));
    }

    // Dampers.
    auto* damp = new QGroupBox(QStringLiteral("Amortisseurs"), this);
    damp->setGeometry(24, 224, 552, 94);
    chk_damp = new QCheckBox(this);
    chk_damp->setObjectName(QStringLiteral("chk_damp"));
    chk_damp->setGeometry(6, 224, 16, 16);
    struct column {
        const char* label;
        const char* name;
        const char* unit;
        QLineEdit** fields;
    };
    // Each column holds a pointer to a member array, so the loop below fills txt_md, txt_ld, txt_c
    // and txt_k through fields[i].
    const column cols[4] = {{"M", "txt_md", "kg", txt_md},
                            {"D", "txt_ld", "m", txt_ld},
                            {"C", "txt_c", "N.s/m", txt_c},
                            {"k", "txt_k", "N/m", txt_k}};
    for (int c = 0; c < 4; ++c) {
        // Columns are 136 px apart; for c = 3, x = 416 and the unit caption spans 508..550, inside
        // the 552 px frame.
        const int x = 8 + 136 * c;
        for (int i = 0; i < 3; ++i) {
            const int y = 18 + 24 * i;
            make_label(damp, QString::fromLatin1(cols[c].label) + QLatin1String(xyz[i]), QRect(x, y + 2, 22, 20));
            // Object names number the axes from 1, e.g. txt_md1 .. txt_md3.
            cols[c].fields[i] = make_box(damp, QStringLiteral("%1%2").arg(QLatin1String(cols[c].name)).arg(i + 1),
                                         QRect(x + 24, y, 64, 22));
            make_label(damp, QString::fromLatin1(cols[c].unit), QRect(x + 92, y + 2, 42, 20));
        }
    }

    // Wheel and damper fields start disabled; only the option boxes' handlers enable them.
    for (int i = 0; i < 3; ++i) {
        for (QLineEdit* e : {txt_JR[i], txt_OM[i], txt_md[i], txt_ld[i], txt_c[i], txt_k[i]}) {
            e->setToolTip(tip);
            e->setEnabled(false);
        }
    }

    // Torquer dipoles and jet torques: limited into their domains, stored value shown again, nothing else.
    const auto bounded = [](const num_domain& d) { return silent_rule{.domain = &d}; };
    // Wheels and dampers: a value outside the domain keeps the stored one; the mass balance and the full
    // refresh follow.
    const auto model_changed = [this] {
        if (on_model_changed) {
            on_model_changed();
        }
    };
    // Both factors default to 1; limit false makes an out-of-domain entry keep the stored value
    // instead of being brought into the domain.
    const auto free_field = [model_changed](const num_domain& d, double to_stored = 1.0, double to_shown = 1.0) {
        return silent_rule{
            .domain = &d, .limit = false, .to_stored = to_stored, .to_shown = to_shown, .after = model_changed};
    };
    for (int i = 0; i < 3; ++i) {
        bind_silent(dip_act[i], g_att.att_dip_mtq[i], bounded(att_dom::dipole), enter_key::commits);
        bind_silent(jets[i], g_att.att_jet_torque[i], bounded(att_dom::jet_torque), enter_key::commits);
        bind_silent(txt_JR[i], g_att.att_wheel_inertia[i], free_field(att_dom::wheel_inertia), enter_key::commits);
        // Rates are typed in deg/s and stored in rad/s: an entry of 90 is stored as 90 · pi / 180
        // ≈ 1.5708, and shown again as 90.
        bind_silent(txt_OM[i], g_att.att_wheel_rate[i], free_field(att_dom::wheel_rate, pi / 180, 180 / pi),
                    enter_key::commits);
        bind_silent(txt_md[i], g_att.att_damp_mass[i], free_field(att_dom::damp_mass), enter_key::commits);
        bind_silent(txt_ld[i], g_att.att_damp_dist[i], free_field(att_dom::damp_dist), enter_key::commits);
        bind_silent(txt_c[i], g_att.att_damp_c[i], free_field(att_dom::damp_c), enter_key::commits);
        bind_silent(txt_k[i], g_att.att_damp_k[i], free_field(att_dom::damp_k), enter_key::commits);
    }
    // The handlers ignore the signal's argument and read the box's state themselves.
    connect(chk_roue, &QCheckBox::toggled, this, [this](bool) { chk_roue_Click(); });
    connect(chk_damp, &QCheckBox::toggled, this, [this](bool) { chk_damp_Click(); });
    // Checking a box only opens its fields; unchecking it writes the model only when it clears values.
    asks_before_writing(chk_roue);
    asks_before_writing(chk_damp);
}

void att_conf_actuators_tab::refresh()
{
    const att_rec& a = g_att;
    for (int i = 0; i < 3; ++i) {
        dip_act[i]->setText(general_text(a.att_dip_mtq[i]));
        jets[i]->setText(general_text(a.att_jet_torque[i]));
    }
    for (int i = 0; i < 3; ++i) {
        txt_JR[i]->setText(general_text(a.att_wheel_inertia[i]));
        // Stored rad/s is shown in deg/s, e.g. 0.0174533 shows as 1.
        txt_OM[i]->setText(general_text((180 / pi) * a.att_wheel_rate[i]));
    }
    for (int i = 0; i < 3; ++i) {
        txt_md[i]->setText(general_text(a.att_damp_mass[i]));
        txt_ld[i]->setText(general_text(a.att_damp_dist[i]));
        txt_c[i]->setText(general_text(a.att_damp_c[i]));
        txt_k[i]->setText(general_text(a.att_damp_k[i]));
    }
    // Only the inertias and the damper masses decide the boxes; a nonzero wheel rate or damper
    // stiffness alone checks nothing.
    const bool any_wheel = a.att_wheel_inertia[0] != 0.0 || a.att_wheel_inertia[1] != 0.0 || a.att_wheel_inertia[2] != 0.0;
    const bool any_damper = a.att_damp_mass[0] != 0.0 || a.att_damp_mass[1] != 0.0 || a.att_damp_mass[2] != 0.0;
    // Checking an unchecked box emits toggled, so chk_roue_Click runs, enables the fields and
    // calls on_model_changed; refresh never unchecks a box.
    if (any_wheel) {
        chk_roue->setChecked(true);
    }
    if (any_damper) {
        chk_damp->setChecked(true);
    }
}

bool att_conf_actuators_tab::wheels_checked() const
{
    return chk_roue->isChecked();
}

bool att_conf_actuators_tab::dampers_checked() const
{
    return chk_damp->isChecked();
}

void att_conf_actuators_tab::chk_roue_Click()
{
    const bool on = chk_roue->isChecked();
    const auto held = [](const double (&v)[3]) { return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0; };
    // Unchecking with nothing stored goes ahead without asking. When values are held and
    // refused_during_run refuses, the box is checked again. That emits toggled, so this method
    // runs once more with on true and clears nothing.
    if (!on && (held(g_att.att_wheel_inertia) || held(g_att.att_wheel_rate)) && refused_during_run(chk_roue)) {
        chk_roue->setChecked(true);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        txt_JR[i]->setEnabled(on);
        txt_OM[i]->setEnabled(on);
        // The stored values are zeroed along with the shown text, so unchecking removes the wheels
        // from the model.
        if (!on) {
            g_att.att_wheel_inertia[i] = 0.0;
            g_att.att_wheel_rate[i] = 0.0;
            txt_JR[i]->setText(QStringLiteral("0"));
            txt_OM[i]->setText(QStringLiteral("0"));
        }
    }
    // Called for both checking and unchecking, after the fields' enabled state is set.
    if (on_model_changed) {
        on_model_changed();
    }
}

void att_conf_actuators_tab::chk_damp_Click()
{
    const bool on = chk_damp->isChecked();
    const auto held = [](const double (&v)[3]) { return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0; };
    const att_rec& a = g_att;
    // The damper set counts as held when any of its four quantities has a nonzero component, not
    // only the mass that refresh looks at.
    if (!on && (held(a.att_damp_mass) || held(a.att_damp_dist) || held(a.att_damp_c) || held(a.att_damp_k)) &&
        refused_during_run(chk_damp)) {
        chk_damp->setChecked(true);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        for (QLineEdit* e : {txt_md[i], txt_ld[i], txt_c[i], txt_k[i]}) {
            e->setEnabled(on);
        }
        if (!on) {
            g_att.att_damp_mass[i] = 0.0;
            g_att.att_damp_dist[i] = 0.0;
            g_att.att_damp_c[i] = 0.0;
            g_att.att_damp_k[i] = 0.0;
            // Texts are rebuilt from the just-zeroed record through general_text.
            txt_md[i]->setText(general_text(g_att.att_damp_mass[i]));
            txt_ld[i]->setText(general_text(g_att.att_damp_dist[i]));
            txt_c[i]->setText(general_text(g_att.att_damp_c[i]));
            txt_k[i]->setText(general_text(g_att.att_damp_k[i]));
        }
    }
    // As for the wheels, the model is told of the change whichever way the box went.
    if (on_model_changed) {
        on_model_changed();
    }
}
