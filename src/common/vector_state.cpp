#include "common/vector_state.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void clear_upper_avx_state()
{
    _mm256_zeroupper();
}

}  // namespace

void clean_vector_state()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        clear_upper_avx_state();
    }
}
#else
void clean_vector_state() {}
#endif
