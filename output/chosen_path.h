#pragma once

#include <QString>
#include <string>

// The bytes of the path a user picked in Qt's file dialog. The dialog shows
// names that are not valid UTF-8 with U+FFFD in place of the odd bytes, so
// its answer may name no file at all. Each part of the path that does not
// exist as written is matched against the entries of its directory as the
// dialog showed them; a single match gives back that entry's real bytes.
// Parts that match nothing (a new file) or several entries stay as written.
std::string Chosen_Path_Bytes(const QString& chosen);
