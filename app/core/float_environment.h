#pragma once

// The readouts and the calibration rely on invalid operations, divisions by
// zero and overflows giving NaN or an infinity instead of a trap.
// Masks those traps on the calling thread and returns true when they are masked.
bool Mask_Floating_Point_Traps();
