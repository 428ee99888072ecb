#include "attitude/att_conf_control_tab_widget.h"

#include "attitude/att_records.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QComboBox* make_axis_combo(QWidget* parent, const QString& name, const QRect& geom)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(geom);
    c->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    c->setCurrentIndex(-1);
    // The axis whose values the fields beside it show; it writes nothing.
    leaves_the_project(c);
    return c;
}

// "X" 0, "Y" 1, "Z" 2; any other text leaves axis unchanged.
void axis_from_text(const QString& text, int16_t& axis)
{
    if (text == QLatin1String("X")) {
        axis = 0;
    } else if (text == QLatin1String("Y")) {
        axis = 1;
    } else if (text == QLatin1String("Z")) {
        axis = 2;
    }
}

}  // namespace

att_conf_control_tab::att_conf_control_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("att_conf_control_tab"));
    build_ui();
}

void att_conf_control_tab::build_ui()
{
    auto* sp = new QGroupBox(QStringLiteral("Consignes d'attitude"), this);
    sp->setGeometry(4, 4, 260, 130);
    static const char* const sp_lbl[3] = {"Tangage", "Roulis", "Lacet"};
    for (int i = 0; i < 3; ++i) {
        make_label(sp, QString::fromLatin1(sp_lbl[i]), QRect(10, 26 + 32 * i, 70, 22));
        a_con[i] = make_box(sp, QStringLiteral("a_con_%1").arg(i), QRect(84, 24 + 32 * i, 100, 24));
        make_label(sp, QStringLiteral("deg"), QRect(190, 26 + 32 * i, 40, 22));
    }

    // Control law H = K (tau omega + theta); the Greek letters are shown as such.
    auto* ctl = new QGroupBox(QStringLiteral("Paramètres de contrôle"), this);
    ctl->setGeometry(272, 4, 300, 130);
    make_label(ctl, QStringLiteral("H=K(τω+θ)"), QRect(10, 24, 150, 22));
    make_label(ctl, QStringLiteral("Axe"), QRect(180, 24, 30, 22));
    cmb_axes = make_axis_combo(ctl, QStringLiteral("cmb_axes"), QRect(214, 22, 70, 24));
    make_label(ctl, QStringLiteral("K"), QRect(10, 60, 20, 22));
    gain = make_box(ctl, QStringLiteral("gain"), QRect(34, 58, 100, 24));
    make_label(ctl, QStringLiteral("τ"), QRect(10, 94, 20, 22));
    t_const = make_box(ctl, QStringLiteral("t_const"), QRect(34, 92, 100, 24));

    auto* kw = new QGroupBox(QStringLiteral("Roue cinetique"), this);
    kw->setGeometry(4, 142, 568, 110);
    make_label(kw, QStringLiteral("Vitesse de saturation"), QRect(10, 26, 150, 22));
    vs_r = make_box(kw, QStringLiteral("vs_r"), QRect(164, 24, 100, 24));
    make_label(kw, QStringLiteral("rpm"), QRect(270, 26, 40, 22));
    make_label(kw, QStringLiteral("Inertie"), QRect(10, 64, 150, 22));
    in_roue = make_box(kw, QStringLiteral("in_roue"), QRect(164, 62, 100, 24));
    make_label(kw, QStringLiteral("Kgm²"), QRect(270, 64, 50, 22));
    make_label(kw, QStringLiteral("Axe"), QRect(360, 26, 30, 22));
    cmb_axe_roue = make_axis_combo(kw, QStringLiteral("cmb_axe_roue"), QRect(394, 24, 70, 24));

    // The value of the text is stored as typed and shown as stored; a text that is not a number stores
    // nothing and shows the stored value again.
    const silent_rule as_typed{};
    for (int i = 0; i < 3; ++i) {
        bind_silent(a_con[i], g_att_ctl.att_setpoint[i], as_typed, enter_key::ignored);
    }
    // The axis fields act on the axes the lists show at the moment of the commit.
    const auto bind_axis = [this, &as_typed](QLineEdit* box, double (&values)[3], const int16_t& axis) {
        bind_silent(box, [this, &values, &axis] {
            select_axe(axe_ctl, axe_roue);
            return &values[axis];
        }, as_typed, enter_key::commits);
    };
    bind_axis(gain, g_att_ctl.att_ctl_gain, axe_ctl);
    bind_axis(t_const, g_att_ctl.att_ctl_tconst, axe_ctl);
    bind_axis(vs_r, g_att_ctl.att_kwheel_sat_speed, axe_roue);
    bind_axis(in_roue, g_att_ctl.att_kwheel_inertia, axe_roue);
    connect(cmb_axes, &QComboBox::currentIndexChanged, this, [this](int) { cmb_axes_Click(); });
    connect(cmb_axe_roue, &QComboBox::currentIndexChanged, this, [this](int) { cmb_axe_roue_Click(); });
}

void att_conf_control_tab::refresh()
{
    axe_ctl = 0;
    axe_roue = 0;
    for (int i = 0; i < 3; ++i) {
        a_con[i]->setText(general_text(g_att_ctl.att_setpoint[i]));
    }
    cmb_axes->setCurrentIndex(0);
    cmb_axe_roue->setCurrentIndex(0);
    gain->setText(general_text(g_att_ctl.att_ctl_gain[axe_ctl]));
    t_const->setText(general_text(g_att_ctl.att_ctl_tconst[axe_ctl]));
    in_roue->setText(general_text(g_att_ctl.att_kwheel_inertia[axe_roue]));
    vs_r->setText(general_text(g_att_ctl.att_kwheel_sat_speed[axe_roue]));
}

void att_conf_control_tab::select_axe(int16_t& axe_ctl_out, int16_t& axe_roue_out) const
{
    axis_from_text(cmb_axes->currentText(), axe_ctl_out);
    axis_from_text(cmb_axe_roue->currentText(), axe_roue_out);
}

void att_conf_control_tab::cmb_axes_Click()
{
    axis_from_text(cmb_axes->currentText(), axe_ctl);
    gain->setText(general_text(g_att_ctl.att_ctl_gain[axe_ctl]));
    t_const->setText(general_text(g_att_ctl.att_ctl_tconst[axe_ctl]));
}

void att_conf_control_tab::cmb_axe_roue_Click()
{
    axis_from_text(cmb_axe_roue->currentText(), axe_roue);
    vs_r->setText(general_text(g_att_ctl.att_kwheel_sat_speed[axe_roue]));
    in_roue->setText(general_text(g_att_ctl.att_kwheel_inertia[axe_roue]));
}
