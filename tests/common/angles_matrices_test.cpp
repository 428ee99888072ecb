// Scalar angle helpers (two families) and 3-vector / matrix arithmetic with the linear solver.
#include "common/math_angles.h"
#include "common/matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// The shared angle constants are the program's literals, bit for bit: the expected values below
// are formed from them as the models form them.
TEST(Angles, SharedConstantsAreTheLiterals)
{
    EXPECT_EQ(pi, 3.14159265358979);
    EXPECT_EQ(two_pi, 6.28318530717958);
    EXPECT_EQ(half_pi, 3.14159265358979 / 2);
    EXPECT_EQ(three_half_pi, 9.42477796076937 / 2);
    EXPECT_EQ(deg_to_rad, 0.017453292519943278);
    EXPECT_EQ(rad_to_deg, 57.29577951308238);
}

TEST(Angles, FracSquareModulo)
{
    EXPECT_DOUBLE_EQ(orb_frac(2.75), 0.75);
    EXPECT_DOUBLE_EQ(orb_frac(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(orb_frac(-2.25), 0.75);
    EXPECT_DOUBLE_EQ(math_square(-3.0), 9.0);
    struct row {
        double x, m, expected;
    } rows[] = {
        {370, 360, 10},   {360, 360, 0},    {720, 360, 0},   {-10, 360, 350},
        {-360, 360, 360}, {-720, 360, 360}, {0, 360, 0},     {0, 6.28318530717958, 0},
        {7.0, 6.28318530717958, 7.0 - 6.28318530717958},
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(math_modulo(r.x, r.m), r.expected, 1e-12) << r.x << " mod " << r.m;
    }
}

TEST(Angles, FirstFamilyAtan2)
{
    struct row {
        double y, x, expected;
    } rows[] = {
        {0, 0, three_half_pi},  {1, 0, half_pi},     {-1, 0, three_half_pi}, {0, -1, pi},
        {-1, -1, 5 * pi / 4},   {1, 1, pi / 4},      {-1, 1, -pi / 4},       {1, -1, 3 * pi / 4},
        {1, 1e-11, std::atan(1e11)},  // only an exact zero is treated apart here
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(math_atan2(r.y, r.x), r.expected, 1e-14) << r.y << "," << r.x;
    }
    EXPECT_EQ(math_atan2(0, 0), three_half_pi);
}

TEST(Angles, SecondFamilyAtan2)
{
    struct row {
        double y, x, expected;
    } rows[] = {
        {-1, 0, -half_pi}, {0, -1, pi},      {-1e-20, -1, -pi}, {1, 1e-11, half_pi}, {1, -1e-11, half_pi},
        {-1, -1e-11, -half_pi}, {0, 0, half_pi}, {-1, -1, -3 * pi / 4}, {1, -1, 3 * pi / 4}, {1, 1, pi / 4},
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(orb_atan2_var(r.y, r.x), r.expected, 1e-14) << r.y << "," << r.x;
    }
}

TEST(Angles, ArcCosineAndSine)
{
    // Inside the domain both families give the textbook values (the _var arccos is off by ~1e-10 at most).
    struct row {
        double x, acos, asin;
    } rows[] = {{0.5, pi / 3, pi / 6}, {-0.5, 2 * pi / 3, -pi / 6}, {0, half_pi, 0}, {0.9, std::acos(0.9), std::asin(0.9)}};
    for (const auto& r : rows) {
        EXPECT_NEAR(math_arccos(r.x), r.acos, 1e-14) << r.x;
        EXPECT_NEAR(math_arccos_var(r.x), r.acos, 1e-9) << r.x;
        EXPECT_NEAR(math_arcsin(r.x), r.asin, 1e-14) << r.x;
        EXPECT_NEAR(math_arcsin_var(r.x), r.asin, 1e-14) << r.x;
    }
    // Guarded ends: exact values.
    EXPECT_EQ(math_arccos_var(1.0), 0.0);
    EXPECT_EQ(math_arccos_var(-1.0), pi);
    EXPECT_EQ(math_arcsin(1.0), half_pi);
    EXPECT_EQ(math_arcsin(-1.0), -half_pi);
    // Just past 1: 1.0000000001 - (1 + 4e-11)^2 = 2e-11, angle = atan(sqrt(2e-11)) ~ 4.5e-6 rad.
    EXPECT_NEAR(math_arccos_var(1 + 4e-11), 4.47e-6, 0.01e-6);
    EXPECT_NEAR(math_arccos_var(-1 - 4e-11), pi - 4.47e-6, 0.01e-6);
    // Outside the domains no helper yields NaN: the nearest end of the range stands in.
    for (double x : {1.0, -1.0, 1.5, -1.5, 1 + 1e-9}) {
        EXPECT_FALSE(std::isnan(math_arccos(x))) << x;
        EXPECT_FALSE(std::isnan(math_arccos_var(x))) << x;
        EXPECT_FALSE(std::isnan(math_arcsin(x))) << x;
        EXPECT_FALSE(std::isnan(math_arcsin_var(x))) << x;
    }
    EXPECT_EQ(math_arccos(1.0), 0.0);
    EXPECT_EQ(math_arccos(-1.0), pi);
    EXPECT_EQ(math_arcsin_var(1.0), half_pi);
    EXPECT_EQ(math_arccos_var(2.0), 0.0);
}

TEST(Angles, ArcCosinePairIsTheTwoArcCosines)
{
    // The pair of a cosine and of its opposite gives the two arc cosines bit for bit: the edges of
    // the domain, zeros of both signs, NaN, and a million cosines spread over [-1, 1] and just beyond.
    std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 1 + 4e-11, -1 - 4e-11, 1 + 1e-9, -1 - 1e-9, 2.0, -2.0,
                              0.5, std::nextafter(1.0, 0.0), std::nan("")};
    std::mt19937_64 gen(14);
    std::uniform_real_distribution<double> u(-1.00000001, 1.00000001);
    for (int i = 0; i < 1000000; ++i) {
        xs.push_back(u(gen));
    }
    for (double x : xs) {
        double a = 0.0;
        double b = 0.0;
        math_arccos_var_pair(x, a, b);
        const double ea = math_arccos_var(x);
        const double eb = math_arccos_var(-x);
        ASSERT_EQ(std::memcmp(&a, &ea, sizeof a), 0) << std::hexfloat << x;
        ASSERT_EQ(std::memcmp(&b, &eb, sizeof b), 0) << std::hexfloat << x;
    }
}

TEST(Matrices, VectorOperations)
{
    const double a[3] = {1, 2, 3};
    const double b[3] = {4, 5, 6};
    double c[3];
    EXPECT_EQ(mat_dot(a, b), 32.0);  // 4 + 10 + 18
    mat_cross(a, b, c);              // (2*6-3*5, 3*4-1*6, 1*5-2*4)
    EXPECT_EQ(c[0], -3.0);
    EXPECT_EQ(c[1], 6.0);
    EXPECT_EQ(c[2], -3.0);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    mat_cross(x, y, c);
    EXPECT_EQ(c[2], 1.0);
    mat_scale_vector(-2.0, a, c);
    EXPECT_EQ(c[0], -2.0);
    EXPECT_EQ(c[2], -6.0);
    mat_add_vectors(a, b, c);
    EXPECT_EQ(c[1], 7.0);
    const double v[3] = {3, 4, 12};
    EXPECT_EQ(mat_norm(v), 13.0);
}

TEST(Matrices, MultiplyAndTimesVector)
{
    // Rz(90 deg) Rx(90 deg): hand product.
    const double rz[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    double c[3][3];
    mat_multiply(rz, rx, c);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(c[i][j], expected[i][j]) << i << "," << j;
        }
    }
    // n = 3, k = 2 uses columns 0 and 1 only: column 2 and v[2] are ignored.
    const double m[3][3] = {{1, 2, 1000}, {3, 4, 1000}, {5, 6, 1000}};
    const double v[3] = {1, 1, 7};
    double r[3] = {9, 9, 9};
    mat_times_vector(m, v, r, 3, 2);
    EXPECT_EQ(r[0], 3.0);
    EXPECT_EQ(r[1], 7.0);
    EXPECT_EQ(r[2], 11.0);
    // Six rows of three columns.
    const double m6[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 0}, {0, 0, -1}};
    const double w[3] = {1, 2, 3};
    double r6[6];
    mat_times_vector(m6, w, r6, 6, 3);
    double fixed6[6];
    mat_times_vector3<6>(m6, w, fixed6);
    const double e6[6] = {1, 2, 3, 6, 2, -3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r6[i], e6[i]) << i;
        EXPECT_EQ(fixed6[i], e6[i]) << i;
    }
    // The fixed-size form sums in the same order: (1 + 1e16) - 1e16 is 0 (1e16 + 1 rounds to 1e16),
    // 1 + (1e16 - 1e16) would be 1.
    const double big[1][3] = {{1, 1e16, -1e16}};
    const double ones[3] = {1, 1, 1};
    double generic = 5;
    double fixed = 5;
    mat_times_vector(big, ones, &generic, 1, 3);
    mat_times_vector3<1>(big, ones, &fixed);
    EXPECT_EQ(generic, 0.0);
    EXPECT_EQ(fixed, 0.0);
}

