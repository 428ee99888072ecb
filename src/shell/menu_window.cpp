#include "shell/menu_window.h"

#include "attitude/att_conf_window.h"
#include "attitude/att_exp_data_window.h"
#include "common/field_commit_widget.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_domains.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/power_sim_all_window.h"
#include "power_conf/power_conf_window.h"
#include "shell/shell_icons_gui.h"
#include "shell/test_computation.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

namespace {

std::function<void()>& end_program()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

// Design positions are in twips (1/1440 inch), enlarged by twip_scale when the window's font is
// wider than the one the design was drawn for, so that every text fits in its control.
double twip_scale = 1.0;

double screen_dpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int tw(int twips)
{
    return static_cast<int>(twips * twip_scale * screen_dpi() / 1440.0 + 0.5);
}

QRect tw_rect(int left, int top, int width, int height)
{
    return QRect(tw(left), tw(top), tw(width), tw(height));
}

int screen_width()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

constexpr int window_height_twips = 2200;

// Items of the step list and their steps in seconds.
const char* const step_items[] = {"1 s",    "2 s",    "5 s",    "10 s",   "30 s",   "1 min", "2 min",
                                  "5 min",  "10 min", "15 min", "30 min", "45 min", "60 min"};
// The steps of the list, in list order.
const auto& step_seconds = pow_dom::step_values;

const QString picker_format = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QAction* add_item(QMenu* parent, const char* name, const QString& caption)
{
    QAction* a = parent->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu* add_menu(QWidget* parent, const char* name, const QString& caption)
{
    QMenu* m = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
        m = bar->addMenu(caption);
    } else {
        m = static_cast<QMenu*>(parent)->addMenu(caption);
    }
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

void add_separator(QMenu* parent, const char* name)
{
    parent->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// A toolbar button: its key (the action's object name and data), its tooltip, the command it runs,
// and whether a separator follows it.
struct toolbar_button {
    const char* key;
    QString tooltip;
    std::function<void(menu&)> command;
    bool separator_after = false;
};

using toolbar_table = QList<toolbar_button>;

const toolbar_table power_buttons = {
    {"open", QStringLiteral("Ouvrir un fichier énergie"), &menu::mn_fichier_ouvrir_Click},
    {"save", QStringLiteral("Enregistrer le projet"), &menu::mn_fichier_enreg_Click, true},
    {"pan", QStringLiteral("Configuration des panneaux"), &menu::mn_conf_pow_pan_Click},
    {"cell", QStringLiteral("Caractéristiques des cellules"), &menu::mn_conf_pow_perf_Click},
    {"therm", QStringLiteral("Modèle thermique"), &menu::mn_conf_pow_prop_Click},
    {"bat", QStringLiteral("Caractéristiques des batteries"), &menu::mn_conf_pow_bat_Click},
    {"oper", QStringLiteral("Gestion du sous-système énergie"), &menu::mn_conf_pow_oper_Click, true},
    {"sim_pow", QStringLiteral("Simulation des générateurs solaires"), &menu::mn_sim_pow_gs_Click},
    {"exp_bat", QStringLiteral("Charge décharge des batteries"), &menu::mn_exp_pow_bat_Click},
    {"sim_all", QStringLiteral("Simulation du sous-système complet"), &menu::mn_sim_pow_com_Click},
    {"exp_data", QStringLiteral("Exploitation"), &menu::mn_exp_pow_data_Click},
};

const toolbar_table attitude_buttons = {
    {"open", QStringLiteral("Ouvrir un projet pour le sous-système attitude"), &menu::mn_attfich_ouvrir_Click},
    {"save", QStringLiteral("Enregistrer le projet du sous-système attitude"), &menu::mn_attfich_enreg_Click, true},
    {"masses", QStringLiteral("Masse/Géométrie"), &menu::mn_conf_att_masses_Click},
    {"proprietes", QStringLiteral("Propriétés satellite"), &menu::mn_conf_att_prop_Click},
    {"actuators", QStringLiteral("Définir les actionneurs"), &menu::mn_conf_att_act_Click},
    {"gestatt", QStringLiteral("Gestion du sous-système"), &menu::mn_conf_att_gest_Click, true},
    {"simulation", QStringLiteral("Simulation"), &menu::mn_sim_att_com_Click},
    {"expatt", QStringLiteral("Exploitation des données"), &menu::mn_exp_att_data_Click},
};

const toolbar_table orbit_buttons = {
    {"orbite", QStringLiteral("Définir l'orbite"), &menu::mn_sim_car_Click},
    {"envir", QStringLiteral("Définir l'environnement"), &menu::mn_conf_pow_rad_Click},
};

// Fills a toolbar: a leading separator, then the buttons with their icons in image-list order.
void fill_toolbar(QToolBar* bar, const toolbar_table& buttons, const QList<QIcon>& icons)
{
    bar->addSeparator();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QString key = QString::fromLatin1(buttons[i].key);
        auto* a = new QAction(icons.value(i), QString(), bar);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(buttons[i].tooltip);
        bar->addAction(a);
        if (buttons[i].separator_after) {
            bar->addSeparator();
        }
    }
}

// Runs the command of the clicked button.
void run_button(menu& m, const toolbar_table& buttons, const QAction* button)
{
    const QString key = button ? button->data().toString() : QString();
    for (const toolbar_button& b : buttons) {
        if (key == QLatin1String(b.key)) {
            b.command(m);
            return;
        }
    }
}

// Shows a window in front of the others, with the focus.
void bring_forward(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

// A configuration window on one of its tabs: loaded on first use, else only the tab changes.
template <class W>
void open_on_tab(QTabWidget* W::*tabs, int tab)
{
    W* w = window_instance<W>();
    (w->*tabs)->setCurrentIndex(tab);
    bring_forward(w);
}

// The strip's frames in the design: left edge and width [twips], a gap of 105 twips between them.
struct frame_design {
    QGroupBox* menu::*frame;
    int left;
    int width;
};
const frame_design strip_frames[] = {
    {&menu::frm_power, 120, 5175},
    {&menu::frm_att, 5400, 4035},
    {&menu::frm_orbito, 9540, 1395},
    {&menu::fraSimulation, 11040, 4035},
};

// The room [px] a frame's caption leaves on either side: the place the style gives its text, with as
// much again on its right.
int caption_margins(const QGroupBox* frame, const QString& caption)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(frame);
    opt.text = caption;
    opt.lineWidth = 1;
    opt.textAlignment = frame->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
    return 2 * std::max(label.left(), 0);
}

// The width [px] a frame needs to show caption whole.
int caption_width(const QGroupBox* frame, const QString& caption)
{
    return caption_margins(frame, caption) + frame->fontMetrics().horizontalAdvance(caption);
}

// A project's caption "<prefix>(<name>)" within width [px]: the name shortened in its middle ("…") as much
// as it must, its prefix and parentheses whole.
QString caption_within(const QGroupBox* frame, const QString& caption, int width)
{
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    if (caption_width(frame, caption) <= width || open < 0 || !caption.endsWith(QLatin1Char(')'))) {
        return caption;
    }
    const QString prefix = caption.left(open + 1);
    const QString name = caption.mid(open + 1, caption.size() - open - 2);
    const QFontMetrics fm = frame->fontMetrics();
    int room = width - caption_margins(frame, caption) - fm.horizontalAdvance(prefix + QLatin1Char(')'));
    QString shown;
    do {
        shown = fm.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
        if (shown.isEmpty()) {
            shown = QString(QChar(0x2026));
        }
        shown = prefix + shown + QLatin1Char(')');
        --room;  // the whole text's width may pass the sum of its parts' by a pixel
    } while (caption_width(frame, shown) > width && room > 0);
    return shown;
}

QToolBar* make_toolbar(QGroupBox* frame, const char* name)
{
    auto* bar = new QToolBar(frame);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setGeometry(tw(60), tw(240), frame->width() - tw(120), frame->height() - tw(300));
    return bar;
}

date_rec picker_date(const QDateTimeEdit* picker)
{
    return date_of(picker->dateTime());
}

QDateTime picker_value(const date_rec& rec)
{
    return QDateTime(QDate(rec.year, rec.month, rec.day), QTime(rec.hour, rec.minute, rec.second), Qt::UTC);
}

}  // namespace

menu::menu(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("TERVANO"));

