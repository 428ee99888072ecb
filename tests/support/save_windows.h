#pragma once
// The windows that save (main, orbit, power results), opened as a user opens them, and the user's save
// of each kind through them: the projects under a name ("Enregistrer sous") or again ("Enregistrer"),
// the orbit file, the results exports as text and as a bitmap.
#include "common/message.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_data_window.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

enum class save_kind { energy, attitude, energy_again, attitude_again, orbit, results_text, results_bitmap };
Q_DECLARE_METATYPE(save_kind)

// The message of a refused save: a project's own words, the orbit save's reason alone, an export's words.
inline QString refused_save_message(save_kind k, const QString& path, const QString& why)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString reason = file + QStringLiteral(" : ") + why + QLatin1Char('.');
    switch (k) {
    case save_kind::energy:
    case save_kind::attitude:
    case save_kind::energy_again:
    case save_kind::attitude_again:
        return QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r") + reason;
    case save_kind::orbit: return reason;
    default: return QStringLiteral("Impossible d'enregistrer le fichier ") + file + QStringLiteral(".\r") + reason;
    }
}

struct save_windows {
    message_capture messages;
    QString chosen;  // the save dialog's answer
    QPointer<menu> main_;
    QPointer<orbito_conf> orbit_;
    QPointer<power_exp_data> results_;

    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    // Start-up state, the main, orbit and power results windows shown, the results of a one-hour run at
    // 10 min in one column (7 rows to export). False when the run did not give them.
    bool open()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
        set_file_chooser([this](const file_dialog_request&) { return chosen; });
        orbito_conf::set_orb_file_chooser([this](const file_dialog_request&) { return chosen; });
        set_model_defaults();
        main_ = window_instance<menu>();
        main_->show();
        orbit_ = window_instance<orbito_conf>();
        orbit_->show();
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        results_ = window_instance<power_exp_data>();
        results_->show();
        child<QComboBox>(results_, "list_var")->setCurrentIndex(12);
        QTest::mouseClick(child<QLabel>(results_, "lab_col_0"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(results_, "cmd_saisir"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return results_->exp_row_count == 7; });
    }

    void close()
    {
        delete results_.data();
        delete orbit_.data();
    }

    // The user's save of kind k onto path, through the window that saves it, its messages captured
    // afresh; "Oui" to a replace question.
    void save(save_kind k, const QString& path)
    {
        messages.clear();
        messages.answers = {msg_result::yes};
        chosen = path;
        switch (k) {
        case save_kind::energy: child<QAction>(main_, "mn_fichier_enregsous")->trigger(); break;
        case save_kind::attitude: child<QAction>(main_, "mn_attfich_enregsous")->trigger(); break;
        case save_kind::energy_again: child<QAction>(main_, "mn_fichier_enreg")->trigger(); break;
        case save_kind::attitude_again: child<QAction>(main_, "mn_attfich_enreg")->trigger(); break;
        case save_kind::orbit: QTest::mouseClick(child<QPushButton>(orbit_, "orb_enre"), Qt::LeftButton); break;
        default:
            child<QRadioButton>(results_, k == save_kind::results_text ? "opt_view_0" : "opt_view_1")
                ->setChecked(true);
            QTest::mouseClick(child<QPushButton>(results_, "cmd_save"), Qt::LeftButton);
        }
    }

    // Empty when the last save showed nothing but the replace question; else the first other message.
    QString other_than_the_question() const
    {
        for (const captured_message& m : messages) {
            if (m.buttons != msg_buttons::yes_no || !m.text.endsWith(QStringLiteral("Voulez-vous le remplacer ?"))) {
                return m.text;
            }
        }
        return QString();
    }
};
