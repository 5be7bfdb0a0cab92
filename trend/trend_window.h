#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "trend/background_read.h"
#include "trend/plot_span.h"
#include "trend/trace.h"
#include "trend/trend_settings.h"

class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class Plot_Widget;

// Paths as the desktop's dialogs and lists give them, as the file system's bytes.
File_Paths Encoded_Paths(const QStringList& paths);

// The viewer's window: the plot, the quantity chooser, the statistics of the
// visible span, the menus and the status bar. It follows its files by
// polling them twice a second.
class Trend_Window : public QMainWindow {
    Q_OBJECT
public:
    explicit Trend_Window(Trend_Settings settings);

    // Replaces the files shown by these, or adds these to them. The files
    // are read on another thread and shown once read; meanwhile the window
    // answers and says what it is reading. A file that cannot be read is
    // reported and left out.
    void Open_Files(const File_Paths& paths);
    void Add_Files(const File_Paths& paths);
    // Takes over files whose reading began before the window was made (at
    // start-up, on the second core while the window is built).
    void Take_Reading(std::unique_ptr<Background_Read> read, const File_Paths& paths, Quantity quantity);

    Plot_Widget* Plot() const { return plot_; }
    std::size_t Points() const;
    std::size_t Point_Memory() const;  // bytes the points take

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build_Layout();
    void Build_Menus();
    void Poll_Files();
    // Starts reading the files in `quantity`; a reading still under way is
    // forgotten. The time span shown is kept if `keep_span`.
    void Start_Reading(const File_Paths& paths, Quantity quantity, bool replace, bool keep_span);
    void Await_Reading(std::unique_ptr<Background_Read> read, Quantity quantity, bool replace, bool keep_span);
    void Check_Reading();
    void Add_Read_Files(Read_Files read);
    Quantity Chosen_Quantity() const;  // the one being read, or else the one shown
    void Quantity_BoxChange();
    void Open_ActionClick();
    void Add_ActionClick();
    void Export_Plot(const QString& title, const QString& filter, const QString& suffix);
    // The name an export proposes: the first file's, with the export's extension.
    QString Proposed_Export_Name(const QString& suffix) const;
    QString Ask_Export_Path(const QString& title, const QString& filter, const QString& suffix);
    void Export_Png_ActionClick();
    void Export_Svg_ActionClick();
    void Export_Csv_ActionClick();
    // Says why the file may not be written and returns true, if so.
    bool Refused_As_Export_Target(const QString& path);
    void Show_Keys();
    void Show_About();
    void Update_Recent_Menu();
    void Update_Statistics();
    void Update_Readout();  // the crosshair's reading and what lies between the cursors
    void Update_Title_And_Status();
    File_Paths Paths() const;

    Trend_Settings settings_;
    std::vector<std::unique_ptr<Trace>> traces_;
    Plot_Widget* plot_ = nullptr;
    QComboBox* quantity_box_ = nullptr;
    QLabel* statistics_label_ = nullptr;
    QLabel* hover_label_ = nullptr;
    QLabel* readout_label_ = nullptr;
    QLabel* skipped_label_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    QTimer* poll_timer_ = nullptr;

    // The files being read, and what to do with them once read.
    struct Pending_Read {
        std::unique_ptr<Background_Read> read;
        Quantity quantity;
        bool replace;
        bool keep_span;
        Plot_Span span;
    };
    std::optional<Pending_Read> pending_;
    File_Paths pending_paths_;
};
