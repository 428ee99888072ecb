/*
 * Builds the thermal page of the power configuration window and ties each of its boxes to g_thbd
 * or g_thex. It holds two frames at the same place: show_frame_of_configuration shows the thex
 * frame when pan_external is non-zero and the thbd frame otherwise. The constructor builds both
 * frames, binds every box to a record member with a check, then connects the two date pickers.
 * refresh writes every box from the records. Its combo boxes choose which group or face node the
 * shared boxes show and edit; each commit looks up the chosen one again. filling_dates_ keeps
 * refresh's date writes from storing.
 */
#include "power_conf/power_conf_thermal_tab_widget.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power_conf/power_conf_fields_gui.h"
#include "power/power_records.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include <functional>

namespace {

// Every label of the page is made with this option, so that long captions wrap inside their
// rectangle.
const label_opts wrapped{.wrap = true};

QGroupBox* make_group(QWidget* parent, const QString& caption, const char* name, const QRect& geom)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(geom);
    return g;
}

// Builds a date picker showing dd/MM/yyyy with a calendar popup; both th_txt_date pickers come
// from here, so they share one range.
QDateEdit* make_date(QWidget* parent, const QString& name, const QRect& geom)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setGeometry(geom);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // The day count is exact over this span of the calendar.
    d->setDateRange(QDate(1901, 1, 1), QDate(2099, 12, 31));
    return d;
}

// Decorative picture of the frame: a hexagonal body seen slightly from above, its lateral faces
// covered with solar cells, with its upper and lower ends; leader lines name the three node groups.
QPixmap body_panels_picture()
{
    // 280 by 300 pixels, the same size as the label rectangle that shows it in build_thbd_frame.
    QPixmap pm(280, 300);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 40, 90);
    const double cx = 118.0, top = 95.0, bottom = 215.0, rx = 60.0, ry = 20.0;
    QVector<QPointF> up, down;
    for (int i = 0; i < 6; ++i) {
        // Six corners 60 degrees apart, turned by 0.35 radian. ry is a third of rx, so the hexagon
        // is flattened as if seen from above. The y axis points down, so a corner with a smaller y
        // lies farther from the viewer.
        const double a = (i + 0.5) * 2.0 * pi / 6 + 0.35;
        up.append(QPointF(cx + rx * std::cos(a), top + ry * std::sin(a)));
        down.append(QPointF(cx + rx * std::cos(a), bottom + ry * std::sin(a)));
    }
    // Lower end, seen through: dashed outline of the hidden edges.
    p.setPen(QPen(ink, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        // The midpoint of an edge lies behind the centre when its two y values sum below twice the
        // centre's y. Only those far edges of the lower end are drawn, dashed; the near ones are
        // hidden by the faces drawn next.
        if (down[i].y() + down[j].y() < 2 * bottom) {
            p.drawLine(down[i], down[j]);
        }
    }
    // Lateral faces facing the viewer, with their cells.
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        // The same midpoint test on the upper outline: a face whose top edge lies behind the
        // centre is a back face and is skipped.
        if (up[i].y() + up[j].y() < 2 * top) {
            continue;
        }
        const QPolygonF face{up[i], up[j], down[j], down[i]};
        p.setPen(QPen(ink, 1.5));
        // The fill shifts with the face index, from (40, 60, 150) for face 0 to (100, 100, 150)
        // for face 5, so neighbouring faces stand apart.
        p.setBrush(QColor(40 + 12 * i, 60 + 8 * i, 150));
        p.drawPolygon(face);
        p.setPen(QPen(QColor(200, 210, 255), 1));
        // Three lines at the quarters of the width and four at the fifths of the height split each
        // face into a 4 by 5 grid of cells.
        for (int k = 1; k < 4; ++k) {
            const double t = k / 4.0;
            p.drawLine(up[i] + (up[j] - up[i]) * t, down[i] + (down[j] - down[i]) * t);
        }
        for (int k = 1; k < 5; ++k) {
            const double t = k / 5.0;
            p.drawLine(up[i] + (down[i] - up[i]) * t, up[j] + (down[j] - up[j]) * t);
        }
    }
    // Upper end.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(225, 230, 245));
    // Drawn after the faces so the upper end covers their top edges.
    p.drawPolygon(QPolygonF(up));

    // Names of the node groups.
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(cx, top), QPointF(cx + 50, 32));
    p.drawText(QRectF(cx + 10, 10, 140, 20), Qt::AlignCenter, QStringLiteral("Face supérieure"));
    // The leader for the panel faces starts at the middle of corner 0's vertical edge. Corner 0
    // has a positive sine, so it lies on the near side.
    const QPointF lateral = (up[0] + down[0]) / 2;
    p.drawLine(lateral, QPointF(196, 150));
    p.drawText(QRectF(198, 136, 80, 32), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Faces des panneaux"));
    p.drawLine(QPointF(cx, bottom + ry), QPointF(cx - 40, 270));
    p.drawText(QRectF(10, 272, 150, 20), Qt::AlignLeft, QStringLiteral("Face inférieure"));
    return pm;
}

