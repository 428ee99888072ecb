#include "shell/project_commands_gui.h"

#include "attitude/att_conf_window.h"
#include "attitude/att_file.h"
#include "attitude/att_sim_window.h"
#include "common/file_chooser_gui.h"
#include "common/message.h"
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

// Runs the shared dialog; empty when cancelled. A save takes the project's extension when the name
// typed has none and asks before it replaces a file ("Non" cancels).
QString choose_project_file(project_window& m, bool save, const QString& title, const QString& filter, int flags,
                            const QString& extension = QString())
{
    file_dialog_request r;
    r.parent = m.dialog_parent();
    r.save = save;
    r.title = title;
    r.filter = filter;
    r.flags = flags;
    r.initial_dir = app_base_path;
    r.file_name = dialog_name_box();
    QString path = choose_file(r);
    if (save) {
        path = with_default_extension(path, extension);
        if (!path.isEmpty() && !confirm_replace(path, title)) {
            return QString();
        }
    }
    if (!path.isEmpty()) {
        dialog_name_box() = path;
    }
    return path;
}

// The name box of a save under a name: the base name of the current project, else empty. When the
// name is too short to have one, the whole file name is offered.
void offer_current_name(const QString& current)
{
    QString base;
    if (current.isEmpty()) {
        dialog_name_box().clear();
    } else if (project_base_name(current, base)) {
        dialog_name_box() = base;
    } else {
        dialog_name_box() = QFileInfo(current).fileName();
    }
}

// The caption "<prefix><base name>)"; left unchanged when the name has no base name.
void show_project_name(QGroupBox* frame, const QString& prefix, const QString& path)
{
    QString base;
    if (frame && project_base_name(path, base)) {
        frame->setTitle(prefix + base + QLatin1Char(')'));
    }
}

const QString pow_caption = QStringLiteral("Energie (");
const QString att_caption = QStringLiteral("Contrôle d'attitude (");

}  // namespace

bool project_base_name(const QString& path, QString& base)
{
    const QString name = QFileInfo(path).fileName();
    if (name.size() < 4) {
        return false;
    }
    base = name.left(name.size() - 4);
    return true;
}

// ---- Energy project ----

bool save_pow_project(project_window& m)
{
    if (pow_file_name.isEmpty()) {
        return save_pow_project_as(m);
    }
    return write_pow_file(pow_file_name);
}

bool save_pow_project_as(project_window& m)
{
    offer_current_name(pow_file_name);
    const QString path = choose_project_file(m, true, QStringLiteral("Enregistrer la configuration du système énergie"),
                                             pow_filter, flag_hide_read_only, QStringLiteral(".pwr"));
    if (path.isEmpty() || !write_pow_file(path)) {
        return false;
    }
    pow_file_name = path;
    show_project_name(m.pow_frame(), pow_caption, path);
    return true;
}

void open_pow_project(project_window& m)
{
    const QString path = choose_project_file(m, false, QStringLiteral("Ouvrir un fichier configuration du système énergie"),
                                             pow_filter, flag_hide_read_only | flag_file_must_exist);
    if (path.isEmpty() || !read_pow_file(path)) {
        return;
    }
    pow_file_name = path;
    show_project_name(m.pow_frame(), pow_caption, path);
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
    return write_att_file(att_file_name);
}

bool save_att_project_as(project_window& m)
{
    offer_current_name(att_file_name);
    const QString path =
        choose_project_file(m, true, QStringLiteral("Enregistrer le fichier de configuration du contrôle d'attitude"),
                            att_filter, flag_hide_read_only, QStringLiteral(".att"));
    if (path.isEmpty() || !write_att_file(path)) {
        return false;
    }
    att_file_name = path;
    show_project_name(m.att_frame(), att_caption, path);
    return true;
}

void open_att_project(project_window& m)
{
    const QString path =
        choose_project_file(m, false, QStringLiteral("Ouvrir un fichier de configuration du contrôle d'attitude"),
                            att_filter, flag_hide_read_only | flag_file_must_exist);
    if (path.isEmpty() || !read_att_file(path)) {
        return;
    }
    att_file_name = path;
    show_project_name(m.att_frame(), att_caption, path);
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
