// Power results window: opened from the menu, columns chosen, a run over the default span read back
// from the grid and the chart, its time labels, the refusals of "Calculer", the list rebuilt for another
// configuration, the direct export and "Quitter". What every result window does alike (interruption,
// close during a run, bound boxes, exports) is tested in results_window_uitest.

#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_exp_data_window.h"
#include "power/power_records.h"
#include "results/results_chart_widget.h"
#include "results/results_mechanics_gui.h"
#include "power/sim_clock.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/message_capture.h"
#include "support/pow_project_layout.h"
#include "support/shot_path.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// 2/5/10 rounding of a bound written for the test from the decimal logarithm: the mantissa of
// x / 10^floor(log10 x), rounded to two decimals, picks 2, 5 or 10 times that power.
double rounded_bound(double x)
{
    if (x == 0.0) {
        return 0.0;
    }
    double e = std::floor(std::log10(x));
    double m = std::round(x / std::pow(10.0, e) * 100.0) / 100.0;
    if (m >= 10.0) {
        m /= 10.0;
        e += 1.0;
    }
    return (m <= 2.0 ? 2.0 : (m <= 5.0 ? 5.0 : 10.0)) * std::pow(10.0, e);
}

double number(const QString& s)
{
    bool ok = false;
    const double v = QLocale().toDouble(s, &ok);
    return ok ? v : std::nan("");
}

}  // namespace

class power_exp_data_uitest : public QObject {
    Q_OBJECT

    QPointer<power_exp_data> w;
    message_capture messages;
    QTemporaryDir dir;
    QString chosen;  // answer of the save dialog
    QStringList requests;  // title and filter of each dialog shown

    template <class T>
    T* child(const QString& name) const
    {
        return w->findChild<T*>(name);
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(QString::fromLatin1(name)); }
    QLineEdit* lim(int i) const { return child<QLineEdit>(QStringLiteral("txt_lim_%1").arg(i)); }

    // Puts list item k into column i by clicking the column header.
    void assign(int k, int i)
    {
        child<QComboBox>(QStringLiteral("list_var"))->setCurrentIndex(k);
        QTest::mouseClick(child<QLabel>(QStringLiteral("lab_col_%1").arg(i)), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
        set_file_chooser([this](const file_dialog_request& r) -> QString {
            requests << r.title + QLatin1Char('|') + r.filter;
            return chosen;
        });
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        chosen.clear();
    }

    void cleanup()
    {
        if (w) {
            unload_window<power_exp_data>();
        }
    }

    void opens_from_the_menu_with_the_list_of_the_configuration()
    {
        menu* m = window_instance<menu>();
        m->findChild<QAction*>(QStringLiteral("mn_exp_pow_data"))->trigger();
        w = existing_window<power_exp_data>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Exploitation de données"));
        // Default external panels: "--", 15 common items, 21 panel items.
        auto* list = child<QComboBox>(QStringLiteral("list_var"));
        QCOMPARE(list->count(), 37);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(child<QLabel>(QStringLiteral("lab_col_0"))->text(), QStringLiteral("--"));
        QVERIFY(child<QRadioButton>(QStringLiteral("opt_view_0"))->isChecked());
        QCOMPARE(w->grid_model()->rowCount(), 30);
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());
        // The same instance on a second opening.
        m->findChild<QAction*>(QStringLiteral("mn_exp_pow_data"))->trigger();
        QCOMPARE(existing_window<power_exp_data>(), w.data());
    }

    void run_over_the_default_span_fills_grid_bounds_and_chart()
    {
        w = window_instance<power_exp_data>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        assign(12, 0);  // "Puissance GS (W)"
        assign(2, 3);   // "Batterie Taux de charge"
        QCOMPARE(child<QLabel>(QStringLiteral("lab_col_0"))->text(), QStringLiteral("Puissance GS (W)"));
        QCOMPARE(w->exp_col_var[3], int16_t(2));

        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);

