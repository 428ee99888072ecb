// Attitude results window: the torque catalogue and its value texts, opened from the menu, a run over
// the default span read back from the grid and the chart, a column given another quantity, the density
// and solar flux tables missing or damaged, the direct export. What every result window does alike
// (interruption, close during a run, bound boxes, exports) is tested in results_window_uitest.

#include "attitude/att_exp_data_window.h"
#include "attitude/att_global.h"
#include "attitude/att_records.h"
#include "attitude/att_results_catalogue.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/sim_clock.h"
#include "results/results_chart_widget.h"
#include "results/results_mechanics_gui.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"
#include "support/shot_path.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

double number(const QString& s)
{
    bool ok = false;
    const double v = QLocale().toDouble(s, &ok);
    return ok ? v : std::nan("");
}

// Upper chart bound of positive values as a run rounds it: the largest value written with three
// significant digits, mantissa m and exponent e, goes up to 2, 5 or 10 times 10^e.
double rounded_bound(double largest)
{
    const QByteArray t = QByteArray::number(largest, 'e', 2);  // "d.dde-0x", C conversion
    const double m = t.left(4).toDouble();
    const int e = t.mid(5).toInt();
    return (m <= 2 ? 2.0 : (m <= 5 ? 5.0 : 10.0)) * std::pow(10.0, e);
}

}  // namespace

class att_exp_data_uitest : public QObject {
    Q_OBJECT

    QPointer<att_exp_data> w;
    message_capture messages;
    QTemporaryDir dir;
    QString chosen;        // answer of the save dialog
    QStringList requests;  // title and filter of each dialog shown

    template <class T>
    T* child(const QString& name) const
    {
        return w->findChild<T*>(name);
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(QString::fromLatin1(name)); }
    QLineEdit* lim(int i) const { return child<QLineEdit>(QStringLiteral("txt_lim_%1").arg(i)); }

