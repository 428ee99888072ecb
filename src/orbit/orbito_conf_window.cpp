#include "orbit/orbito_conf_window.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "orbit/orb_domains.h"
#include "orbit/orb_elements.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "orbit/orbito_env_tab_widget.h"
#include "orbit/orbito_pointing_tab_widget.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// The nine element fields: control name, caption, unit label, display pattern, bounds, and whether the
// field reads its text plainly ("." whatever the locale) rather than with the locale.
struct element_field {
    const char* name;
    const char* caption;
    const char* unit;
    const char* pattern;
    num_domain domain;  // a typed value outside it is refused with the domain's message
    bool plain;
};

enum element_index { incl, raan, ecc, argp, anom, mvt, year, day, demi, element_count };

const element_field element_fields[element_count] = {
    {"norad_inclinaison", "Inclinaison", "deg", "#0.0000000000", orb_dom::inclination, false},
    {"norad_ascension", "Asc. dr. noeud ascendant ", "deg", "##0.0000000000", orb_dom::angle, true},
    {"norad_excentricite", "Excentricité ", "", "0.0000000000", orb_dom::eccentricity, false},
    {"norad_argument", "Argument du périgée ", "deg", "##0.0000000000", orb_dom::angle, true},
    {"norad_anomalie", "Anomalie Moyenne ", "deg", "##0.0000000000", orb_dom::angle, true},
    {"norad_moy_mvt", "Moyen mouvement ", "Rév/jour", "#0.0000000000", orb_dom::mean_motion, false},
    {"norad_an", "Année ", "", "###0", orb_dom::epoch_year, true},
    {"norad_jour", "Jour ", "", "#0.0000000000", orb_dom::epoch_day, false},
    {"norad_demi", "Demi-grand axe", "kms", "###0.0000", orb_dom::semi_major_axis, false},
};

// The double element behind field k (the year apart).
double& element_value(int k)
{
    switch (k) {
    case incl: return g_orb.orb_inclination;
    case raan: return g_orb.orb_raan;
    case ecc: return g_orb.orb_eccentricity;
    case argp: return g_orb.orb_arg_perigee;
    case anom: return g_orb.orb_mean_anomaly;
    case mvt: return g_orb.orb_mean_motion;
    case day: return g_orb.orb_epoch_day;
    default: return g_orb.orb_semi_major_axis;
    }
}

file_chooser& orb_chooser()
{
    static file_chooser chooser;
    return chooser;
}

QString choose_orb_file(QWidget* parent, bool save, const QString& filter, const QString& name)
{
    file_dialog_request r;
    r.parent = parent;
    r.save = save;
    r.filter = filter;
    r.flags = 0;
    r.initial_dir = dialog_folder(orb_file_name);
    r.file_name = name;
    const file_chooser& chooser = orb_chooser();
    return chooser ? chooser(r) : show_file_dialog(r);
}

}  // namespace

