#pragma once
// Hidden check computation of the main window: orbit, Sun, eclipse, ground point and magnetic torque at
// 1 January 2000 00:00 (day count 18262). The orbit state keeps that date's values; the torque is
// discarded and nothing is shown.
void support_menu_test_computation();
