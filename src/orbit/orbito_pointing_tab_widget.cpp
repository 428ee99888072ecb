/*
 * Edits the spacecraft's pointing in g_att_point. Roll, pitch, start yaw and spin rate are bound
 * straight to their fields. Inertial angles are turned into two local solutions, of which
 * commit_inertial keeps the one nearer the held local angles. The radio buttons choose which trio
 * can be edited and set att_ref_local. The face list sets att_sun_face, and the Sun button
 * computes and commits local angles at the orbit epoch. The constructor builds and binds the
 * widgets only; refresh fills the values and the face list, which stays empty until then.
 */
#include "orbit/orbito_pointing_tab_widget.h"

#include "attitude/att_defin_attitude.h"
#include "attitude/att_records.h"
#include "attitude/att_sun_pointing.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"
#include "orbit/orb_elements.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A face's stored number is its index here plus one, so "+X" is 1 and "-Z" is 6.
const char* const face_names[6] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};

QLineEdit* make_angle_field(QWidget* parent, const char* name)
{
    QLineEdit* f = make_box(parent, QString::fromLatin1(name));
    f->setText(QStringLiteral("0"));
    f->setFixedWidth(80);
    return f;
}

// Local pointing angles [deg] and spin rate [rev/min]: limited into their ranges, shown in their patterns.
const num_domain roll_range = dom_range(-180, true, 180, true);
const num_domain pitch_range = dom_range(-90, true, 90, true);
const num_domain yaw_range = dom_range(0, true, 360, true);
const num_domain spin_range = dom_range(-100, true, 100, true);
const silent_rule roll_rule{.domain = &roll_range, .pattern = QStringLiteral("#0.00")};
const silent_rule pitch_rule{.domain = &pitch_range, .pattern = QStringLiteral("#0.00")};
const silent_rule yaw_rule{.domain = &yaw_range, .pattern = QStringLiteral("#0.00")};
const silent_rule spin_rule{.domain = &spin_range, .pattern = QStringLiteral("#0.000")};

}  // namespace

// No value is shown until refresh runs; the fields start at "0" and the face list is empty.
orbito_pointing_tab::orbito_pointing_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orbito_pointing_tab"));

    // The window puts this page inside its "Attitude" frame.
    QWidget* frame = this;
    opt_att_ = new QRadioButton(QStringLiteral("Pointage repère orbital local"), frame);
    opt_att_->setObjectName(QStringLiteral("opt_att"));
    opt_iner_ = new QRadioButton(QStringLiteral("Pointage repère inertiel"), frame);
    opt_iner_->setObjectName(QStringLiteral("opt_iner"));

    txt_attx_ = make_angle_field(frame, "txt_attx");
    txt_atty_ = make_angle_field(frame, "txt_atty");
    txt_attz_ = make_angle_field(frame, "txt_attz");
    txt_inerx_ = make_angle_field(frame, "txt_inerx");
    txt_inery_ = make_angle_field(frame, "txt_inery");
    txt_inerz_ = make_angle_field(frame, "txt_inerz");
    txt_vspin_ = make_angle_field(frame, "txt_vspin");

    auto* grid = new QGridLayout();
    const QString phi = QStringLiteral("φ"), theta = QStringLiteral("θ"), psi = QStringLiteral("ψ");
    QLineEdit* const local[3] = {txt_attx_, txt_atty_, txt_attz_};
    QLineEdit* const iner[3] = {txt_inerx_, txt_inery_, txt_inerz_};
    const QString local_lbl[3] = {phi, theta, psi};
    const QString iner_lbl[3] = {theta, phi, psi};
    grid->addWidget(opt_att_, 0, 0, 1, 3);
    grid->addWidget(opt_iner_, 0, 3, 1, 3);
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(local_lbl[k], frame), k + 1, 0);
        grid->addWidget(local[k], k + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("deg"), frame), k + 1, 2);
        grid->addWidget(new QLabel(iner_lbl[k], frame), k + 1, 3);
        grid->addWidget(iner[k], k + 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("deg"), frame), k + 1, 5);
    }

    Chk_spin_ = new QCheckBox(QStringLiteral("Spin"), frame);
    Chk_spin_->setObjectName(QStringLiteral("Chk_spin"));
    Cmb_Spin_ = new QComboBox(frame);
    Cmb_Spin_->setObjectName(QStringLiteral("Cmb_Spin"));
    Cmb_Spin_->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    // Neither has any behaviour (the spin always turns the yaw): what they show is stored nowhere.
    leaves_the_project(Chk_spin_);
    leaves_the_project(Cmb_Spin_);
    auto* spin_row = new QHBoxLayout();
    spin_row->addWidget(Chk_spin_);
    spin_row->addWidget(new QLabel(QStringLiteral("Autour de"), frame));
    spin_row->addWidget(Cmb_Spin_);
    spin_row->addWidget(txt_vspin_);
    spin_row->addWidget(new QLabel(QStringLiteral("tr/mn"), frame));
    spin_row->addStretch(1);

    cmb_pointage_ = new QComboBox(frame);
    cmb_pointage_->setObjectName(QStringLiteral("cmb_pointage"));
    cmd_sun_ = new QPushButton(QStringLiteral("Pointage soleil"), frame);
    cmd_sun_->setObjectName(QStringLiteral("cmd_sun"));
    auto* sun_row = new QHBoxLayout();
    sun_row->addWidget(new QLabel(QStringLiteral("Face"), frame));
    sun_row->addWidget(cmb_pointage_);
    sun_row->addWidget(cmd_sun_);
    sun_row->addStretch(1);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(grid);
    top->addLayout(spin_row);
    top->addLayout(sun_row);

    // toggled fires on both the button turning off and the one turning on; acting only on "on"
    // runs exactly one handler per switch.
    connect(opt_att_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            opt_att_Click();
    });
    connect(opt_iner_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            opt_iner_Click();
    });
    // A face chosen in the list, including the one it already shows.
    connect(cmb_pointage_, &QComboBox::currentIndexChanged, this, [this] { cmb_pointage_Click(); });
    // A new choice fires both signals and stores the same face twice, which is harmless; activated
    // alone covers picking the face already shown.
    connect(cmb_pointage_, &QComboBox::activated, this, [this] { cmb_pointage_Click(); });
    connect(cmd_sun_, &QPushButton::clicked, this, [this] { cmd_sun_Click(); });

    // The local fields commit on Enter as well as on focus loss, through their range and display
    // rules.
    bind_silent(txt_attx_, g_att_point.att_roll_deg, roll_rule, enter_key::commits);
    bind_silent(txt_atty_, g_att_point.att_pitch_deg, pitch_rule, enter_key::commits);
    bind_silent(txt_attz_, g_att_point.att_yaw0_deg, yaw_rule, enter_key::commits);
    bind_silent(txt_vspin_, g_att_point.att_spin_rate, spin_rule, enter_key::commits);
    // Inertial angles go through commit_inertial, which also rewrites the local angles.
    commit_on_focus_out(txt_inerx_, [this] { txt_inerx_LostFocus(); }, true);
    commit_on_focus_out(txt_inery_, [this] { txt_inery_LostFocus(); }, true);
    commit_on_focus_out(txt_inerz_, [this] { txt_inerz_LostFocus(); }, true);
}

