/*
 * Builds the page's controls at fixed positions and binds each box to its member of
 * g_pan_geometry, so a commit writes the record directly. refresh copies the record back into the
 * controls with refreshing_ raised, and the handlers that those changes run then only update what
 * is shown. The panel option and the body list change the record only within the rules between
 * parameters: a choice that adds a rule fault is shown in a message, and the control is set back
 * to the stored value. The body list also depends on the panel option: the shape is written only
 * with panels on the faces, and writing it derives the face tables.
 */
#include "power_conf/power_conf_geometry_tab_widget.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power_conf/power_conf_fields_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>

#include <cmath>

namespace {

const label_opts wrapped{.wrap = true};

// Line sketch of the body seen slightly from above: a square prism, a hexagonal prism or a cylinder.
QPixmap body_sketch(int shape)
{
    QPixmap pm(150, 150);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 40, 90), 1.5));
    const double cx = 75.0, top = 30.0, bottom = 120.0;
    // Cylinder: the side rectangle and the whole bottom ellipse are drawn, then a pen-less
    // rectangle one pixel inside the sides paints over the upper half of that ellipse so only its
    // front arc stays; the side lines are drawn again and the lighter top ellipse covers the
    // rectangle's top edge.
    if (shape == 2) {
        const double rx = 40.0, ry = 12.0;
        p.setBrush(QColor(190, 200, 230));
        p.drawRect(QRectF(cx - rx, top, 2 * rx, bottom - top));
        p.drawEllipse(QPointF(cx, bottom), rx, ry);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(cx - rx + 1, top, 2 * rx - 2, bottom - top));
        p.setPen(QPen(QColor(30, 40, 90), 1.5));
        p.drawLine(QPointF(cx - rx, top), QPointF(cx - rx, bottom));
        p.drawLine(QPointF(cx + rx, top), QPointF(cx + rx, bottom));
        p.setBrush(QColor(225, 230, 245));
        p.drawEllipse(QPointF(cx, top), rx, ry);
        return pm;
    }
    // Any shape other than 0 or 2 gets six sides. Vertices lie on ellipses of half-axes rx, ry,
    // turned by 0.35 rad; e.g. square prism, i = 0: a = 0.785 + 0.35 ≈ 1.14 rad, so the top vertex
    // is (75 + 42·0.42, 30 + 14·0.91) ≈ (92.7, 42.7).
    const int n = (shape == 0) ? 4 : 6;
    const double rx = (shape == 0) ? 42.0 : 45.0, ry = 14.0;
    QVector<QPointF> up, down;
    for (int i = 0; i < n; ++i) {
        const double a = (i + 0.5) * 2.0 * pi / n + 0.35;
        up.append(QPointF(cx + rx * std::cos(a), top + ry * std::sin(a)));
        down.append(QPointF(cx + rx * std::cos(a), bottom + ry * std::sin(a)));
    }
    // Lateral faces facing the viewer (lower half of the outline), then the top face.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // An edge whose midpoint lies above the top centre (y < top) is in the back half, and its
        // face is skipped; the faces that are kept are drawn before the top face, which then
        // overlaps their upper edges.
        if (up[i].y() + up[j].y() < 2 * top) {
            continue;
        }
        QPolygonF face{up[i], up[j], down[j], down[i]};
        // The red component grows with i (170 to 220 for six faces), so neighbouring faces differ
        // in shade.
        p.setBrush(QColor(170 + 10 * i, 185, 225));
        p.drawPolygon(face);
    }
    p.setBrush(QColor(225, 230, 245));
    p.drawPolygon(QPolygonF(up));
    return pm;
}

}  // namespace

power_conf_geometry_tab::power_conf_geometry_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf_geometry_tab"));
    build_ui();
}

