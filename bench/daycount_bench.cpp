// Day-count round trip: a count to its calendar record and back, over a spread of dates and times.
#include "common/utilitaires.h"

#include <benchmark/benchmark.h>

static void daycount_round_trip(benchmark::State& state)
{
    double jj = -18263.0;
    double sum = 0;
    for (auto _ : state) {
        date_rec rec;
        conv_jj_to_date(jj, rec);
        sum += conv_date_to_jj(rec);
        jj += 1.37;  // walks days and times of day
        if (jj > 60000.0) {
            jj = -18263.0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(daycount_round_trip);

static void daycount_text(benchmark::State& state)
{
    double jj = 18707.55001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(conv_jj_to_str(jj));
        jj += 0.0137;
    }
}
BENCHMARK(daycount_text);
