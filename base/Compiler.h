// The hints to the compiler that the code keeps, each where a measurement
// showed that it pays (bench/README.md, "Hints kept and dropped"). Nothing
// else spells a compiler attribute.
#pragma once

// Out of line: keeps a rare path's code out of a hot caller, whose fast
// path then stays short, or a function's frame out of a deep recursion.
#define DURASTUB_NOINLINE [[gnu::noinline]]

// Out of line and rarely run, as an error's report is: the paths to it are
// laid out as the unlikely ones, and its code goes apart from the hot code.
#define DURASTUB_COLD [[gnu::cold, gnu::noinline]]

// Inline even where the compiler would not: a small step of a loop that
// runs for every byte or token, whose call would cost more than its body.
#define DURASTUB_ALWAYS_INLINE [[gnu::always_inline]] inline
