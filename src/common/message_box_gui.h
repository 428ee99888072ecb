#pragma once
// The program's message boxes: installs the show_message() handler that shows a modal QMessageBox
// over the active window.

// Called once at start-up, after the QApplication exists.
void install_message_box_handler();