void orbito_pointing_tab::refresh()
{
    // If the local option was not already checked, this also runs opt_att_Click through toggled,
    // which sets att_ref_local to −1.
    opt_att_->setChecked(true);
    opt_iner_->setChecked(false);
    txt_attx_->setEnabled(true);
    txt_atty_->setEnabled(true);
    txt_attz_->setEnabled(true);
    txt_inerx_->setEnabled(false);
    txt_inery_->setEnabled(false);
    txt_inerz_->setEnabled(false);
    txt_attx_->setText(format_number(g_att_point.att_roll_deg, QStringLiteral("#0.00")));
    txt_atty_->setText(format_number(g_att_point.att_pitch_deg, QStringLiteral("#0.00")));
    txt_attz_->setText(format_number(g_att_point.att_yaw0_deg, QStringLiteral("#0.00")));
    txt_vspin_->setText(format_number(g_att_point.att_spin_rate, QStringLiteral("#0.000")));
    // Showing the stored face in the list does not choose it: a face not yet chosen stays 0.
    const QSignalBlocker block(cmb_pointage_);
    cmb_pointage_->clear();
    for (const char* f : face_names) {
        cmb_pointage_->addItem(QString::fromLatin1(f));
    }
    const int face = g_att_point.att_sun_face;
    // Example: face 3 selects index 2, "+Z"; 0 or 7 selects "+X".
    cmb_pointage_->setCurrentIndex(face >= 1 && face <= 6 ? face - 1 : 0);
}

void orbito_pointing_tab::txt_inerx_LostFocus()
{
    commit_inertial(0);
}

void orbito_pointing_tab::txt_inery_LostFocus()
{
    commit_inertial(1);
}

void orbito_pointing_tab::txt_inerz_LostFocus()
{
    commit_inertial(2);
}

