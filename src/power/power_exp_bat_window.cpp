#include "power/power_exp_bat_window.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power_domains.h"
#include "power/power_records.h"
#include "power/sim_clock.h"
#include "results/results_mechanics_gui.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>
#include <iterator>
#include <utility>

namespace {

constexpr int time_origin_x = 7;  // [px] x of time 0 on the chart
constexpr int px_per_minute = 6;  // [px/min]
constexpr int last_minute = 155;  // [min] last labelled time

const QColor curve_colours[3] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)};

void hline(QPainter& p, int y, Qt::PenStyle style)
{
    p.setPen(QPen(Qt::black, 1, style));
    p.drawLine(time_origin_x, y, time_origin_x + px_per_minute * last_minute, y);
}

// Time axis of a band at row y: ticks and labels every 5 minutes.
void time_axis(QPainter& p, int y)
{
    hline(p, y, Qt::SolidLine);
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    for (int m = 0; m <= last_minute; m += 5) {
        const int x = time_origin_x + px_per_minute * m;
        p.drawLine(x, y, x, y + 3);
        p.drawText(QRect(x - 12, y + 4, 24, 11), Qt::AlignHCenter | Qt::AlignTop, QString::number(m));
    }
}

QImage chart_background()
{
    QImage img(bat_graph_widget::chart_width, bat_graph_widget::chart_height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Current band: +1 (charge) at 21, zero line 71, -1 (discharge) at 121.
    hline(p, 21, Qt::SolidLine);
    hline(p, 71, Qt::SolidLine);
    hline(p, 46, Qt::DashLine);
    hline(p, 95, Qt::DashLine);
    time_axis(p, 121);
    // Voltage band: its top at 159 .. its foot at 259.
    for (int y = 159; y <= 239; y += 20)
        hline(p, y, Qt::DashLine);
    time_axis(p, 259);
    // State-of-charge band: 100 % at 297 .. 0 % at 397.
    for (int y = 297; y <= 377; y += 20)
        hline(p, y, Qt::DashLine);
    time_axis(p, 397);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(time_origin_x, 21, time_origin_x, 121);
    p.drawLine(time_origin_x, 159, time_origin_x, 259);
    p.drawLine(time_origin_x, 297, time_origin_x, 397);
    return img;
}

// Texts of the voltage scale, top (row 159) to foot (row 259).
QStringList voltage_scale_texts(const bat_voltage_band& band)
{
    QStringList texts;
    for (int n = 5; n >= 0; --n)
        texts << format_number(band.level(n), QStringLiteral("0.0"));
    return texts;
}

// Scales and titles matching the chart rows; the voltage scale is that of the band drawn.
QPixmap axis_picture(const bat_voltage_band& band)
{
    QPixmap pix(62, 442);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    auto scale = [&p](int y, const QString& text) {
        p.drawText(QRect(14, y - 6, 44, 12), Qt::AlignRight | Qt::AlignVCenter, text);
        p.drawLine(59, y, 61, y);
    };
    const double currents[5] = {1.0, 0.5, 0.0, -0.5, -1.0};
    const int current_rows[5] = {21, 46, 71, 95, 121};
    for (int n = 0; n < 5; ++n)
        scale(current_rows[n], format_number(currents[n], QStringLiteral("0.0")));
    const QStringList volts = voltage_scale_texts(band);
    for (int n = 0; n <= 5; ++n)
        scale(159 + 20 * n, volts[n]);
    for (int n = 0; n <= 5; ++n)
        scale(297 + 20 * n, QString::number(100 - 20 * n));
    auto title = [&p](int y_mid, const QString& text) {
        p.save();
        p.translate(9, y_mid);
        p.rotate(-90);
        p.drawText(QRect(-60, -8, 120, 14), Qt::AlignCenter, text);
        p.restore();
    };
    title(71, QStringLiteral("I/Cnom (1/h)"));
    title(209, QStringLiteral("Tension (V)"));
    title(347, QStringLiteral("Charge (%)"));
    p.drawText(QRect(0, 412, 60, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("t (mn)"));
    return pix;
}

QGroupBox* add_frame(QWidget* parent, const char* name, const QString& caption, const QRect& geom)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(geom);
    return g;
}

}  // namespace