// The two frames lie at the same place; their groups stand side by side, so that the window fits a
// screen of 768 pixels.
constexpr int frame_width = 1220;
constexpr int frame_height = 410;

// Both frames are built with the same geometry at (0, 0), so only their visibility tells which one
// the user sees.
QFrame* make_frame(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::NoFrame);
    f->setGeometry(0, 0, frame_width, frame_height);
    return f;
}

// Field commits; a member given by a function is looked up at each commit (the selected face or group).
// Every value is stored as the energy project's text gives it back, and every value of the tab
// enters a rule between parameters (thermal stability, absorptivity ageing).
using sng_member = std::function<float*()>;

// Every float check of this file goes through here, so each stored value passes the same
// pow_file_value conversion.
field_check<float> kept(field_check<float> check)
{
    return stored_as(pow_file_value, std::move(check));
}

// For a value that only its own domain bounds; Enter is given enter_key::ignored.
void bind_in(QLineEdit* box, sng_member var, const num_domain& d)
{
    bind_field_in_rules<float>(box, std::move(var), kept(in_domain<float>(d)), enter_key::ignored);
}

// A parameter each rule reads one way (a mass, a specific heat, an initial temperature): a value outside its
// domain is refused with the values every rule accepts.
void bind_in_rules_span(QLineEdit* box, const sng_member& var, const num_domain& d)
{
    // var is handed to in_domain_within_rules as well as to the binder, so the check knows which
    // parameter the rules are asked about.
    bind_field_in_rules<float>(box, var, kept(in_domain_within_rules(d, var)), enter_key::ignored);
}

void bind_temperature(QLineEdit* box, sng_member var)
{
    bind_in_rules_span(box, var, pow_dom::temperature);
}

// Optical properties of a surface node, node() at the moment of the commit: initial absorptivity
// (0 <= v < limit), limit absorptivity (initial < v <= 1), ageing time [h] (a whole number above 0),
// emissivity.
struct optics_boxes {
    QLineEdit* alpha_init;
    QLineEdit* alpha_lim;
    QLineEdit* t99;
    QLineEdit* epsilon;
};

