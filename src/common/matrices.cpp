/*
 * Matrix products and a dense square solver. The products clear each target element and then
 * accumulate term by term. mat_solve_lu copies a and b into work arrays and decomposes the copy in
 * place into a lower factor that keeps the diagonal and a unit upper factor, recording each row
 * interchange. It then applies those interchanges to the right-hand side before forward and back
 * substitution.
 */
#include "common/matrices.h"

#include "common/format.h"

#include <cmath>

void mat_multiply(const double a[3][3], const double b[3][3], double c[3][3])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            c[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                c[i][j] = a[i][k] * b[k][j] + c[i][j];
            }
        }
    }
}

void mat_times_vector(const double m[][3], const double v[], double r[], const double& n, const double& k)
{
    // The counts arrive as doubles and are rounded half to even, so n = 3 gives a last row index
    // of 2; columns also stop at index 2.
    const int last_row = round_to_int16(n - 1);
    const int last_col = round_to_int16(k - 1);
    for (int i = 0; i <= last_row; ++i) {
        r[i] = 0.0;
    }
    for (int i = 0; i <= last_row; ++i) {
        for (int j = 0; j <= last_col && j < 3; ++j) {
            r[i] = m[i][j] * v[j] + r[i];
        }
    }
}

int16_t mat_solve_lu(const std::vector<std::vector<double>>& a, const std::vector<double>& b, std::vector<double>& x)
{
    const int size = static_cast<int>(a.size());
    if (size == 0 || static_cast<int>(b.size()) < size) {
        return -1;
    }
    for (const auto& row : a) {
        if (static_cast<int>(row.size()) < size) {
            return -1;
        }
    }
    const int n = size - 1;  // upper index
    std::vector<std::vector<double>> w(size, std::vector<double>(size));
    std::vector<double> bb(size), scale(size);
    std::vector<int> interchange(size);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            w[i][j] = a[i][j];
        }
        bb[i] = b[i];
    }
    for (int i = 0; i <= n; ++i) {
        double s = 0.0;
        for (int j = 0; j <= n; ++j) {
            s += w[i][j] * w[i][j];
        }
        if (s == 0.0) {
            return -1;
        }
        // Each row's weight is the inverse of its Euclidean norm, so pivot candidates are compared
        // relative to the size of their own row; a row of zeros ends the solve at once.
        scale[i] = 1.0 / std::sqrt(s);
    }

    double d = 1.0;
    for (int j = 0; j <= n; ++j) {
        double best = 0.0;
        int p = j;
        for (int i = j; i <= n; ++i) {
            double sum = w[i][j];
            for (int k = 0; k < j; ++k) {
                sum = sum - w[i][k] * w[k][j];
            }
            w[i][j] = sum;
            const double merit = scale[i] * std::fabs(sum);
            if (merit > best) {
                best = merit;
                p = i;
            }
        }
        if (p != j) {
            d = -d;
            std::swap(w[j], w[p]);
            // Only the scale moves: the row now at p is the old row j, and row j's own scale is
            // not read again.
            scale[p] = scale[j];
        }
        interchange[j] = p;
        // d accumulates the determinant as the product of the pivots, with its sign flipped once
        // for each interchange.
        d = d * w[j][j];
        if (best < 1e-21) {
            // The remaining rows cannot be decomposed: no solution follows.
            return -1;
        }
        if (j < n) {
            for (int k = j + 1; k <= n; ++k) {
                double sum = w[j][k];
                for (int m = 0; m < j; ++m) {
                    sum = sum - w[j][m] * w[m][k];
                }
                w[j][k] = sum / w[j][j];
            }
        }
    }
    if (!(std::fabs(d) >= 1e-21)) {
        return -1;
    }
    for (int i = 0; i <= n; ++i) {
        const int p = interchange[i];
        if (p != i) {
            std::swap(bb[i], bb[p]);
        }
    }
    for (int i = 0; i <= n; ++i) {
        double sum = bb[i];
        for (int k = 0; k < i; ++k) {
            sum = sum - w[i][k] * bb[k];
        }
        // Forward substitution divides by the diagonal kept in the lower factor; the back pass
        // below needs no division because the upper factor's diagonal is one.
        bb[i] = sum / w[i][i];
    }
    for (int i = n; i >= 0; --i) {
        double sum = bb[i];
        for (int k = i + 1; k <= n; ++k) {
            sum = sum - w[i][k] * bb[k];
        }
        bb[i] = sum;
    }
    x = bb;
    return 0;
}