// ---------------------------------------------------------------- chart picture

bat_graph_widget::bat_graph_widget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(chart_width, chart_height);
    background_ = chart_background();
    image_ = background_;
}

void bat_graph_widget::clear_drawings()
{
    image_ = background_;
    update();
}

void bat_graph_widget::draw_line(int x0, int y0, int x1, int y1, const QColor& colour)
{
    QPainter p(&image_);
    p.setPen(QPen(colour, 1));
    p.drawLine(x0, y0, x1, y1);
}

void bat_graph_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

// ---------------------------------------------------------------- window

power_exp_bat::power_exp_bat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_exp_bat"));
    setWindowTitle(QStringLiteral("Charge/Décharge des batteries"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(834, 468);

    QGroupBox* Frame1 = add_frame(this, "Frame1", QStringLiteral("Décharge "), QRect(8, 4, 226, 122));
    opt_decour = new QRadioButton(QStringLiteral("Courant constant"), Frame1);
    opt_decour->setObjectName(QStringLiteral("opt_decour"));
    opt_decour->setGeometry(10, 20, 200, 20);
    opt_depuis = new QRadioButton(QStringLiteral("Puissance constante"), Frame1);
    opt_depuis->setObjectName(QStringLiteral("opt_depuis"));
    opt_depuis->setGeometry(10, 44, 200, 20);
    txt_decour = add_field(Frame1, "txt_decour", QStringLiteral("Courant/Cnom (/h)"), 68);
    txt_depuis = add_field(Frame1, "txt_depuis", QStringLiteral("Puissance/Cnom (V/h)"), 94);

    QGroupBox* Frame2 = add_frame(this, "Frame2", QStringLiteral("Charge"), QRect(8, 132, 226, 100));
    txt_chcour = add_field(Frame2, "txt_chcour", QStringLiteral("Courant/Cnom (/h)"), 20);
    txt_chvmax = add_field(Frame2, "txt_chvmax", QStringLiteral("Tension maximum (V)"), 46);
    txt_chk = add_field(Frame2, "txt_chk", QStringLiteral("Coefficient de recharge"), 72);

    QGroupBox* Frame3 = add_frame(this, "Frame3", QStringLiteral("Autres "), QRect(8, 238, 226, 74));
    txt_tchde = add_field(Frame3, "txt_tchde", QStringLiteral("Température (°C)"), 20);
    txt_tecl = add_field(Frame3, "txt_tecl", QStringLiteral("Durée d'éclipse (mn)"), 46);

    make_label(this, QStringLiteral("DOD %"), QRect(18, 324, 130, 22), {.name = QStringLiteral("lab_dod0")});
    lab_dod = make_label(this, QString(), QRect(158, 324, 64, 22), {.name = QStringLiteral("lab_dod")});
    make_label(this, QStringLiteral("Temps de recharge"), QRect(18, 350, 130, 22),
               {.name = QStringLiteral("lab_tch0")});
    lab_tch = make_label(this, QString(), QRect(158, 350, 76, 22), {.name = QStringLiteral("lab_tch")});
    for (QLabel* l : {lab_dod, lab_tch}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    cmd_saisir = new QPushButton(QStringLiteral("Saisir"), this);
    cmd_saisir->setObjectName(QStringLiteral("cmd_saisir"));
    cmd_saisir->setGeometry(18, 430, 96, 28);
    cmd_stopcalcul = new QPushButton(QStringLiteral("Interrompre"), this);
    cmd_stopcalcul->setObjectName(QStringLiteral("cmd_stopcalcul"));
    cmd_stopcalcul->setGeometry(18, 396, 96, 28);
    connect(cmd_stopcalcul, &QPushButton::clicked, this, &power_exp_bat::cmd_stopcalcul_Click);
    cmd_quit = new QPushButton(QStringLiteral("Quitter"), this);
    cmd_quit->setObjectName(QStringLiteral("cmd_quit"));
    commits_edited_field(cmd_quit);
    commits_edited_field(cmd_saisir);
    cmd_quit->setGeometry(128, 430, 96, 28);
    connect(cmd_saisir, &QPushButton::clicked, this, &power_exp_bat::cmd_saisir_Click);
    connect(cmd_quit, &QPushButton::clicked, this, &power_exp_bat::cmd_quit_Click);

    img_axis = make_label(this, QString(), QRect(242, 8, 62, 442), {.name = QStringLiteral("img_axis")});

    pict_contain = new QWidget(this);
    pict_contain->setObjectName(QStringLiteral("pict_contain"));
    const int view_width = bat_graph_widget::chart_width - 445;
    pict_contain->setGeometry(304, 8, view_width, bat_graph_widget::chart_height + 17);
    pict_graphs = new bat_graph_widget(pict_contain);
    pict_graphs->setObjectName(QStringLiteral("pict_graphs"));
    pict_graphs->move(0, 0);
    scroll_graphs = new QScrollBar(Qt::Horizontal, pict_contain);
    scroll_graphs->setObjectName(QStringLiteral("scroll_graphs"));
    scroll_graphs->setGeometry(0, bat_graph_widget::chart_height, view_width, 17);
    scroll_graphs->setRange(0, 445);
    scroll_graphs->setSingleStep(5);
    scroll_graphs->setPageStep(50);
    connect(scroll_graphs, &QScrollBar::valueChanged, this, &power_exp_bat::scroll_graphs_Change);
    ProgressBar = new QProgressBar(pict_contain);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(120, 412, 280, 16);
    ProgressBar->setRange(0, 200);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    // Inputs in tab order; the window sees their key presses first (Enter moves to the next one).
    QWidget* order[] = {opt_decour, txt_decour, opt_depuis, txt_depuis, txt_chcour,
                        txt_chvmax, txt_chk,    txt_tchde,  txt_tecl,   cmd_saisir, cmd_stopcalcul,
                        cmd_quit};
    for (size_t n = 0; n + 1 < std::size(order); ++n)
        setTabOrder(order[n], order[n + 1]);
    for (QWidget* w : order)
        w->installEventFilter(this);

    // Field commits when a text box loses the focus.
    const std::pair<QLineEdit*, float*> fields[] = {
        {txt_decour, &in_.decour}, {txt_depuis, &in_.depuis}, {txt_chcour, &in_.chcour}, {txt_chk, &in_.chk},
        {txt_chvmax, &in_.chvmax}, {txt_tchde, &in_.tchde},   {txt_tecl, &in_.tecl}};
    for (const auto& [box, field] : fields) {
        box->setProperty("tag", QStringLiteral("1"));
        QLineEdit* b = box;
        float* f = field;
        commit_on_focus_out(b, [this, b, f] { commit_field(b, *f); }, false);
    }

    // Form_Load.
    opt_decour->setChecked(true);
    opt_depuis->setChecked(false);
    txt_decour->setText(general_text(1.0));
    txt_depuis->setText(general_text(1.3));
    txt_chcour->setText(general_text(1.0));
    txt_chk->setText(general_text(g_gst.bat_recharge_coef));
    txt_chvmax->setText(general_text(g_gst.bat_charge_vmax));
    txt_tchde->setText(general_text(25.0));
    txt_tecl->setText(general_text(30.0));
    // The fields hold what the boxes show: a refused entry brings these texts back.
    in_.decour = 1.0f;
    in_.depuis = 1.3f;
    in_.chcour = 1.0f;
    in_.chk = g_gst.bat_recharge_coef;
    in_.chvmax = g_gst.bat_charge_vmax;
    in_.tchde = 25.0f;
    in_.tecl = 30.0f;
    st_ = bat_cycle_state{};
    reset_cycle_display();
    show_voltage_band(bat_cycle_voltage_band(g_bat));
}

power_exp_bat::~power_exp_bat()
{
    release_sim_owner(static_cast<QWidget*>(this));
}

void power_exp_bat::reset_cycle_display()
{
    st_.t_cycle = 0;
    st_.i_cell = 0.01;
    st_.v_cell = -1.0;
    st_.soc = -1.0;
    lab_dod->setText(QStringLiteral("0"));
    lab_tch->setText(QStringLiteral("00:00:00"));
    lab_dod->repaint();
    lab_tch->repaint();
}

void power_exp_bat::show_voltage_band(const bat_voltage_band& band)
{
    band_ = band;
    voltage_scale_ = voltage_scale_texts(band);
    img_axis->setPixmap(axis_picture(band));
}

QLineEdit* power_exp_bat::add_field(QGroupBox* frame, const char* name, const QString& caption, int y)
{
    make_label(frame, caption, QRect(10, y, 142, 22));
    QLineEdit* box = make_box(frame, QString::fromLatin1(name), QRect(152, y, 64, 22));
    box->setAlignment(Qt::AlignRight);
    // A refusal names the box: its caption and its frame's (a caption may be in two frames).
    refusal_notes_[box] =
        QStringLiteral("Saisie refusée dans ") + field_in_frame(caption, frame->title().trimmed()) + QStringLiteral(".");
    return box;
}

bool power_exp_bat::commit_field(QLineEdit* box, float& field)
{
    checked_line_edit_ctrl ctrl(box);
    const QString note = refusal_notes_.value(box);
    // A box showing its field's value checks that value as it is; only a typed text is converted.
    float v = field_text_changed(box) ? conv_sng(ctrl, box->text(), field) : field;
    if (box == txt_decour || box == txt_depuis || box == txt_chcour)
        v = static_cast<float>(check_min(ctrl, v, 0, false, field, note));
    else if (box == txt_chk)
        v = static_cast<float>(check_min(ctrl, v, 1, true, field, note));
    else if (box == txt_chvmax)
        // Every charge voltage limit the power management takes, so the project's own runs.
        v = static_cast<float>(check_domain(ctrl, v, pow_dom::charge_vmax, field, note));
    else if (box == txt_tecl)
        v = static_cast<float>(check_min(ctrl, v, 0, true, field, note));
    field = v;
    box->setText(general_text(field));
    return !ctrl.refused;
}

void power_exp_bat::show_charge_settings()
{
    in_.chk = g_gst.bat_recharge_coef;
    in_.chvmax = g_gst.bat_charge_vmax;
    txt_chk->setText(general_text(in_.chk));
    txt_chvmax->setText(general_text(in_.chvmax));
}

bool power_exp_bat::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program())
        Form_Activate();
    return done;
}

