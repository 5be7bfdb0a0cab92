#pragma once

#include <termios.h>

class TSerial_Port;

// Turns the line that the driver had into the one the port's settings ask for:
// raw transfer, receiver on, modem status ignored, DTR dropped on close, and
// the port's speed, character size, parity, stop bits and flow control.
// A speed that termios does not know leaves the driver's speed as it was.
void Set_Serial_Line(termios& line, const TSerial_Port& port);