void power_conf_geometry_tab::build_ui()
{
    // Both options have the page as parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    pan_opt_pan[0] = new QRadioButton(QStringLiteral("Panneaux externes"), this);
    pan_opt_pan[0]->setObjectName(QStringLiteral("pan_opt_pan_0"));
    pan_opt_pan[0]->setGeometry(20, 14, 220, 22);
    pan_opt_pan[1] = new QRadioButton(QStringLiteral("Panneaux sur les faces"), this);
    pan_opt_pan[1]->setObjectName(QStringLiteral("pan_opt_pan_1"));
    pan_opt_pan[1]->setGeometry(380, 14, 220, 22);

    // External-panel frame.
    auto* ext = new QGroupBox(this);
    ext->setObjectName(QStringLiteral("z_frm_ext"));
    ext->setGeometry(10, 42, 350, 400);
    make_label(ext, QStringLiteral("Angle initial d'orientation"), QRect(14, 18, 200, 20), wrapped);
    pan_txt_ext_ang = make_box(ext, QStringLiteral("pan_txt_ext_ang"), QRect(14, 40, 70, 24));
    pan_txt_ext_ang->setText(QStringLiteral("0"));
    pan_sld_ang = new QSlider(Qt::Horizontal, ext);
    pan_sld_ang->setObjectName(QStringLiteral("pan_sld_ang"));
    pan_sld_ang->setRange(-180, 180);
    pan_sld_ang->setValue(0);
    pan_sld_ang->setTickPosition(QSlider::TicksBelow);
    pan_sld_ang->setTickInterval(45);
    pan_sld_ang->setGeometry(96, 38, 240, 30);
    pan_chk_fix = new QCheckBox(QStringLiteral("Sans liberté de basculement"), ext);
    pan_chk_fix->setObjectName(QStringLiteral("pan_chk_fix"));
    pan_chk_fix->setGeometry(14, 80, 260, 22);
    make_label(ext, QStringLiteral("Vitesse      angulaire (°/s)"), QRect(14, 112, 100, 36), wrapped);
    make_label(ext, QStringLiteral("Retard de   réponse (s)"), QRect(124, 112, 100, 36), wrapped);
    make_label(ext, QStringLiteral("Décalage admissible (°)"), QRect(234, 112, 100, 36), wrapped);
    pan_txt_ext_omega = make_box(ext, QStringLiteral("pan_txt_ext_omega"), QRect(14, 152, 90, 24));
    pan_txt_ext_lag = make_box(ext, QStringLiteral("pan_txt_ext_lag"), QRect(124, 152, 90, 24));
    pan_txt_ext_gap = make_box(ext, QStringLiteral("pan_txt_ext_gap"), QRect(234, 152, 90, 24));
    // Decorative picture: a body with its two wings.
    {
        QPixmap pm(320, 190);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 40, 90), 1.5));
        p.setBrush(QColor(200, 205, 220));
        p.drawRect(QRectF(135, 65, 50, 60));
        p.drawLine(QPointF(135, 95), QPointF(110, 95));
        p.drawLine(QPointF(185, 95), QPointF(210, 95));
        p.setBrush(QColor(40, 60, 150));
        p.drawRect(QRectF(20, 75, 90, 40));
        p.drawRect(QRectF(210, 75, 90, 40));
        p.setPen(QPen(QColor(200, 210, 255), 1));
        for (int k = 1; k < 4; ++k) {
            p.drawLine(QPointF(20 + 22.5 * k, 75), QPointF(20 + 22.5 * k, 115));
            p.drawLine(QPointF(210 + 22.5 * k, 75), QPointF(210 + 22.5 * k, 115));
        }
        auto* z_pict = new QLabel(ext);
        z_pict->setObjectName(QStringLiteral("z_pict"));
        z_pict->setPixmap(pm);
        z_pict->setGeometry(14, 195, 320, 190);
    }

    // Body frame.
    auto* body = new QGroupBox(this);
    body->setObjectName(QStringLiteral("z_frm_body"));
    body->setGeometry(370, 42, 350, 400);
    pan_list_conf = new QComboBox(body);
    pan_list_conf->setObjectName(QStringLiteral("pan_list_conf"));
    pan_list_conf->addItems({QStringLiteral("Prisme carré"), QStringLiteral("Prisme hexagonal"),
                             QStringLiteral("Cylindre")});
    // With no item selected at start, the first refresh changes the index even for shape 0, so the
    // list's handler runs and shows the matching sketch and caption.
    pan_list_conf->setCurrentIndex(-1);
    pan_list_conf->setGeometry(14, 18, 200, 26);
    pan_lab_s = make_label(body, QStringLiteral("Côté (m)"), QRect(14, 60, 110, 20),
                           {.name = QStringLiteral("pan_lab_s"), .wrap = true});
    pan_txt_s = make_box(body, QStringLiteral("pan_txt_s"), QRect(14, 82, 90, 24));
    make_label(body, QStringLiteral("Hauteur (m)"), QRect(134, 60, 110, 20), wrapped);
    pan_txt_h = make_box(body, QStringLiteral("pan_txt_h"), QRect(134, 82, 90, 24));
    for (int i = 0; i < 3; ++i) {
        pan_img_body[i] = new QLabel(body);
        pan_img_body[i]->setObjectName(QStringLiteral("pan_img_body_%1").arg(i));
        pan_img_body[i]->setPixmap(body_sketch(i));
        pan_img_body[i]->setGeometry(100, 150, 150, 150);
        pan_img_body[i]->hide();
    }

    for (int i = 0; i < 2; ++i) {
        // toggled is emitted for the option turned off as well as for the one turned on; only the
        // one turned on runs the handler, so a switch runs it once.
        connect(pan_opt_pan[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                pan_opt_pan_Click(i);
            }
        });
    }
    connect(pan_chk_fix, &QCheckBox::toggled, this, [this] { pan_chk_fix_Click(); });
    connect(pan_list_conf, &QComboBox::currentIndexChanged, this, [this] { pan_list_conf_Click(); });
    // The body's shape is written only with panels on its faces.
    asks_before_writing(pan_list_conf);
    connect(pan_sld_ang, &QSlider::valueChanged, this, [this] { pan_sld_ang_Change(); });

    pan_geometry_rec& g = g_pan_geometry;
    // The slider follows the typed orientation at the nearest whole degree.
    // Every value is stored as the energy project's text gives it back.
    const auto in = [](const num_domain& d) { return stored_as(pow_file_value, in_domain<float>(d)); };
    bind_field(pan_txt_ext_ang, g.pan_ext_angle_init, in(pow_dom::ext_angle), enter_key::ignored,
               [this, &g] { pan_sld_ang->setValue(round_to_int16(g.pan_ext_angle_init)); });
    bind_field(pan_txt_ext_omega, g.pan_ext_omega, in(pow_dom::ext_omega), enter_key::ignored);
    // The lag is an int32_t member checked by its domain alone, without passing through
    // pow_file_value.
    bind_field(pan_txt_ext_lag, g.pan_ext_lag, in_domain<int32_t>(pow_dom::ext_lag), enter_key::ignored);
    bind_field(pan_txt_ext_gap, g.pan_ext_gap, in(pow_dom::ext_gap), enter_key::ignored);
    // The body's size sets the areas of its thermal nodes.
    bind_field_in_rules(pan_txt_h, g.pan_body_height, in(pow_dom::body_size), enter_key::ignored);
    bind_field_in_rules(pan_txt_s, g.pan_body_width, in(pow_dom::body_size), enter_key::ignored);
}

