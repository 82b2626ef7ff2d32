#pragma once

// What a fuzzing run reached: each target counts, over all the inputs of a
// run, how many reached each case it is there for, and prints the counts at
// exit, one "reach: NAME COUNT" line each. tests/fuzz/run.sh fails a run in
// which a case it expects is missing or counted 0: a target narrowed so
// that it no longer reaches its cases fails, instead of finding nothing.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace reach {

struct Case {
    const char* name;
    unsigned long long count;
};

// The cases of the target; it defines this array.
extern Case cases[];
extern const std::size_t case_count;

inline void print() {
    for (std::size_t i = 0; i < case_count; ++i)
        std::fprintf(stderr, "reach: %s %llu\n", cases[i].name, cases[i].count);
}

// Call once, before any input: libFuzzer ends a run with exit().
inline void print_at_exit() {
    if (std::atexit(print) != 0) std::abort();
}

}  // namespace reach