// The four arrays are indexed by node(), which is called again at each commit. The face boxes of
// the thex frame thus follow the face list, while fixed lambdas pin the other boxes to one column
// or side.
void bind_optics(const optics_boxes& boxes, float* alpha_init, float* alpha_lim, int32_t* t99, float* epsilon,
                 const std::function<int()>& node)
{
    // Each absorptivity is bounded by the other one of its surface, and the initial one also by the ageing
    // rule (at most 99 % of the limit) and, on the external panels' cell side, by what the cells give. A
    // value outside its domain or past the other absorptivity is refused with the values every rule
    // accepts, and the line of the bound it passed: which parameter sets it, and the way past it while the
    // other one can move that far (the limit up to 1, the initial down to 0). A value within them that a
    // rule refuses gets that rule's message at the commit.
    bind_field_in_rules<float>(boxes.alpha_init, [=] { return &alpha_init[node()]; },
                      kept([=](field_ctrl& c, float v, float cur) {
                          const num_domain& d = pow_dom::alpha_init;
                          const float lim = alpha_lim[node()];
                          // Fast path: a value inside the domain and strictly below the surface's
                          // current limit is accepted as it is.
                          if (d.contains(v) && v < lim) {
                              return static_cast<double>(v);
                          }
                          const pow_span_end lo = span_end(d.vmin, d.incl_min);
                          // The limit is an exclusive upper end, because the initial absorptivity
                          // must stay strictly below it.
                          const pow_span_end hi = span_end(lim, false);
                          // accepted_span narrows the domain-and-limit span to what the rules
                          // accept for this member; s.lo and s.hi carry the end value, its
                          // inclusiveness and the rule that set it (0 when no rule did).
                          const pow_span s = accepted_span(&alpha_init[node()], lo, hi);
                          // A value at or above the accepted lower end is treated as passing the
                          // upper end; only a value below s.lo counts as too low.
                          const bool above = !(v < s.lo.value);
                          const pow_span_end& end = above ? s.hi : s.lo;
                          QString note;
                          // The ageing rule caps the initial at 99 % of the limit. The hint to
                          // raise the limit first is given only when the value is in the domain
                          // and would age under the largest limit the domain allows.
                          if (above && th_ageing_rule(end.rule)) {
                              note = bound_note(static_cast<float>(end.value),
                                                QStringLiteral("au plus 99 % de l'absorptivité limite de la surface (") +
                                                    general_text(lim) + QLatin1Char(')'),
                                                QStringLiteral("son champ « Absorptivité limite »"),
                                                d.contains(v) && th_alpha_ages(v, static_cast<float>(pow_dom::alpha_lim.vmax))
                                                    ? QStringLiteral("relevez-la d'abord pour une absorptivité "
                                                                     "initiale plus forte")
                                                    : QString());
                          } else if (end.rule != 0) {
                              note = rule_end_note(end, &alpha_init[node()], into_span(v, lo, hi));
                          } else if (above) {
                              // Plain limit case. With limit 0.8 and input 0.85, the note names
                              // 0.8 and suggests raising the limit, because the float just above
                              // 0.85 is inside the limit's domain.
                              note = bound_note(lim, QStringLiteral("l'absorptivité limite de la surface"),
                                                QStringLiteral("son champ « Absorptivité limite »"),
                                                pow_dom::alpha_lim.contains(std::nextafter(v, 2.0f))
                                                    ? QStringLiteral("relevez-la d'abord pour une absorptivité "
                                                                     "initiale plus forte")
                                                    : QString());
                          }
                          // check_range gets the upper end first, then the lower end, each with
                          // its inclusiveness, plus the current value and the note built above.
                          return check_range(c, v, static_cast<float>(s.hi.value), s.hi.inclusive,
                                             static_cast<float>(s.lo.value), s.lo.inclusive, cur, note);
                      }),
                      enter_key::ignored);
    bind_field_in_rules<float>(boxes.alpha_lim, [=] { return &alpha_lim[node()]; },
                      kept([=](field_ctrl& c, float v, float cur) {
                          const num_domain& d = pow_dom::alpha_lim;
                          const float init = alpha_init[node()];
                          // Mirror of the initial check: a value in the domain and strictly above
                          // the current initial is accepted directly.
                          if (d.contains(v) && v > init) {
                              return static_cast<double>(v);
                          }
                          // The current initial is an exclusive lower end, so the limit stays
                          // strictly above it.
                          const pow_span_end lo = span_end(init, false);
                          const pow_span_end hi = span_end(d.vmax, d.incl_max);
                          const pow_span s = accepted_span(&alpha_lim[node()], lo, hi);
                          const bool below = !(v > s.hi.value);
                          const pow_span_end& end = below ? s.lo : s.hi;
                          // The hint to lower the initial first is only offered when the initial's
                          // domain holds the float just below the entered value.
                          const QString way = pow_dom::alpha_init.contains(std::nextafter(v, -1.0f))
                                                  ? QStringLiteral("abaissez-la d'abord pour une absorptivité limite "
                                                                   "plus faible")
                                                  : QString();
                          QString note;
                          // Ageing end on the low side: with initial 0.495, the limit must be at
                          // least 0.495 / 0.99 = 0.5.
                          if (below && th_ageing_rule(end.rule)) {
                              note = bound_note(static_cast<float>(end.value),
                                                QStringLiteral("au moins l'absorptivité initiale de la surface (") +
                                                    general_text(init) + QStringLiteral(") divisée par ") +
                                                    general_text(0.99),
                                                QStringLiteral("son champ « Absorptivité initiale »"), way);
                          } else if (end.rule != 0) {
                              note = rule_end_note(end, &alpha_lim[node()], into_span(v, lo, hi));
                          } else if (below) {
                              note = bound_note(init, QStringLiteral("l'absorptivité initiale de la surface"),
                                                QStringLiteral("son champ « Absorptivité initiale »"), way);
                          }
                          return check_range(c, v, static_cast<float>(s.hi.value), s.hi.inclusive,
                                             static_cast<float>(s.lo.value), s.lo.inclusive, cur, note);
                      }),
                      enter_key::ignored);
    // The ageing time is an integer. It uses bind_field with a plain domain check and no kept
    // wrapper, unlike the float fields around it.
    bind_field<int32_t>(boxes.t99, [=] { return &t99[node()]; }, in_domain<int32_t>(pow_dom::t99), enter_key::ignored);
    bind_in(boxes.epsilon, [=] { return &epsilon[node()]; }, pow_dom::emissivity);
}

// Integers are displayed through the same general_text formatting as the floats.
QString int_text(int32_t v)
{
    return general_text(static_cast<double>(v));
}

}  // namespace

power_conf_thermal_tab::power_conf_thermal_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf_thermal_tab"));
    // The frames must exist before the binders run, since the connect_* calls read the box
    // pointers they create.
    build_thbd_frame();
    build_thex_frame();
    connect_thbd_commits();
    connect_thex_commits();
    for (int i = 0; i < 2; ++i) {
        // The picker's index is captured so the handler knows which picker changed and which one
        // must follow.
        connect(th_txt_date[i], &QDateEdit::dateChanged, this, [this, i] { th_txt_date_Change(i); });
    }
}

