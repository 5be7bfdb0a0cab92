#pragma once

// Puts the calling thread of a network service below everything else: it runs
// only on processor time that nothing else wants, so clients, however many
// and however fast they ask, never delay a reading of the meter.
void Serve_Below_The_Meter();
