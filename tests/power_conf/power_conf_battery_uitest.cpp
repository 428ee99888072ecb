// Battery page of the power configuration window, shown on its own: type presets, bounded commits of
// the point, count, capacity-law and self-discharge fields, the refusal of a curve not above 0 V within
// its reach, and the data drawn by the four charts.

#include "common/chart_axis_gui.h"
#include "common/message.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_domains.h"
#include "power/power_records.h"
#include "power_conf/conf_chart_widget.h"
#include "power_conf/power_conf_battery_tab_widget.h"
#include "support/message_capture.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {

const QString range_head = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") + QString(22, QLatin1Char(' '));
const QString not_a_number = QStringLiteral("Type de donnée non valide");

// The line after a refusal at a bound that another field sets: that field, its tab and, when moving it
// can make room for the value refused, the way.
QString level_note(int point, bool charge, const char* level, const QString& way)
{
    const QString p = QString::number(point);
    return QChar(13) + QStringLiteral("La borne ") + QLatin1String(level) + QStringLiteral(" est la charge du point ") +
           p + (charge ? QStringLiteral(" de la courbe de charge") : QStringLiteral(" de la courbe de décharge")) +
           QStringLiteral(", fixée dans le champ « Charge (%) » du point ") + p + QStringLiteral(" de l'onglet « ") +
           (charge ? QStringLiteral("Charge") : QStringLiteral("Décharge")) + QStringLiteral(" »") +
           (way.isEmpty() ? QString() : QStringLiteral(" : ") + way) + QStringLiteral(".");
}
const QString tau50_note = QStringLiteral("\rLa borne 15 est la constante de temps à 50°C, fixée dans le champ « tc à 50°C "
                                          "(jours) » de l'onglet « Autodécharge » : abaissez-la d'abord pour une "
                                          "constante de temps à 0°C plus courte.");

}  // namespace

class power_conf_battery_uitest : public QObject {
    Q_OBJECT

    QWidget* host_ = nullptr;
    power_conf_battery_tab* page_ = nullptr;
    QLineEdit* sink_ = nullptr;  // a field outside the page that takes the focus
    message_capture messages_;