// Three columns g = 0, 1, 2 hold the panel faces, the upper face and the lower face. The combo box
// items and the thbd record arrays use the same order.
void power_conf_thermal_tab::build_thbd_frame()
{
    thbd_frm = make_frame(this, "thbd_frm");

    auto* outer = make_group(thbd_frm, QStringLiteral("Noeuds extérieurs"), "z_thbd_frm_ext", QRect(10, 10, 560, 400));
    const QString heads[3] = {QStringLiteral("Faces des panneaux"), QStringLiteral("Face supérieure"),
                              QStringLiteral("Face  inférieure")};
    for (int g = 0; g < 3; ++g) {
        auto* h = make_label(outer, heads[g], QRect(256 + 100 * g, 20, 96, 36), wrapped);
        h->setAlignment(Qt::AlignCenter);
    }
    struct row {
        QLineEdit** boxes;
        const char* name;
        QString caption;
    };
    // Each entry's boxes is a member array of three pointers, so the loop below fills boxes[0..2]
    // for its row.
    const row rows[7] = {
        {thbd_txt_falfa0, "thbd_txt_falfa0", QStringLiteral("Absorptivité initiale")},
        {thbd_txt_falfa1, "thbd_txt_falfa1", QStringLiteral("Absorptivité limite")},
        {thbd_txt_ft99, "thbd_txt_ft99", QStringLiteral("Temps 99% (h)")},
        {thbd_txt_fepsi, "thbd_txt_fepsi", QStringLiteral("Emissivité IR moyenne")},
        {thbd_txt_fmass, "thbd_txt_fmass", QStringLiteral("Masse (kg/m²)")},
        {thbd_txt_fcspec, "thbd_txt_fcspec", QStringLiteral("Chaleur spécifique moyenne (J/K/kg)")},
        {thbd_txt_ftini, "thbd_txt_ftini", QStringLiteral("Témperature initiale (°C)")},
    };
    for (int r = 0; r < 7; ++r) {
        // Rows are 34 pixels apart from y = 62; the last, r = 6, sits at y = 266, above the
        // conductance label at y = 302.
        const int y = 62 + 34 * r;
        make_label(outer, rows[r].caption, QRect(12, y, 240, 24), wrapped);
        for (int g = 0; g < 3; ++g) {
            // Box names get the column as suffix, "_0" to "_2".
            rows[r].boxes[g] = make_box(outer, QStringLiteral("%1_%2").arg(QLatin1String(rows[r].name)).arg(g),
                                        QRect(260 + 100 * g, y, 88, 24));
        }
    }
    make_label(outer, QStringLiteral("Conductance thermique entre noeuds de la surface cylindrique (W/K)"),
               QRect(12, 302, 340, 40), wrapped);
    thbd_txt_condcyl = make_box(outer, QStringLiteral("thbd_txt_condcyl"), QRect(360, 310, 88, 24));
    make_label(outer, QStringLiteral("Date initiale"), QRect(12, 356, 240, 24), wrapped);
    th_txt_date[0] = make_date(outer, QStringLiteral("th_txt_date_0"), QRect(260, 354, 120, 26));

    auto* inner = make_group(thbd_frm, QStringLiteral("Noeud intérieur"), "z_thbd_frm_int", QRect(580, 10, 290, 330));
    make_label(inner, QStringLiteral("Masse (kg)"), QRect(12, 32, 170, 24), wrapped);
    thbd_txt_imass = make_box(inner, QStringLiteral("thbd_txt_imass"), QRect(190, 32, 88, 24));
    make_label(inner, QStringLiteral("Chaleur spécifique moyenne (J/K/kg)"), QRect(12, 66, 170, 40), wrapped);
    thbd_txt_icspec = make_box(inner, QStringLiteral("thbd_txt_icspec"), QRect(190, 72, 88, 24));
    make_label(inner, QStringLiteral("Température initiale (°C)"), QRect(12, 116, 170, 24), wrapped);
    thbd_txt_itini = make_box(inner, QStringLiteral("thbd_txt_itini"), QRect(190, 116, 88, 24));
    make_label(inner, QStringLiteral("Couplage du noeud avec "), QRect(12, 162, 266, 24), wrapped);
    thbd_list_cond = new QComboBox(inner);
    thbd_list_cond->setObjectName(QStringLiteral("thbd_list_cond"));
    thbd_list_cond->setGeometry(12, 190, 266, 26);
    thbd_list_cond->addItems({QStringLiteral("Panneaux"), QStringLiteral("Face supérieure"),
                              QStringLiteral("Face inférieure")});
    // The list starts with no selection. The first refresh then moves it to 0 and emits
    // currentIndexChanged.
    thbd_list_cond->setCurrentIndex(-1);
    leaves_the_project(thbd_list_cond);  // the group whose couplings the two fields below show
    make_label(inner, QStringLiteral("Conductif (W/m²/K)"), QRect(12, 236, 170, 24), wrapped);
    thbd_txt_cond = make_box(inner, QStringLiteral("thbd_txt_cond"), QRect(190, 236, 88, 24));
    make_label(inner, QStringLiteral("Radiatif"), QRect(12, 276, 170, 24), wrapped);
    thbd_txt_rad = make_box(inner, QStringLiteral("thbd_txt_rad"), QRect(190, 276, 88, 24));

    // Connected after the items and the -1 index are set, so building the list runs no handler.
    connect(thbd_list_cond, &QComboBox::currentIndexChanged, this, [this] { thbd_list_cond_Click(); });

    auto* picture = new QLabel(thbd_frm);
    picture->setObjectName(QStringLiteral("z_thbd_pict"));
    picture->setPixmap(body_panels_picture());
    picture->setGeometry(880, 18, 280, 300);
}

