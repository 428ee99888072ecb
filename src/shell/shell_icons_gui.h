#pragma once
// Pictures of the start-up and main windows, drawn by the program itself: the toolbar icons in
// the order of their toolbars' buttons, the real-time check box picture and the start-up picture.

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

// Energy toolbar: open, save, pan, cell, therm, bat, oper, sim_pow, exp_bat, sim_all, exp_data.
QList<QIcon> energy_toolbar_icons();
// Attitude toolbar: open, save, masses, proprietes, actuators, gestatt, simulation, expatt.
QList<QIcon> attitude_toolbar_icons();
// Orbit toolbar: orbite, envir.
QList<QIcon> orbit_toolbar_icons();
// Small clock of the real-time check box.
QIcon realtime_icon();
// Start-up picture: a satellite over the Earth, with the program's name.
QPixmap startup_picture(const QSize& size);
