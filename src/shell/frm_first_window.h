#pragma once
// Start-up window: the program's picture and one button that opens the main window.

#include <QWidget>

class QLabel;
class QPushButton;

class frmFirst : public QWidget {
    Q_OBJECT
public:
    explicit frmFirst(QWidget* parent = nullptr);

public slots:
    // Unloads this window, then shows the main window.
    void cmdOK_Click();

private:
    QLabel* picture_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};