bool power_exp_bat::eventFilter(QObject* watched, QEvent* e)
{
    // Form_KeyPress: Enter moves the focus on as Tab would; the key still reaches the control.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            focusNextChild();
    }
    return QWidget::eventFilter(watched, e);
}

void power_exp_bat::Form_Activate()
{
    QWidget* active = focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(active); box && box->property("tag").toString() == QLatin1String("1"))
        box->selectAll();
}

void power_exp_bat::cmd_saisir_Click()
{
    // Refused while a batch run holds the project; otherwise the fields being typed in any window are
    // committed first (the battery's own curves among them).
    if (running_ || !sim_clock_free_for(this) || !commit_edited_fields())
        return;
    // The seven texts go through their fields' own commits, in tab order: a text that is not a number
    // or lies outside its field's bounds (a default taken from the power management, or a text typed
    // but never committed) is refused with the commit's message and the run waits.
    QLineEdit* const boxes[] = {txt_decour, txt_depuis, txt_chcour, txt_chvmax, txt_chk, txt_tchde, txt_tecl};
    float* const fields[] = {&in_.decour, &in_.depuis, &in_.chcour, &in_.chvmax, &in_.chk, &in_.tchde, &in_.tecl};
    for (int n = 0; n < 7; ++n) {
        if (!commit_field(boxes[n], *fields[n]))
            return;
    }

    reset_cycle_display();
    pict_graphs->clear_drawings();
    // The voltage band of the battery the cycle runs, with its scale.
    show_voltage_band(bat_cycle_voltage_band(g_bat));
    pict_graphs->repaint();

    in_.const_current = opt_decour->isChecked();
    // The cycle runs on the values it started with, whatever is typed in the window meanwhile.
    run_in_ = in_;
    start_bat_cycle(run_in_, st_);
    for (int k = 0; k < 3; ++k)
        prev_y_[k] = bat_trace_y(static_cast<bat_curve>(k), st_, run_in_.tecl, band_);
    simulate_bat_cycle();
}