        // 21/03/2001 13:12:00 .. 14:47:59 is 5759 s; at 120 s, rows at 0 .. 47 steps (5640 s): 48 rows.
        QCOMPARE(w->exp_row_count, 48);
        results_grid_model* g = w->grid_model();
        QCOMPARE(g->rowCount(), 49);
        QCOMPARE(g->text(0, 0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(g->text(1, 0), QStringLiteral("21/03/2001 13:14:00"));
        QCOMPARE(g->text(47, 0), QStringLiteral("21/03/2001 14:46:00"));
        QVERIFY(g->text(48, 0).isEmpty());
        // The clock is left one step past the last row.
        QVERIFY(std::fabs(g_sim_control.sim_date_current - (g_sim_control.sim_date_start + 48 * 120 / 86400.0)) <
                1e-6);

        double vmax = 0.0;
        int grey_rows = 0;
        for (int r = 0; r < 48; ++r) {
            const double p = number(g->text(r, 1));
            const double soc = number(g->text(r, 4));
            QVERIFY2(std::isfinite(p) && p >= 0.0, qPrintable(g->text(r, 1)));
            QVERIFY(soc >= 0.0 && soc <= 1.0);  // state of charge, a fraction
            QVERIFY(g->text(r, 2).isEmpty());
            vmax = std::max(vmax, std::max(p, soc));
            if (g->is_grey(r, 1)) {
                ++grey_rows;
                QCOMPARE(g->text(r, 1), QStringLiteral("0,00"));  // no array power in the Earth's shadow
                QVERIFY(g->is_grey(r, 6));
            }
        }
        // A 96-min low orbit spends roughly a third of its period in the shadow.
        QVERIFY(grey_rows > 5 && grey_rows < 30);
        QCOMPARE(lim(0)->text(), QStringLiteral("0"));
        QCOMPARE(number(lim(1)->text()), rounded_bound(vmax));
        QVERIFY(button("cmd_saisir")->isEnabled());
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());

        // Chart: column 1 from x 50 (row 0) to x 750 (row 47); a value v at 235 - Int(v x 220 / max).
        results_chart_widget* c = w->chart();
        QVERIFY(!c->curve(0).empty());
        QVERIFY(!c->curve(3).empty());
        QVERIFY(c->curve(1).empty());
        QCOMPARE(int(c->curve(0).front().x), 50);
        QCOMPARE(int(c->curve(0).back().x), 750);
        const double top = rounded_bound(vmax);
        QCOMPARE(c->curve(0).back().y, 235 - int(std::floor(number(g->text(47, 1)) * 220 / top)));
        QVERIFY(!c->bands().empty());
        QCOMPARE(c->label_y(0), QStringLiteral("0,0e+00"));

        child<QRadioButton>(QStringLiteral("opt_view_1"))->setChecked(true);
        QVERIFY(c->isVisible());
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_data_chart.png"))));
        child<QRadioButton>(QStringLiteral("opt_view_0"))->setChecked(true);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_data_grid.png"))));
    }

    // The eleven time labels are the span's tenths; a span longer than a day shows each one's date with
    // its time, so that the days can be told apart.
    void time_labels_are_tenths_of_the_span()
    {
        struct span_case {
            const char* what;
            double start, days;  // [day count], [days]
            int32_t step;        // [s]
            int32_t rows;
            QStringList labels;
        };
        // 22/03/2001 00:00:00 is day 18708 (51 years, 13 leap days, + 31 + 28 + 21); 21/03/2001 13:12:00
        // is 18707.55. A tenth of the span plus 0.01 s lies between two labels: the labels of a whole
        // number of days keep the time of the start (0.1 s at most later).
        const span_case table[] = {
            {"96 min at 120 s: a tenth is 9 min 36 s", 18708.0, 96.0 / 1440.0, 120, 49,
             {"00:00:00", "00:09:36", "00:19:12", "00:28:48", "00:38:24", "00:48:00", "00:57:36", "01:07:12",
              "01:16:48", "01:26:24", "01:36:00"}},
            {"one day at 3600 s: a tenth is 2 h 24 min", 18708.0, 1.0, 3600, 25,
             {"00:00:00", "02:24:00", "04:48:00", "07:12:00", "09:36:00", "12:00:00", "14:24:00", "16:48:00",
              "19:12:00", "21:36:00", "00:00:00"}},
            {"30 days at 3600 s: a tenth is 3 days", 18707.55, 30.0, 3600, 721,
             {"21/03/2001 13:12:00", "24/03/2001 13:12:00", "27/03/2001 13:12:00", "30/03/2001 13:12:00",
              "02/04/2001 13:12:00", "05/04/2001 13:12:00", "08/04/2001 13:12:00", "11/04/2001 13:12:00",
              "14/04/2001 13:12:00", "17/04/2001 13:12:00", "20/04/2001 13:12:00"}},
        };
        w = window_instance<power_exp_data>();
        w->show();
        assign(3, 0);  // "Batterie Tension (V)"
        for (const span_case& c : table) {
            g_sim_control.sim_date_start = c.start;
            g_sim_control.sim_date_end = c.start + c.days;
            g_sim_control.sim_step = c.step;
            QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
            QVERIFY2(w->exp_row_count == c.rows, c.what);
            QStringList shown;
            for (int i = 0; i <= 10; ++i) {
                shown << w->chart()->label_x(i);
            }
            QVERIFY2(shown == c.labels, qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + shown.join('|')));
        }
        child<QRadioButton>(QStringLiteral("opt_view_1"))->setChecked(true);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_data_chart_30_days.png"))));