orbito_conf::orbito_conf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orbito_conf"));
    setWindowTitle(QStringLiteral("Caractéristiques orbitales"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Every control here writes the orbit, the environment or the pointing unless it says otherwise.
    holds_the_project(this);

    Onglet_orbite = new QTabWidget(this);
    Onglet_orbite->setObjectName(QStringLiteral("Onglet_orbite"));

    // Tab 0: the orbit elements and the attitude pointing.
    auto* page0 = new QWidget;
    auto* page0_layout = new QHBoxLayout(page0);

    auto* frm_orb = new QGroupBox(QStringLiteral("Caractéristiques orbitales"), page0);
    frm_orb->setObjectName(QStringLiteral("frm_orb"));
    auto* grid = new QGridLayout(frm_orb);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Nom"), frm_orb), row, 0);
    orbite_nom = new QLineEdit(QStringLiteral("sans_nom"), frm_orb);
    orbite_nom->setObjectName(QStringLiteral("orbite_nom"));
    orbite_nom->setMinimumWidth(120);
    grid->addWidget(orbite_nom, row, 1);
    ++row;
    for (int k = 0; k < element_count; ++k, ++row) {
        const element_field& f = element_fields[k];
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), frm_orb), row, 0);
        auto* e = new QLineEdit(frm_orb);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setAlignment(Qt::AlignRight);
        grid->addWidget(e, row, 1);
        if (f.unit[0] != '\0')
            grid->addWidget(new QLabel(QString::fromUtf8(f.unit), frm_orb), row, 2);
        element_field_[k] = e;
        // Leaving a field or Enter in it stops the simulation, whether or not its text changed.
        commit_on_focus_out(e, [this, k] { commit_element(k); }, true, [] { g_sim_control.sim_state = 1; });
    }
    auto derived = [&](const char* name, const QString& caption, const QString& unit) {
        grid->addWidget(new QLabel(caption, frm_orb), row, 0);
        auto* l = new QLabel(frm_orb);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 1);
        grid->addWidget(new QLabel(unit, frm_orb), row, 2);
        ++row;
        return l;
    };
    lbl_apogee = derived("lbl_apogee", QStringLiteral("Apogée : "), QStringLiteral("kms"));
    lbl_perigee = derived("lbl_perigee", QStringLiteral("Périgée : "), QStringLiteral("kms"));
    lbl_periode = derived("lbl_periode", QStringLiteral("Période : "), QStringLiteral("Jour  Hr:Mn:Sec"));
    grid->setRowStretch(row++, 1);
    auto* buttons = new QHBoxLayout;
    orb_enre = new QPushButton(QStringLiteral("Enregistrer"), frm_orb);
    orb_enre->setObjectName(QStringLiteral("orb_enre"));
    orb_ouvr = new QPushButton(QStringLiteral("Ouvrir"), frm_orb);
    orb_ouvr->setObjectName(QStringLiteral("orb_ouvr"));
    buttons->addWidget(orb_enre);
    buttons->addWidget(orb_ouvr);
    grid->addLayout(buttons, row, 0, 1, 3);
    connect(orb_enre, &QPushButton::clicked, this, &orbito_conf::orb_enre_Click);
    connect(orb_ouvr, &QPushButton::clicked, this, &orbito_conf::orb_ouvr_Click);
    page0_layout->addWidget(frm_orb);

    auto* frm_att = new QGroupBox(QStringLiteral("Attitude"), page0);
    frm_att->setObjectName(QStringLiteral("frm_att"));
    auto* att_layout = new QVBoxLayout(frm_att);
    pointing_ = new orbito_pointing_tab(frm_att);
    pointing_->set_epoch_source([this] { return orb_epoch_jj; });
    att_layout->addWidget(pointing_);
    page0_layout->addWidget(frm_att);
    Onglet_orbite->addTab(page0, QStringLiteral("Orbite/Attitude"));

    // Tab 1: the environment, filled by its own load.
    env_ = new orbito_env_tab;
    Onglet_orbite->addTab(env_, QStringLiteral("Environnement"));

    orb_quit = new QPushButton(QStringLiteral("Quitter"), this);
    orb_quit->setObjectName(QStringLiteral("orb_quit"));
    commits_edited_field(orb_quit);
    commits_edited_field(orb_enre);
    connect(orb_quit, &QPushButton::clicked, this, &orbito_conf::orb_quit_Click);

    auto* main_layout = new QVBoxLayout(this);
    main_layout->addWidget(Onglet_orbite);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(orb_quit);
    main_layout->addLayout(bottom);
}

QString orbito_conf::extrait_nom_fichier(const QString& path)
{
    QString s = path.trimmed();
    if (s.isEmpty())
        return QString();
    // Folders: each separator cuts what precedes it; the last character is not examined.
    auto is_separator = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    int i = 1;
    do {
        if (i <= s.size() && is_separator(s.at(i - 1))) {
            s = s.right(s.size() - i);
            i = 1;
        } else {
            ++i;
        }
    } while (i < s.size());
    // The extension: the last dot from the second character on cuts the name there, so that a name with
    // dots of its own ("mission.v2.orb") keeps them and its next save offers the same file.
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 ? s.left(dot) : s;
}

file_chooser orbito_conf::set_orb_file_chooser(file_chooser chooser)
{
    return std::exchange(orb_chooser(), std::move(chooser));
}

bool orbito_conf::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program())
        Form_Activate();
    return done;
}

void orbito_conf::Form_Activate()
{
    orb_epoch_jj = orb_epoch_day_count(g_orb);
    update_orb_sat_sun_eclipse(orb_epoch_jj);
    pointing_->refresh();
    show_orb_elements();
}

void orbito_conf::show_environment()
{
    env_->refresh();
}

void orbito_conf::show_pointing()
{
    pointing_->refresh();
}