    // Types text into a box, then moves the focus away so that the box commits.
    void type_and_leave(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, text);
        sink_->setFocus();
        QTRY_VERIFY(sink_->hasFocus() || box->hasFocus());
    }

    void check_last_message(const QString& text, msg_icon icon)
    {
        QVERIFY(!messages_.isEmpty());
        QCOMPARE(messages_.last().text, text);
        QCOMPARE(int(messages_.last().icon), int(icon));
    }

    void select_type(int index)
    {
        page_->bat_cmb_type->setCurrentIndex(index);
        QCOMPARE(int(g_bat.bat_type), index);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages_.start();
        set_model_defaults();
        host_ = new QWidget();
        auto* lay = new QVBoxLayout(host_);
        page_ = new power_conf_battery_tab(host_);
        sink_ = new QLineEdit(host_);
        lay->addWidget(page_);
        lay->addWidget(sink_);
        host_->resize(900, 700);
        QVERIFY(page_->refresh());
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_));
        host_->activateWindow();
        QApplication::setActiveWindow(host_);
        QVERIFY(QTest::qWaitForWindowActive(host_));
    }

    void cleanupTestCase()
    {
        messages_.stop();
        delete host_;
    }

    void init()
    {
        set_model_defaults();
        g_bat.bat_type = 3;  // generic: frames editable, the default values kept
        QVERIFY(page_->refresh());
        QCOMPARE(page_->bat_cmb_type->currentIndex(), 3);
        messages_.clear();
    }

    void sub_strip_captions()
    {
        QTabWidget* strip = page_->findChild<QTabWidget*>(QStringLiteral("bat_onglet_batterie"));
        QVERIFY(strip);
        QCOMPARE(strip->count(), 4);
        QCOMPARE(strip->tabText(0), QStringLiteral("Charge"));
        QCOMPARE(strip->tabText(1), QStringLiteral("Décharge"));
        QCOMPARE(strip->tabText(2), QStringLiteral("Autodécharge"));
        QCOMPARE(strip->tabText(3), QStringLiteral("Capacité disponible"));
        QVERIFY(page_->findChild<QLineEdit*>(QStringLiteral("bat_txt_och_5")));
        QVERIFY(!page_->bat_txt_d100[0]->isEnabled());
        QVERIFY(page_->bat_txt_d100[3]->isEnabled());
    }

    void lithium_preset_fills_records()
    {
        select_type(2);
        // Preset table values.
        QCOMPARE(g_bat.bat_ch_pt0[3], 3.3f);
        QCOMPARE(g_bat.bat_ch_pt1[5], 0.4f);
        QCOMPARE(g_bat.bat_dch_pt2[4], 0.002f);
        QCOMPARE(g_bat.bat_dch_pt3[3], 2.8f);
        QCOMPARE(g_bat.bat_selfdis_tau0, 500.0f);
        QCOMPARE(g_bat.bat_selfdis_tau50, 300.0f);
        QCOMPARE(g_bat.bat_c10_ratio, 0.8f);
        QCOMPARE(g_gst.bat_recharge_coef, 1.0f);
        QCOMPARE(g_gst.bat_charge_vmax, 4.0f);
        QCOMPARE(page_->bat_txt_1[3]->text(), QStringLiteral("4,15"));
        QCOMPARE(page_->bat_txt_d1[5]->text(), QStringLiteral("-0,4"));
        QVERIFY(!page_->bat_frm_charge->isEnabled());
        QVERIFY(!page_->bat_frm_decharge->isEnabled());
        // Charge chart rows: "Courant" extent 100 - 5 = 95 %, Int((0.95 + 0.1) / 0.02) = Int(52.5) = 52.
        QCOMPARE(page_->bat_charge_graph->row_count(), 52);
        page_->bat_ch_opt_temp->setChecked(true);
        // "Temperature" extent 100 + 25 x 0 = 100 %, Int(1.1 / 0.02) = 55.
        QCOMPARE(page_->bat_charge_graph->row_count(), 55);
        // Self-discharge: Int(1.5 x 500) = 750 rows.
        QCOMPARE(page_->bat_auto_graph->row_count(), 750);

        // Back to generic: nothing changes, frames editable.
        select_type(3);
        QCOMPARE(g_bat.bat_ch_pt0[3], 3.3f);
        QVERIFY(page_->bat_frm_charge->isEnabled());
        QVERIFY(page_->bat_frm_decharge->isEnabled());
        QVERIFY(page_->bat_ch_opt_courant->isChecked());  // the refresh puts the charge chart on "Courant"
    }

    void nickel_charge_chart()
    {
        select_type(0);
        conf_chart_widget* g = page_->bat_charge_graph;
        // "Courant": extent 120 - 5 = 115 %, Int(1.25 / 0.02) = 62 rows, x from 0 to 1.22.
        QCOMPARE(g->row_count(), 62);
        QCOMPARE(g->column_count(), 6);
        QCOMPARE(g->title(), QStringLiteral("Caractéristiques de charge à 25°C"));
        QCOMPARE(g->series_label(0), QStringLiteral("0,2C"));
        QCOMPARE(g->series_label(2), QStringLiteral("C"));
        const QVector<QPointF> c = g->series_points(2);  // 1 Cnom, 25 degC: the points as stored
        QCOMPARE(c.size(), 62);
        QVERIFY(std::fabs(c.last().x() - 1.22) < 1e-12);
        // Hand-checked voltages of the 1C curve (x1 = 0.15, V1 = 1.4; x2 = 0.65, V2 = 1.41; m = 0.02;
        // parabola A = (0.15 x 0.02 + 1.3 - 1.4) / 0.0225 = -4.31111, B = 0.02 + 2 x 4.31111 x 0.15 = 1.31333).
        struct row_case { int r; double v; const char* from; };
        const row_case cases[] = {
            {0, 1.3, "parabola start, V0"},
            {5, 1.3882222, "x = 0.1: -4.31111 x 0.01 + 1.31333 x 0.1 + 1.3"},
            {20, 1.405, "x = 0.4 on the line: 1.4 + 0.02 x 0.25"},
            {60, 1.59, "x = 1.2 = x3: the cubic reaches V3"},
        };
        for (const row_case& rc : cases) {
            QVERIFY2(std::fabs(c[rc.r].y() - rc.v) < 2e-6, rc.from);
        }
        // Axis numbers as the fields write them (decimal comma). x 0 .. 1.22: the range rounded up to
        // 1, 2 or 5 times a power of ten is 2, its quarter 0.5 rounds to 0.5: steps of 0.5 up to 1.5.
        // y 1.29999995 (the single 1.3) .. 1.59: range 0.5, quarter 0.125 rounds to 0.1: 1.2 .. 1.6.
        QCOMPARE(g->x_axis()->tick_labels(), (QStringList{"0,0", "0,5", "1,0", "1,5"}));
        QCOMPARE(g->y_axis()->tick_labels(), (QStringList{"1,2", "1,3", "1,4", "1,5", "1,6"}));
        // "Temperature": extent 120 + 25 x 0.1 = 122.5 %, Int(1.325 / 0.02) = 66 rows, five series.
        page_->bat_ch_opt_temp->setChecked(true);
        QCOMPARE(g->row_count(), 66);
        QCOMPARE(g->column_count(), 10);
        QCOMPARE(g->title(), QStringLiteral("Caractéristiques de charge à Cnom"));
        QCOMPARE(g->series_label(0), QStringLiteral("-50°C"));
        QCOMPARE(g->series_label(4), QStringLiteral("50°C"));
        // At -50 degC (D = -75) the voltage of point 0 is 1.3 (no temperature term; the stored single
        // 1.3 is within 1e-7 of it).
        QVERIFY(std::fabs(g->series_points(0)[0].y() - 1.3) < 1e-6);
    }

    // Legends and captions carry the locale's decimal separator, as the fields and the axes do.
    void legends_and_captions_in_the_locale()
    {
        select_type(0);
        struct legend_case {
            conf_chart_widget* chart;
            QStringList labels;
        };
        const legend_case table[] = {
            {page_->bat_charge_graph, {"0,2C", "0,5C", "C"}},
            {page_->bat_decharge_graph, {"0,2C", "0,5C", "C", "2C"}},
            {page_->bat_cdispo_graph, {"0,1C", "C", "10C"}},
        };
        for (const legend_case& c : table) {
            QStringList shown;
            for (int s = 0; s < c.labels.size(); ++s) {
                shown << c.chart->series_label(s);
            }
            QCOMPARE(shown, c.labels);
        }
        QStringList captions;
        for (const QLabel* l : page_->findChildren<QLabel*>()) {
            captions << l->text();
        }
        QVERIFY2(captions.contains(QStringLiteral("T 99,9% (°C)")), qPrintable(captions.join(QLatin1Char('|'))));
    }

    void nickel_discharge_chart()
    {
        select_type(0);
        conf_chart_widget* g = page_->bat_decharge_graph;
        QCOMPARE(g->row_count(), 51);
        QCOMPARE(g->column_count(), 8);
        QCOMPARE(g->title(), QStringLiteral("Caractéristiques de décharge à 25°C"));
        for (int s = 0; s < 4; ++s) {
            const QVector<QPointF> p = g->series_points(s);
            QCOMPARE(p.size(), 51);
            QVERIFY(std::fabs(p.last().x() - 1.0) < 1e-12);
            QVERIFY(std::fabs(p.last().y() - 1.0) < 1e-9);  // V3 = 1.0 V for every current
        }
        // 1C curve on its line: x1 = 0.15, V1 = 1.21; x2 = 0.95, V2 = 1.2; at x = 0.5,
        // 1.21 - 0.01 / 0.8 x 0.35 = 1.205625.
        QVERIFY(std::fabs(g->series_points(2)[25].y() - 1.205625) < 1e-6);
        // Option "Température": ten columns, five labels; it stays selected after a refresh.
        page_->bat_dch_opt_temp->setChecked(true);
        QCOMPARE(g->column_count(), 10);
        QCOMPARE(g->title(), QStringLiteral("Caractéristiques de décharge à Cnom"));
        QCOMPARE(g->series_label(1), QStringLiteral("-25°C"));
        QVERIFY(page_->refresh());
        QVERIFY(page_->bat_dch_opt_temp->isChecked());
        QCOMPARE(g->column_count(), 10);
        page_->bat_dch_opt_courant->setChecked(true);
    }

    void available_capacity_chart()
    {
        conf_chart_widget* g = page_->bat_cdispo_graph;
        QCOMPARE(g->title(), QStringLiteral("Capacité disponible"));
        QCOMPARE(g->row_count(), 101);  // -50 .. 50 degC
        struct cap_case { int s; int r; double x; double y; const char* from; };
        const cap_case cases[] = {
            {1, 0, -50, 30.0, "1C at Tmin: Cmin"},
            {0, 0, -50, 36.0, "0.1C at Tmin: 30 x Cmax/Cnom 1.2"},
            {1, 100, 50, 99.9, "1C at T99.9"},
            {2, 100, 50, 59.94, "10C at T99.9: 99.9 x (1 - 0.4 log10 10)"},
        };
        for (const cap_case& cc : cases) {
            const QPointF p = g->series_points(cc.s)[cc.r];
            QCOMPARE(p.x(), cc.x);
            QVERIFY2(std::fabs(p.y() - cc.y) < 1e-4, cc.from);
        }
    }

    void self_discharge_chart()
    {
        conf_chart_widget* g = page_->bat_auto_graph;
        QCOMPARE(g->row_count(), 150);  // Int(1.5 x 100), days 0 .. 149
        // Day 100: 100 e^-1 = 36.7879; 25 degC tau = 100 sqrt(0.15) = 38.7298 d, 100 e^(-100/38.7298)
        // = 7.56234; 50 degC 100 e^(-100/15) = 0.127263.
        QVERIFY(std::fabs(g->series_points(0)[100].y() - 36.787944) < 1e-5);
        QVERIFY(std::fabs(g->series_points(1)[100].y() - 7.562345) < 1e-5);
        QVERIFY(std::fabs(g->series_points(2)[100].y() - 0.127263) < 1e-5);
        QCOMPARE(g->series_points(2).last().x(), 149.0);
        for (int r = 1; r < 150; ++r) {
            const double y0 = g->series_points(0)[r].y(), y25 = g->series_points(1)[r].y(),
                         y50 = g->series_points(2)[r].y();
            QVERIFY(y0 > y25 && y25 > y50);
        }
    }

    void point_voltage_bounds()
    {
        // Charge point 2 takes voltages below 10 V, the other points below 5 V.
        type_and_leave(page_->bat_txt_2[3], QStringLiteral("10"));
        check_last_message(range_head + QStringLiteral("1 <= Valeur < 10"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_ch_pt2[3], 1.41f);
        messages_.clear();
        // 9.5 V lies within that bound, but on the start-up curve the straight part would then rise some
        // 40 V per unit of charge (at -50 degC and 1e-6 Cnom, from 1.415 V at 37.5 % to 9.56 V at 57.5 %),
        // and the start parabola joining it from 1.3 V dips to -2.4 V: the curve is refused.
        type_and_leave(page_->bat_txt_2[3], QStringLiteral("9,5"));
        QVERIFY(!messages_.isEmpty());
        QVERIFY(messages_.last().text.startsWith(
            QStringLiteral("Courbe de charge : la tension d'un accumulateur tombe à -2,4")));
        QCOMPARE(g_bat.bat_ch_pt2[3], 1.41f);
        QCOMPARE(page_->bat_txt_2[3]->text(), QStringLiteral("1,41"));
        messages_.clear();
        type_and_leave(page_->bat_txt_1[3], QStringLiteral("5"));
        check_last_message(range_head + QStringLiteral("1 <= Valeur < 5"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_ch_pt1[3], 1.4f);
        QCOMPARE(page_->bat_txt_1[3]->text(), QStringLiteral("1,4"));
        messages_.clear();
        type_and_leave(page_->bat_txt_1[3], QStringLiteral("1"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_ch_pt1[3], 1.0f);
    }

    void point_level_bounds()
    {
        type_and_leave(page_->bat_txt_och[0], QStringLiteral("150"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_ch_pt3[0], 150.0f);
        type_and_leave(page_->bat_txt_och[0], QStringLiteral("200"));
        check_last_message(range_head + QStringLiteral("65 < Valeur < 200"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_ch_pt3[0], 150.0f);
        messages_.clear();
        type_and_leave(page_->bat_txt_1[0], QStringLiteral("65"));
        check_last_message(range_head + QStringLiteral("0 < Valeur < 65") +
                               level_note(2, true, "65",
                                          QStringLiteral("relevez-la d'abord pour une charge plus forte du point 1")),
                           msg_icon::exclamation);
        QCOMPARE(g_bat.bat_ch_pt1[0], 15.0f);
        // The chart follows a committed level: Int((150 - 5) / 100 + 0.1) / 0.02) = Int(77.5) = 77 rows.
        QCOMPARE(page_->bat_charge_graph->row_count(), 77);
    }

    // A value refused at a bound that another field sets names that field and where it is, and the way
    // past it when moving that field can make room for the value; a value within the range stated is then
    // taken. Start-up levels: charge 0 (fixed), 15, 65, 120; discharge 0 (fixed), 15, 95, 100 (fixed);
    // time constants 100 days at 0 degC, 15 at 50 degC.
    void refusals_at_another_fields_bound_name_it()
    {
        const QString raise1 = QStringLiteral("relevez-la d'abord pour une charge plus forte du point 1");
        const QString lower2 = QStringLiteral("abaissez-la d'abord pour une charge plus faible du point 2");
        const QString fixed = QStringLiteral("ce champ ne se modifie pas");
        struct refusal_case {
            QLineEdit* box;
            const char* refused;
            QString message;
            const char* taken;  // within the range stated
            const float* stored;
            float expected;
        };
        const refusal_case table[] = {
            {page_->bat_txt_1[0], "65", range_head + "0 < Valeur < 65" + level_note(2, true, "65", raise1), "30",
             &g_bat.bat_ch_pt1[0], 30.0f},
            // Point 2 may rise up to the cap of 200 (point 3 with it): 150 could be made room for.
            {page_->bat_txt_1[0], "150", range_head + "0 < Valeur < 65" + level_note(2, true, "65", raise1), "20",
             &g_bat.bat_ch_pt1[0], 20.0f},
            // Not 200: the levels stay below it.
            {page_->bat_txt_1[0], "200", range_head + "0 < Valeur < 65" + level_note(2, true, "65", QString()), "15",
             &g_bat.bat_ch_pt1[0], 15.0f},
            {page_->bat_txt_2[0], "10", range_head + "15 < Valeur < 120" + level_note(1, true, "15", lower2), "60",
             &g_bat.bat_ch_pt2[0], 60.0f},
            {page_->bat_txt_och[0], "60",
             range_head + "60 < Valeur < 200" +
                 level_note(2, true, "60", QStringLiteral("abaissez-la d'abord pour une charge plus faible du point 3")),
             "150", &g_bat.bat_ch_pt3[0], 150.0f},
            // Point 0 is fixed.
            {page_->bat_txt_1[0], "0", range_head + "0 < Valeur < 60" + level_note(0, true, "0", fixed), "10",
             &g_bat.bat_ch_pt1[0], 10.0f},
            // Discharge: point 3 fixed at 100; point 2 may rise up to it, not to it.
            {page_->bat_txt_d2[0], "100", range_head + "15 < Valeur < 100" + level_note(3, false, "100", fixed), "90",
             &g_bat.bat_dch_pt2[0], 90.0f},
            {page_->bat_txt_d1[0], "99,5", range_head + "0 < Valeur < 90" + level_note(2, false, "90", raise1), "20",
             &g_bat.bat_dch_pt1[0], 20.0f},
            {page_->bat_txt_d1[0], "100", range_head + "0 < Valeur < 90" + level_note(2, false, "90", QString()), "15",
             &g_bat.bat_dch_pt1[0], 15.0f},
            {page_->bat_txt_d2[0], "5", range_head + "15 < Valeur < 100" + level_note(1, false, "15", lower2), "95",
             &g_bat.bat_dch_pt2[0], 95.0f},
            // Self-discharge: 0 degC at least the 50 degC constant.
            {page_->bat_txt_tc0, "10", QStringLiteral("Valeur insuffisante! Saisissez une valeur >= 15") + tau50_note,
             "15", &g_bat.bat_selfdis_tau0, 15.0f},
            {page_->bat_txt_tc50, "20",
             range_head + "0 < Valeur <= 15" +
                 "\rLa borne 15 est la constante de temps à 0°C, fixée dans le champ « tc à 0°C (jours) » de l'onglet « "
                 "Autodécharge » : relevez-la d'abord pour une constante de temps à 50°C plus longue.",
             "14", &g_bat.bat_selfdis_tau50, 14.0f},
            // No constant at 50 degC of 0 days or less: no way past the bound.
            {page_->bat_txt_tc0, "0",
             QStringLiteral("Valeur insuffisante! Saisissez une valeur >= 14\rLa borne 14 est la constante de temps à "
                            "50°C, fixée dans le champ « tc à 50°C (jours) » de l'onglet « Autodécharge »."),
             "14", &g_bat.bat_selfdis_tau0, 14.0f},
        };
        for (const refusal_case& c : table) {
            messages_.clear();
            const float before = *c.stored;
            type_and_leave(c.box, QString::fromUtf8(c.refused));
            QVERIFY2(messages_.size() == 1, c.refused);
            QCOMPARE(messages_.last().text, c.message);
            QCOMPARE(*c.stored, before);
            messages_.clear();
            type_and_leave(c.box, QString::fromUtf8(c.taken));
            QVERIFY2(messages_.isEmpty(), c.taken);
            QCOMPARE(*c.stored, c.expected);
        }

        // The way named, followed: the constant at 50 degC lowered to 10 days, 10 is taken at 0 degC.
        type_and_leave(page_->bat_txt_tc50, QStringLiteral("10"));
        type_and_leave(page_->bat_txt_tc0, QStringLiteral("10"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_selfdis_tau0, 10.0f);
    }

    void point_coefficient_magnitude()
    {
        type_and_leave(page_->bat_txt_d1[4], QStringLiteral("-0,02"));
        check_last_message(QStringLiteral("Valeur excessive !! Saisissez une valeur <= 0,01"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_dch_pt1[4], 0.001f);
        QCOMPARE(page_->bat_txt_d1[4]->text(), QStringLiteral("0,001"));
        messages_.clear();
        type_and_leave(page_->bat_txt_d1[4], QStringLiteral("-0,005"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_dch_pt1[4], -0.005f);
        // Not a number: the previous dV/dT of charge point 0 comes back.
        type_and_leave(page_->bat_txt_0[4], QStringLiteral("abc"));
        check_last_message(not_a_number, msg_icon::critical);
        QCOMPARE(page_->bat_txt_0[4]->text(), QStringLiteral("0"));
        QCOMPARE(g_bat.bat_ch_pt0[4], 0.0f);
    }

    // The count of strings is judged when its box is left, as the other fields: each key alone changes
    // nothing, so a count typed digit by digit is stored whole or refused whole.
    void parallel_count_commits_when_left()
    {
        struct entry {
            QString typed;
            int stored;
            QString shown;
            QString message;  // empty: none
            msg_icon icon;
        };
        const entry table[] = {
            {QString(), 1, QStringLiteral("1"), not_a_number, msg_icon::critical},
            {QStringLiteral("0"), 1, QStringLiteral("1"), QStringLiteral("Valeur insuffisante! Saisissez une valeur > 0"),
             msg_icon::exclamation},
            {QStringLiteral("3"), 3, QStringLiteral("3"), QString(), msg_icon::exclamation},
            // The count is 8-bit: 300 is refused, the 3 strings kept.
            {QStringLiteral("300"), 3, QStringLiteral("3"), QStringLiteral("Valeur excessive !! Saisissez une valeur <= 255"),
             msg_icon::exclamation},
            {QStringLiteral("12"), 12, QStringLiteral("12"), QString(), msg_icon::exclamation},
            {QStringLiteral("255"), 255, QStringLiteral("255"), QString(), msg_icon::exclamation},
        };
        for (const entry& e : table) {
            messages_.clear();
            page_->bat_txt_np->setFocus();
            QTRY_VERIFY(page_->bat_txt_np->hasFocus());
            page_->bat_txt_np->selectAll();
            QTest::keyClick(page_->bat_txt_np, Qt::Key_Delete);
            QTest::keyClicks(page_->bat_txt_np, e.typed);
            QVERIFY2(messages_.isEmpty(), qPrintable(e.typed));  // nothing while typing
            sink_->setFocus();
            QTRY_VERIFY(sink_->hasFocus() || page_->bat_txt_np->hasFocus());
            QVERIFY2(int(g_bat.bat_cells_parallel) == e.stored, qPrintable(e.typed));
            QCOMPARE(page_->bat_txt_np->text(), e.shown);
            if (e.message.isEmpty()) {
                QVERIFY2(messages_.isEmpty(), qPrintable(e.typed));
            } else {
                check_last_message(e.message, e.icon);
                QCOMPARE(messages_.size(), 1);
            }
        }
        sink_->setFocus();
    }

    void series_count_and_capacity()
    {
        type_and_leave(page_->bat_txt_ns, QStringLiteral("2,5"));  // halves to even
        QCOMPARE(int(g_bat.bat_cells_series), 2);
        // The capacity of one cell: from 0.01 to 1000 Ah.
        const QString range = QStringLiteral("Valeur hors limite !! Saisissez une valeur : ") + QChar(13) +
                              QString(22, QLatin1Char(' ')) + QStringLiteral("0,01 <= Valeur <= 1000");
        type_and_leave(page_->bat_txt_c, QStringLiteral("0"));
        check_last_message(range, msg_icon::exclamation);
        QCOMPARE(g_bat.bat_capacity_nom, 10.0f);
        type_and_leave(page_->bat_txt_c, QStringLiteral("1001"));
        check_last_message(range, msg_icon::exclamation);
        QCOMPARE(g_bat.bat_capacity_nom, 10.0f);
        type_and_leave(page_->bat_txt_c, QStringLiteral("0,01"));
        QCOMPARE(g_bat.bat_capacity_nom, 0.01f);
    }

    void self_discharge_constants()
    {
        type_and_leave(page_->bat_txt_tc0, QStringLiteral("10"));
        check_last_message(QStringLiteral("Valeur insuffisante! Saisissez une valeur >= 15") + tau50_note,
                           msg_icon::exclamation);
        QCOMPARE(g_bat.bat_selfdis_tau0, 100.0f);
        type_and_leave(page_->bat_txt_tc0, QStringLiteral("100001"));  // up to 1e5 days
        check_last_message(QStringLiteral("Valeur excessive !! Saisissez une valeur <= 100000"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_selfdis_tau0, 100.0f);
        messages_.clear();
        type_and_leave(page_->bat_txt_tc0, QStringLiteral("15"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_selfdis_tau0, 15.0f);
        QCOMPARE(page_->bat_auto_graph->row_count(), 22);  // Int(22.5)
        type_and_leave(page_->bat_txt_tc50, QStringLiteral("0"));
        check_last_message(range_head + QStringLiteral("0 < Valeur <= 15"), msg_icon::exclamation);
        QCOMPARE(g_bat.bat_selfdis_tau50, 15.0f);
        messages_.clear();
        type_and_leave(page_->bat_txt_tc50, QStringLiteral("15"));
        QVERIFY(messages_.isEmpty());
    }

    void capacity_law_fields()
    {
        type_and_leave(page_->bat_txt_t99, QStringLiteral("-50"));
        check_last_message(QStringLiteral("Témperature minimume doit etre different de la témperature maximume !!"),
                           msg_icon::critical);
        QCOMPARE(g_bat.bat_temp_999, 50.0f);
        QCOMPARE(page_->bat_txt_t99->text(), QStringLiteral("50"));
        messages_.clear();
        type_and_leave(page_->bat_txt_cmax, QStringLiteral("2"));
        check_last_message(range_head + QStringLiteral("1 <= Valeur < 2"), msg_icon::exclamation);
        messages_.clear();
        // A committed Cmax does not redraw: the 0.1C series keeps 30 x 1.2 at -50 degC.
        type_and_leave(page_->bat_txt_cmax, QStringLiteral("1,5"));
        QCOMPARE(g_bat.bat_cmax_ratio, 1.5f);
        QVERIFY(std::fabs(page_->bat_cdispo_graph->series_points(0)[0].y() - 36.0) < 1e-4);
        // Tmin -20 redraws: rows -20 .. 50 = 71; at -20 the 0.1C series is 30 x 1.5 = 45.
        type_and_leave(page_->bat_txt_tmin, QStringLiteral("-20"));
        QCOMPARE(page_->bat_cdispo_graph->row_count(), 71);
        QVERIFY(std::fabs(page_->bat_cdispo_graph->series_points(0)[0].y() - 45.0) < 1e-4);
        QVERIFY(messages_.isEmpty());
    }

    // A curve not above 0 V somewhere within its reach is refused with the rule's message, the value kept
    // and shown again. Start-up reach: rates 1e-6 to 50 W / 10 cells / 0.9 / 1 string / (1.0 V / 2) /
    // 10 Ah = 1.111111 per hour on discharge, to 100 A / 10 Ah = 10 per hour on charge.
    void curves_below_zero_within_their_reach_are_refused()
    {
        const auto check_refused = [this](const QString& head) {
            QVERIFY(!messages_.isEmpty());
            QVERIFY2(messages_.last().text.startsWith(head), qPrintable(messages_.last().text));
            QCOMPARE(int(messages_.last().icon), int(msg_icon::exclamation));
            messages_.clear();
        };
        // Discharge point 3 at +1 V per decade: 1 + log10(1e-6) = -5 V at depth 1 and 1e-6 per hour.
        type_and_leave(page_->bat_txt_d100[5], QStringLiteral("1"));
        check_refused(QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à -5 V à une "
                                     "profondeur de décharge de 100 %, un courant de 1E-06 Cnom"));
        QCOMPARE(g_bat.bat_dch_pt3[5], 0.0f);
        QCOMPARE(page_->bat_txt_d100[5]->text(), QStringLiteral("0"));
        // At -1 V per decade, 1 - log10(i) stays above 0 up to 10 per hour: taken.
        type_and_leave(page_->bat_txt_d100[5], QStringLiteral("-1"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_dch_pt3[5], -1.0f);
        // A capacity of 1 Ah raises the discharge top to 11.1 per hour, where 1 - log10(11.1) = -0.046 V:
        // refused; 2 Ah (5.56 per hour, 0.255 V) is taken.
        type_and_leave(page_->bat_txt_c, QStringLiteral("1"));
        check_refused(QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à -0,04"));
        QCOMPARE(g_bat.bat_capacity_nom, 10.0f);
        QCOMPARE(page_->bat_txt_c->text(), QStringLiteral("10"));
        type_and_leave(page_->bat_txt_c, QStringLiteral("2"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_capacity_nom, 2.0f);
        // Five cells in series give each cell twice the share: 11.1 per hour again, refused.
        type_and_leave(page_->bat_txt_ns, QStringLiteral("5"));
        check_refused(QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à -0,04"));
        QCOMPARE(int(g_bat.bat_cells_series), 10);
        QCOMPARE(page_->bat_txt_ns->text(), QStringLiteral("10"));
        // Two strings of 1 Ah cells share the demand (5.56 per hour): taken; one string again is refused,
        // and the count box shows the two strings kept.
        type_and_leave(page_->bat_txt_np, QStringLiteral("2"));
        type_and_leave(page_->bat_txt_c, QStringLiteral("1"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(int(g_bat.bat_cells_parallel), 2);
        QCOMPARE(g_bat.bat_capacity_nom, 1.0f);
        type_and_leave(page_->bat_txt_np, QStringLiteral("1"));
        check_refused(QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à -0,04"));
        QCOMPARE(int(g_bat.bat_cells_parallel), 2);
        QCOMPARE(page_->bat_txt_np->text(), QStringLiteral("2"));
        sink_->setFocus();
        // "12" typed key by key over the two strings: the "1" alone would break the rule, 12 strings
        // (50 W / 10 / 0.9 / 12 / 0.5 V / 1 Ah = 0.93 per hour) keep it: 12 is stored, never 22 (the
        // "2" added to a "2" put back).
        page_->bat_txt_np->setFocus();
        QTRY_VERIFY(page_->bat_txt_np->hasFocus());
        page_->bat_txt_np->selectAll();
        QTest::keyClicks(page_->bat_txt_np, QStringLiteral("12"));
        sink_->setFocus();
        QTRY_VERIFY(sink_->hasFocus());
        QCOMPARE(int(g_bat.bat_cells_parallel), 12);
        QCOMPARE(page_->bat_txt_np->text(), QStringLiteral("12"));
        QVERIFY(messages_.isEmpty());
        // Charge point 0 at +0.3 V per decade: 1.3 + 0.3 log10(1e-6) = -0.5 V for an empty cell (0.3 is held
        // as the single 0.300000012: -0.5000001 V).
        type_and_leave(page_->bat_txt_0[5], QStringLiteral("0,3"));
        check_refused(QStringLiteral("Courbe de charge : la tension d'un accumulateur tombe à -0,5000001 V à un état "
                                     "de charge de 0 %, un courant de 1E-06 Cnom"));
        QCOMPARE(g_bat.bat_ch_pt0[5], 0.0f);
        QCOMPARE(page_->bat_txt_0[5]->text(), QStringLiteral("0"));
    }

    // A curve refusal says what would be accepted: each parameter that sets the reach, alone, with a
    // value that brings the reach back to where the curve holds; typed, that value is taken.
    void curve_refusals_name_the_values_accepted()
    {
        // Discharge point 3 at -1 V per decade: the curve holds up to 10 per hour (1 - log10(10) = 0). One
        // string of 1-Ah cells: 50 W / 10 / 0.9 / 1 / (1.0 V / 2) / 1 Ah = 11.11 per hour, 1.111 times too
        // much: a capacity of at least 1.112 Ah (1,12 at three digits), 2 strings, or at most 45.0 W
        // asked (44,9 at three digits, rounded down).
        type_and_leave(page_->bat_txt_d100[5], QStringLiteral("-1"));
        QVERIFY(messages_.isEmpty());
        type_and_leave(page_->bat_txt_c, QStringLiteral("1"));
        QCOMPARE(messages_.size(), 1);
        const QStringList lines = messages_.last().text.split(QChar(13));
        QVERIFY2(lines.contains(QStringLiteral("Serait acceptée l'une de ces valeurs : Capacité nominale par accu "
                                               "(Ah) d'au moins 1,12, Parallèle d'au moins 2 ou Puissance demandée "
                                               "(W) d'au plus 44,9 de jour et en éclipse.")),
                 qPrintable(messages_.last().text));
        QCOMPARE(g_bat.bat_capacity_nom, 10.0f);
        messages_.clear();
        type_and_leave(page_->bat_txt_c, QStringLiteral("1,12"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(g_bat.bat_capacity_nom, 1.12f);
        // The demand named, asked by day and in eclipse, is taken with the 1-Ah cells.
        g_bat.bat_capacity_nom = 1.0f;
        g_gst.gst_power_demand[0] = g_gst.gst_power_demand[1] = 44.9f;
        QVERIFY(pow_rules_faults(current_pow_params()).empty());

        // Charge point 0 at +0.3 V per decade: below 0 V at the lowest rate already, whatever the reach.
        QVERIFY(page_->refresh());
        type_and_leave(page_->bat_txt_0[5], QStringLiteral("0,3"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.last().text.split(QChar(13)).contains(
                     QStringLiteral("Aucun courant ne l'évite : relevez la tension (V) des points de la courbe de "
                                    "charge.")),
                 qPrintable(messages_.last().text));
    }

    void degenerate_curve_keeps_its_chart_and_the_boxes_are_filled()
    {
        // Charge point 1 level 0 at every current: the starting parabola has no curvature term.
        select_type(3);
        g_bat.bat_ch_pt1[0] = 0.0f;
        g_bat.bat_ch_pt1[1] = 0.0f;
        g_bat.bat_ch_pt1[2] = 0.0f;
        g_bat.bat_selfdis_tau0 = 200.0f;
        const int charge_rows = page_->bat_charge_graph->row_count();
        QVERIFY(!page_->refresh());
        QCOMPARE(page_->bat_charge_graph->row_count(), charge_rows);
        QCOMPARE(page_->bat_txt_1[0]->text(), QStringLiteral("0"));
        QCOMPARE(page_->bat_txt_tc0->text(), QStringLiteral("200"));
        QCOMPARE(page_->bat_auto_graph->row_count(), 300);  // Int(1.5 x 200)
        QVERIFY(messages_.isEmpty());
    }
};

QTEST_MAIN(power_conf_battery_uitest)
#include "power_conf_battery_uitest.moc"
