#pragma once

// The two functions the readouts compute in 80-bit extended arithmetic.

// ln(x) times the extended value nearest to 1/ln 10, both steps extended.
long double Log10_Extended(long double x);

// 10^k by repeated squaring (exact for the k that occur); 1 / 10^-k for k < 0.
long double Power_Of_Ten(int k);