// Index 0 of the thex arrays is the panel cell side and index 1 its back side. Indices 2 to 7 are
// the six body faces, carried as item data of the face list. Index 8 is the inner node.
void power_conf_thermal_tab::build_thex_frame()
{
    thex_frm = make_frame(this, "thex_frm");

    auto* pan = make_group(thex_frm, QStringLiteral("Panneaux "), "z_thex_frm_pan", QRect(10, 10, 420, 380));
    const QString sides[2] = {QStringLiteral("Face cellules"), QStringLiteral("Face arrière")};
    for (int i = 0; i < 2; ++i) {
        auto* f = make_group(pan, sides[i], i == 0 ? "z_thex_frm_cell" : "z_thex_frm_back",
                             QRect(10 + 205 * i, 24, 195, 176));
        make_label(f, QStringLiteral("Absorptivité initiale"), QRect(8, 26, 110, 30), wrapped);
        thex_txt_alfa0[i] = make_box(f, QStringLiteral("thex_txt_alfa0_%1").arg(i), QRect(120, 28, 66, 24));
        make_label(f, QStringLiteral("Absorptivité limite"), QRect(8, 62, 110, 30), wrapped);
        thex_txt_alfa1[i] = make_box(f, QStringLiteral("thex_txt_alfa1_%1").arg(i), QRect(120, 64, 66, 24));
        make_label(f, QStringLiteral("Temps 99% (h)"), QRect(8, 100, 110, 24), wrapped);
        thex_txt_t99[i] = make_box(f, QStringLiteral("thex_txt_t99_%1").arg(i), QRect(120, 100, 66, 24));
        make_label(f, QStringLiteral("Emissivité IR moyenne"), QRect(8, 132, 110, 30), wrapped);
        thex_txt_epsi[i] = make_box(f, QStringLiteral("thex_txt_epsi_%1").arg(i), QRect(120, 136, 66, 24));
    }
    make_label(pan, QStringLiteral("Masse (kg/m²)"), QRect(14, 214, 280, 24), wrapped);
    thex_txt_mass = make_box(pan, QStringLiteral("thex_txt_mass"), QRect(310, 214, 96, 24));
    make_label(pan, QStringLiteral("Surface (m²/panneau)"), QRect(14, 250, 280, 24), wrapped);
    thex_txt_aire = make_box(pan, QStringLiteral("thex_txt_aire"), QRect(310, 250, 96, 24));
    make_label(pan, QStringLiteral("Chaleur spécifique moyenne (J/K/kg)"), QRect(14, 286, 280, 24), wrapped);
    thex_txt_cspec = make_box(pan, QStringLiteral("thex_txt_cspec"), QRect(310, 286, 96, 24));
    make_label(pan, QStringLiteral("Témperature initiale (°C)"), QRect(14, 322, 280, 24), wrapped);
    thex_txt_tini = make_box(pan, QStringLiteral("thex_txt_tini"), QRect(310, 322, 96, 24));

    // The body: its date, surface and inner node on the left, the properties of its faces on the right.
    auto* body = make_group(thex_frm, QStringLiteral("Corps du satellite"), "z_thex_frm_body", QRect(440, 10, 770, 400));
    auto* date = make_group(body, QStringLiteral("Date initiale"), "z_thex_frm_date", QRect(10, 24, 370, 64));
    make_label(date, QStringLiteral("Date initiale"), QRect(10, 28, 160, 24), wrapped);
    th_txt_date[1] = make_date(date, QStringLiteral("th_txt_date_1"), QRect(200, 26, 120, 26));
    make_label(body, QStringLiteral("Surface (m²/face)"), QRect(14, 100, 240, 24), wrapped);
    thex_txt_caire = make_box(body, QStringLiteral("thex_txt_caire"), QRect(264, 100, 96, 24));

    auto* faces = make_group(body, QStringLiteral("Faces - Propriétés des noeuds "), "z_thex_frm_faces",
                             QRect(390, 24, 370, 366));
    thex_list_cubeface = new QComboBox(faces);
    thex_list_cubeface->setObjectName(QStringLiteral("thex_list_cubeface"));
    thex_list_cubeface->setGeometry(10, 26, 160, 26);
    // Each caption is paired with the node index that selected_node reads back from the item data.
    const std::pair<const char*, int> face_items[6] = {{"Face X", 6},  {"Face -X", 7}, {"Face Y", 2},
                                                       {"Face -Y", 4}, {"Face Z", 3},  {"Face -Z", 5}};
    for (const auto& [caption, node] : face_items) {
        thex_list_cubeface->addItem(QString::fromLatin1(caption), node);
    }
    thex_list_cubeface->setCurrentIndex(-1);
    leaves_the_project(thex_list_cubeface);  // the face whose node the fields below show
    struct row {
        QLineEdit** box;
        const char* name;
        QString caption;
        QString tip;
    };
    // box points at the member to fill, so the loop writes the member through it.
    const row rows[9] = {
        {&thex_txt_cmass, "thex_txt_cmass", QStringLiteral("Masse (kg/m²)"), {}},
        {&thex_txt_calfa0, "thex_txt_calfa0", QStringLiteral("Absorptivité initiale"), {}},
        {&thex_txt_calfa1, "thex_txt_calfa1", QStringLiteral("Absorptivité limite"), {}},
        {&thex_txt_ct99, "thex_txt_ct99", QStringLiteral("Temps 99% (h)"), {}},
        {&thex_txt_cepsi, "thex_txt_cepsi", QStringLiteral("Emissivité IR moyenne"), {}},
        {&thex_txt_ccspec, "thex_txt_ccspec", QStringLiteral("Chaleur spécifique moyenne (J/K/kg)"), {}},
        {&thex_txt_ccond, "thex_txt_ccond", QStringLiteral("Couplage Conductif (W/m²/K)"),
         QStringLiteral("Couplage Conductif avec le noeud intérieur")},
        {&thex_txt_crad, "thex_txt_crad", QStringLiteral("Couplage Radiatif"),
         QStringLiteral("Couplage Radiatif avec le noeud intérieur")},
        {&thex_txt_ctini, "thex_txt_ctini", QStringLiteral("Température initiale (°C)"), {}},
    };
    for (int r = 0; r < 9; ++r) {
        const int y = 64 + 33 * r;
        QLabel* l = make_label(faces, rows[r].caption, QRect(14, y, 240, 24), wrapped);
        *rows[r].box = make_box(faces, QString::fromLatin1(rows[r].name), QRect(260, y, 96, 24));
        // Only the two coupling rows have a tip; it is put on both the label and the box.
        if (!rows[r].tip.isEmpty()) {
            l->setToolTip(rows[r].tip);
            (*rows[r].box)->setToolTip(rows[r].tip);
        }
    }

    auto* inner = make_group(body, QStringLiteral("Noeud intérieur "), "z_thex_frm_int", QRect(10, 134, 370, 120));
    make_label(inner, QStringLiteral("Masse (kg)"), QRect(14, 26, 240, 24), wrapped);
    thex_txt_cimass = make_box(inner, QStringLiteral("thex_txt_cimass"), QRect(260, 26, 96, 24));
    make_label(inner, QStringLiteral("Chaleur spécifique moyenne (J/K/kg)"), QRect(14, 56, 240, 24), wrapped);
    thex_txt_cicspec = make_box(inner, QStringLiteral("thex_txt_cicspec"), QRect(260, 56, 96, 24));
    make_label(inner, QStringLiteral("Température initiale (°C)"), QRect(14, 86, 240, 24), wrapped);
    thex_txt_citini = make_box(inner, QStringLiteral("thex_txt_citini"), QRect(260, 86, 96, 24));

    connect(thex_list_cubeface, &QComboBox::currentIndexChanged, this, [this] { thex_list_cubeface_Click(); });
}