    // The strip is drawn in an 8-point font; a date picker (1935 twips) must hold a whole date.
    QFont strip_font = font();
    strip_font.setPointSizeF(8.0);
    setFont(strip_font);
    {
        QDateTimeEdit probe;
        probe.setFont(strip_font);
        probe.setDisplayFormat(picker_format);
        probe.setCalendarPopup(true);
        probe.setDateTime(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58), Qt::UTC));
        const double picker_needs = probe.sizeHint().width();
        twip_scale = std::max(1.0, picker_needs / (1935.0 * screen_dpi() / 1440.0));
    }

    build_menus();
    build_strip();
    Form_Load();
}

void menu::set_end_program(std::function<void()> end)
{
    end_program() = std::move(end);
}

// ---- Construction ----

void menu::build_menus()
{
    QMenuBar* bar = menuBar();

    QMenu* fichier = add_menu(bar, "mn_fichier", QStringLiteral("&Fichier"));
    add_item(fichier, "mn_fic_pow", QStringLiteral("Energie :"));
    connect(add_item(fichier, "mn_fichier_ouvrir", QStringLiteral("  Ouvrir un projet")), &QAction::triggered,
            this, &menu::mn_fichier_ouvrir_Click);
    connect(add_item(fichier, "mn_fichier_enreg", QStringLiteral("  Enregistrer le projet")), &QAction::triggered,
            this, &menu::mn_fichier_enreg_Click);
    connect(add_item(fichier, "mn_fichier_enregsous", QStringLiteral("  Enregistrer le projet sous ...")),
            &QAction::triggered, this, &menu::mn_fichier_enregsous_Click);
    add_separator(fichier, "mn_fichier1_sep");
    add_item(fichier, "mn_fic_att", QStringLiteral("Contrôle d'attitude :"));
    connect(add_item(fichier, "mn_attfich_ouvrir", QStringLiteral("  Ouvrir un projet")), &QAction::triggered,
            this, &menu::mn_attfich_ouvrir_Click);
    connect(add_item(fichier, "mn_attfich_enreg", QStringLiteral("  Enregistrer le projet")), &QAction::triggered,
            this, &menu::mn_attfich_enreg_Click);
    connect(add_item(fichier, "mn_attfich_enregsous", QStringLiteral("  Enregistrer le projet sous... ")),
            &QAction::triggered, this, &menu::mn_attfich_enregsous_Click);
    add_separator(fichier, "mn_fichier2_sep");
    connect(add_item(fichier, "mn_fichier_quit", QStringLiteral("Quitter")), &QAction::triggered, this,
            &menu::mn_fichier_quit_Click);

    QMenu* pow = add_menu(bar, "mn_pow", QStringLiteral("Sytème énergie"));
    QMenu* pow_conf = add_menu(pow, "mn_pow_conf", QStringLiteral("Configuration"));
    connect(add_item(pow_conf, "mn_conf_pow_pan", QStringLiteral("Géométrie des panneaux")), &QAction::triggered,
            this, &menu::mn_conf_pow_pan_Click);
    connect(add_item(pow_conf, "mn_conf_pow_perf", QStringLiteral("Performance des cellules")),
            &QAction::triggered, this, &menu::mn_conf_pow_perf_Click);
    connect(add_item(pow_conf, "mn_conf_pow_prop", QStringLiteral("Définition du modèle thermique")),
            &QAction::triggered, this, &menu::mn_conf_pow_prop_Click);
    connect(add_item(pow_conf, "mn_conf_pow_bat", QStringLiteral("Propriétés des batteries")),
            &QAction::triggered, this, &menu::mn_conf_pow_bat_Click);
    connect(add_item(pow_conf, "mn_conf_pow_oper", QStringLiteral("Gestion du sous-système")),
            &QAction::triggered, this, &menu::mn_conf_pow_oper_Click);
    QMenu* pow_sim = add_menu(pow, "mn_pow_sim", QStringLiteral("Simulation"));
    connect(add_item(pow_sim, "mn_sim_pow_com", QStringLiteral("Sous-système complet")), &QAction::triggered,
            this, &menu::mn_sim_pow_com_Click);
    QMenu* pow_exp = add_menu(pow, "mn_pow_exp_data", QStringLiteral("Exploitation"));
    connect(add_item(pow_exp, "mn_sim_pow_gs", QStringLiteral("Générateurs solaires")), &QAction::triggered,
            this, &menu::mn_sim_pow_gs_Click);
    connect(add_item(pow_exp, "mn_exp_pow_bat", QStringLiteral("Charge/Décharge des batteries")),
            &QAction::triggered, this, &menu::mn_exp_pow_bat_Click);
    connect(add_item(pow_exp, "mn_exp_pow_data", QStringLiteral("Exploitation de données")),
            &QAction::triggered, this, &menu::mn_exp_pow_data_Click);

    QMenu* att = add_menu(bar, "mn_att", QStringLiteral("Contrôle d'attitude"));
    QMenu* att_conf = add_menu(att, "mn_att_conf", QStringLiteral("Configuration"));
    connect(add_item(att_conf, "mn_conf_att_masses", QStringLiteral("Masses/Géométrie")), &QAction::triggered,
            this, &menu::mn_conf_att_masses_Click);
    connect(add_item(att_conf, "mn_conf_att_prop", QStringLiteral("Propriétés satellite")), &QAction::triggered,
            this, &menu::mn_conf_att_prop_Click);
    connect(add_item(att_conf, "mn_conf_att_act", QStringLiteral("Actionneurs")), &QAction::triggered, this,
            &menu::mn_conf_att_act_Click);
    connect(add_item(att_conf, "mn_conf_att_gest", QStringLiteral("Gestion du sous-système")),
            &QAction::triggered, this, &menu::mn_conf_att_gest_Click);
    QMenu* att_sim = add_menu(att, "mn_att_sim", QStringLiteral("Simulation"));
    connect(add_item(att_sim, "mn_sim_att_com", QStringLiteral("Sous-système complet")), &QAction::triggered,
            this, &menu::mn_sim_att_com_Click);
    QMenu* att_exp = add_menu(att, "mn_att_exp", QStringLiteral("Exploitation"));
    connect(add_item(att_exp, "mn_exp_att_data", QStringLiteral("Exploitation de données")),
            &QAction::triggered, this, &menu::mn_exp_att_data_Click);

    QMenu* orbito = add_menu(bar, "mn_orbito", QStringLiteral("Orbitographie/Environnement"));
    connect(add_item(orbito, "mn_sim_car", QStringLiteral("Orbite/Attitude")), &QAction::triggered, this,
            &menu::mn_sim_car_Click);
    connect(add_item(orbito, "mn_conf_pow_rad", QStringLiteral("Environnement thermique")), &QAction::triggered,
            this, &menu::mn_conf_pow_rad_Click);
}

