#include "attitude/att_conf_window.h"

#include "attitude/att_conf_actuators_tab_widget.h"
#include "attitude/att_conf_control_tab_widget.h"
#include "attitude/att_conf_masses_tab_widget.h"
#include "attitude/att_conf_surfaces_tab_widget.h"
#include "attitude/att_mass_balance.h"
#include "attitude/att_records.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace {

const QColor navy(0, 0, 128);

// Corners of the body box: the front face, then the far corners of its top and of its right side.
constexpr QPointF box_fl_top(100, 130), box_fr_top(150, 130), box_fr_bottom(150, 180), box_fl_bottom(100, 180);
constexpr QPointF box_back_left_top(120, 112), box_back_right_top(170, 112), box_back_right_bottom(170, 162);

// Drawing of the spacecraft configuration: body box with its axes and dimensions, Earth and velocity
// directions, a boom tip mass at each end of the three axes, three dampers, a magnet and the wheels.
QPixmap configuration_drawing()
{
    QPixmap pix(280, 350);
    pix.fill(navy);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = att_conf_body_drawing().centre;

    // Booms from the body centre to the six tip masses (centres of their covers).
    const QPointF tips[6] = {{36, 242}, {208, 66}, {248, 146}, {32, 146}, {128, 26}, {128, 242}};
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
    for (const QPointF& t : tips) {
        p.drawLine(c, t);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 180, 60));
    for (const QPointF& t : tips) {
        p.drawEllipse(t, 10, 10);
    }

    // Body box.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(150, 150, 170));
    const QPolygonF front({box_fl_top, box_fr_top, box_fr_bottom, box_fl_bottom});
    const QPolygonF top({box_fl_top, box_back_left_top, box_back_right_top, box_fr_top});
    const QPolygonF side({box_fr_top, box_back_right_top, box_back_right_bottom, box_fr_bottom});
    p.drawPolygon(front);
    p.setBrush(QColor(180, 180, 200));
    p.drawPolygon(top);
    p.setBrush(QColor(120, 120, 140));
    p.drawPolygon(side);

    // Axes and dimension names. The axes stop short of the damper places, so that the damper
    // covers never hide an axis or its name.
    const att_body_drawing& body = att_conf_body_drawing();
    p.setPen(QPen(QColor(255, 255, 0), 2));
    for (const QPointF& tip : body.axis_tips) {
        p.drawLine(body.centre, tip);
    }
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QPointF(92, 200), QStringLiteral("X"));
    p.drawText(QPointF(186, 166), QStringLiteral("Y"));
    p.drawText(QPointF(136, 100), QStringLiteral("Z"));
    p.setPen(Qt::white);
    const char* const dimensions[3] = {"Dx", "Dy", "Dz"};
    for (int k = 0; k < 3; ++k) {
        p.drawText(body.dimension_names[static_cast<size_t>(k)], Qt::AlignCenter, QString::fromLatin1(dimensions[k]));
    }

    // Earth centre and velocity directions.
    p.setPen(QPen(QColor(120, 200, 255), 2));
    p.drawLine(QPointF(250, 200), QPointF(250, 270));
    p.drawLine(QPointF(250, 270), QPointF(244, 260));
    p.drawLine(QPointF(250, 270), QPointF(256, 260));
    p.drawText(QPointF(212, 282), QStringLiteral("Terre"));
    p.drawLine(QPointF(20, 30), QPointF(80, 30));
    p.drawLine(QPointF(80, 30), QPointF(70, 24));
    p.drawLine(QPointF(80, 30), QPointF(70, 36));
    p.drawText(QPointF(20, 22), QStringLiteral("Vitesse"));

    // Three spring-mass dampers.
    const QRectF dampers[3] = {{112, 56, 37, 29}, {64, 184, 25, 41}, {200, 136, 33, 33}};
    p.setPen(QPen(QColor(0, 255, 128), 1));
    for (const QRectF& r : dampers) {
        QPainterPath spring;
        spring.moveTo(r.left() + 2, r.center().y());
        const double w = (r.width() - 14) / 6;
        for (int k = 1; k <= 6; ++k) {
            spring.lineTo(r.left() + 2 + k * w, r.center().y() + ((k % 2) ? -5 : 5));
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(spring);
        p.setBrush(QColor(0, 200, 100));
        p.drawRect(QRectF(r.right() - 12, r.center().y() - 5, 10, 10));
    }

    // Bar magnet.
    p.setPen(Qt::black);
    p.setBrush(QColor(220, 40, 40));
    p.drawRect(QRectF(12, 304, 36, 20));
    p.setBrush(QColor(60, 60, 230));
    p.drawRect(QRectF(48, 304, 36, 20));
    p.setPen(Qt::white);
    p.drawText(QPointF(26, 318), QStringLiteral("N"));
    p.drawText(QPointF(62, 318), QStringLiteral("S"));

    // Reaction wheels.
    p.setPen(QPen(QColor(255, 160, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(224, 312), 24, 24);
    p.drawEllipse(QPointF(224, 312), 10, 10);
    p.drawLine(QPointF(224, 288), QPointF(224, 336));
    return pix;
}

QLabel* make_cover(QWidget* parent, const QString& name, const QRect& geom)
{
    auto* cover = new QLabel(parent);
    cover->setObjectName(name);
    cover->setGeometry(geom);
    cover->setAutoFillBackground(true);
    QPalette pal = cover->palette();
    pal.setColor(QPalette::Window, navy);
    cover->setPalette(pal);
    return cover;
}

}  // namespace

const att_body_drawing& att_conf_body_drawing()
{
    // The X axis comes towards the viewer (down to the left), so the box's receding edges run along X;
    // its horizontal edges run along Y and its vertical edges along Z. Each dimension name stands just
    // outside the middle of an edge of its own axis: Dx below the side's lower receding edge, Dy below
    // the front's lower edge, Dz left of the front's left edge.
    static const att_body_drawing d{
        QPointF(130, 150),
        {QPointF(94, 186), QPointF(194, 150), QPointF(130, 92)},
        {QLineF(box_fl_top, box_fr_top), QLineF(box_fr_top, box_fr_bottom), QLineF(box_fr_bottom, box_fl_bottom),
         QLineF(box_fl_bottom, box_fl_top), QLineF(box_fl_top, box_back_left_top),
         QLineF(box_back_left_top, box_back_right_top), QLineF(box_back_right_top, box_fr_top),
         QLineF(box_back_right_top, box_back_right_bottom), QLineF(box_back_right_bottom, box_fr_bottom)},
        {QRectF(157, 171.5, 20, 13), QRectF(115, 184.5, 20, 13), QRectF(78, 148.5, 20, 13)},
    };
    return d;
}

att_conf::att_conf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("att_conf"));
    setWindowTitle(QStringLiteral("Configuration SCA"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Every control here writes the attitude model unless it says otherwise.
    holds_the_project(this);
    build_ui();
    Form_Load();
}

void att_conf::build_ui()
{
    // Client area 13305 x 6060 twips at 15 twips per pixel.
    setFixedSize(887, 404);

    Onglet_att = new QTabWidget(this);
    Onglet_att->setObjectName(QStringLiteral("Onglet_att"));
    Onglet_att->setGeometry(8, 12, 580, 350);
    page_masses = new att_conf_masses_tab(Onglet_att);
    page_surfaces = new att_conf_surfaces_tab(Onglet_att);
    page_actuators = new att_conf_actuators_tab(Onglet_att);
    page_control = new att_conf_control_tab(Onglet_att);
    Onglet_att->addTab(page_masses, QStringLiteral("Masses/Dimensions"));
    Onglet_att->addTab(page_surfaces, QStringLiteral("Propriétés satellites"));
    Onglet_att->addTab(page_actuators, QStringLiteral("Actionneurs"));
    Onglet_att->addTab(page_control, QStringLiteral("Gestion SCA"));

    Pict_config = new QLabel(this);
    Pict_config->setObjectName(QStringLiteral("Pict_config"));
    Pict_config->setGeometry(600, 12, 280, 350);
    Pict_config->setPixmap(configuration_drawing());
    Pict_mag = make_cover(Pict_config, QStringLiteral("Pict_mag"), QRect(8, 296, 81, 37));
    Pict_roues = make_cover(Pict_config, QStringLiteral("Pict_roues"), QRect(196, 284, 57, 57));
    Pict_damp[0] = make_cover(Pict_config, QStringLiteral("Pict_damp_0"), QRect(112, 56, 37, 29));
    Pict_damp[1] = make_cover(Pict_config, QStringLiteral("Pict_damp_1"), QRect(64, 184, 25, 41));
    Pict_damp[2] = make_cover(Pict_config, QStringLiteral("Pict_damp_2"), QRect(200, 136, 33, 33));
    Pict_masxp = make_cover(Pict_config, QStringLiteral("Pict_masxp"), QRect(20, 224, 33, 37));
    Pict_masxm = make_cover(Pict_config, QStringLiteral("Pict_masxm"), QRect(192, 48, 33, 37));
    Pict_masyp = make_cover(Pict_config, QStringLiteral("Pict_masyp"), QRect(232, 128, 33, 37));
    pict_masym = make_cover(Pict_config, QStringLiteral("pict_masym"), QRect(16, 128, 33, 37));
    pict_maszp = make_cover(Pict_config, QStringLiteral("pict_maszp"), QRect(112, 8, 33, 37));
    Pict_maszm = make_cover(Pict_config, QStringLiteral("Pict_maszm"), QRect(112, 224, 33, 37));

    cmd_ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_ok->setObjectName(QStringLiteral("cmd_ok"));
    commits_edited_field(cmd_ok);
    cmd_ok->setGeometry(420, 376, 65, 21);
    connect(cmd_ok, &QPushButton::clicked, this, &att_conf::cmd_ok_Click);

    page_masses->on_model_changed = [this] {
        calc_att_mass_balance();
        update_attconf();
    };
    page_surfaces->on_option_changed = [this] { option_changed(); };
    page_actuators->on_model_changed = [this] { option_changed(); };
}

void att_conf::option_changed()
{
    update_att_pictures();
    calc_att_mass_balance();
    update_attconf();
}

void att_conf::Form_Load()
{
    calc_att_mass_balance();
    update_attconf();
    page_surfaces->update_att_faces();
    page_control->refresh();
}

void att_conf::show_opened_project()
{
    update_attconf();
    page_surfaces->update_att_faces();
    page_control->refresh();
    // The refresh keeps the boom texts of a model without boom mass; those of another project would be
    // committed again by the next focus pass.
    const double* b = g_att.att_boom_mass;
    if (b[0] == 0.0 && b[1] == 0.0 && b[2] == 0.0) {
        static const char* const captions[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
        double distance = 0.0;
        for (int k = 0; k < 6; ++k) {
            if (page_masses->lab_axe_grad->text() == QLatin1String(captions[k])) {
                distance = std::fabs(g_att.att_boom_pos[k / 2]);
            }
        }
        page_masses->txt_masse_grad->setText(general_text(0.0));
        page_masses->txt_dist_grad->setText(general_text(distance));
    }
}

void att_conf::update_attconf()
{
    page_masses->refresh();
    page_surfaces->refresh();
    page_actuators->refresh();
    update_att_pictures();
}

void att_conf::update_att_pictures()
{
    Pict_mag->setVisible(!page_surfaces->magn_checked());

    QLabel* const tips[6] = {Pict_masxp, Pict_masxm, Pict_masyp, pict_masym, pict_maszp, Pict_maszm};
    static const char* const captions[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    for (QLabel* t : tips) {
        t->setVisible(true);
    }
    const double* b = g_att.att_boom_mass;
    if (b[0] != 0.0 || b[1] != 0.0 || b[2] != 0.0) {
        const QString axis = page_masses->lab_axe_grad->text();
        for (int k = 0; k < 6; ++k) {
            if (axis == QLatin1String(captions[k])) {
                tips[k]->setVisible(false);
            }
        }
    }

    Pict_roues->setVisible(!page_actuators->wheels_checked());
    for (QLabel* d : Pict_damp) {
        d->setVisible(!page_actuators->dampers_checked());
    }
}

void att_conf::calc_att_mass_balance()
{
    ::calc_att_mass_balance();
}

void att_conf::select_axe(int16_t& axe_ctl, int16_t& axe_roue)
{
    page_control->select_axe(axe_ctl, axe_roue);
}

void att_conf::cmd_ok_Click()
{
    close();
}