void power_conf_geometry_tab::refresh()
{
    // refreshing_ stays true until the method returns and is then restored, so every handler run
    // by the setters below only displays.
    const QScopedValueRollback<bool> filling(refreshing_, true);
    const pan_geometry_rec& g = g_pan_geometry;
    pan_txt_ext_omega->setText(general_text(g.pan_ext_omega));
    pan_txt_ext_lag->setText(general_text(static_cast<double>(g.pan_ext_lag)));
    pan_txt_ext_gap->setText(general_text(g.pan_ext_gap));
    // The slider stands at the nearest whole degree; the box shows the stored angle itself.
    pan_sld_ang->setValue(round_to_int16(g.pan_ext_angle_init));
    pan_txt_ext_ang->setText(general_text(g.pan_ext_angle_init));
    // Any non-zero flag checks the box. toggled is emitted only when the checked state changes, so
    // the enabled state is also written here.
    pan_chk_fix->setChecked(g.pan_ext_fixed != 0);
    const bool free_drive = g.pan_ext_fixed == 0;
    pan_txt_ext_omega->setEnabled(free_drive);
    pan_txt_ext_lag->setEnabled(free_drive);
    pan_txt_ext_gap->setEnabled(free_drive);
    // An option of an exclusive pair is deselected by selecting the other one.
    if (g.pan_external != 0) {
        pan_opt_pan[0]->setChecked(true);
    } else {
        pan_opt_pan[1]->setChecked(true);
    }
    // The list's handler, run when the index changes, only shows the sketch, the caption of
    // pan_txt_s and the state of the conductance box.
    pan_list_conf->setCurrentIndex(g.pan_body_shape);
    pan_txt_h->setText(general_text(g.pan_body_height));
    pan_txt_s->setText(general_text(g.pan_body_width));
}

void power_conf_geometry_tab::pan_opt_pan_Click(int /*index*/)
{
    if (refreshing_) {
        return;
    }
    // The other panel configuration runs another thermal model: a choice that breaks its rules is
    // taken back, the option of the kept configuration selected again.
    const int16_t external = pan_opt_pan[0]->isChecked() ? int16_t(-1) : int16_t(0);
    const QString broken = pow_change_within_rules([external] { g_pan_geometry.pan_external = external; });
    if (!broken.isEmpty()) {
        show_message(broken, msg_icon::exclamation);
        // Checking the kept option again emits toggled and runs this handler once more, which
        // writes the value already stored.
        pan_opt_pan[g_pan_geometry.pan_external != 0 ? 0 : 1]->setChecked(true);
    }
}