void power_conf_thermal_tab::connect_thbd_commits()
{
    using namespace pow_dom;
    // A reference to the global record: the lambdas below capture it and read it at each commit.
    thbd_rec& t = g_thbd;
    for (int g = 0; g < 3; ++g) {
        // The columns are fixed by capturing g, so each column always edits its own group.
        bind_optics({thbd_txt_falfa0[g], thbd_txt_falfa1[g], thbd_txt_ft99[g], thbd_txt_fepsi[g]}, t.thbd_alpha_init,
                    t.thbd_alpha_lim, t.thbd_t99, t.thbd_epsilon, [g] { return g; });
        bind_in_rules_span(thbd_txt_fmass[g], [&t, g] { return &t.thbd_mass[g]; }, body_mass_per_area);
        bind_in_rules_span(thbd_txt_fcspec[g], [&t, g] { return &t.thbd_cspec[g]; }, cspec);
        bind_temperature(thbd_txt_ftini[g], [&t, g] { return &t.thbd_temp_init[g]; });
    }
    bind_in(thbd_txt_condcyl, [&t] { return &t.thbd_cond_cyl; }, th_cond_cyl);
    bind_in_rules_span(thbd_txt_imass, [&t] { return &t.thbd_int_mass; }, mass);
    bind_in_rules_span(thbd_txt_icspec, [&t] { return &t.thbd_int_cspec; }, cspec);
    bind_temperature(thbd_txt_itini, [&t] { return &t.thbd_int_temp_init; });
    // Conductive and radiative couplings act on the group chosen in thbd_list_cond at the moment
    // of the commit.
    bind_in(thbd_txt_cond, [this, &t] { return &t.thbd_cond[selected_group()]; }, th_cond);
    bind_in(thbd_txt_rad, [this, &t] { return &t.thbd_rad[selected_group()]; }, th_rad);
}