void menu::build_strip()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    support_menu = new QFrame(central);
    support_menu->setObjectName(QStringLiteral("support_menu"));
    support_menu->setFrameShape(QFrame::StyledPanel);
    support_menu->setFrameShadow(QFrame::Sunken);
    support_menu->setGeometry(tw_rect(0, 0, 15225, 1350));
    support_menu->installEventFilter(this);

    auto make_frame = [this](const char* name, const QString& caption, QRect r) {
        auto* f = new QGroupBox(caption, support_menu);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(r);
        // a double-click inside a frame is not a double-click on the strip
        f->setAttribute(Qt::WA_NoMousePropagation);
        return f;
    };
    frm_power = make_frame("frm_power", QStringLiteral("Energie"), tw_rect(120, 120, 5175, 915));
    frm_att = make_frame("frm_att", QStringLiteral("Contrôle d'attitude"), tw_rect(5400, 120, 4035, 915));
    frm_orbito = make_frame("frm_orbito", QStringLiteral("Orbito"), tw_rect(9540, 120, 1395, 915));
    fraSimulation =
        make_frame("fraSimulation", QStringLiteral("Contrôle simulation"), tw_rect(11040, 120, 4035, 1065));

    Toolbar_power = make_toolbar(frm_power, "Toolbar_power");
    fill_toolbar(Toolbar_power, power_buttons, energy_toolbar_icons());
    connect(Toolbar_power, &QToolBar::actionTriggered, this, &menu::Toolbar_power_ButtonClick);

    Toolbar_att = make_toolbar(frm_att, "Toolbar_att");
    fill_toolbar(Toolbar_att, attitude_buttons, attitude_toolbar_icons());
    connect(Toolbar_att, &QToolBar::actionTriggered, this, &menu::Toolbar_att_ButtonClick);

    Toolbar_orb = make_toolbar(frm_orbito, "Toolbar_orb");
    fill_toolbar(Toolbar_orb, orbit_buttons, orbit_toolbar_icons());
    connect(Toolbar_orb, &QToolBar::actionTriggered, this, &menu::Toolbar_orb_ButtonClick);

    build_clock_frame();
}

