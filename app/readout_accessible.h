#pragma once

class TReadout;

// Screen readers read a readout as they read a label: its text is its name,
// and its value too.
void Make_Readouts_Accessible();
// Tells them that the text changed, as a label does.
void Tell_Readout_Changed(TReadout* readout);
