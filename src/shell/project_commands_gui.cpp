#include "shell/project_commands_gui.h"

#include "attitude/att_conf_window.h"
#include "attitude/att_file.h"
#include "attitude/att_sim_window.h"
#include "common/field_commit_widget.h"
#include "common/file_chooser_gui.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_file.h"
#include "power_conf/power_conf_window.h"

#include <QFileInfo>
#include <QGroupBox>

#include <exception>

namespace {

const QString pow_filter = QStringLiteral("Fichiers  Configuration (*.pwr)|*.pwr|All Files (*)|*");
const QString att_filter = QStringLiteral("Fichiers  Configuration (*.att)|*.att|All Files (*)|*");
constexpr int flag_hide_read_only = 4;
constexpr int flag_file_must_exist = 0x1000;

// The name box of the one dialog the four commands share: an open command leaves it as the last
// command set it, and a chosen file stays in it.
QString& dialog_name_box()
{
    static QString name;
    return name;
}

// Runs the shared dialog, started in the folder of the kind's current file (`current`); empty when
// cancelled. A save takes the kind's extension unless the name ends with it, refuses a target that is no
// project file with its reason, and asks before it replaces a file ("Non" cancels).
QString choose_project_file(project_window& m, bool save, const QString& title, const QString& filter, int flags,
                            const QString& current)
{
    file_dialog_request r;
    r.parent = m.dialog_parent();
    r.save = save;
    r.title = title;
    r.filter = filter;
    r.flags = flags;
    r.initial_dir = dialog_folder(current);
    r.file_name = dialog_name_box();
    QString path = choose_file(r);
    if (save) {
        path = with_default_extension(path, filter_extension(filter));
        if (!path.isEmpty() && !confirm_replace(path, title, max_project_file_bytes, project_write_failure)) {
            return QString();
        }
    }
    if (!path.isEmpty()) {
        dialog_name_box() = path;
    }
    return path;
}

// The name box of a save under a name: the current project's file name with its extension as on disk,
// so that accepting it saves to that very file; else empty.
void offer_current_name(const QString& current)
{
    dialog_name_box() = current.isEmpty() ? QString() : QFileInfo(current).fileName();
}

// The caption "<prefix><file name without its extension>)".
void show_project_name(QGroupBox* frame, const QString& prefix, const QString& path, const QString& extension)
{
    if (frame) {
        frame->setTitle(prefix + name_without_extension(path, extension) + QLatin1Char(')'));
    }
}

const QString pow_caption = QStringLiteral("Energie (");
const QString att_caption = QStringLiteral("Contrôle d'attitude (");
const QString pow_extension = QStringLiteral(".pwr");
const QString att_extension = QStringLiteral(".att");

// Save to the remembered file: the fields being edited committed first, a target that is no project file
// refused with its reason, then the writer; the caption shows the file's name.
bool save_to_remembered(const QString& path, bool (*writer)(const QString&), QGroupBox* frame, const QString& prefix,
                        const QString& extension)
{
    if (!commit_edited_fields() || !save_target_accepted(path, max_project_file_bytes, project_write_failure) ||
        !writer(path)) {
        return false;
    }
    show_project_name(frame, prefix, path, extension);
    return true;
}

}  // namespace

// ---- Energy project ----

bool save_pow_project(project_window& m)
{
    if (pow_file_name.isEmpty()) {
        return save_pow_project_as(m);
    }
    return save_to_remembered(pow_file_name, write_pow_file, m.pow_frame(), pow_caption, pow_extension);
}

bool save_pow_project_as(project_window& m)
{
    if (!commit_edited_fields()) {
        return false;
    }
    offer_current_name(pow_file_name);
    const QString path = choose_project_file(m, true, QStringLiteral("Enregistrer la configuration du système énergie"),
                                             pow_filter, flag_hide_read_only, pow_file_name);
    if (path.isEmpty() || !write_pow_file(path)) {
        return false;
    }
    pow_file_name = path;
    show_project_name(m.pow_frame(), pow_caption, path, pow_extension);
    return true;
}

void open_pow_project(project_window& m)
{
    // A batch run computes the project it started with.
    if (refused_during_run(nullptr)) {
        return;
    }
    const QString path = choose_project_file(m, false, QStringLiteral("Ouvrir un fichier configuration du système énergie"),
                                             pow_filter, flag_hide_read_only | flag_file_must_exist, pow_file_name);
    if (path.isEmpty() || !read_pow_file(path)) {
        return;
    }
    pow_file_name = path;
    show_project_name(m.pow_frame(), pow_caption, path, pow_extension);
    // The clock holds the dates and step read from the file; the controls only show them.
    const double start = g_sim_control.sim_date_start;
    const double end = g_sim_control.sim_date_end;
    const int32_t step = g_sim_control.sim_step;
    try {
        window_instance<power_conf>()->update_powerconf();
        // Every other open window that shows energy parameters shows the opened ones, so that no focus
        // pass writes an old value back.
        if (auto* orbit = existing_window<orbito_conf>()) {
            orbit->show_environment();
        }
        if (auto* cycle = existing_window<power_exp_bat>()) {
            cycle->show_charge_settings();
        }
        m.show_clock_dates(start, end);
        m.show_step_item();
    } catch (const std::exception& e) {
        show_message(QStringLiteral("Erreur lors de la mise à jour des fenêtres : ") + QString::fromLocal8Bit(e.what()),
                     msg_icon::critical);
    }
    g_sim_control.sim_date_start = start;
    g_sim_control.sim_date_end = end;
    g_sim_control.sim_step = step;
    g_sim_control.sim_state = 1;
}

// ---- Attitude project ----

bool save_att_project(project_window& m)
{
    if (att_file_name.isEmpty()) {
        return save_att_project_as(m);
    }
    return save_to_remembered(att_file_name, write_att_file, m.att_frame(), att_caption, att_extension);
}

bool save_att_project_as(project_window& m)
{
    if (!commit_edited_fields()) {
        return false;
    }
    offer_current_name(att_file_name);
    const QString path =
        choose_project_file(m, true, QStringLiteral("Enregistrer le fichier de configuration du contrôle d'attitude"),
                            att_filter, flag_hide_read_only, att_file_name);
    if (path.isEmpty() || !write_att_file(path)) {
        return false;
    }
    att_file_name = path;
    show_project_name(m.att_frame(), att_caption, path, att_extension);
    return true;
}

void open_att_project(project_window& m)
{
    // A batch run computes the project it started with.
    if (refused_during_run(nullptr)) {
        return;
    }
    const QString path =
        choose_project_file(m, false, QStringLiteral("Ouvrir un fichier de configuration du contrôle d'attitude"),
                            att_filter, flag_hide_read_only | flag_file_must_exist, att_file_name);
    if (path.isEmpty() || !read_att_file(path)) {
        return;
    }
    att_file_name = path;
    show_project_name(m.att_frame(), att_caption, path, att_extension);
    // Every open window that shows attitude parameters shows the opened ones, so that no focus pass
    // writes an old value back.
    if (auto* conf = existing_window<att_conf>()) {
        conf->show_opened_project();
    }
    if (auto* orbit = existing_window<orbito_conf>()) {
        orbit->show_pointing();
    }
    if (auto* sim = existing_window<att_sim>()) {
        sim->show_rates();
    }
}