void menu::place_frames()
{
    // A caption other than the one last shown is a new whole caption (the project commands write it).
    QGroupBox* const named[2] = {frm_power, frm_att};
    for (int i = 0; i < 2; ++i) {
        if (named[i]->title() != shown_caption_[i]) {
            whole_caption_[i] = named[i]->title();
        }
    }
    // Each frame as wide as its whole caption needs, at least its design width; the frames showing a
    // project's name give up what passes the strip's right margin (the same as its left one), the wider
    // one first, down to their design widths.
    constexpr int count = static_cast<int>(std::size(strip_frames));
    int widths[count];
    int extra = 0;  // [px] what the frames take beyond their design widths
    for (int k = 0; k < count; ++k) {
        QGroupBox* frame = this->*strip_frames[k].frame;
        const QString caption = k < 2 ? whole_caption_[k] : frame->title();
        widths[k] = std::max(tw(strip_frames[k].width), caption_width(frame, caption));
        extra += widths[k] - tw(strip_frames[k].width);
    }
    const frame_design& last = strip_frames[count - 1];
    const int room = support_menu->width() - tw(strip_frames[0].left) - (tw(last.left) + tw(last.width));
    const int excess = std::max(0, extra - std::max(room, 0));
    if (excess > 0) {
        int over[2];
        for (int i = 0; i < 2; ++i) {
            over[i] = widths[i] - tw(strip_frames[i].width);
        }
        const int kept = std::max(0, over[0] + over[1] - excess);  // what the two may still take
        const int smaller = over[0] <= over[1] ? 0 : 1;
        if (kept >= 2 * over[smaller]) {
            over[1 - smaller] = kept - over[smaller];
        } else {
            over[smaller] = kept / 2;
            over[1 - smaller] = kept - kept / 2;
        }
        for (int i = 0; i < 2; ++i) {
            widths[i] = tw(strip_frames[i].width) + over[i];
        }
    }
    for (int i = 0; i < 2; ++i) {
        shown_caption_[i] = caption_within(named[i], whole_caption_[i], widths[i]);
        named[i]->setToolTip(shown_caption_[i] == whole_caption_[i] ? QString() : whole_caption_[i]);
        if (named[i]->title() != shown_caption_[i]) {
            named[i]->setTitle(shown_caption_[i]);
        }
    }
    int shift = 0;  // [px] how far the frames to the right of a widened one move
    for (int k = 0; k < count; ++k) {
        QGroupBox* frame = this->*strip_frames[k].frame;
        const QRect place(tw(strip_frames[k].left) + shift, frame->y(), widths[k], frame->height());
        shift += widths[k] - tw(strip_frames[k].width);
        if (frame->geometry() != place) {
            frame->setGeometry(place);
        }
    }
}

