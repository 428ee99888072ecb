#include "attitude/att_sim_window.h"

#include "attitude/att_domains.h"
#include "attitude/att_records.h"
#include "common/chart_axis_gui.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "results/results_mechanics_gui.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

// Steps of the value axes: few enough for their labels in the charts' height.
constexpr int value_intervals = 3;

// Puts new axes under the curves of the chart: the time of the run [s] over [0, t_hi] and the values
// over [lo, hi], each with round ticks written in the fields' locale.
void set_axes(QChart* chart, double t_hi, double lo, double hi)
{
    for (QAbstractAxis* a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    auto* time = new number_axis();
    time->setTitleText(QStringLiteral("Temps (s)"));
    time->fit(0, t_hi);
    auto* value = new number_axis();
    value->fit(lo, hi, value_intervals);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(value, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(time);
        s->attachAxis(value);
    }
}

// A chart of three curves against the time of the run.
QChartView* results_chart(QWidget* parent, const char* name, const std::array<const char*, 3>& curves)
{
    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignTop);
    for (const char* c : curves) {
        auto* line = new QLineSeries();
        line->setName(QString::fromUtf8(c));
        chart->addSeries(line);
    }
    set_axes(chart, 1, 0, 1);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setMinimumSize(420, 220);
    return view;
}

