#pragma once
// Page "Cellules solaires" of the power configuration window: cell type and its presets, cell
// characteristics and temperature slopes, end-of-life factors and option (cel_eol), cell counts and
// area, incidence law, and the characteristic and incidence charts.

#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class conf_chart_widget;

// Data grid of a chart: rows of cells, columns in pairs (x, y), one pair per curve.
using cel_chart_grid = QVector<QVector<double>>;

// Angular response of a cell, 91 rows (incidence 0..90 whole degrees, response in % of normal
// incidence): cosine up to div_deg, then the parabola tangent to it there and zero at max_deg, then 0.
// Leaves grid untouched and returns false when a value is not finite.
bool compute_cel_cosaprox_grid(float div_deg, float max_deg, cel_chart_grid& grid);

// I-V (power == false) or P-V characteristic of the array at the reference temperature, 50 and 75 degC,
// 101 rows x 6 columns, from the cel_rec values and the end-of-life option eol. Leaves grid untouched
// and returns false when the one-diode fit has no meaning (no cell in series, Isc <= Imp or
// Voc <= Vmp at a curve temperature) or a value is not finite.
bool compute_cel_charac_grid(bool eol, bool power, cel_chart_grid& grid);

class power_conf_cells_tab : public QWidget {
    Q_OBJECT
public:
    explicit power_conf_cells_tab(QWidget* parent = nullptr);
    // The end-of-life option goes with the page: closing the window leaves the cells at "BOL".
    ~power_conf_cells_tab() override;

    // Fills the page from cel_rec: type list, area, efficiency, boxes, end-of-life option, cell counts,
    // incidence angles, "Courant" and both charts. Only displays: the type list's handler, run when the
    // list showed another type, applies no preset.
    void refresh();

signals:
    // The user chose a type whose preset changed the parameters. The window holding the page connects
    // it directly and refreshes every page before the choice's handler returns; a page shown on its own
    // (nothing connected) refreshes itself.
    void preset_applied();

public:
    // Controls (names of the window's design).
    QComboBox* cel_cmb_type = nullptr;  // "AsGa", "Silicium", "Autre"
    QLineEdit* cel_txt_isc = nullptr;
    QLineEdit* cel_txt_imp = nullptr;
    QLineEdit* cel_txt_voc = nullptr;
    QLineEdit* cel_txt_vmp = nullptr;
    QLineEdit* cel_txt_disc = nullptr;
    QLineEdit* cel_txt_dimp = nullptr;
    QLineEdit* cel_txt_dvoc = nullptr;
    QLineEdit* cel_txt_dvmp = nullptr;
    QLineEdit* cel_txt_tref = nullptr;
    QRadioButton* cel_opt_beol[2] = {};  // 0 "BOL", 1 "EOL"
    QLineEdit* cel_txt_radisc = nullptr;
    QLineEdit* cel_txt_radimp = nullptr;
    QLineEdit* cel_txt_radvoc = nullptr;
    QLineEdit* cel_txt_radvmp = nullptr;
    QLabel* lbl_eff = nullptr;
    QLineEdit* cel_txt_ns = nullptr;
    QLineEdit* cel_txt_np = nullptr;
    QLineEdit* cel_txt_surf = nullptr;
    QLineEdit* cel_txt_tetad = nullptr;
    QLineEdit* cel_txt_tetam = nullptr;
    QRadioButton* cel_opt_cour = nullptr;
    QRadioButton* cel_opt_puiss = nullptr;
    conf_chart_widget* cel_charac_graph = nullptr;
    conf_chart_widget* cel_cosaprox_graph = nullptr;

    // Grids last written to the two charts.
    cel_chart_grid charac_grid;
    cel_chart_grid cosaprox_grid;

    void cel_cmb_type_Click();
    void cel_opt_beol_Click(int index);
    void trace_charac_graph();
    void trace_cosaprox_graph();

private:
    bool refreshing_ = false;  // the refresh is setting the controls: handlers only display
};