void menu::build_clock_frame()
{
    auto make_label = [this](const char* name, const QString& caption, QRect r) {
        auto* l = new QLabel(caption, fraSimulation);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    // The dates, the step and the real-time mode are the clock a batch run takes.
    holds_the_project(fraSimulation);
    make_label("z_lbl_1", QStringLiteral("Du :"), tw_rect(90, 330, 360, 195));
    make_label("z_lbl_0", QStringLiteral("au :"), tw_rect(90, 660, 360, 195));
    lab_scale = make_label("lab_scale", QStringLiteral("Pas : "), tw_rect(2520, 300, 405, 195));

    auto make_picker = [this](const char* name, QRect r) {
        auto* p = new QDateTimeEdit(fraSimulation);
        p->setObjectName(QString::fromLatin1(name));
        p->setTimeSpec(Qt::UTC);
        p->setDisplayFormat(picker_format);
        p->setCalendarPopup(true);
        limit_to_day_counts(p);
        p->setGeometry(r);
        return p;
    };
    txt_date_debut = make_picker("txt_date_debut", tw_rect(450, 240, 1935, 315));
    txt_date_fin = make_picker("txt_date_fin", tw_rect(450, 600, 1935, 315));

    cmb_pas = new QComboBox(fraSimulation);
    cmb_pas->setObjectName(QStringLiteral("cmb_pas"));
    cmb_pas->setGeometry(tw_rect(2940, 240, 975, 315));
    for (const char* item : step_items) {
        cmb_pas->addItem(QString::fromLatin1(item));
    }
    cmb_pas->setCurrentIndex(-1);

    chk_RealTime = new QCheckBox(QStringLiteral("Temps réel"), fraSimulation);
    chk_RealTime->setObjectName(QStringLiteral("chk_RealTime"));
    chk_RealTime->setToolTip(QStringLiteral("Real time mode"));
    chk_RealTime->setIcon(realtime_icon());
    chk_RealTime->setIconSize(QSize(tw(180), tw(180)));
    const QRect chk_place = tw_rect(2580, 660, 1110, 240);
    chk_RealTime->setGeometry(chk_place.adjusted(0, 0, std::max(0, chk_RealTime->sizeHint().width() - chk_place.width()), 0));

    connect(chk_RealTime, &QCheckBox::toggled, this, &menu::chk_RealTime_Click);
    connect(cmb_pas, &QComboBox::currentIndexChanged, this, &menu::cmb_pas_Click);
    // Choosing the item already shown also sets its step (after real-time mode the step is 1 s
    // while the list still shows the item it had).
    connect(cmb_pas, &QComboBox::activated, this, &menu::cmb_pas_Click);
    connect(txt_date_debut, &QDateTimeEdit::dateTimeChanged, this, &menu::txt_date_debut_Change);
    connect(txt_date_fin, &QDateTimeEdit::dateTimeChanged, this, &menu::txt_date_fin_Change);
}

// ---- Load: place the strip, set every model default, show the clock ----

void menu::Form_Load()
{
    const int width = screen_width();
    setGeometry(0, 0, width, tw(window_height_twips));
    support_menu->resize(width, support_menu->height());

    frm_power->setTitle(QStringLiteral("Energie (sans_nom)"));
    place_frames();

    date_rec start_rec;
    date_rec end_rec;
    set_model_defaults(start_rec, end_rec);

    chk_RealTime->setChecked(false);
    cmb_pas->setCurrentIndex(6);
    g_sim_control.sim_step = 120;

    // The pickers show the calendar records of the start (the epoch cut to the whole second) and of
    // the end (one orbital period later, cut likewise); the clock already holds their day counts.
    write_pickers(start_rec, end_rec);
    g_sim_control.sim_state = 1;
}

void menu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    place_frames();  // captions set while the window was hidden
    if (!fitted_to_frame_) {
        // The strip's 2200 twips include the title bar, and its width the side borders, known only
        // once the window is on screen.
        fitted_to_frame_ = true;
        const int frame_extra = frameGeometry().height() - geometry().height();
        if (frame_extra > 0 && frame_extra < tw(window_height_twips)) {
            resize(width(), tw(window_height_twips) - frame_extra);
        }
        const int frame_sides = frameGeometry().width() - geometry().width();
        if (frame_sides > 0 && frame_sides < width()) {
            resize(width() - frame_sides, height());
        }
        move(0, 0);
        // Narrower or lower than its strip, the window would cut the strip's frames.
        const QRect strip = support_menu->geometry();
        const int strip_right = std::max({frm_power->geometry().right(), frm_att->geometry().right(),
                                          frm_orbito->geometry().right(), fraSimulation->geometry().right()});
        setMinimumSize(std::min(width(), strip.left() + strip_right + 8),
                       std::min(height(), centralWidget()->y() + strip.bottom() + 1));
    }
}

