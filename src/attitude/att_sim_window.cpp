#include "attitude/att_sim_window.h"

#include "attitude/att_domains.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "results/results_mechanics_gui.h"

#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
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

    att_graph = new QChartView(this);
    att_graph->setObjectName(QStringLiteral("att_graph"));
    att_graph->setMinimumSize(420, 180);
    att_graph_v = new QChartView(this);
    att_graph_v->setObjectName(QStringLiteral("att_graph_v"));
    att_graph_v->setMinimumSize(420, 180);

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
    closes_window(Quit_but);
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
                const QString target = choose_results_file(this, QStringLiteral("Fichier texte (*.txt)|*.txt"));
                if (target.isEmpty()) {
                    return;
                }
                if (QFileInfo(target) == QFileInfo(run.temp_path)) {
                    close();  // kept where it is
                    return;
                }
                QString reason;
                if (!safe_copy_file(run.temp_path, target, &reason)) {
                    show_message(QStringLiteral("Erreur d'écriture.") + QChar(13) +
                                     QStringLiteral(" Impossible d'enregistrer les résultats !!") + QChar(13) + reason,
                                 msg_icon::critical);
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