void orbito_pointing_tab::commit_inertial(int k)
{
    QLineEdit* const fields[3] = {txt_inerx_, txt_inery_, txt_inerz_};
    // k comes only from the three focus handlers, always 0..2.
    QLineEdit* field = fields[k];
    double v = 0;
    if (!parse_locale_number(field->text(), v)) {
        // Not a number: the stored angle is kept and shown again.
        field->setText(format_number(g_att_point.att_iner_angles[k] * rad_to_deg, QStringLiteral("#0.00")));
        return;
    }
    // The typed angle is limited to −360..360 degrees before it is stored.
    clamp(v, -360, 360);
    g_att_point.att_iner_angles[k] = v * deg_to_rad;
    field->setText(format_number(v, QStringLiteral("#0.00")));

    // Both candidate local attitudes are kept in the members sol1_ and sol2_ until the next
    // commit.
    conv_att_iner_to_local_angles(g_att_point.att_iner_angles, sol1_, sol2_);
    // Keep the solution nearer to the local angles now held (roll 0, yaw 1, pitch 2).
    const double* held = g_att_point.att_orb_angles;
    // Each candidate scores one point per angle within 0.1 rad of the held one. Because the held
    // array orders roll, yaw, pitch, s[1] (pitch) is compared with held[2] and s[2] (yaw) with
    // held[1]. On a tie sol2_ is kept, since the test is strict.
    auto closeness = [held](const double s[3]) {
        return int(std::fabs(s[0] - held[0]) < 0.1) + int(std::fabs(s[1] - held[2]) < 0.1) +
               int(std::fabs(s[2] - held[1]) < 0.1);
    };
    const double* s = closeness(sol1_) > closeness(sol2_) ? sol1_ : sol2_;
    // The chosen solution is written back in the held order: roll, yaw, pitch.
    g_att_point.att_orb_angles[0] = s[0];
    g_att_point.att_orb_angles[2] = s[1];
    g_att_point.att_orb_angles[1] = s[2];
    txt_attx_->setText(format_number(g_att_point.att_orb_angles[0] * rad_to_deg, QStringLiteral("#0.00")));
    txt_atty_->setText(format_number(g_att_point.att_orb_angles[2] * rad_to_deg, QStringLiteral("#0.00")));
    txt_attz_->setText(format_number(g_att_point.att_orb_angles[1] * rad_to_deg, QStringLiteral("#0.00")));
}

void orbito_pointing_tab::opt_att_Click()
{
    opt_att_->setChecked(true);
    txt_inerx_->setEnabled(false);
    txt_inery_->setEnabled(false);
    txt_inerz_->setEnabled(false);
    txt_attx_->setEnabled(true);
    txt_atty_->setEnabled(true);
    txt_attz_->setEnabled(true);
    // att_ref_local is −1 for the local frame and 0 for the inertial one; only the chosen trio of
    // fields stays editable.
    g_att_point.att_ref_local = -1;
}

void orbito_pointing_tab::opt_iner_Click()
{
    opt_iner_->setChecked(true);
    txt_inerx_->setEnabled(true);
    txt_inery_->setEnabled(true);
    txt_inerz_->setEnabled(true);
    txt_attx_->setEnabled(false);
    txt_atty_->setEnabled(false);
    txt_attz_->setEnabled(false);
    g_att_point.att_ref_local = 0;
}

void orbito_pointing_tab::cmb_pointage_Click()
{
    // The face is found by its text, so a text matching none of the six names leaves att_sun_face
    // unchanged.
    const QString text = cmb_pointage_->currentText();
    for (int i = 0; i < 6; ++i) {
        if (text == QString::fromLatin1(face_names[i])) {
            g_att_point.att_sun_face = static_cast<int16_t>(i + 1);
            return;
        }
    }
}

void orbito_pointing_tab::cmd_sun_Click()
{
    // During a run a refusal leaves the fields and the attitude as they were.
    if (refused_during_run(this)) {
        return;
    }
    // The angles belong to the orbit at its epoch: the satellite and the Sun are brought there first,
    // whatever date a run left them at, and the shared orbit state is given back afterwards so that a
    // running simulation goes on from its own date.
    const orb_state_rec run_orbit = g_orb_state;
    const int16_t run_eclipse = g_env_state.env_eclipse;
    const double epoch = epoch_source_ ? epoch_source_() : orb_epoch_day_count(g_orb);
    update_orb_sat_sun_eclipse(epoch);
    compute_att_sun_pointing(epoch);
    g_orb_state = run_orbit;
    g_env_state.env_eclipse = run_eclipse;
    // yd holds the computed angles in the order roll, yaw, pitch, so yd[2] goes to the pitch
    // field.
    double* yd = g_att_state.yd;
    txt_attx_->setText(general_text(yd[0]));
    txt_atty_->setText(general_text(yd[2]));
    txt_attz_->setText(general_text(yd[1]));
    // The computed angles pass through the same rules as typed input, so they are limited and
    // stored like any other entry.
    commit_silent(txt_attx_, g_att_point.att_roll_deg, roll_rule);
    commit_silent(txt_atty_, g_att_point.att_pitch_deg, pitch_rule);
    commit_silent(txt_attz_, g_att_point.att_yaw0_deg, yaw_rule);
    // yd is cleared only after its values have been copied to the fields and committed, and before
    // the quaternion is formed.
    yd[0] = 0;
    yd[1] = 0;
    yd[2] = 0;
    conv_att_euler_to_quaternion();
}
