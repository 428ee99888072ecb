#pragma once
// "Environnement" page of the orbit window: monthly Earth albedo and infrared, and the solar
// luminosity typed as the solar flux at perihelion or aphelion. Fields commit into g_env when they
// lose the focus (Enter does not commit here).

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QChartView;
class QLineSeries;

class orbito_env_tab : public QWidget {
    Q_OBJECT
public:
    explicit orbito_env_tab(QWidget* parent = nullptr);

    // Shows the current values of g_env: January in both month lists, its albedo and infrared, the two
    // flux boxes and the whole chart. The constructor does it once (the window's load).
    void refresh();

    // Text of a chart cell: row 1..12 (January = 1), column 1 solar flux, 2 infrared, 3 albedo.
    QString chart_cell(int row, int col) const;

private:
    void init_env_tab();
    void update_env_chart();
    void set_chart_cell(int row, int col, const QString& text);  // row 1..12, column 1..3

    void env_list_months_alb_Click();
    void env_list_months_ir_Click();
    void env_txt_flux_LostFocus(int index);
    static float flux_bound(double to_luminosity, bool largest);
    void env_cmd_isoterre_Click();
    void env_cmd_sin_Click();

    QComboBox* env_list_months_ir_ = nullptr;
    QComboBox* env_list_months_alb_ = nullptr;
    QLineEdit* env_txt_ir_ = nullptr;
    QLineEdit* env_txt_albedo_ = nullptr;
    QLineEdit* env_txt_var_ = nullptr;
    QLineEdit* env_txt_flux_[2] = {};
    QPushButton* env_cmd_isoterre_ = nullptr;
    QPushButton* env_cmd_sin_ = nullptr;
    QChartView* env_graph1_ = nullptr;
    QLineSeries* series_[3] = {};  // plotted columns 1..3
    QString cells_[12][3];         // cell texts, rows January..December, columns 1..3
};
