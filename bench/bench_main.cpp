// The benchmarks' program: the benchmarks of bench/*_bench.cpp, or, started with
// --results-window-child, one run of a results window in a process of its own (results_windows_bench.cpp),
// whose heap and peak memory are then those of that run alone.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

int results_window_child(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--results-window-child") == 0) {
        return results_window_child(argc - 2, argv + 2);
    }
    // The repetitions of all benchmarks run in a random order rather than each benchmark's one after
    // the other: a spell of a busier machine then falls on a repetition of several benchmarks, not on
    // every repetition of one. A flag given on the command line comes after this one and wins.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