void power_conf_thermal_tab::connect_thex_commits()
{
    using namespace pow_dom;
    thex_rec& t = g_thex;
    // The two panel sides are fixed as nodes 0 and 1.
    for (int i = 0; i < 2; ++i) {
        bind_optics({thex_txt_alfa0[i], thex_txt_alfa1[i], thex_txt_t99[i], thex_txt_epsi[i]}, t.thex_alpha_init,
                    t.thex_alpha_lim, t.thex_t99, t.thex_epsilon, [i] { return i; });
    }
    // The panel's mass, specific heat and initial temperature are stored on node 0 only.
    bind_in_rules_span(thex_txt_mass, [&t] { return &t.thex_mass[0]; }, mass_per_area);
    bind_in(thex_txt_aire, [&t] { return &t.thex_panel_area; }, panel_area);
    bind_in_rules_span(thex_txt_cspec, [&t] { return &t.thex_cspec[0]; }, cspec);
    bind_temperature(thex_txt_tini, [&t] { return &t.thex_temp_init[0]; });
    bind_in(thex_txt_caire, [&t] { return &t.thex_body_face_area; }, face_area);

    // Face boxes act on the node selected in the face list at the moment of the commit.
    bind_optics({thex_txt_calfa0, thex_txt_calfa1, thex_txt_ct99, thex_txt_cepsi}, t.thex_alpha_init, t.thex_alpha_lim,
                t.thex_t99, t.thex_epsilon, [this] { return selected_node(); });
    bind_in_rules_span(thex_txt_cmass, [this, &t] { return &t.thex_mass[selected_node()]; }, mass_per_area);
    bind_in_rules_span(thex_txt_ccspec, [this, &t] { return &t.thex_cspec[selected_node()]; }, cspec);
    // Couplings exist only for the six faces: node 2 to 7 maps to index 0 to 5 of thex_cond and
    // thex_rad.
    bind_in(thex_txt_ccond, [this, &t] { return &t.thex_cond[selected_node() - 2]; }, th_cond);
    bind_in(thex_txt_crad, [this, &t] { return &t.thex_rad[selected_node() - 2]; }, th_rad);
    bind_temperature(thex_txt_ctini, [this, &t] { return &t.thex_temp_init[selected_node()]; });

    // Node 8 holds the inner node's values.
    bind_in_rules_span(thex_txt_cimass, [&t] { return &t.thex_mass[8]; }, mass);
    bind_in_rules_span(thex_txt_cicspec, [&t] { return &t.thex_cspec[8]; }, cspec);
    bind_temperature(thex_txt_citini, [&t] { return &t.thex_temp_init[8]; });
}

int power_conf_thermal_tab::selected_group() const
{
    // With no selection currentIndex is -1; the result falls back to 0, so callers always index 0
    // to 2.
    const int g = thbd_list_cond->currentIndex();
    return (g >= 0 && g < 3) ? g : 0;
}

int power_conf_thermal_tab::selected_node() const
{
    // With no selection the item data is invalid and toInt gives 0. That is outside 2 to 7, so
    // node 6 (Face X) is used.
    const int n = thex_list_cubeface->currentData().toInt();
    return (n >= 2 && n <= 7) ? n : 6;
}

void power_conf_thermal_tab::refresh()
{
    // Both pickers show th_date_init; the handler does not store while the refresh writes them.
    date_rec d;
    // conv_jj_to_date turns the stored whole day count into day, month and year. They are
    // zero-padded and parsed back in the pickers' own format.
    conv_jj_to_date(static_cast<double>(g_thex.th_date_init), d);
    const QDate date = QDate::fromString(format_number(d.day, QStringLiteral("00")) + QLatin1Char('/') +
                                             format_number(d.month, QStringLiteral("00")) + QLatin1Char('/') +
                                             format_number(d.year, QStringLiteral("0000")),
                                         QStringLiteral("dd/MM/yyyy"));
    // Set around both setDate calls, so th_txt_date_Change returns at once instead of writing
    // th_date_init back.
    filling_dates_ = true;
    for (QDateEdit* picker : th_txt_date) {
        picker->setDate(date);
    }
    filling_dates_ = false;

    const thbd_rec& t = g_thbd;
    for (int g = 0; g < 3; ++g) {
        thbd_txt_ftini[g]->setText(general_text(t.thbd_temp_init[g]));
        thbd_txt_falfa0[g]->setText(general_text(t.thbd_alpha_init[g]));
        thbd_txt_falfa1[g]->setText(general_text(t.thbd_alpha_lim[g]));
        thbd_txt_ft99[g]->setText(int_text(t.thbd_t99[g]));
        thbd_txt_fepsi[g]->setText(general_text(t.thbd_epsilon[g]));
        thbd_txt_fcspec[g]->setText(general_text(t.thbd_cspec[g]));
        thbd_txt_fmass[g]->setText(general_text(t.thbd_mass[g]));
    }
    thbd_txt_imass->setText(general_text(t.thbd_int_mass));
    thbd_txt_icspec->setText(general_text(t.thbd_int_cspec));
    thbd_txt_itini->setText(general_text(t.thbd_int_temp_init));
    // The cylinder conductance box is disabled when the body shape is not 2.
    if (g_pan_geometry.pan_body_shape != 2) {
        thbd_txt_condcyl->setEnabled(false);
    }
    thbd_txt_condcyl->setText(general_text(t.thbd_cond_cyl));
    // setCurrentIndex(0) emits nothing when 0 is already selected, so the handler is then called
    // directly to show the current record.
    if (thbd_list_cond->currentIndex() == 0) {
        thbd_list_cond_Click();
    } else {
        thbd_list_cond->setCurrentIndex(0);
    }
    update_thex_fields();
    show_frame_of_configuration();
}

