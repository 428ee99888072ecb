#pragma once
// The program's message boxes: installs the show_message() handler that shows a modal QMessageBox
// over the active window.

// Called once at start-up, after the QApplication exists.
void install_message_box_handler();

// Loads Qt's own French translations (standard buttons and file dialogs); false when they are not
// installed, the texts then staying in English.
bool install_qt_french_translator();
