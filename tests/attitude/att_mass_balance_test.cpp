// Mass balance: total mass, total inertia tensor and face centres from body, boom and dampers.
#include "attitude/att_mass_balance.h"
#include "attitude/att_records.h"
#include "model/model_defaults.h"

#include <gtest/gtest.h>

namespace {

struct mass_case {
    const char* name;
    double body_mass;           // [kg]
    double cm[3];               // [m]
    double j[3][3];             // [kg m2] body tensor
    double boom_mass[3];        // [kg]
    double boom_pos[3];         // [m]
    double damp_mass[3];        // [kg]
    double damp_dist[3];        // [m]
    double total_mass;          // [kg] expected
    double total[3][3];         // [kg m2] expected
};

// Every expected value is worked by hand below each case.
const mass_case cases[] = {
    // Offset centre of mass only: S = 50; g = (0.1, 0, 0) adds 50 x 0.01 = 0.5 about Y and Z.
    {"cm_offset_x", 50, {0.1, 0, 0}, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {}, {}, {}, {},
     50, {{2, 0, 0}, {0, 3.5, 0}, {0, 0, 4.5}}},
    // Boom on +Z, 5 kg at 10 m: total 55 kg; 2 x 5 x 100 = 1000 about X and Y, nothing about Z.
    {"boom_plus_z", 50, {0, 0, 0}, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {0, 0, 5}, {0, 0, 10}, {}, {},
     55, {{1002, 0, 0}, {0, 1003, 0}, {0, 0, 4}}},
    // Boom on -Y, 2 kg at 3 m, with g = (0, 0.2, 0): S = 50 + 4 = 54; 54 x 0.04 = 2.16 about X and Z;
    // 2 x 2 x 9 = 36 about X and Z.
    {"boom_minus_y_with_cm", 50, {0, 0.2, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 0}, {0, -3, 0}, {}, {},
     52, {{39.16, 0, 0}, {0, 1, 0}, {0, 0, 39.16}}},
    // Damper X: 2 kg at 0.5 m counts twice: total 54; 2 x 2 x 0.25 = 1 about Y and Z.
    {"damper_x", 50, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, {}, {2, 0, 0}, {0.5, 0, 0},
     54, {{1, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
    // Products: J(0,1) = 0.3, g = (0.1, 0.2, 0.3), M = 10: S = 10;
    // I01 = 0.3 + 10 x 0.02 = 0.5; I02 = 10 x 0.03 = 0.3; I12 = 10 x 0.06 = 0.6;
    // I00 = 1 + 10 (0.04 + 0.09) = 2.3; I11 = 1 + 10 (0.01 + 0.09) = 2; I22 = 1 + 10 (0.01 + 0.04) = 1.5.
    {"products", 10, {0.1, 0.2, 0.3}, {{1, 0.3, 0}, {0.3, 1, 0}, {0, 0, 1}}, {}, {}, {}, {},
     10, {{2.3, 0.5, 0.3}, {0.5, 2, 0.6}, {0.3, 0.6, 1.5}}},
    // Negative body mass is a legal input: M = -20, g = (0, 0, 0.5): I00 = I11 = 1 - 20 x 0.25 = -4.
    {"negative_mass", -20, {0, 0, 0.5}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, {}, {}, {},
     -20, {{-4, 0, 0}, {0, -4, 0}, {0, 0, 1}}},
};

class AttMassBalance : public ::testing::TestWithParam<mass_case> {
protected:
    void SetUp() override { set_model_defaults(); }
};

TEST_P(AttMassBalance, TotalsFromBodyBoomAndDampers)
{
    const mass_case& c = GetParam();
    g_att.att_mass_body = c.body_mass;
    for (int i = 0; i < 3; ++i) {
        g_att.att_cm[i] = c.cm[i];
        g_att.att_boom_mass[i] = c.boom_mass[i];
        g_att.att_boom_pos[i] = c.boom_pos[i];
        g_att.att_damp_mass[i] = c.damp_mass[i];
        g_att.att_damp_dist[i] = c.damp_dist[i];
        g_att.att_wheel_inertia[i] = 7.0;  // wheels never enter the totals
        for (int k = 0; k < 3; ++k) {
            g_att.att_inertia_body[i][k] = c.j[i][k];
        }
    }
    calc_att_mass_balance();
    EXPECT_NEAR(g_att.att_mass_total, c.total_mass, 1e-12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(g_att.att_cm_copy[i], c.cm[i]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g_att.att_inertia_total[i][k], c.total[i][k], 1e-12) << "I(" << i << "," << k << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AttMassBalance, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<mass_case>& info) { return std::string(info.param.name); });

TEST(AttMassBalanceFaces, FaceCentresFollowTheCentreOfMass)
{
    // Box 2 x 2 x 2 m, centre of mass (0.5, 0, 0): +X face centre at 1 - 0.5 = 0.5, -X at -1 - 0.5 = -1.5.
    set_model_defaults();
    for (int i = 0; i < 3; ++i) {
        g_att.att_body_dims[i] = 2.0;
        g_att.att_cm[i] = 0.0;
    }
    g_att.att_cm[0] = 0.5;
    calc_att_mass_balance();
    EXPECT_NEAR(g_att.att_face_pos[0][0], 0.5, 1e-15);
    EXPECT_NEAR(g_att.att_face_pos[3][0], -1.5, 1e-15);
    EXPECT_NEAR(g_att.att_face_pos[1][0], -0.5, 1e-15);
    EXPECT_NEAR(g_att.att_face_pos[1][1], 1.0, 1e-15);
}

}  // namespace
