/*
 * Holds the fixed texts for the command line's help and version and for the list of keys. Each
 * function returns one literal and reads no state, so nothing here follows a change in the
 * program's behaviour by itself.
 */
#include "trend/trend_about.h"

QString Usage_Text()
{
    // Adjacent literals are joined when compiled, so a line of the text ends only where "\n"
    // stands. The text closes with one and can be printed as it is.
    return QStringLiteral("Usage: oscarel-trend [FILE...]\n"
                          "Plots the readings of Oscarel data files, and of oscarel-log's csv and JSON\n"
                          "lines, against their date-time and follows the files as they grow. Without\n"
                          "FILE it opens ./Results.txt, or asks for a file when there is none. FILE -\n"
                          "reads the standard input as its lines come:\n"
                          "  oscarel-log ... | oscarel-trend -\n"
                          "\n"
                          "  -h, --help     show this help and end\n"
                          "  -v, --version  show the version and the licence and end\n"
                          "\n"
                          "The Help menu lists the keys and what the mouse does.\n");
}

QString Version_Text()
{
    // OSCAREL_VERSION has to be a macro that expands to a string literal, as it is joined to its
    // neighbours at compile time. The spaces around it matter: written against a closing quote, it
    // would be read as a literal's suffix.
    return QStringLiteral("oscarel-trend " OSCAREL_VERSION "\n"
                          "Copyright (C) 2026 the Oscarel developers.\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
}

QString Keys_Help_Text()
{
    // The actions themselves are carried out elsewhere, many of them in Plot_Widget's mouse and
    // key handlers, so a key changed there must be changed here by hand. The same goes for
    // defaults: "on at start" holds because auto_values_ begins as true. Some entries run over two
    // or three literals and have "\n" only in the last, which leaves the wrapping to whatever
    // shows them.
    return QStringLiteral("Wheel: zoom the time around the pointer (Ctrl: the values, Shift: both)\n"
                          "Drag: pan (in time only while the values are fitted)\n"
                          "Right-button drag, or Ctrl and drag: zoom into the rectangle\n"
                          "Double click, F or Ctrl+0: fit all\n"
                          "+ and -: zoom the time\n"
                          "Arrows: pan; Shift+Up and Shift+Down: zoom the values\n"
                          "V: fit the values to the time span shown, on or off (on at start; zooming the values "
                          "turns it off)\n"
                          "Home and End: go to the start and to the end (the end follows the file)\n"
                          "Alt+Left or Backspace, Alt+Right: back and forward through the spans shown\n"
                          "View > Show the Last: the last minute, 10 minutes, hour or day, following the file\n"
                          "Ctrl+C: copy the plot to the clipboard\n"
                          "Click a name in the legend: hide or show that file's trace\n"
                          "A and B: place a cursor at the pointer; the status bar gives the time and value "
                          "between them and the statistics of the first file shown there; Escape removes them\n"
                          "Alt+1 to Alt+4: Volts, dBV, dBm, dBr\n"
                          "Hover: the nearest point's date-time, value, count and range\n");
}
