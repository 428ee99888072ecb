// The benchmarks' program: the benchmarks of bench/*_bench.cpp, or, started with
// --results-window-child, one run of a results window in a process of its own (results_windows_bench.cpp),
// whose heap and peak memory are then those of that run alone.

#include <benchmark/benchmark.h>

#include <cstring>

int results_window_child(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--results-window-child") == 0) {
        return results_window_child(argc - 2, argv + 2);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