// Plots columns first..first + 2 of the results table against the seconds since begin, the axes
// fitted to the values.
void plot_results(QChartView* view, const att_sim_run_rec& run, int first)
{
    QChart* chart = view->chart();
    const QList<QAbstractSeries*> series = chart->series();
    double t_hi = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    for (int k = 0; k < 3 && k < series.size(); ++k) {
        QList<QPointF> pts;
        pts.reserve(static_cast<qsizetype>(run.results_table.size()));
        for (const att_results_row& row : run.results_table) {
            const double t = (row[0] - run.begin_time) * seconds_per_day;
            const double v = row[static_cast<size_t>(first + k)];
            if (std::isfinite(t) && std::isfinite(v)) {
                pts.append(QPointF(t, v));
                t_hi = std::max(t_hi, t);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        static_cast<QLineSeries*>(series[k])->replace(pts);
    }
    set_axes(chart, t_hi, lo, hi);
}

}  // namespace

att_sim::att_sim(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("att_sim"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Attitude et vitesse angulaire du satellite"));

    auto* frame = new QGroupBox(QStringLiteral("Vitesses angulaires initiales"), this);
    frame->setObjectName(QStringLiteral("Frame5"));
    auto* rows = new QGridLayout(frame);
    QLineEdit** fields[3] = {&txt_theta, &txt_fi, &txt_psi};
    const char* names[3] = {"txt_theta", "txt_fi", "txt_psi"};
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // "d", the Greek omega, the axis letter and "/dt  (deg/s)".
        auto* row_caption = new QWidget(frame);
        auto* h = new QHBoxLayout(row_caption);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(caption(QStringLiteral("d"), row_caption));
        h->addWidget(caption(QString(QChar(0x03C9)), row_caption));
        h->addWidget(caption(QString::fromLatin1(axes[i]), row_caption));
        h->addWidget(caption(QStringLiteral("/dt  (deg/s)"), row_caption));
        h->addStretch(1);
        rows->addWidget(row_caption, i, 0);
        QLineEdit* e = make_box(frame, QString::fromLatin1(names[i]));
        e->setFixedWidth(90);
        rows->addWidget(e, i, 1);
        *fields[i] = e;
    }
    show_rates();
    // Initial rates typed in deg/s, stored in rad/s; a rate outside its domain keeps the stored one.
    QLineEdit* const rates[3] = {txt_theta, txt_fi, txt_psi};
    for (int axis = 0; axis < 3; ++axis) {
        bind_silent(rates[axis], g_att.att_rate_init[axis],
                    {.domain = &att_dom::rate_init, .limit = false, .to_stored = pi / 180, .to_shown = 180 / pi},
                    enter_key::commits);
    }

    // The angles to the local orbital frame and the body rates of the last run, against the time
    // from its start.
    att_graph = results_chart(this, "att_graph", {"Roulis (deg)", "Tangage (deg)", "Lacet (deg)"});
    att_graph_v = results_chart(this, "att_graph_v", {"wx (deg/s)", "wy (deg/s)", "wz (deg/s)"});

    pct_hidegraph = new QWidget(this);
    pct_hidegraph->setObjectName(QStringLiteral("pct_hidegraph"));
    pct_hidegraph->setMinimumHeight(40);
    pct_hidegraph->setAutoFillBackground(true);

    // The progress bar lies over the scroll bar, in the same place and height.
    auto* bottom = new QWidget(this);
    auto* stack = new QStackedLayout(bottom);
    stack->setStackingMode(QStackedLayout::StackAll);
    scr_diagr = new QScrollBar(Qt::Horizontal, bottom);
    scr_diagr->setObjectName(QStringLiteral("scr_diagr"));
    temp_calcul = new QProgressBar(bottom);
    temp_calcul->setObjectName(QStringLiteral("temp_calcul"));
    temp_calcul->setRange(0, 100);
    temp_calcul->setTextVisible(false);
    temp_calcul->setFixedHeight(scr_diagr->sizeHint().height());
    stack->addWidget(scr_diagr);
    stack->addWidget(temp_calcul);
    temp_calcul->hide();

    Quit_but = new QPushButton(QStringLiteral("Quitter"), this);
    Quit_but->setObjectName(QStringLiteral("Quit_but"));
    commits_edited_field(Quit_but);
    connect(Quit_but, &QPushButton::clicked, this, [this] { Quit_but_Click(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(frame, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(att_graph, 0, 1);
    grid->addWidget(att_graph_v, 1, 1);
    grid->addWidget(pct_hidegraph, 2, 1);
    grid->addWidget(Quit_but, 2, 2, Qt::AlignBottom);
    grid->addWidget(bottom, 3, 1);
    grid->setColumnStretch(1, 1);
}

void att_sim::show_progress(bool visible, int value)
{
    temp_calcul->setValue(value);
    temp_calcul->setVisible(visible);
}

void att_sim::load_att_results(const double& start, const int32_t& keep)
{
    ::load_att_results(run, start, keep, [this](bool v, int value) { show_progress(v, value); });
}

bool att_sim::run_att_sim()
{
    if (!::run_att_sim(run, [this](bool v, int value) { show_progress(v, value); })) {
        return false;
    }
    plot_results(att_graph, run, 1);
    plot_results(att_graph_v, run, 7);
    scr_diagr->setMinimum(0);
    scr_diagr->setMaximum(att_results_scroll_max(run));
    scr_diagr->setPageStep(1);
    scr_diagr->setSingleStep(1);
    scr_diagr->setValue(0);
    return true;
}

void att_sim::show_rates()
{
    QLineEdit* fields[3] = {txt_theta, txt_fi, txt_psi};
    for (int axis = 0; axis < 3; ++axis) {
        fields[axis]->setText(general_text(g_att.att_rate_init[axis] * (180 / pi)));
    }
}

// After a run, "Oui" keeps the results under a name the user chooses before the results file is
// deleted; cancelling that choice, or a copy that fails, keeps the window and the file.
void att_sim::Quit_but_Click()
{
    // The rate being typed is committed first: a refused one keeps the window.
    if (!commit_edited_field(this)) {
        return;
    }
    if (!run.temp_path.isEmpty() && run.temp_path == att_results_temp_file()) {
        if (run.result_name.isEmpty()) {
            const msg_result answer = show_message(QStringLiteral("Voulez-vouz enregistrez les résultat?"),
                                                   msg_icon::critical, msg_buttons::yes_no, QString(),
                                                   msg_default::second);
            if (answer == msg_result::yes) {
                const QString failure = QStringLiteral("Erreur d'écriture.") + QChar(13) +
                                        QStringLiteral(" Impossible d'enregistrer les résultats !!");
                const QString target =
                    choose_results_file(this, QStringLiteral("Fichier texte (*.txt)|*.txt"), failure);
                if (target.isEmpty()) {
                    return;
                }
                if (QFileInfo(target) == QFileInfo(run.temp_path)) {
                    close();  // kept where it is
                    return;
                }
                QString reason;
                if (!safe_copy_file(run.temp_path, target, &reason)) {
                    show_message(failure + QChar(13) + reason, msg_icon::critical);
                    return;
                }
            }
        }
        QFile::remove(run.temp_path);
    }
    close();
}

// Stores a rate typed in deg/s as rad/s and shows the stored value again in deg/s. A text that is
// not a number, or a rate outside its domain, keeps the stored rate.
