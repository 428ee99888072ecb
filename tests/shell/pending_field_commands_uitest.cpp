// Commands that read or write the project commit first the field being edited in every open window, as
// leaving it would: a value typed and left uncommitted in one window (the user went to another window to
// give the command) is in what the command saves or computes. A refused value cancels the command with the
// field's own message and gives the focus back to the field, without that activation acting as the user's
// (no run stopped). Two windows with values being typed both commit. "Quitter" answered "Non" commits
// nothing.
//
// Each row compares what the command gives (the file it writes, the rows, curves or step it computes) when
// the value was left being typed with what it gives when the user committed it first with Tab, and checks
// that the value matters (the command without it gives something else).

#include "attitude/att_conf_window.h"
#include "attitude/att_exp_data_window.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/power_records.h"
#include "power/power_sim_all_window.h"
#include "power_conf/power_conf_window.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"
#include "support/typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <map>

namespace {

QStringList choices;  // answers of the file dialogs, in order (empty: cancel)
int dialogs = 0;      // file dialogs shown
int end_calls = 0;    // times the program was ended

QString answer(const file_dialog_request&)
{
    ++dialogs;
    return choices.isEmpty() ? QString() : choices.takeFirst();
}

bool show_active(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

template <class W>
W* shown_window()
{
    W* w = window_instance<W>();
    return show_active(w) ? w : nullptr;
}

void unload_all()
{
    unload_window<power_conf>();
    unload_window<orbito_conf>();
    unload_window<att_conf>();
    unload_window<power_exp_data>();
    unload_window<power_exp_pan>();
    unload_window<att_exp_data>();
    unload_window<power_exp_bat>();
    unload_window<power_sim_all>();
}

// A field of a project parameter: the window and tab it is typed in, a value that changes what the
// commands give, and a value its commit refuses with a message (empty: a silent field).
struct field_case {
    std::function<QWidget*()> open;
    const char* box;
    QString typed;
    QString refused;
};

// The window W shown and active on tab `tab` of its strip, then the user's choices in it.
template <class W>
std::function<QWidget*()> on_tab(QTabWidget* W::*tabs, int tab, std::function<void(QWidget*)> choose = {})
{
    return [tabs, tab, choose]() -> QWidget* {
        W* w = shown_window<W>();
        if (!w) {
            return nullptr;
        }
        (w->*tabs)->setCurrentIndex(tab);
        if (choose) {
            choose(w);
        }
        return w;
    };
}

const std::map<QString, field_case>& fields()
{
    static const std::map<QString, field_case> table = {
        // "Demandée (W)" of the first phase: 50 W at start-up.
        {QStringLiteral("puissance demandée"),
         {on_tab(&power_conf::Onglet_power, 4), "gst_txt_pdem_0", QStringLiteral("60"), QStringLiteral("abc")}},
        // The battery's temperature of 99.9 % capacity (capacity sub-tab).
        {QStringLiteral("batterie T99"),
         {on_tab(&power_conf::Onglet_power, 3,
                 [](QWidget* w) {
                     w->findChild<QTabWidget*>(QStringLiteral("bat_onglet_batterie"))->setCurrentIndex(3);
                 }),
          "bat_txt_t99", QStringLiteral("60"), QStringLiteral("300")}},
        // March's albedo (the month of the start-up span), 0.38 at start-up.
        {QStringLiteral("albedo"),
         {on_tab(&orbito_conf::Onglet_orbite, 1,
                 [](QWidget* w) {
                     w->findChild<QComboBox*>(QStringLiteral("env_list_months_alb"))->setCurrentIndex(2);
                 }),
          "env_txt_albedo", QStringLiteral("0,3"), QStringLiteral("2")}},
        // The body's length along X, 0.45 m at start-up (limited silently into its domain).
        {QStringLiteral("dimension X"),
         {on_tab(&att_conf::Onglet_att, 0), "dimens1", QStringLiteral("1,5"), QString()}},
        // The orbit's semi-major axis, 7174 km at start-up.
        {QStringLiteral("demi-grand axe"),
         {on_tab(&orbito_conf::Onglet_orbite, 0), "norad_demi", QStringLiteral("9000"), QStringLiteral("3000")}},
    };
    return table;
}

// Opens the field's window and types text in the field, left there uncommitted; nullptr when the field
// cannot be reached.
QLineEdit* type_in(const field_case& f, const QString& text)
{
    QWidget* w = f.open();
    auto* box = w ? w->findChild<QLineEdit*>(QString::fromLatin1(f.box)) : nullptr;
    return box && focus_and_type(box, text) ? box : nullptr;
}

QString grid_text(QWidget* w)
{
    auto* view = w->findChild<QTableView*>(QStringLiteral("grid"));
    const QAbstractItemModel* m = view->model();
    QString text;
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            text += m->index(r, c).data().toString() + QLatin1Char('\t');
        }
    }
    return text;
}

