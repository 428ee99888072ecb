#pragma once
// The fields of parameter_members.h in their windows: the choice that makes a window show element i of
// a field, made as the user makes it.
#include "attitude/att_conf_window.h"
#include "attitude/att_sim_window.h"
#include "orbit/orbito_conf_window.h"
#include "power_conf/power_conf_window.h"
#include "support/parameter_members.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

namespace param_fields {

inline QWidget* child(QWidget* w, const char* name)
{
    return w->findChild<QWidget*>(QString::fromLatin1(name));
}

inline void pick(QWidget* w, const char* list, int item)
{
    static_cast<QComboBox*>(child(w, list))->setCurrentIndex(item);
}

inline void check(QWidget* w, const char* box)
{
    if (auto* c = qobject_cast<QCheckBox*>(child(w, box))) {
        c->setChecked(true);
    } else if (auto* r = qobject_cast<QRadioButton*>(child(w, box))) {
        r->setChecked(true);
    }
}

inline void sub_tab(QWidget* w, int tab)
{
    static_cast<QTabWidget*>(child(w, "bat_onglet_batterie"))->setCurrentIndex(tab);
}

// Makes window w show element i of field f.
inline void choose_element(const field& f, QWidget* w, int i)
{
    switch (f.choose.how) {
    case chooser::kind::list_item:
        pick(w, f.choose.control, i);
        break;
    case chooser::kind::check:
        check(w, f.choose.control);
        break;
    case chooser::kind::battery_tab:
        sub_tab(w, f.choose.tab);
        break;
    case chooser::kind::none:
        break;
    }
}

}  // namespace param_fields
