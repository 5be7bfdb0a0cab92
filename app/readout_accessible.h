#pragma once

class QWidget;
class TReadout;

// Screen readers read a readout as they read a label: its text is its name,
// and its value too. A dimmed readout (the meter gone, nothing read) is
// unavailable, as a greyed control is; a lamp is checked while lit.
void Make_Readouts_Accessible();
// Tells them that the text changed, as a label does.
void Tell_Readout_Changed(TReadout* readout);
// Tells them that a readout or a lamp was lit or dimmed.
void Tell_Lit_Changed(QWidget* readout_or_lamp);