void power_conf_thermal_tab::show_frame_of_configuration()
{
    if (g_pan_geometry.pan_external != 0) {
        thbd_frm->hide();
        thex_frm->show();
    } else {
        thbd_frm->show();
        thex_frm->hide();
    }
}

// Shows the thex frame's fixed boxes, then selects the first face and shows its node.
void power_conf_thermal_tab::update_thex_fields()
{
    const thex_rec& t = g_thex;
    thex_txt_tini->setText(general_text(t.thex_temp_init[0]));
    thex_txt_cspec->setText(general_text(t.thex_cspec[0]));
    thex_txt_mass->setText(general_text(t.thex_mass[0]));
    thex_txt_aire->setText(general_text(t.thex_panel_area));
    thex_txt_caire->setText(general_text(t.thex_body_face_area));
    for (int i = 0; i < 2; ++i) {
        thex_txt_alfa0[i]->setText(general_text(t.thex_alpha_init[i]));
        thex_txt_alfa1[i]->setText(general_text(t.thex_alpha_lim[i]));
        thex_txt_t99[i]->setText(int_text(t.thex_t99[i]));
        thex_txt_epsi[i]->setText(general_text(t.thex_epsilon[i]));
    }
    thex_txt_cimass->setText(general_text(t.thex_mass[8]));
    thex_txt_cicspec->setText(general_text(t.thex_cspec[8]));
    thex_txt_citini->setText(general_text(t.thex_temp_init[8]));
    // The direct call after it covers the case where index 0 was already selected and no signal is
    // emitted.
    thex_list_cubeface->setCurrentIndex(0);
    thex_list_cubeface_Click();
}

// The picked calendar date (time of day 00:00:00) becomes the whole day count, and the other picker
// follows it.
void power_conf_thermal_tab::th_txt_date_Change(int index)
{
    if (filling_dates_) {
        return;
    }
    // The picker's date becomes a date_rec, and its day count is rounded to an integer for
    // th_date_init.
    const date_rec d = date_of(th_txt_date[index]->dateTime());
    g_thex.th_date_init = round_to_int32(conv_date_to_jj(d));
    // This setDate makes the other picker emit dateChanged, and its handler stores the same day
    // count. Its own setDate back on this picker brings no change and emits nothing, so the
    // exchange stops there.
    th_txt_date[1 - index]->setDate(th_txt_date[index]->date());
}

// Shows the conductive and radiative couplings of the group now chosen in the list.
void power_conf_thermal_tab::thbd_list_cond_Click()
{
    const int g = selected_group();
    thbd_txt_cond->setText(general_text(g_thbd.thbd_cond[g]));
    thbd_txt_rad->setText(general_text(g_thbd.thbd_rad[g]));
}

void power_conf_thermal_tab::thex_list_cubeface_Click()
{
    // selected_node keeps n within 2 to 7, so n - 2 indexes the coupling arrays within 0 to 5.
    const int n = selected_node();
    const thex_rec& t = g_thex;
    thex_txt_calfa0->setText(general_text(t.thex_alpha_init[n]));
    thex_txt_calfa1->setText(general_text(t.thex_alpha_lim[n]));
    thex_txt_ct99->setText(int_text(t.thex_t99[n]));
    thex_txt_cepsi->setText(general_text(t.thex_epsilon[n]));
    thex_txt_cmass->setText(general_text(t.thex_mass[n]));
    thex_txt_ccspec->setText(general_text(t.thex_cspec[n]));
    thex_txt_ccond->setText(general_text(t.thex_cond[n - 2]));
    thex_txt_crad->setText(general_text(t.thex_rad[n - 2]));
    thex_txt_ctini->setText(general_text(t.thex_temp_init[n]));
}
