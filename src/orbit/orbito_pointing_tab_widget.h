#pragma once
// Contents of the "Attitude" frame of the orbit window: roll, pitch, start yaw and spin rate relative to the local
// orbital frame, or an attitude relative to the inertial frame turned into local angles, and the
// Sun pointing of a chosen face. Fields commit into g_att_point on focus loss and on Enter.

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class orbito_pointing_tab : public QWidget {
    Q_OBJECT
public:
    explicit orbito_pointing_tab(QWidget* parent = nullptr);

    // Fills the frame from g_att_point, as each activation of the window does: local option chosen,
    // local fields enabled and shown, inertial fields disabled (texts kept), face list refilled and
    // showing att_sun_face ("+X" for any value outside 1..6).
    void refresh();

    // Where "Pointage soleil" takes the orbit epoch (day count): the window holding the page gives the
    // epoch as its last redisplay or activation computed it; a page on its own takes the orbit record's.
    void set_epoch_source(std::function<double()> source) { epoch_source_ = std::move(source); }

private:
    void txt_inerx_LostFocus();
    void txt_inery_LostFocus();
    void txt_inerz_LostFocus();
    void opt_att_Click();
    void opt_iner_Click();
    void cmb_pointage_Click();
    void cmd_sun_Click();

    void commit_inertial(int k);

    QRadioButton* opt_att_ = nullptr;
    QRadioButton* opt_iner_ = nullptr;
    QLineEdit* txt_attx_ = nullptr;
    QLineEdit* txt_atty_ = nullptr;
    QLineEdit* txt_attz_ = nullptr;
    QLineEdit* txt_inerx_ = nullptr;
    QLineEdit* txt_inery_ = nullptr;
    QLineEdit* txt_inerz_ = nullptr;
    QLineEdit* txt_vspin_ = nullptr;
    QComboBox* cmb_pointage_ = nullptr;
    QPushButton* cmd_sun_ = nullptr;
    QCheckBox* Chk_spin_ = nullptr;
    QComboBox* Cmb_Spin_ = nullptr;

    std::function<double()> epoch_source_;

    double sol1_[3] = {};  // [rad] roll, pitch, yaw: first local solution of the inertial attitude
    double sol2_[3] = {};  // [rad] roll, pitch, yaw: second local solution
};