// The window's last run wrote rows.
template <class W>
bool has_rows()
{
    return grid_text(window_instance<W>()).contains(QRegularExpression(QStringLiteral("[0-9]")));
}

QString label_text(QWidget* w, const char* name)
{
    return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(w->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// Puts list item `item` in result column `column` as the user does.
void fill_column(QWidget* w, int column, int item)
{
    w->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(item);
    QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_%1").arg(column)), Qt::LeftButton);
}

}  // namespace

class pending_field_commands_uitest : public QObject {
    Q_OBJECT

    menu* main_ = nullptr;
    QTemporaryDir dir_;
    message_capture messages;
    int files_ = 0;
    QString orb_file_;  // the orbit file the orbit window's save wrote last

    QString fresh(const char* ext) { return dir_.filePath(QStringLiteral("p%1%2").arg(++files_).arg(QLatin1String(ext))); }
    QAction* item(const char* name) { return main_->findChild<QAction*>(QString::fromLatin1(name)); }

    void save_as(const char* command, const char* ext)
    {
        choices = {fresh(ext)};
        item(command)->trigger();
    }

    // A command as the user gives it: its window made active, then its menu item or button. before_typing
    // runs before any field is typed (the project saved under a name, the live window opened); outcome is
    // what the command saved or computed.
    struct command_case {
        std::function<void()> before_typing;
        std::function<void()> run;
        std::function<QByteArray()> outcome;
        std::function<bool()> done;  // the command did its work (a file written, rows, a step, the end)
    };

    std::map<QString, command_case> commands()
    {
        const auto in_main = [this](const char* name) {
            return [this, name] {
                QVERIFY(show_active(main_));
                item(name)->trigger();
            };
        };
        const auto pow_file = [] { return read_bytes(pow_file_name); };
        const auto att_file = [] { return read_bytes(att_file_name); };
        const auto pow_written = [] { return QFileInfo::exists(pow_file_name); };
        const auto att_written = [] { return QFileInfo::exists(att_file_name); };
        const auto ended = [] { return end_calls > 0; };

        const auto name_pow = [this] { save_as("mn_fichier_enregsous", ".pwr"); };
        const auto name_att = [this] { save_as("mn_attfich_enregsous", ".att"); };
        const auto name_both = [=] {
            name_pow();
            name_att();
        };
        const auto both_files_and_end = [] {
            return read_bytes(pow_file_name) + read_bytes(att_file_name) + QByteArray::number(end_calls);
        };
        const auto run_results = [](auto* w, const std::function<void(QWidget*)>& fill) {
            QVERIFY(w);
            fill(w);
            click(w, "cmd_saisir");
            QTRY_VERIFY(!w->running());
        };
        return {
            {QStringLiteral("Enregistrer (énergie)"), {name_pow, in_main("mn_fichier_enreg"), pow_file, pow_written}},
            {QStringLiteral("Enregistrer sous (énergie)"),
             {{}, [this] {
                  QVERIFY(show_active(main_));
                  save_as("mn_fichier_enregsous", ".pwr");
              },
              pow_file, pow_written}},
            {QStringLiteral("Quitter, Oui"),
             {name_both,
              [this] {
                  messages.answers = {msg_result::yes};
                  QVERIFY(show_active(main_));
                  item("mn_fichier_quit")->trigger();
              },
              both_files_and_end, ended}},
            {QStringLiteral("fermeture, Oui"),
             {name_both,
              [this] {
                  messages.answers = {msg_result::yes};
                  QVERIFY(show_active(main_));
                  main_->close();
              },
              both_files_and_end, ended}},
            {QStringLiteral("Enregistrer (attitude)"), {name_att, in_main("mn_attfich_enreg"), att_file, att_written}},
            {QStringLiteral("Enregistrer sous (attitude)"),
             {{}, [this] {
                  QVERIFY(show_active(main_));
                  save_as("mn_attfich_enregsous", ".att");
              },
              att_file, att_written}},
            {QStringLiteral("Enregistrer (orbite)"),
             {{}, [this] {
                  auto* w = shown_window<orbito_conf>();
                  QVERIFY(w);
                  orb_file_ = fresh(".orb");
                  choices = {orb_file_};
                  click(w, "orb_enre");
              },
              [this] { return read_bytes(orb_file_); }, [this] { return QFileInfo::exists(orb_file_); }}},
            {QStringLiteral("Calculer (données énergie)"),
             {{}, [=] {
                  // The battery's power and the albedo and infrared fluxes on the first panel.
                  run_results(shown_window<power_exp_data>(), [](QWidget* w) {
                      fill_column(w, 0, 11);
                      fill_column(w, 1, 19);
                      fill_column(w, 2, 20);
                  });
              },
              [] { return grid_text(window_instance<power_exp_data>()).toUtf8(); },
              has_rows<power_exp_data>}},
            {QStringLiteral("Calculer (panneaux)"),
             {{}, [=] {
                  run_results(shown_window<power_exp_pan>(), [](QWidget* w) { click(w, "cmd_temperature"); });
              },
              [] { return grid_text(window_instance<power_exp_pan>()).toUtf8(); },
              has_rows<power_exp_pan>}},
            {QStringLiteral("Calculer (attitude)"),
             {{}, [=] {
                  // The solar-radiation and aerodynamic torques.
                  run_results(shown_window<att_exp_data>(), [](QWidget* w) {
                      fill_column(w, 0, 1);
                      fill_column(w, 1, 2);
                  });
              },
              [] { return grid_text(window_instance<att_exp_data>()).toUtf8(); },
              has_rows<att_exp_data>}},
            {QStringLiteral("Saisir (cycle de batterie)"),
             {{}, [] {
                  auto* w = shown_window<power_exp_bat>();
                  QVERIFY(w);
                  click(w, "cmd_saisir");
              },
              [] {
                  auto* w = window_instance<power_exp_bat>();
                  return (label_text(w, "lab_dod") + QLatin1Char(' ') + label_text(w, "lab_tch")).toUtf8();
              },
              [] { return label_text(window_instance<power_exp_bat>(), "lab_tch") != QLatin1String("00:00:00"); }}},
            {QStringLiteral("Lancement (simulation)"),
             {[] {
                  // The window opened: its first tick starts the run at the start date.
                  auto* w = window_instance<power_sim_all>();
                  w->Timer_sim_pwr->stop();
                  w->timer_icon_bat->stop();
                  QVERIFY(show_active(w));
                  w->Timer_sim_pwr_Timer();
              },
              [] {
                  auto* w = window_instance<power_sim_all>();
                  QVERIFY(show_active(w));
                  QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_lance")), Qt::LeftButton);
                  w->Timer_sim_pwr_Timer();  // the first running tick takes one step
              },
              [] {
                  return QByteArray::number(g_sim_control.sim_state) + ' ' +
                         QByteArray::number(g_orb_state.orb_pos[2], 'g', 17) + ' ' +
                         QByteArray::number(g_pow_state.bat_power, 'g', 17);
              },
              [] { return g_sim_control.sim_state == 2; }}},
        };
    }

    void reset()
    {
        unload_all();
        set_model_defaults();
        messages.clear();
        messages.answers.clear();
        choices.clear();
        dialogs = 0;
        end_calls = 0;
        program_ending = false;  // the program a quit ended goes on here
        orb_file_.clear();
        main_->show();
    }

    // The messages shown, the quit question apart.
    QList<captured_message> boxes() const
    {
        QList<captured_message> shown;
        for (const captured_message& m : messages) {
            if (m.buttons != msg_buttons::yes_no_cancel) {
                shown.append(m);
            }
        }
        return shown;
    }

    enum class typing { none, committed, pending };

    // What the command gives from start-up when the field holds nothing new, was typed and committed with
    // Tab, or was typed and left for the command's window.
    QByteArray outcome(const command_case& c, const field_case& f, const QString& text, typing how)
    {
        reset();
        if (c.before_typing) {
            c.before_typing();
        }
        if (how != typing::none) {
            QLineEdit* box = type_in(f, text);
            if (!box) {
                return "field not reached";
            }
            if (how == typing::committed) {
                QTest::keyClick(box, Qt::Key_Tab);
            }
        }
        c.run();
        return c.outcome();
    }

    static void add_rows(const char* const (*rows)[2], int n)
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        for (int i = 0; i < n; ++i) {
            QTest::addRow("%s x %s", rows[i][0], rows[i][1])
                << QString::fromUtf8(rows[i][0]) << QString::fromUtf8(rows[i][1]);
        }
    }

private slots:
    void initTestCase()
    {
        use_french_locale();
        install_activation_tracker();
        QVERIFY(dir_.isValid());
        messages.answered_kind = msg_buttons::yes_no_cancel;
        messages.start();
        set_file_chooser(answer);
        orbito_conf::set_orb_file_chooser(answer);
        menu::set_end_program([] { ++end_calls; });
        QApplication::setQuitOnLastWindowClosed(false);
        main_ = window_instance<menu>();
        QVERIFY(show_active(main_));
    }

    void cleanupTestCase() { unload_all(); }

    void a_value_being_typed_is_in_what_the_command_gives_data()
    {
        static const char* const rows[][2] = {
            {"Enregistrer (énergie)", "puissance demandée"},
            {"Enregistrer (énergie)", "albedo"},
            {"Enregistrer sous (énergie)", "puissance demandée"},
            {"Enregistrer sous (énergie)", "albedo"},
            {"Quitter, Oui", "puissance demandée"},
            {"Quitter, Oui", "albedo"},
            {"Quitter, Oui", "dimension X"},
            {"fermeture, Oui", "batterie T99"},
            {"fermeture, Oui", "dimension X"},
            {"Enregistrer (attitude)", "dimension X"},
            {"Enregistrer sous (attitude)", "dimension X"},
            {"Enregistrer (orbite)", "demi-grand axe"},
            {"Calculer (données énergie)", "puissance demandée"},
            {"Calculer (données énergie)", "albedo"},
            {"Calculer (données énergie)", "demi-grand axe"},
            {"Calculer (panneaux)", "albedo"},
            {"Calculer (panneaux)", "demi-grand axe"},
            {"Calculer (attitude)", "dimension X"},
            {"Calculer (attitude)", "demi-grand axe"},
            {"Saisir (cycle de batterie)", "batterie T99"},
            {"Lancement (simulation)", "puissance demandée"},
            {"Lancement (simulation)", "demi-grand axe"},
        };
        add_rows(rows, int(std::size(rows)));
    }

    void a_value_being_typed_is_in_what_the_command_gives()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        const command_case c = commands().at(command);
        const field_case& f = fields().at(field);
        const QByteArray before = outcome(c, f, QString(), typing::none);
        const QByteArray committed = outcome(c, f, f.typed, typing::committed);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().value(0).text));
        const QByteArray pending = outcome(c, f, f.typed, typing::pending);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().value(0).text));
        QVERIFY(!committed.isEmpty());
        QVERIFY2(committed != before, "the value changes nothing the command gives");
        QVERIFY2(pending == committed, pending.left(300).constData());
    }

    void a_refused_value_cancels_the_command_data()
    {
        static const char* const rows[][2] = {
            {"Enregistrer (énergie)", "puissance demandée"},
            {"Enregistrer sous (énergie)", "albedo"},
            {"Quitter, Oui", "puissance demandée"},
            {"fermeture, Oui", "albedo"},
            {"Enregistrer (orbite)", "demi-grand axe"},
            {"Calculer (données énergie)", "demi-grand axe"},
            {"Calculer (panneaux)", "albedo"},
            {"Calculer (attitude)", "demi-grand axe"},
            {"Saisir (cycle de batterie)", "batterie T99"},
            {"Lancement (simulation)", "puissance demandée"},
        };
        add_rows(rows, int(std::size(rows)));
    }

    void a_refused_value_cancels_the_command()
    {
        // The message is the field's own (the one leaving it with Tab shows); the command does nothing
        // (no dialog, no file, no row, no step, the program goes on) and the focus is back in the field,
        // which shows its stored value again.
        QFETCH(QString, command);
        QFETCH(QString, field);
        const command_case c = commands().at(command);
        const field_case& f = fields().at(field);
        outcome(c, f, f.refused, typing::committed);
        QCOMPARE(boxes().size(), 1);
        const captured_message refusal = boxes()[0];
        outcome(c, f, QString(), typing::none);
        QVERIFY(c.done());

        reset();
        if (c.before_typing) {
            c.before_typing();
        }
        // The named projects' files are removed: a save that runs writes them again.
        QFile::remove(pow_file_name);
        QFile::remove(att_file_name);
        const int dialogs_before = dialogs;
        QWidget* w = f.open();
        QVERIFY(w);
        const QString shown = w->findChild<QLineEdit*>(QString::fromLatin1(f.box))->text();
        QLineEdit* box = type_in(f, f.refused);
        QVERIFY(box);
        c.run();
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes()[0].text, refusal.text);
        QCOMPARE(boxes()[0].icon, refusal.icon);
        QCOMPARE(dialogs, dialogs_before);
        QVERIFY(!c.done());
        QCOMPARE(box->text(), shown);
        QTRY_VERIFY(QApplication::activeWindow() == w);
        QTRY_VERIFY(box->hasFocus());
    }

    void a_refused_value_on_a_tab_left_comes_back_with_its_tab_data()
    {
        QTest::addColumn<QString>("field");
        for (const auto& [name, f] : fields()) {
            if (!f.refused.isEmpty()) {
                QTest::newRow(name.toUtf8().constData()) << name;
            }
        }
    }

    void a_refused_value_on_a_tab_left_comes_back_with_its_tab()
    {
        // A refused value typed, then another tab of the window's strip clicked: the field's message,
        // and the field shown again on its own tab (its sub-tab too), with the focus and its stored value.
        QFETCH(QString, field);
        const field_case& f = fields().at(field);
        reset();
        QWidget* w = f.open();
        QVERIFY(w);
        QLineEdit* box = w->findChild<QLineEdit*>(QString::fromLatin1(f.box));
        const QString shown = box->text();
        QTabWidget* strip = nullptr;  // the outermost strip holding the field
        std::vector<std::pair<QTabWidget*, int>> tabs_shown;
        for (QWidget* p = box->parentWidget(); p && p != w; p = p->parentWidget()) {
            if (auto* t = qobject_cast<QTabWidget*>(p)) {
                strip = t;
                tabs_shown.emplace_back(t, t->currentIndex());
            }
        }
        QVERIFY(strip);
        QVERIFY(type_in(f, f.refused) == box);
        const int other = strip->currentIndex() == 0 ? 1 : 0;
        QTest::mouseClick(strip->tabBar(), Qt::LeftButton, {}, strip->tabBar()->tabRect(other).center());
        QCOMPARE(boxes().size(), 1);
        QTRY_VERIFY(box->isVisible() && box->hasFocus());
        for (const auto& [t, index] : tabs_shown) {
            QCOMPARE(t->currentIndex(), index);
        }
        QCOMPARE(box->text(), shown);
    }

    void giving_the_focus_back_is_not_the_users_activation()
    {
        // An albedo of 2 is left being typed in the orbit window while a run goes on (the state the live
        // window's start leaves); "Enregistrer" refuses it and brings the orbit window forward with the
        // focus in the field. The run goes on: that activation is not the user's coming back to the orbit
        // window, which would re-read the orbit and stop the run.
        reset();
        save_as("mn_fichier_enregsous", ".pwr");
        const QByteArray saved = read_bytes(pow_file_name);
        const field_case& f = fields().at(QStringLiteral("albedo"));
        QLineEdit* box = type_in(f, f.refused);
        QVERIFY(box);
        QVERIFY(show_active(main_));
        g_sim_control.sim_state = 2;
        item("mn_fichier_enreg")->trigger();
        QCOMPARE(messages.size(), 1);
        QTRY_VERIFY(QApplication::activeWindow() == box->window());
        QTRY_VERIFY(box->hasFocus());
        QTest::qWait(50);
        QCOMPARE(g_sim_control.sim_state, int16_t(2));
        QCOMPARE(read_bytes(pow_file_name), saved);
        g_sim_control.sim_state = 1;
    }

    void two_windows_being_typed_in_both_commit()
    {
        // The power demand left being typed in the power configuration, the albedo in the orbit window and
        // the body's length in the attitude configuration: "Enregistrer" commits all three and saves the first two.
        reset();
        save_as("mn_fichier_enregsous", ".pwr");
        save_as("mn_attfich_enregsous", ".att");
        for (const char* name : {"puissance demandée", "albedo", "dimension X"}) {
            const field_case& f = fields().at(QString::fromUtf8(name));
            QVERIFY(type_in(f, f.typed));
        }
        QVERIFY(show_active(main_));
        item("mn_fichier_enreg")->trigger();
        QVERIFY(messages.isEmpty());
        QCOMPARE(g_gst.gst_power_demand[0], 60.0f);
        QCOMPARE(g_env.env_albedo_month[2], 0.3f);
        QCOMPARE(g_att.att_body_dims[0], 1.5);
        const QByteArray energy = read_bytes(pow_file_name);
        QVERIFY(energy.contains("\r\n 60 "));
        QVERIFY(energy.contains("\r\n 0.3 "));
    }

    void quit_answered_no_commits_nothing()
    {
        reset();
        save_as("mn_fichier_enregsous", ".pwr");
        const QByteArray saved = read_bytes(pow_file_name);
        const field_case& f = fields().at(QStringLiteral("puissance demandée"));
        QVERIFY(type_in(f, f.typed));
        messages.answers = {msg_result::no};
        QVERIFY(show_active(main_));
        item("mn_fichier_quit")->trigger();
        QCOMPARE(messages.size(), 1);  // the question only
        QCOMPARE(end_calls, 1);
        QCOMPARE(g_gst.gst_power_demand[0], 50.0f);
        QCOMPARE(read_bytes(pow_file_name), saved);
    }
};

QTEST_MAIN(pending_field_commands_uitest)
#include "pending_field_commands_uitest.moc"