        // The 96-min run again: row r at x = 50 + Int(700 r / 48): row 24 at 400, row 48 at 750.
        const span_case& first = table[0];
        g_sim_control.sim_date_start = first.start;
        g_sim_control.sim_date_end = first.start + first.days;
        g_sim_control.sim_step = first.step;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->grid_model()->text(0, 0), QStringLiteral("22/03/2001 00:00:00"));
        const auto& curve = w->chart()->curve(0);
        QCOMPARE(int(curve.back().x), 750);
        bool at_400 = false;
        for (const auto& v : curve) {
            at_400 = at_400 || v.x == 400;
            QVERIFY(v.x >= 50 && v.x <= 750);
        }
        QVERIFY(at_400);
    }

    void calculer_refusals()
    {
        w = window_instance<power_exp_data>();
        w->show();
        // No column: nothing, no message.
        w->cmd_saisir_Click();
        QCOMPARE(messages.size(), 0);
        QCOMPARE(w->exp_row_count, 0);
        // Start on the day the thermal data start (whole day): refused.
        assign(12, 0);
        g_sim_control.sim_date_start = g_thex.th_date_init;
        const double current = g_sim_control.sim_date_current;
        w->cmd_saisir_Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                                  "postérieure à la date courante"));
        QCOMPARE(g_sim_control.sim_date_current, current);
        // Another run holds the clock: the user is told why nothing starts.
        g_sim_control.sim_date_start = g_thex.th_date_init + 1.0;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        QVERIFY(acquire_sim_owner(&messages));
        w->cmd_saisir_Click();
        release_sim_owner(&messages);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].text, QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé "
                                                  "avant sa fin. Pour l'arrêter, cliquez sur « Interrompre » dans "
                                                  "la fenêtre du calcul."));
        QCOMPARE(messages[1].icon, msg_icon::exclamation);
        QCOMPARE(w->exp_row_count, 0);
        QCOMPARE(g_sim_control.sim_date_current, current);
    }

    void configuration_change_rebuilds_the_list_and_per_face_columns_take_the_selector()
    {
        w = window_instance<power_exp_data>();
        w->show();
        auto* list = child<QComboBox>(QStringLiteral("list_var"));
        assign(12, 0);
        list->setCurrentIndex(5);
        w->Form_Activate();  // same configuration: nothing changes
        QCOMPARE(list->currentIndex(), 5);
        QCOMPARE(w->exp_col_var[0], int16_t(12));

        // Square prism: "--", 15 common items, 13 face items; the columns are emptied.
        QVERIFY(open_pow_project_with_layout(false, 0));
        w->Form_Activate();
        QCOMPARE(list->count(), 29);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(w->exp_col_var[0], int16_t(0));
        QCOMPARE(child<QLabel>(QStringLiteral("lab_col_0"))->text(), QStringLiteral("--"));
        auto* scroll = child<QScrollBar>(QStringLiteral("scroll_pan"));
        QCOMPARE(scroll->maximum(), 4);
        QVERIFY(!scroll->isEnabled());

        // A per-face item with the selector on 3: panel index 2, legend "Panneau 3 (-X)".
        list->setCurrentIndex(24);  // "Puissance (W)"
        QVERIFY(scroll->isEnabled());
        scroll->setValue(3);
        QCOMPARE(child<QLineEdit>(QStringLiteral("txt_pan"))->text(), QStringLiteral("3 (-X)"));
        QTest::mouseClick(child<QLabel>(QStringLiteral("lab_col_2")), Qt::LeftButton);
        QCOMPARE(w->exp_col_var[2], int16_t(24));
        QCOMPARE(w->exp_col_pan[2], int16_t(2));
        QCOMPARE(child<QLabel>(QStringLiteral("lab_colp_2"))->text(), QStringLiteral("Panneau 3 (-X)"));
        // A common item: no panel, and the selector is disabled.
        list->setCurrentIndex(3);
        QVERIFY(!scroll->isEnabled());

        // Cylinder: 26 entries.
        g_pan_geometry.pan_body_shape = 2;
        w->Form_Activate();
        QCOMPARE(list->count(), 26);
    }

    void direct_export_writes_one_line_per_step()
    {
        w = window_instance<power_exp_data>();
        assign(3, 1);  // "Batterie Tension (V)"
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_start = 18708.0;  // 22/03/2001 00:00:00
        g_sim_control.sim_date_end = 18708.0 + 1.0 / 24.0;
        g_sim_control.sim_date_current = g_sim_control.sim_date_start;
        chosen = dir.filePath(QStringLiteral("direct.txt"));
        const QString cwd = QDir::currentPath();
        w->export_pow_exp_direct();
        QCOMPARE(QDir::currentPath(), cwd);  // the export leaves the working folder as it was
        // 00:00 .. 01:00 at 10 min: 7 lines, each dated one step ahead.
        const QList<QByteArray> lines = read_bytes(chosen).split('\n');
        QCOMPARE(lines.size(), 7 + 1);
        QVERIFY(lines[0].startsWith("22/03/2001 00:10:00  -1  "));
        QVERIFY(lines[6].startsWith("22/03/2001 01:10:00  -1  "));
        QVERIFY(lines[0].endsWith("  -1  -1  -1  -1\r"));
    }

    void direct_export_that_cannot_be_written_keeps_the_old_file()
    {
        w = window_instance<power_exp_data>();
        assign(3, 1);
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_start = 18708.0;
        g_sim_control.sim_date_end = 18708.0 + 1.0 / 24.0;  // 7 lines of about 70 bytes
        g_sim_control.sim_date_current = g_sim_control.sim_date_start;
        chosen = dir.filePath(QStringLiteral("direct_full.txt"));
        const QByteArray old = QByteArrayLiteral("old results\r\n");
        QVERIFY(write_bytes(chosen, old));
        const QString cwd = QDir::currentPath();
        messages.clear();
        messages.answers = {msg_result::yes};  // replace the existing file
        {
            file_size_limit limit(100);  // the export's writes fail past 100 bytes, as on a full disk
            QVERIFY(limit.set);
            w->export_pow_exp_direct();
        }
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(read_bytes(chosen), old);
        QCOMPARE(messages.size(), 2);  // replace the existing file? yes; then the failure
        QCOMPARE(messages[1].text, QStringLiteral("Impossible d'enregistrer le fichier ") +
                                       QDir::toNativeSeparators(chosen) + QStringLiteral(".\r") +
                                       QDir::toNativeSeparators(chosen) +
                                       QStringLiteral(" : le fichier dépasse la taille permise."));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("direct_full")).size(), 1);
    }

    void quit_hides_and_keeps_the_results()
    {
        w = window_instance<power_exp_data>();
        w->show();
        assign(12, 0);
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QTest::mouseClick(button("cmd_quit"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(existing_window<power_exp_data>(), w.data());
        QCOMPARE(w->exp_row_count, 7);
        QCOMPARE(w->grid_model()->text(6, 0), QStringLiteral("21/03/2001 14:12:00"));
    }
};

QTEST_MAIN(power_exp_data_uitest)
#include "power_exp_data_uitest.moc"