void orbito_conf::commit_element(int k)
{
    const element_field& f = element_fields[k];
    QString text = element_field_[k]->text();
    line_edit_ctrl ctrl(element_field_[k]);
    if (k == year) {
        const double v = std::floor(read_plain_number(text));
        if (f.domain.contains(v))
            g_orb.orb_epoch_year = static_cast<int16_t>(v);
        else
            check_domain(ctrl, v, f.domain, g_orb.orb_epoch_year);
    } else {
        double v = 0.0;
        bool read = true;
        if (f.plain)
            v = read_plain_number(text.replace(QLatin1Char(','), QLatin1Char('.')));
        else
            read = parse_locale_number(text, v);
        // A text that is not a number keeps the element; the redisplay shows it again. A number outside the
        // element's domain is refused with the domain's message and the element kept. The mean motion and
        // the semi-major axis share one domain: the one typed gives the other inside its own.
        if (read && !f.domain.contains(v)) {
            check_domain(ctrl, v, f.domain, element_value(k));
        } else if (read) {
            element_value(k) = v;
            if (k == mvt)
                g_orb.orb_semi_major_axis = orb_semi_major_axis_from_mean_motion(g_orb.orb_mean_motion);
            else if (k == demi)
                g_orb.orb_mean_motion = orb_mean_motion_from_semi_major_axis(g_orb.orb_semi_major_axis);
        }
    }
    show_orb_elements();
}

void orbito_conf::show_orb_elements()
{
    const QString locale_point = QLocale().decimalPoint();
    for (int k = 0; k < element_count; ++k) {
        const element_field& f = element_fields[k];
        const double v = (k == year) ? static_cast<double>(g_orb.orb_epoch_year) : element_value(k);
        QString text = format_number(v, QString::fromLatin1(f.pattern));
        // The plainly read fields show "." so that committing the shown text gives the value back.
        if (f.plain)
            text.replace(locale_point, QStringLiteral("."));
        element_field_[k]->setText(text);
    }
    lbl_apogee->setText(format_number(orb_apogee_altitude(g_orb), QStringLiteral("####0.00000")));
    lbl_perigee->setText(format_number(orb_perigee_altitude(g_orb), QStringLiteral("####0.00000")));
    lbl_periode->setText(orb_period_text(orb_period_days(g_orb.orb_mean_motion)));
    orb_epoch_jj = orb_epoch_day_count(g_orb);
    g_sim_control.sim_state = 1;
}

void orbito_conf::orb_enre_Click()
{
    // The elements being typed, here or in another window, are committed first. The dialog offers the
    // current orbit file's own name while the name box shows it, else the name box's name with the
    // extension a file of that name has in the folder; a name takes ".orb" the same way unless it ends with
    // it. A target that is no orbit file is refused with its reason, and an existing file is replaced only
    // when the user says so.
    if (!commit_edited_fields())
        return;
    const QString extension = QStringLiteral(".orb");
    const QString typed = orbite_nom->text().trimmed();
    QString offered = typed + extension;
    if (!orb_file_name.isEmpty() && typed == extrait_nom_fichier(orb_file_name))
        offered = QFileInfo(orb_file_name).fileName();
    else if (!typed.isEmpty())
        offered = QFileInfo(with_default_extension(QDir(dialog_folder(orb_file_name)).filePath(typed), extension))
                      .fileName();
    const QString path = with_default_extension(
        choose_orb_file(this, true, QStringLiteral("Orbites Veskan (*.orb)|*.orb"), offered), extension);
    if (path.isEmpty() || !confirm_replace(path, QString(), max_project_file_bytes))
        return;
    QString error;
    if (!write_orb_file(path, g_orb, &error)) {
        show_message(error, msg_icon::critical, msg_buttons::ok);
        return;
    }
    orb_file_name = path;
    orbite_nom->setText(extrait_nom_fichier(path));
}

void orbito_conf::orb_ouvr_Click()
{
    if (refused_during_run(this)) {
        return;
    }
    const QString path =
        choose_orb_file(this, false, QStringLiteral("Orbites (*.orb)|*.orb"), QStringLiteral("*.orb"));
    if (path.isEmpty())
        return;
    orb_rec read;
    if (!read_orb_file(path, read)) {
        show_message(QStringLiteral("Fichier d'orbite illisible ou format non valable :") + QLatin1Char('\r') +
                         path,
                     msg_icon::critical, msg_buttons::ok);
        return;
    }
    g_orb = read;
    orb_file_name = path;
    orbite_nom->setText(extrait_nom_fichier(path));
    show_orb_elements();
}

void orbito_conf::orb_quit_Click()
{
    close();
}