// The strip spans the window's whole width; its frames are placed again within it.
void menu::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    support_menu->resize(width(), support_menu->height());
    place_frames();
}

void menu::show_clock_dates(const double& jj_start, const double& jj_end)
{
    date_rec start_rec;
    date_rec end_rec;
    conv_jj_to_display_date(jj_start, start_rec);
    conv_jj_to_display_date(jj_end, end_rec);
    write_pickers(start_rec, end_rec);
}

void menu::write_pickers(const date_rec& start_rec, const date_rec& end_rec)
{
    writing_pickers_ = true;
    txt_date_debut->setDateTime(picker_value(start_rec));
    txt_date_fin->setDateTime(picker_value(end_rec));
    writing_pickers_ = false;
}

void menu::show_step_item()
{
    for (int i = 0; i < static_cast<int>(std::size(step_seconds)); ++i) {
        if (step_seconds[i] == g_sim_control.sim_step) {
            cmb_pas->setCurrentIndex(i);
            return;
        }
    }
}

// ---- Clock controls ----

void menu::chk_RealTime_Click()
{
    const bool realtime = chk_RealTime->isChecked();
    if (realtime != (g_sim_control.sim_realtime != 0) && refused_during_run(chk_RealTime)) {
        const QSignalBlocker shown_again(chk_RealTime);
        chk_RealTime->setChecked(!realtime);
        return;
    }
    g_sim_control.sim_state = 1;
    txt_date_debut->setEnabled(!realtime);
    txt_date_fin->setEnabled(!realtime);
    cmb_pas->setEnabled(!realtime);
    if (realtime) {
        g_sim_control.sim_realtime = -1;
        g_sim_control.sim_step = 1;
    } else {
        g_sim_control.sim_realtime = 0;
    }
}

