#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "trend/core/clock_change.h"
#include "trend/core/followed_file.h"
#include "trend/core/series.h"

// One data file on the plot: the file as it is followed, its points of the
// chosen quantity and the colour they are drawn in.
class Trace {
public:
    Trace(const std::string& path, Quantity quantity, QColor colour);

    // Reads what the file gained since the last poll. True when the points
    // changed (new lines, or the file read again after being truncated or
    // replaced) or the file went missing or came back. Throws
    // std::runtime_error when the file cannot be opened.
    bool Poll();

    const Series& Points() const { return points_; }
    const Followed_File& File() const { return file_; }
    QColor Colour() const { return colour_; }
    // A trace hidden (by a click on its legend entry) is not drawn, fitted or pointed at.
    bool Shown() const { return shown_; }
    void Set_Shown(bool shown) { shown_ = shown; }
    // The file's name, or the longer one the window gives it to tell it
    // from another file of the same name.
    QString Name() const;
    void Set_Name(const QString& name) { name_ = name; }

    // Times of the first and last point, nothing when there is none.
    std::optional<std::int64_t> First_Time() const;
    std::optional<std::int64_t> Last_Time() const;

private:
    Followed_File file_;
    Quantity quantity_;
    QColor colour_;
    bool shown_ = true;
    QString name_;
    Series points_;
};

// Files read into traces, and what could not be read, for a window to take
// over. Reading may run on another thread than the window's: nothing here
// touches a widget.
struct Read_Files {
    std::vector<std::unique_ptr<Trace>> traces;
    std::vector<std::string> opened;
    std::vector<std::string> errors;
};
// Paths are the file system's bytes, whatever their encoding.
using File_Paths = std::vector<std::string>;
Read_Files Read_Traces(const File_Paths& paths, Quantity quantity, std::size_t first_colour);

// The colour of the n-th file: distinct hues that stay apart for readers
// with the common colour-vision deficiencies, then darker shades of them,
// then further hues; every one clear on white, none used twice.
QColor Trace_Colour(std::size_t n);

// Where the clock moved forward in any of the files: the plot leaves those
// hours out for all of them alike.
Clock_Steps Steps_Of(const std::vector<std::unique_ptr<Trace>>& traces);
