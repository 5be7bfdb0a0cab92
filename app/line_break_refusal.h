#pragma once

class QLineEdit;

// The box refuses, with a message, a text holding a line break (most often a
// path pasted with its line end), and keeps what it held. Its text goes to
// the settings file, one value a line, and must read back as written.
void Refuse_Line_Breaks(QLineEdit& edit);