void menu::cmb_pas_Click()
{
    const QString text = cmb_pas->currentText();
    if (text.isEmpty()) {
        return;
    }
    int32_t step = text.section(QLatin1Char(' '), 0, 0).toInt();
    if (text.endsWith(QLatin1Char('n'))) {
        step *= 60;
    }
    if (step != g_sim_control.sim_step && refused_during_run(cmb_pas)) {
        const QSignalBlocker shown_again(cmb_pas);
        show_step_item();
        return;
    }
    // A longer step lengthens the cylinder's thermal sub-step: a step at which the thermal model would
    // be unstable is refused and the list shows the kept step.
    const QString broken = pow_change_within_rules([step] { g_sim_control.sim_step = step; });
    if (!broken.isEmpty()) {
        show_message(QStringLiteral("Pas de simulation refusé.") + QChar(13) + broken, msg_icon::exclamation);
        show_step_item();
    }
}

void menu::txt_date_debut_Change()
{
    if (writing_pickers_) {
        return;
    }
    if (refused_during_run(txt_date_debut)) {
        show_clock_dates(g_sim_control.sim_date_start, g_sim_control.sim_date_end);
        return;
    }
    if (txt_date_fin->dateTime() < txt_date_debut->dateTime()) {
        txt_date_debut->setDateTime(txt_date_fin->dateTime());
    }
    g_sim_control.sim_date_start = conv_date_to_jj(picker_date(txt_date_debut));
    g_sim_control.sim_state = 1;
}

void menu::txt_date_fin_Change()
{
    if (writing_pickers_) {
        return;
    }
    if (refused_during_run(txt_date_fin)) {
        show_clock_dates(g_sim_control.sim_date_start, g_sim_control.sim_date_end);
        return;
    }
    if (txt_date_fin->dateTime() < txt_date_debut->dateTime()) {
        txt_date_fin->setDateTime(txt_date_debut->dateTime());
    }
    g_sim_control.sim_date_end = conv_date_to_jj(picker_date(txt_date_fin));
    g_sim_control.sim_state = 1;
}

// ---- Project commands (opened and saved by the project file module) ----

void menu::mn_fichier_ouvrir_Click()
{
    open_pow_project(*this);
}

bool menu::mn_fichier_enreg_Click()
{
    return save_pow_project(*this);
}

bool menu::mn_fichier_enregsous_Click()
{
    return save_pow_project_as(*this);
}

void menu::mn_attfich_ouvrir_Click()
{
    open_att_project(*this);
}

bool menu::mn_attfich_enreg_Click()
{
    return save_att_project(*this);
}

bool menu::mn_attfich_enregsous_Click()
{
    return save_att_project_as(*this);
}

// ---- Quit and unload questions ----