void power_conf_geometry_tab::pan_chk_fix_Click()
{
    if (!refreshing_) {
        g_pan_geometry.pan_ext_fixed = pan_chk_fix->isChecked() ? int16_t(-1) : int16_t(0);
    }
    const bool free_drive = !pan_chk_fix->isChecked();
    pan_txt_ext_omega->setEnabled(free_drive);
    pan_txt_ext_lag->setEnabled(free_drive);
    pan_txt_ext_gap->setEnabled(free_drive);
}

// Body configuration. The user's choice of a shape sets it and has the model derive its face tables;
// run by the refresh, the handler only shows the stored configuration (picture, size caption,
// conductance box).
void power_conf_geometry_tab::pan_list_conf_Click()
{
    pan_geometry_rec& g = g_pan_geometry;
    const int k = pan_list_conf->currentIndex();
    // A user change to another shape while panels are on the faces can be refused by
    // refused_during_run. The list is then set back to the stored shape, and that change re-enters
    // this handler with k equal to the stored shape, which only displays.
    if (!refreshing_ && k >= 0 && k != g.pan_body_shape && g.pan_external == 0 && refused_during_run(pan_list_conf)) {
        pan_list_conf->setCurrentIndex(g.pan_body_shape);
        return;
    }
    if (!refreshing_ && k >= 0 && k != g.pan_body_shape && g.pan_external == 0) {
        // Another body runs another thermal model: a choice that breaks its rules is taken back.
        pow_params chosen = current_pow_params();
        // The candidate copy gets the new shape and, for a prism, its face count (4 or 6); a
        // cylinder keeps the face count in force. The choice is refused when pow_rules_added
        // reports faults in the candidate beyond those in force.
        chosen.pan.pan_body_shape = static_cast<int16_t>(k);
        if (k == 0 || k == 1) {
            chosen.pan.pan_body_face_count = k == 0 ? 4 : 6;
        }
        QString broken;
        if (pow_rules_added(pow_rules_faults(current_pow_params()), pow_rules_faults(chosen), &broken)) {
            show_message(broken, msg_icon::exclamation);
            pan_list_conf->setCurrentIndex(g.pan_body_shape);
            return;
        }
    }
    // The same shape, or any choice while panels are external, leaves the record unchanged: the
    // list goes back to the stored shape, re-entering the handler if the index differs. Otherwise
    // the choice is stored, and derive_pan_face_tables rebuilds the face tables from it.
    if (!refreshing_ && (k == g.pan_body_shape || g.pan_external != 0)) {
        pan_list_conf->setCurrentIndex(g.pan_body_shape);
    } else if (!refreshing_ && k >= 0) {
        g.pan_body_shape = static_cast<int16_t>(k);
        derive_pan_face_tables(g);
    }
    const int shape = pan_list_conf->currentIndex();
    // The conductance box belongs to another page and is looked up by object name in the whole
    // window. It is absent when this page is shown without it, hence the null checks.
    QWidget* condcyl = window()->findChild<QWidget*>(QStringLiteral("thbd_txt_condcyl"));
    // At index -1 every sketch is hidden, and the caption and the conductance box keep their
    // state.
    for (int i = 0; i < 3; ++i) {
        pan_img_body[i]->setVisible(i == shape);
    }
    if (shape == 0 || shape == 1) {
        pan_lab_s->setText(QStringLiteral("Côté (m)"));
        if (condcyl != nullptr) {
            condcyl->setEnabled(false);
        }
    } else if (shape == 2) {
        pan_lab_s->setText(QStringLiteral("Diamètre (m)"));
        if (condcyl != nullptr) {
            condcyl->setEnabled(true);
        }
    }
}

void power_conf_geometry_tab::pan_sld_ang_Change()
{
    if (refreshing_) {
        return;  // the refresh writes the orientation box itself and keeps the stored angle
    }
    // The slider gives whole degrees only: the box and the stored angle get its integer value,
    // e.g. 45 is stored as 45.0.
    const int v = pan_sld_ang->value();
    pan_txt_ext_ang->setText(general_text(static_cast<double>(v)));
    g_pan_geometry.pan_ext_angle_init = static_cast<float>(v);
}
