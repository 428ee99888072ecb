#pragma once
// 3-vector and 3x3 matrix arithmetic and a square linear solver.
// A 3-vector is a plain double[3] (a std::array<double, 3> passes as .data()); a 3x3 matrix is
// double[3][3] indexed [row][column]. Results go into an array the caller supplies, which must not be
// one of the inputs.

#include <cmath>
#include <cstdint>
#include <vector>

// c = a b.
void mat_multiply(const double a[3][3], const double b[3][3], double c[3][3]);
// a . b.
inline double mat_dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// c = a x b.
inline void mat_cross(const double a[3], const double b[3], double c[3])
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
// r = m v for a matrix of n rows and k columns (k <= 3; n may exceed 3, e.g. double m[6][3]);
// n and k are rounded half to even. r(0..n-1) is cleared first, so r must not be v.
void mat_times_vector(const double m[][3], const double v[], double r[], const double& n, const double& k);
// r = m v for a matrix of Rows rows and 3 columns, summed in the same order as mat_times_vector.
template <int Rows>
inline void mat_times_vector3(const double m[][3], const double v[3], double r[Rows])
{
    for (int i = 0; i < Rows; ++i) {
        r[i] = m[i][2] * v[2] + (m[i][1] * v[1] + (m[i][0] * v[0] + 0.0));
    }
}
// b = s a.
inline void mat_scale_vector(const double& s, const double a[3], double b[3])
{
    for (int i = 0; i < 3; ++i) {
        b[i] = a[i] * s;
    }
}
// c = a + b.
inline void mat_add_vectors(const double a[3], const double b[3], double c[3])
{
    for (int i = 0; i < 3; ++i) {
        c[i] = a[i] + b[i];
    }
}
// Euclidean norm of a.
inline double mat_norm(const double a[3])
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Solves a x = b (a square, a.size() rows of a.size() columns, b of a.size() elements) by Crout's
// decomposition with implicit row scaling (Euclidean row norms) and partial pivoting. Returns 0 and
// fills x (resized to a.size()), or -1 when the system is singular (a zero row, a pivot below 1e-21 or
// a determinant below 1e-21 in magnitude), x then left as it was. a and b are not modified.
int16_t mat_solve_lu(const std::vector<std::vector<double>>& a, const std::vector<double>& b,
                     std::vector<double>& x);
