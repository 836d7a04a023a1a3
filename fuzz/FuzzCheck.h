#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant ends the run at once, with where and what, so that the
// fuzzer keeps the input and the replay test fails. It is checked in every
// build type: these checks are the point of the targets, not debug aids.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
