#pragma once
// The memory a batch run may take: what the process can still take under the system's, its own and its
// control group's limits, the part of it a run's rows may take, and the refusal of a run that would not fit.

#include <QString>

#include <cstdint>

// [bytes] What the process holds that it would give back before a run: the address space it maps and,
// of that, the memory really in use (pages written), which is all the system and a control group count.
struct results_memory_back {
    uint64_t mapped = 0;
    uint64_t resident = 0;
};

// [bytes] Memory this process can still take: the least of the memory the system has available, the
// room left under the process's address-space and data-size limits (RLIMIT_AS, RLIMIT_DATA) and under
// the memory limit of its control group; each counting what `back` gives back as that limit counts it.
uint64_t results_memory_room(const results_memory_back& back = {});

// [bytes] The part of `room` a run's rows may take: three quarters, the rest left to the program.
uint64_t results_usable_memory(uint64_t room);

// "Calcul impossible : N lignes demandent X Mo de mémoire, Y Mo disponibles." for `rows` rows of
// `row_bytes` bytes each and `usable` bytes (1 Mo = 1,048,576 bytes; X rounded up, Y rounded down).
QString results_memory_text(int64_t rows, uint64_t row_bytes, uint64_t usable);

// Why a run of `rows` rows of `row_bytes` bytes each cannot be held when `room` bytes are free:
// results_memory_text with results_usable_memory(room) when they need more than that, or a text
// naming the grid's largest row count when there are more rows than the grid can number (max_rows).
// Empty when the run fits.
QString results_run_fit_fault(int64_t rows, uint64_t row_bytes, uint64_t room, int64_t max_rows);