TEST(Matrices, SolveLu)
{
    using mat = std::vector<std::vector<double>>;
    std::vector<double> x;
    // Identity: x = b.
    ASSERT_EQ(mat_solve_lu(mat{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {4, 5, 6}, x), 0);
    EXPECT_EQ(x, (std::vector<double>{4, 5, 6}));
    // Row interchange: [[0,1],[1,0]] x = (b0, b1) gives x = (b1, b0).
    ASSERT_EQ(mat_solve_lu(mat{{0, 1}, {1, 0}}, {7, 8}, x), 0);
    EXPECT_EQ(x, (std::vector<double>{8, 7}));
    // [[2,1,1],[1,3,2],[1,0,0]] x = (4,5,6): x0 = 6, x1 + x2 = -8, 3 x1 + 2 x2 = -1 -> (6, 15, -23).
    ASSERT_EQ(mat_solve_lu(mat{{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}, {4, 5, 6}, x), 0);
    EXPECT_NEAR(x[0], 6, 1e-12);
    EXPECT_NEAR(x[1], 15, 1e-12);
    EXPECT_NEAR(x[2], -23, 1e-12);
    // Singular cases leave x as it was.
    const std::vector<double> before = {-1, -2, -3};
    struct sing {
        mat a;
        const char* why;
    } cases[] = {
        {{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}, "zero row"},
        {{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}, "dependent rows"},
        {{{1e-8, 0, 0}, {0, 1e-8, 0}, {0, 0, 1e-8}}, "determinant 1e-24 below 1e-21"},
    };
    for (const auto& s : cases) {
        x = before;
        EXPECT_EQ(mat_solve_lu(s.a, {1, 1, 1}, x), -1) << s.why;
        EXPECT_EQ(x, before) << s.why;
    }
}
