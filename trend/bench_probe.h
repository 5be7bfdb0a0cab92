#pragma once

class Trend_Window;

// A developer's measuring aid, for bench/trend_performance: with the
// environment variable OSCAREL_TREND_BENCH set to "picture" the program
// prints, once its files are read and first drawn, the time since the
// process started, its resident memory and the bytes its points take, then
// ends; with "repaint" it then also times repaints at several zooms and
// while panning. Timings go to standard error; nothing is judged.
// Returns false when the variable is not set.
bool Start_Bench_Probe(Trend_Window& window);