bool menu::end_after_save_question()
{
    const msg_result answer = show_message(QStringLiteral("Voulez-vous enregistrer le projet ?"), msg_icon::none,
                                           msg_buttons::yes_no_cancel, QStringLiteral("Configuration"));
    if (answer == msg_result::cancel) {
        return false;
    }
    // Yes saves both projects, each as its "Enregistrer" does, after the fields being edited are committed.
    // A refused field, a cancelled save dialog or a failed save keeps the program running, so nothing is lost.
    if (answer == msg_result::yes &&
        (!commit_edited_fields() || !mn_fichier_enreg_Click() || !mn_attfich_enreg_Click())) {
        return false;
    }
    program_ending = true;  // a batch run under way stops after its step instead of running on
    end_program()();
    return true;
}

void menu::mn_fichier_quit_Click()
{
    end_after_save_question();
}

void menu::closeEvent(QCloseEvent* event)
{
    event->setAccepted(end_after_save_question());
}

// ---- Windows ----

void menu::mn_conf_pow_pan_Click()
{
    open_on_tab(&power_conf::Onglet_power, 0);
}

void menu::mn_conf_pow_perf_Click()
{
    open_on_tab(&power_conf::Onglet_power, 1);
}

void menu::mn_conf_pow_prop_Click()
{
    open_on_tab(&power_conf::Onglet_power, 2);
}

void menu::mn_conf_pow_bat_Click()
{
    open_on_tab(&power_conf::Onglet_power, 3);
}

void menu::mn_conf_pow_oper_Click()
{
    open_on_tab(&power_conf::Onglet_power, 4);
}

// Live power simulation window (power_sim_all).
void menu::mn_sim_pow_com_Click()
{
    bring_forward(window_instance<power_sim_all>());
}

// Solar-panel simulation window (power_exp_pan).
void menu::mn_sim_pow_gs_Click()
{
    bring_forward(window_instance<power_exp_pan>());
}

// Battery cycle window (power_exp_bat).
void menu::mn_exp_pow_bat_Click()
{
    bring_forward(window_instance<power_exp_bat>());
}

// Power results window (power_exp_data).
void menu::mn_exp_pow_data_Click()
{
    bring_forward(window_instance<power_exp_data>());
}

// Attitude configuration window (att_conf) on tabs 0 to 3.
void menu::mn_conf_att_masses_Click()
{
    open_on_tab(&att_conf::Onglet_att, 0);
}

void menu::mn_conf_att_prop_Click()
{
    open_on_tab(&att_conf::Onglet_att, 1);
}

void menu::mn_conf_att_act_Click()
{
    open_on_tab(&att_conf::Onglet_att, 2);
}

void menu::mn_conf_att_gest_Click()
{
    open_on_tab(&att_conf::Onglet_att, 3);
}

// The attitude simulation has no command: this item does nothing.
void menu::mn_sim_att_com_Click() {}

// Attitude results window (att_exp_data).
void menu::mn_exp_att_data_Click()
{
    bring_forward(window_instance<att_exp_data>());
}

// Orbit window (orbito_conf) on its orbit tab (0) and environment tab (1).
void menu::mn_sim_car_Click()
{
    open_on_tab(&orbito_conf::Onglet_orbite, 0);
}

void menu::mn_conf_pow_rad_Click()
{
    open_on_tab(&orbito_conf::Onglet_orbite, 1);
}

// ---- Toolbars ----

void menu::Toolbar_power_ButtonClick(QAction* button)
{
    run_button(*this, power_buttons, button);
}

void menu::Toolbar_att_ButtonClick(QAction* button)
{
    run_button(*this, attitude_buttons, button);
}

void menu::Toolbar_orb_ButtonClick(QAction* button)
{
    run_button(*this, orbit_buttons, button);
}

// ---- Hidden test computation ----

bool menu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == support_menu && event->type() == QEvent::MouseButtonDblClick) {
        support_menu_DblClick();
        return true;
    }
    // A frame's new caption (a project saved or opened under another name) asks its parent, the strip,
    // to place it again.
    if (watched == support_menu && event->type() == QEvent::LayoutRequest) {
        place_frames();
    }
    return QMainWindow::eventFilter(watched, event);
}

void menu::support_menu_DblClick()
{
    support_menu_test_computation();
}