    // Puts list item k on axis a into column i by clicking the column header.
    void assign(int k, int a, int i)
    {
        child<QComboBox>(QStringLiteral("list_var"))->setCurrentIndex(k);
        child<QScrollBar>(QStringLiteral("scroll_axe"))->setValue(a);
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
            unload_window<att_exp_data>();
        }
    }

    void value_texts_are_in_millinewton_metres()
    {
        // (3, -4, 0) uN m: magnitude 5 uN m (3-4-5 triangle) = 5.000E-03 mN m. (0, 0, -2.5e-4) N m:
        // -0.25 mN m, magnitude 0.25. The other torques zero; ctot = (1e-3, 2e-3, 2e-3) N m, magnitude
        // sqrt(1 + 4 + 4) = 3 mN m.
        att_torque_rec t;
        t.att_torque_srp[0] = 3e-6;
        t.att_torque_srp[1] = -4e-6;
        t.att_torque_mag[2] = -2.5e-4;
        t.ctot[0] = 1e-3;
        t.ctot[1] = 2e-3;
        t.ctot[2] = 2e-3;
        att_value_table_t tab;
        const att_exp_norms n = fill_att_exp_values(t, tab);
        const struct {
            int q, a;
            const char* text;
        } cases[] = {
            {0, 0, "5,000E-03"}, {0, 1, "3,000E-03"},  {0, 2, "-4,000E-03"}, {0, 3, "0,000E+00"},
            {1, 0, "0,000E+00"}, {2, 0, "2,500E-01"},  {2, 3, "-2,500E-01"}, {3, 2, "0,000E+00"},
            {4, 0, "3,000E+00"}, {4, 1, "1,000E+00"},  {4, 3, "2,000E+00"},
        };
        for (const auto& c : cases) {
            QCOMPARE(tab[size_t(c.q)][size_t(c.a)], QString::fromUtf8(c.text));
        }
        QVERIFY(std::fabs(n.norm_srp - 5e-3) < 1e-15);
        QVERIFY(std::fabs(n.norm_mag - 0.25) < 1e-15);
        QVERIFY(std::fabs(n.norm_tot - 3.0) < 1e-12);
        QCOMPARE(n.norm_aero, 0.0);
        QCOMPARE(att_exp_axis_text(0), QStringLiteral("Total"));
        QCOMPARE(att_exp_axis_text(3), QStringLiteral("Z"));
        QCOMPARE(att_exp_axis_text(4), QString());
    }

    void chart_bounds_round_to_two_five_ten()
    {
        // Mantissa of "0.00e+00" m: <= 2 gives 2, <= 5 gives 5, else 10 times the power of ten;
        // bounds of both signs first made symmetric on the larger magnitude.
        const struct {
            double vmax, vmin, want_max, want_min;
        } cases[] = {
            {3.217e-05, 0.0, 5e-05, 0.0},        // 3.22 -> 5
            {1.000e-06, 0.0, 2e-06, 0.0},        // 1.00 -> 2
            {9.996e-03, 0.0, 2e-02, 0.0},        // written 1.00e-02 -> 2e-02
            {5.004e-04, 0.0, 5e-04, 0.0},        // 5.00 -> 5
            {5.006e-04, 0.0, 1e-03, 0.0},        // 5.01 -> 10
            {1.2e-06, -3.1e-06, 5e-06, -5e-06},  // symmetric on 3.1e-06
            {0.0, 0.0, 0.0, 0.0},
        };
        for (const auto& c : cases) {
            double vmax = c.vmax;
            double vmin = c.vmin;
            round_att_chart_bounds(vmax, vmin);
            QCOMPARE(vmax, double(float(c.want_max)));  // kept in single precision
            QCOMPARE(vmin, double(float(c.want_min)));
        }
    }

    void opens_from_the_menu_with_every_column_empty()
    {
        menu* m = window_instance<menu>();
        m->findChild<QAction*>(QStringLiteral("mn_exp_att_data"))->trigger();
        w = existing_window<att_exp_data>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Exploitation de données"));
        // The progress label holds its widest text in the locale's decimals until a run writes it.
        QCOMPARE(child<QLabel>(QStringLiteral("lab_status"))->text(), QStringLiteral("100,0 %"));
        auto* list = child<QComboBox>(QStringLiteral("list_var"));
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->itemText(2), QStringLiteral("Couple frottement atmosphérique (mN)"));
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(!child<QScrollBar>(QStringLiteral("scroll_axe"))->isEnabled());
        QVERIFY(!child<QLabel>(QStringLiteral("lab_pan"))->isEnabled());
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(child<QLabel>(QStringLiteral("lab_col_%1").arg(i))->text(), QStringLiteral("--"));
            QVERIFY(child<QLabel>(QStringLiteral("lab_colp_%1").arg(i))->text().isEmpty());
        }
        QVERIFY(child<QRadioButton>(QStringLiteral("opt_view_0"))->isChecked());
        QCOMPARE(w->grid_model()->rowCount(), 30);
        QCOMPARE(lim(0)->text(), QStringLiteral("0"));
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());
        // Toolbar key and second opening: the same instance.
        m->findChild<QAction*>(QStringLiteral("mn_exp_att_data"))->trigger();
        QCOMPARE(existing_window<att_exp_data>(), w.data());
        // "--" then a header click empties a column and its axis caption.
        assign(3, 2, 1);
        QCOMPARE(child<QLabel>(QStringLiteral("lab_colp_1"))->text(), QStringLiteral("Y"));
        QCOMPARE(w->col_axe[1], int16_t(2));
        assign(0, 2, 1);
        QCOMPARE(w->col_var[1], int16_t(0));
        QCOMPARE(child<QLabel>(QStringLiteral("lab_col_1"))->text(), QStringLiteral("--"));
        QVERIFY(child<QLabel>(QStringLiteral("lab_colp_1"))->text().isEmpty());
        // "Calculer" without any quantity: nothing, no message.
        const double current = g_sim_control.sim_date_current;
        w->cmd_saisir_Click();
        QCOMPARE(w->nb_rows, 0);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(g_sim_control.sim_date_current, current);
        // Another run holds the clock: the user is told why nothing starts.
        assign(5, 0, 0);
        QVERIFY(acquire_sim_owner(&messages));
        w->cmd_saisir_Click();
        release_sim_owner(&messages);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé "
                                                  "avant sa fin. Pour l'arrêter, cliquez sur « Interrompre » dans "
                                                  "la fenêtre du calcul."));
        QCOMPARE(messages[0].icon, msg_icon::exclamation);
        QCOMPARE(w->nb_rows, 0);
        QCOMPARE(g_sim_control.sim_date_current, current);
    }

    void run_over_the_default_span_fills_grid_bounds_and_chart()
    {
        w = window_instance<att_exp_data>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Columns 1..5: total torque X, Y, Z and magnitude, magnetic torque magnitude.
        assign(5, 1, 0);
        assign(5, 2, 1);
        assign(5, 3, 2);
        assign(5, 0, 3);
        assign(3, 0, 4);
        QCOMPARE(child<QLabel>(QStringLiteral("lab_col_3"))->text(), QStringLiteral("Couple total (mN)"));
        QCOMPARE(child<QLabel>(QStringLiteral("lab_colp_3"))->text(), QStringLiteral("Total"));

        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);

        // 21/03/2001 13:12:00 .. 14:47:59 is 5759 s; at 120 s, rows at 0 .. 47 steps (5640 s): 48 rows.
        QCOMPARE(w->nb_rows, 48);
        results_grid_model* g = w->grid_model();
        QCOMPARE(g->rowCount(), 49);
        QCOMPARE(g->text(0, 0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(g->text(47, 0), QStringLiteral("21/03/2001 14:46:00"));
        QVERIFY(g->text(48, 0).isEmpty());
        QVERIFY(std::fabs(g_sim_control.sim_date_current - (g_sim_control.sim_date_start + 48 * 120 / 86400.0)) <
                1e-6);

        double vmax = 0.0;
        double vmin = 0.0;
        int grey_rows = 0;
        for (int r = 0; r < 48; ++r) {
            double comp[3];
            for (int k = 0; k < 3; ++k) {
                comp[k] = number(g->text(r, k + 1));
                QVERIFY2(std::isfinite(comp[k]), qPrintable(g->text(r, k + 1)));
                vmax = std::max(vmax, comp[k]);
                vmin = std::min(vmin, comp[k]);
            }
            // The magnitude column is the norm of the three shown components, to their 4 digits.
            const double norm = number(g->text(r, 4));
            const double from_comp = std::sqrt(comp[0] * comp[0] + comp[1] * comp[1] + comp[2] * comp[2]);
            QVERIFY2(std::fabs(norm - from_comp) <= 2e-3 * norm + 1e-30, qPrintable(g->text(r, 4)));
            QVERIFY(number(g->text(r, 5)) >= 0.0);
            vmax = std::max(vmax, std::max(norm, number(g->text(r, 5))));
            QVERIFY(g->text(r, 6).isEmpty());
            if (g->is_grey(r, 1)) {
                ++grey_rows;
                QVERIFY(g->is_grey(r, 6));
                QVERIFY(!g->is_grey(r, 0));
            }
        }
        // A 96-min low orbit spends roughly a third of its period in the shadow.
        QVERIFY(grey_rows > 5 && grey_rows < 30);
        // Any negative component makes the bounds symmetric, rounded to 2, 5 or 10 times a power of ten.
        const double top = std::max(vmax, -vmin);
        const double bound = number(lim(1)->text());
        QVERIFY(bound >= top && bound <= 10.0 * top);
        const double mant = bound / std::pow(10.0, std::floor(std::log10(bound) + 1e-9));
        QVERIFY2(std::fabs(mant - 2) < 1e-6 || std::fabs(mant - 5) < 1e-6 || std::fabs(mant - 1) < 1e-6,
                 qPrintable(lim(1)->text()));
        if (vmin < 0.0) {
            QCOMPARE(number(lim(0)->text()), -bound);
        }
        QVERIFY(lim(1)->text().contains(QLatin1Char('E')));  // "0.0E+00"
        QVERIFY(button("cmd_saisir")->isEnabled());
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());

        // Chart: column 4 (magnitude) from x 50 (row 0) to x 750 (row 47), a value v at
        // 235 - Int((v - min) x 220 / (max - min)).
        results_chart_widget* c = w->chart();
        QVERIFY(!c->curve(3).empty());
        QVERIFY(c->curve(5).empty());
        QCOMPARE(int(c->curve(3).front().x), 50);
        QCOMPARE(int(c->curve(3).back().x), 750);
        const double lo = number(lim(0)->text());
        QCOMPARE(c->curve(3).back().y,
                 235 - int(std::floor((number(g->text(47, 4)) - lo) * 220 / (bound - lo))));
        QVERIFY(!c->bands().empty());

        child<QRadioButton>(QStringLiteral("opt_view_1"))->setChecked(true);
        QVERIFY(c->isVisible());
        QVERIFY(!child<QWidget>(QStringLiteral("grid"))->isVisible());
        QVERIFY(w->grab().save(shot_path(QStringLiteral("att_exp_data_chart.png"))));
        child<QRadioButton>(QStringLiteral("opt_view_0"))->setChecked(true);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("att_exp_data_grid.png"))));

        // "Quitter" only hides: the rows stay for the next opening.
        QTest::mouseClick(button("cmd_quit"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        window_instance<menu>()->findChild<QAction*>(QStringLiteral("mn_exp_att_data"))->trigger();
        QCOMPARE(existing_window<att_exp_data>(), w.data());
        QCOMPARE(w->nb_rows, 48);
    }

    void a_column_given_another_quantity_after_a_run_is_empty_until_the_next_run()
    {
        // Gravity gradient in column 1 and the total torque in columns 2 and 3, 7 rows. Then column 2
        // takes the aerodynamic torque and column 3 the magnetic one: their cells, curves, share of
        // the bounds and export fields are empty; column 1 keeps its values; the bounds are formed from
        // them alone. Choosing the total torque again brings nothing back; the next run fills all.
        w = window_instance<att_exp_data>();
        w->show();
        assign(4, 0, 0);
        assign(5, 0, 1);
        assign(5, 0, 2);
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->nb_rows, 7);
        results_grid_model* m = w->grid_model();
        double gravity_max = 0.0;
        for (int r = 0; r < 7; ++r) {
            QVERIFY(!m->text(r, 2).isEmpty());
            gravity_max = std::max(gravity_max, number(m->text(r, 1)));
        }
        QVERIFY(gravity_max > 0.0);
        const QString gravity_row0 = m->text(0, 1);
        const double total_bound = w->lim_max;  // the total torque's, the larger
        QVERIFY(total_bound > rounded_bound(gravity_max));

        assign(2, 0, 1);  // aerodynamic torque, magnitude
        assign(3, 0, 2);  // magnetic torque, magnitude
        for (int r = 0; r < 7; ++r) {
            QCOMPARE(m->text(r, 2), QString());
            QCOMPARE(m->text(r, 3), QString());
            QVERIFY(std::isnan(m->value(r, 2)));
        }
        QCOMPARE(m->text(0, 1), gravity_row0);
        QCOMPARE(w->lim_min, 0.0);
        // The rounded bound is kept in single precision.
        QVERIFY(std::fabs(w->lim_max - rounded_bound(gravity_max)) <= 1e-7 * w->lim_max);
        QVERIFY(std::fabs(number(lim(1)->text()) - rounded_bound(gravity_max)) <= 1e-7 * w->lim_max);
        QVERIFY(!w->chart()->curve(0).empty());
        QVERIFY(w->chart()->curve(1).empty());
        QVERIFY(w->chart()->curve(2).empty());
        QCOMPARE(number(w->chart()->label_y(4)), number(lim(1)->text()));
        chosen = dir.filePath(QStringLiteral("reassigned.txt"));
        QTest::mouseClick(button("cmd_save"), Qt::LeftButton);
        const QList<QByteArray> lines = read_bytes(chosen).split('\n');
        QCOMPARE(lines[0], QByteArray("Date\tCouple gradient de gravit\xe9 (mN)\tCouple frottement atmosph\xe9rique (mN)\t"
                                      "Couple magn\xe9tique (mN)\t--\t--\t--\t\r"));
        for (int r = 0; r < 7; ++r) {
            const QList<QByteArray> fields = lines[2 + r].split('\t');
            QVERIFY(!fields[1].isEmpty());
            QVERIFY(fields[2].isEmpty());
            QVERIFY(fields[3].isEmpty());
        }

        assign(5, 0, 1);  // the total torque again
        QCOMPARE(m->text(0, 2), QString());

        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->nb_rows, 7);
        for (int r = 0; r < 7; ++r) {
            QVERIFY(!m->text(r, 2).isEmpty());
            QVERIFY(!m->text(r, 3).isEmpty());
        }
        QVERIFY(!w->chart()->curve(1).empty());
        QVERIFY(messages.isEmpty());
    }

    // A span longer than a day labels its tenths with their dates; the start-up span (96 min) with the
    // time alone.
    void time_labels_tell_the_days_apart()
    {
        w = window_instance<att_exp_data>();
        w->show();
        assign(5, 0, 0);
        g_sim_control.sim_step = 3600;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        // 21/03/2001 13:12:00 .. 14:47:59: a tenth is 575.9 s (+ 0.01 s): 13:21:35.91 shows 13:21:35.
        QCOMPARE(w->chart()->label_x(1), QStringLiteral("13:21:35"));
        // 30 days from 21/03/2001 13:12:00: a tenth is 3 days (+ 0.01 s).
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 30.0;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->nb_rows, 721);
        const QStringList expected = {"21/03/2001 13:12:00", "24/03/2001 13:12:00", "27/03/2001 13:12:00",
                                      "30/03/2001 13:12:00", "02/04/2001 13:12:00", "05/04/2001 13:12:00",
                                      "08/04/2001 13:12:00", "11/04/2001 13:12:00", "14/04/2001 13:12:00",
                                      "17/04/2001 13:12:00", "20/04/2001 13:12:00"};
        QStringList shown;
        for (int i = 0; i <= 10; ++i) {
            shown << w->chart()->label_x(i);
        }
        QCOMPARE(shown, expected);
    }

    void zero_span_gives_one_row()
    {
        w = window_instance<att_exp_data>();
        w->show();
        assign(5, 0, 0);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->nb_rows, 1);
        QCOMPARE(w->grid_model()->rowCount(), 16);
        QVERIFY(std::isfinite(number(w->grid_model()->text(0, 1))));
    }

    void missing_density_table_stops_the_run_with_one_message()
    {
        // The program folder without "densite.txt": "Calculer" writes no row, shows the message once
        // and ends as an interrupted run ends. Once the file is back, the next run reads it and goes
        // to its end without a message.
        const QString shipped = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data/");
        QTemporaryDir folder;
        QVERIFY(QFile::copy(shipped + "flux_solaire.txt", folder.filePath(QStringLiteral("flux_solaire.txt"))));
        app_base_path = folder.path();
        g_att.att_cm[1] = 0.05;  // centre of mass 5 cm off the box centre, across the flow: a lever arm
        compute_att_face_centers();
        w = window_instance<att_exp_data>();
        w->show();
        assign(2, 0, 0);  // aerodynamic torque, magnitude
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Fichier de données illisible ou non valable : densite.txt"));
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(w->nb_rows, 0);
        QCOMPARE(w->grid_model()->rowCount(), 16);
        QVERIFY(w->grid_model()->text(0, 0).isEmpty());
        QVERIFY(!w->running());
        QCOMPARE(sim_owner(), nullptr);
        QVERIFY(button("cmd_saisir")->isEnabled());
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());

        QVERIFY(QFile::copy(shipped + "densite.txt", folder.filePath(QStringLiteral("densite.txt"))));
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(w->nb_rows, 48);  // the default span, as in the full run above
        for (int r = 0; r < 48; ++r) {
            QVERIFY2(number(w->grid_model()->text(r, 1)) > 0.0, qPrintable(w->grid_model()->text(r, 1)));
        }
    }

    void table_damaged_during_a_run_ends_it_with_the_rows_so_far()
    {
        // 100 days at 10 s (864001 rows); 50 ms into the run the table gets a negative density. The
        // run sees it within its next look at the file (half a second), shows the message once and
        // ends with the rows computed before: whole rows, the next one empty, bounds rounded.
        const QString shipped = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data/");
        QTemporaryDir folder;
        for (const QString& name : {QStringLiteral("flux_solaire.txt"), QStringLiteral("densite.txt")}) {
            QVERIFY(QFile::copy(shipped + name, folder.filePath(name)));
        }
        app_base_path = folder.path();
        w = window_instance<att_exp_data>();
        w->show();
        assign(2, 0, 0);
        g_sim_control.sim_step = 10;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 100.0;
        QTimer::singleShot(50, w, [&] {
            QVERIFY(write_bytes(folder.filePath(QStringLiteral("densite.txt")),
                                " 100 5.58E-08 5.51E-08 5.45E-08\n 110 -1.0E-08 9.00E-09 9.00E-09\n"));
        });
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Fichier de données illisible ou non valable : densite.txt"));
        const int32_t rows = w->nb_rows;
        qInfo() << "rows before the damaged table was seen:" << rows;
        QVERIFY2(rows > 0 && rows < 864001, qPrintable(QString::number(rows)));
        QCOMPARE(w->grid_model()->rowCount(), std::max(16, rows + 1));
        QVERIFY(!w->grid_model()->text(rows - 1, 0).isEmpty());
        QVERIFY(std::isfinite(number(w->grid_model()->text(rows - 1, 1))));
        QVERIFY(w->grid_model()->text(rows, 0).isEmpty());
        QVERIFY(lim(1)->text() != QStringLiteral("0"));
        QVERIFY(!w->running());
        QVERIFY(button("cmd_saisir")->isEnabled());
    }

    void direct_export_writes_one_line_per_step()
    {
        w = window_instance<att_exp_data>();
        assign(5, 1, 1);
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_start = 18708.0;  // 22/03/2001 00:00:00
        g_sim_control.sim_date_end = 18708.0 + 1.0 / 24.0;
        g_sim_control.sim_date_current = g_sim_control.sim_date_start;
        chosen = dir.filePath(QStringLiteral("direct.txt"));
        const QString cwd = QDir::currentPath();
        w->export_att_exp_direct();
        QCOMPARE(QDir::currentPath(), cwd);  // the export leaves the working folder as it was
        // 00:00 .. 01:00 at 10 min: 7 lines, each dated at its own step.
        const QList<QByteArray> lines = read_bytes(chosen).split('\n');
        QCOMPARE(lines.size(), 7 + 1);
        QVERIFY(lines[0].startsWith("22/03/2001 00:00:00  -1  "));
        QVERIFY(lines[6].startsWith("22/03/2001 01:00:00  -1  "));
        QVERIFY(lines[0].endsWith("  -1  -1  -1  -1\r"));
    }
};

QTEST_MAIN(att_exp_data_uitest)
#include "att_exp_data_uitest.moc"