void power_exp_bat::simulate_bat_cycle()
{
    // Every 10 s of the cycle the curves are drawn and the event loop may take a pass (paced as a
    // batch step's), so the progress shows and "Interrompre", a close or the program's end stop the
    // cycle there. The clock and the project are the cycle's until it ends.
    hold_choices_during_runs();
    const QPointer<power_exp_bat> self(this);
    bat_cycle_result res;
    {
        sim_owner_guard owner(static_cast<QWidget*>(this), sim_hold::project);
        if (!owner.owned())
            return;
        running_ = true;
        stop_ = false;
        cmd_saisir->setEnabled(false);
        ProgressBar->setValue(ProgressBar->minimum());
        ProgressBar->show();
        bool first = true;
        res = run_bat_cycle(run_in_, st_, [this, self, &first](const bat_cycle_state&, int progress) {
            trace_bat_step();
            ProgressBar->setValue(progress);
            yield_batch_step(std::exchange(first, false));
            return self && !stop_ && !program_ending;
        });
        if (!self)
            return;  // destroyed from outside during a pass of the event loop
        running_ = false;
        cmd_saisir->setEnabled(true);
        ProgressBar->hide();
        pict_graphs->update();
    }
    if (res.stopped) {
        // What the cycle reached before it stopped: the depth of discharge once the eclipse has ended.
        if (res.discharge_complete)
            lab_dod->setText(general_text(res.dod_pct));
        if (std::exchange(quit_pending_, false))
            close();
        return;
    }
    lab_dod->setText(general_text(res.dod_pct));
    lab_tch->setText(bat_duration_text(res.recharge_s));
    if (!res.discharge_complete)
        show_message(QStringLiteral("Décharge non terminée après ") + general_text(bat_cycle_max_phase_s / 3600.0) +
                         QStringLiteral(" heures"),
                     msg_icon::exclamation);
    if (!res.charge_complete)
        show_message(QStringLiteral("Recharge non terminée après ") + general_text(bat_cycle_max_phase_s / 3600.0) +
                         QStringLiteral(" heures"),
                     msg_icon::exclamation);
    if (std::exchange(quit_pending_, false))
        close();
}

void power_exp_bat::trace_bat_step()
{
    const int x = bat_trace_x(st_.t_cycle);
    const bool visible = x - 1 < bat_graph_widget::chart_width;
    for (int k = 0; k < 3; ++k) {
        const int y = bat_trace_y(static_cast<bat_curve>(k), st_, run_in_.tecl, band_);
        if (visible)
            pict_graphs->draw_line(x - 1, prev_y_[k], x, y, curve_colours[k]);
        prev_y_[k] = y;
    }
    if (visible)
        pict_graphs->update();
}

void power_exp_bat::scroll_graphs_Change()
{
    pict_graphs->move(-scroll_graphs->value(), pict_graphs->y());
}

void power_exp_bat::cmd_quit_Click()
{
    close();
}

void power_exp_bat::cmd_stopcalcul_Click()
{
    stop_ = true;
}

void power_exp_bat::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The window is unloaded once its cycle has stopped.
        stop_ = true;
        quit_pending_ = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
