/*
 * Shows data files as traces in a plot and follows them as they grow. Opening, adding or choosing
 * another quantity puts a Background_Read into pending_; its end is posted to the window's thread,
 * where Check_Reading moves the traces into traces_ and refits the plot. A timer polls the shown
 * traces for new data. Signals of the plot refresh the statistics and the readout. The traces
 * shown share one quantity, so a change of quantity reads the files again. Build_Layout must run
 * before Build_Menus, which uses the plot and the quantity box.
 */
#include "trend/trend_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/error_guard.h"
#include "trend/core/export_target.h"
#include "trend/core/shown_names.h"
#include "trend/plot_export.h"
#include "trend/plot_widget.h"
#include "trend/readout_text.h"
#include "trend/trend_about.h"

namespace {

// Lines appended to a file show within a second: half of that for the poll,
// the rest for reading and drawing.
constexpr int Poll_Interval_Ms = 250;

// The order matters: the box is filled in it, Quantity_BoxChange uses the box's index as an index
// into this array, and the View menu numbers its shortcuts by it.
constexpr Quantity Quantities[] = {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr};

const QString Data_Files_Filter = QStringLiteral("Data files (*.txt *.csv *.jsonl);;All files (*)");

}  // namespace

// The bytes of encodeName are copied unchanged, so a path stays as the file system spells it even
// where that is not UTF-8.
File_Paths Encoded_Paths(const QStringList& paths)
{
    File_Paths encoded;
    for (const QString& path : paths)
        encoded.push_back(QFile::encodeName(path).toStdString());
    return encoded;
}

Trend_Window::Trend_Window(Trend_Settings settings) : settings_(std::move(settings))
{
    // The layout comes first: Build_Menus asks plot_ for its state, and Update_Title_And_Status
    // below writes to labels made here.
    Build_Layout();
    Build_Menus();
    // Fails when no geometry is stored, as on a first run, and the window then gets a default
    // size.
    if (!restoreGeometry(settings_.geometry)) {
        // Within the screen, however large the desktop scales it.
        QSize size(960, 600);
        // At most nine tenths of the free screen area: with 1000 x 600 available, 960 x 600
        // becomes 900 x 540.
        if (const QScreen* shown_on = screen())
            size = size.boundedTo(shown_on->availableGeometry().size() * 9 / 10);
        resize(size);
    }
    poll_timer_ = new QTimer(this);
    Connect_Guarded(poll_timer_, &QTimer::timeout, this, [this] { Poll_Files(); });
    poll_timer_->start(Poll_Interval_Ms);
    Update_Title_And_Status();
}

void Trend_Window::Build_Layout()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The plot is handed traces_ itself, and no later call passes the list again. Code that
    // changes the traces tells the plot through calls such as Data_Changed or Fit_All.
    plot_ = new Plot_Widget(traces_, central);
    plot_->Set_Quantity(settings_.quantity);
    layout->addWidget(plot_, 1);
    statistics_label_ = new QLabel(central);
    statistics_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statistics_label_->setContentsMargins(8, 2, 8, 2);
    // Many files: the plot keeps its height and the rows scroll past three.
    auto* statistics = new QScrollArea(central);
    statistics->setObjectName(QStringLiteral("Statistics"));
    statistics->setWidget(statistics_label_);
    // The label takes the width of the scroll area, which is needed as the horizontal scroll bar
    // is switched off.
    statistics->setWidgetResizable(true);
    statistics->setFrameShape(QFrame::NoFrame);
    statistics->setFocusPolicy(Qt::NoFocus);
    statistics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statistics->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // With a line spacing of 17 pixels this allows 3 * 17 + 8 = 59 pixels. Together with the
    // Maximum policy, fewer rows take less height.
    statistics->setMaximumHeight(3 * statistics_label_->fontMetrics().lineSpacing() + 8);
    layout->addWidget(statistics);
    setCentralWidget(central);

    auto* tools = addToolBar(QStringLiteral("Plot"));
    tools->setObjectName(QStringLiteral("Plot_Tools"));
    tools->setMovable(false);
    tools->addWidget(new QLabel(QStringLiteral(" Quantity: "), tools));
    quantity_box_ = new QComboBox(tools);
    // Filled and set to the stored quantity before currentIndexChanged is connected, since adding
    // the first item already changes the index and would call Quantity_BoxChange.
    for (const Quantity quantity : Quantities)
        quantity_box_->addItem(QString::fromLatin1(Quantity_Name(quantity)));
    quantity_box_->setCurrentText(QString::fromLatin1(Quantity_Name(settings_.quantity)));
    tools->addWidget(quantity_box_);
    Connect_Guarded(quantity_box_, &QComboBox::currentIndexChanged, this, [this] { Quantity_BoxChange(); });
    // Once a quantity is chosen the keys go back to the plot: an arrow key
    // pans rather than choosing the next quantity and reading every file again.
    Connect_Guarded(quantity_box_, &QComboBox::activated, this, [this] { plot_->setFocus(); });

    hover_label_ = new QLabel(this);
    statusBar()->addWidget(hover_label_, 1);
    readout_label_ = new QLabel(this);
    readout_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(readout_label_, 1);
    skipped_label_ = new QLabel(this);
    // What it says about the files may be copied into a note or a report.
    skipped_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A permanent widget stays visible while showMessage covers the hover and readout labels, so
    // the notes on the files are not hidden by a passing message.
    statusBar()->addPermanentWidget(skipped_label_);

    connect(plot_, &Plot_Widget::Hover_Text_Changed, hover_label_, &QLabel::setText);
    // Connected after the labels are made, because both updates write to them.
    Connect_Guarded(plot_, &Plot_Widget::Span_Changed, this, [this] {
        Update_Statistics();
        Update_Readout();
    });
    Connect_Guarded(plot_, &Plot_Widget::Pointer_Changed, this, [this] { Update_Readout(); });
    Connect_Guarded(plot_, &Plot_Widget::Cursors_Changed, this, [this] { Update_Readout(); });
    plot_->setFocus();
}

void Trend_Window::Build_Menus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open..."));
    open->setShortcut(QKeySequence::Open);
    Connect_Guarded(open, &QAction::triggered, this, [this] { Open_ActionClick(); });
    QAction* add = file->addAction(QStringLiteral("&Add File..."));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    Connect_Guarded(add, &QAction::triggered, this, [this] { Add_ActionClick(); });
    recent_menu_ = file->addMenu(QStringLiteral("Open &Recent"));
    // Fills the menu from the stored list at start-up; later calls come from Add_Read_Files.
    Update_Recent_Menu();
    file->addSeparator();
    QAction* png = file->addAction(QStringLiteral("Export Plot as &PNG..."));
    png->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Connect_Guarded(png, &QAction::triggered, this, [this] { Export_Png_ActionClick(); });
    QAction* svg = file->addAction(QStringLiteral("Export Plot as &SVG..."));
    svg->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    Connect_Guarded(svg, &QAction::triggered, this, [this] { Export_Svg_ActionClick(); });
    QAction* copy = file->addAction(QStringLiteral("Cop&y Plot"));
    copy->setShortcut(QKeySequence::Copy);
    Connect_Guarded(copy, &QAction::triggered, this, [this] {
        Copy_Plot(*plot_);
        statusBar()->showMessage(QStringLiteral("Plot copied to the clipboard"), 5000);
    });
    QAction* csv = file->addAction(QStringLiteral("Export Visible Span as &CSV..."));
    csv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Connect_Guarded(csv, &QAction::triggered, this, [this] { Export_Csv_ActionClick(); });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* fit = view->addAction(QStringLiteral("&Fit All"));
    fit->setShortcuts({QKeySequence(Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_0)});
    Connect_Guarded(fit, &QAction::triggered, this, [this] { plot_->User_Fit_All(); });
    QAction* back = view->addAction(QStringLiteral("Zoom &Back"));
    back->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)});
    Connect_Guarded(back, &QAction::triggered, this, [this] { plot_->Zoom_Back(); });
    QAction* forward = view->addAction(QStringLiteral("Zoom For&ward"));
    forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    Connect_Guarded(forward, &QAction::triggered, this, [this] { plot_->Zoom_Forward(); });
    QMenu* last = view->addMenu(QStringLiteral("Show the &Last"));
    // Widths in milliseconds, the unit Show_Last is given here: an hour is 60 * 60 * 1000 =
    // 3'600'000.
    const std::pair<const char*, std::int64_t> widths[] = {
        {"&Minute", 60'000}, {"&10 Minutes", 600'000}, {"&Hour", 3'600'000}, {"&Day", 86'400'000}};
    for (const auto& [name, width_ms] : widths) {
        // A structured binding cannot be captured by a lambda before C++20, so the width goes
        // through a plain variable. It is captured by value, as the array is gone once this method
        // returns.
        const std::int64_t width = width_ms;
        Connect_Guarded(last->addAction(QString::fromLatin1(name)), &QAction::triggered, this,
                        [this, width] { plot_->Show_Last(width); });
    }
    QAction* auto_values = view->addAction(QStringLiteral("Fit &Values to Time Span"));
    auto_values->setCheckable(true);
    // Set before toggled is connected, so taking over the plot's state does not call back into the
    // plot.
    auto_values->setChecked(plot_->Auto_Values());
    auto_values->setShortcut(QKeySequence(Qt::Key_V));
    Connect_Guarded(auto_values, &QAction::toggled, this,
                    [this, auto_values] { plot_->Set_Auto_Values(auto_values->isChecked()); });
    // The plot can change this setting too, and the check mark follows. The two connections do not
    // chase each other: setChecked with the value already set emits no toggled.
    connect(plot_, &Plot_Widget::Auto_Values_Changed, auto_values, &QAction::setChecked);
    view->addSeparator();
    int number = 1;
    for (const Quantity quantity : Quantities) {
        QAction* choose = view->addAction(QString::fromLatin1(Quantity_Name(quantity)));
        // Gives Alt+1 to Alt+4 in the order of Quantities: Key_0 + 1 is Key_1 for the first.
        choose->setShortcut(QKeySequence(Qt::ALT | (Qt::Key_0 + number++)));
        Connect_Guarded(choose, &QAction::triggered, this, [this, quantity] {
            // Goes through the box rather than starting a reading here: its index change calls
            // Quantity_BoxChange, so box and menu share one path. Choosing the quantity already in
            // the box changes no index and does nothing.
            quantity_box_->setCurrentText(QString::fromLatin1(Quantity_Name(quantity)));
        });
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    Connect_Guarded(help->addAction(QStringLiteral("&Keys and Mouse")), &QAction::triggered, this,
                    [this] { Show_Keys(); });
    Connect_Guarded(help->addAction(QStringLiteral("&About Oscarel Trend")), &QAction::triggered, this,
                    [this] { Show_About(); });
}

std::size_t Trend_Window::Points() const
{
    std::size_t points = 0;
    for (const auto& trace : traces_)
        points += trace->Points().Size();
    return points;
}

std::size_t Trend_Window::Point_Memory() const
{
    std::size_t bytes = 0;
    for (const auto& trace : traces_)
        bytes += trace->Points().Memory_Bytes();
    return bytes;
}

// In the order of traces_, so files read again from this list keep their places.
File_Paths Trend_Window::Paths() const
{
    File_Paths paths;
    for (const auto& trace : traces_)
        paths.push_back(trace->File().Path());
    return paths;
}

// Replaces without keeping the time span, so the plot ends up fitted to the new files.
void Trend_Window::Open_Files(const File_Paths& paths)
{
    Start_Reading(paths, Chosen_Quantity(), true, false);
}

// Uses the quantity of a reading under way, if there is one, so that the added files match the
// traces they will stand beside.
void Trend_Window::Add_Files(const File_Paths& paths)
{
    Start_Reading(paths, Chosen_Quantity(), false, false);
}

Quantity Trend_Window::Chosen_Quantity() const
{
    return pending_ ? pending_->quantity : plot_->Current_Quantity();
}

// Works out the full list to read and the first colour, then hands a new Background_Read to
// Await_Reading. The traces shown stay untouched until Check_Reading takes the result.
void Trend_Window::Start_Reading(const File_Paths& paths, Quantity quantity, bool replace, bool keep_span)
{
    // Added to a reading still under way, the files are read with it.
    File_Paths all = paths;
    // The new reading takes the place of the pending one, so it must cover its files and keep its
    // intentions. If b is being opened in place of a and c is added, b and c are read and still
    // replace a.
    if (pending_ && !replace) {
        all = pending_paths_;
        all.insert(all.end(), paths.begin(), paths.end());
        replace = pending_->replace;
        keep_span = pending_->keep_span;
    }
    // Colours go on after the traces that stay: with two files shown, added ones start at 2, while
    // a replacement starts at 0.
    const std::size_t first_colour = replace ? 0 : traces_.size();
    // Set before Await_Reading, which takes the names for its message from here. A later add or
    // change of quantity needs the list too.
    pending_paths_ = all;
    Await_Reading(std::make_unique<Background_Read>(all, quantity, first_colour), quantity, replace, keep_span);
}

// The reading must have been started with these same paths and this quantity: they are only
// recorded here, not checked. What is shown is replaced when it is done.
void Trend_Window::Take_Reading(std::unique_ptr<Background_Read> read, const File_Paths& paths, Quantity quantity)
{
    pending_paths_ = paths;
    Await_Reading(std::move(read), quantity, true, false);
}

void Trend_Window::Await_Reading(std::unique_ptr<Background_Read> read, Quantity quantity, bool replace, bool keep_span)
{
    // Assigning drops the reading held before. The plot's span is noted now, because taking over
    // the result refits the plot.
    pending_ = Pending_Read{std::move(read), quantity, replace, keep_span, plot_->Span()};
    // Taken over as soon as it is read: the reading thread posts to the window's.
    pending_->read->When_Done([this] {
        // Queued, so Check_Reading runs from the window's event loop and never on the reading
        // thread, which must not touch widgets or traces_.
        QMetaObject::invokeMethod(
            this, [this] { Run_Guarded([this] { Check_Reading(); }); }, Qt::QueuedConnection);
    });
    plot_->setCursor(Qt::BusyCursor);
    QStringList names;
    for (const std::string& path : pending_paths_)
        names << QFileInfo(QString::fromStdString(path)).fileName();
    // Shown without a time limit; Check_Reading clears it together with the busy cursor.
    statusBar()->showMessage(QStringLiteral("Reading ") + names.join(QStringLiteral(", ")) + QStringLiteral("\u2026"));
}

void Trend_Window::Check_Reading()
{
    // A call posted by a reading since replaced may still arrive. It finds either a newer reading
    // not yet done, which posts its own call, or nothing pending because the result was already
    // taken.
    if (!pending_ || !pending_->read->Done())
        return;
    // Moved out and reset before the result is used, so from here on Chosen_Quantity answers with
    // the plot's quantity and a new reading would not be merged with this one.
    Pending_Read done = std::move(*pending_);
    pending_.reset();
    plot_->unsetCursor();
    statusBar()->clearMessage();
    // Asked before the traces change, since Add_Read_Files ends in Fit_All and the answer would
    // then no longer tell what the user had.
    const bool fitted = plot_->Fitted();
    if (done.replace) {
        traces_.clear();
        plot_->Clear_Mark();
    }
    // Switched together with the traces, not when the user chose it, so that the old values are
    // not labelled with the new quantity while the files are read.
    plot_->Set_Quantity(done.quantity);
    Add_Read_Files(done.read->Take());
    // The time span the user chose stays; the values are those of the quantity now shown.
    if (done.keep_span && !fitted) {
        // Starts from the freshly fitted span and puts back only the two time bounds. The old
        // value bounds belonged to the former quantity: a range in volts means nothing in dBV.
        Plot_Span kept = plot_->Span();
        kept.t0 = done.span.t0;
        kept.t1 = done.span.t1;
        plot_->Set_Span(kept);
    }
}

// Reports the files that failed, appends the traces that were read, then renames, remembers and
// refits. It does not clear traces_: Check_Reading has done so if the files are to be replaced.
void Trend_Window::Add_Read_Files(Read_Files read)
{
    for (const std::string& error : read.errors)
        Show_Error_Message("Error! " + error);
    for (auto& trace : read.traces)
        traces_.push_back(std::move(trace));
    // Two files of one name from two folders are told apart by their folders.
    std::vector<std::string> paths;
    for (const auto& trace : traces_)
        paths.push_back(trace->File().Path());
    // Worked out anew for all traces, not just the added ones, because a new file can make the
    // name of one already shown ambiguous. The names are matched to the traces by index.
    const std::vector<std::string> names = Distinguishing_Names(paths);
    for (std::size_t i = 0; i < traces_.size(); ++i)
        traces_[i]->Set_Name(QString::fromStdString(names[i]));
    if (!read.opened.empty()) {
        // A name the desktop's strings cannot hold is not kept: it could not
        // be opened again from the list.
        QStringList absolute;
        for (const std::string& path : read.opened)
            if (const QString name = QFile::decodeName(path.c_str()); QFile::encodeName(name).toStdString() == path)
                absolute << QFileInfo(name).absoluteFilePath();
        // Skipped when nothing was opened, so a failed attempt neither changes the list nor writes
        // the settings.
        settings_.recent_files = With_Recent(settings_.recent_files, absolute);
        Update_Recent_Menu();
        // Kept at once: a program ended by a crash, a logout or a kill keeps them too.
        settings_.geometry = saveGeometry();
        Save_Trend_Settings(settings_);
    }
    plot_->Fit_All();
    Update_Title_And_Status();
}

void Trend_Window::Poll_Files()
{
    // The latest time over all traces before polling: with traces ending at 5000 and 8000 it is
    // 8000. It stays empty if no trace has a time yet. It must be taken first, as Poll can add
    // later points.
    std::optional<std::int64_t> last_before;
    for (const auto& trace : traces_)
        if (const auto t = trace->Last_Time())
            last_before = last_before ? std::max(*last_before, *t) : *t;
    bool changed = false;
    // Poll stands on the left of || on purpose: the other way round, the first trace with news
    // would keep those after it from being polled.
    for (const auto& trace : traces_)
        changed = trace->Poll() || changed;
    if (!changed)
        return;
    plot_->Data_Changed(last_before);
    Update_Title_And_Status();
}

void Trend_Window::Quantity_BoxChange()
{
    // The index is -1 when the box has no current item; that case falls back to the first
    // quantity.
    const Quantity quantity = Quantities[std::max(0, quantity_box_->currentIndex())];
    // Compared with the quantity being read, if any, so choosing it again does not start the
    // reading over.
    if (quantity == Chosen_Quantity())
        return;
    settings_.quantity = quantity;
    // Only the chosen quantity is kept in memory, so the files are read
    // again; a time span the user chose stays.
    File_Paths paths = pending_ && pending_->replace ? File_Paths() : Paths();
    if (pending_)
        paths.insert(paths.end(), pending_paths_.begin(), pending_paths_.end());
    // Replaces even if files were only being added, because the list now includes those already
    // shown and every trace must come in the new quantity.
    Start_Reading(paths, quantity, true, true);
}

void Trend_Window::Open_ActionClick()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open Data Files"), QString(), Data_Files_Filter);
    // A cancelled dialog gives an empty list; opening that would clear the plot.
    if (!paths.isEmpty())
        Open_Files(Encoded_Paths(paths));
}

void Trend_Window::Add_ActionClick()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Add Data Files"), QString(), Data_Files_Filter);
    if (!paths.isEmpty())
        Add_Files(Encoded_Paths(paths));
}

QString Trend_Window::Proposed_Export_Name(const QString& suffix) const
{
    // Without a trace, or with standard input first, there is no file whose folder and name could
    // be borrowed.
    if (traces_.empty() || traces_.front()->File().Path() == Standard_Input)
        return QStringLiteral("plot.") + suffix;
    const QFileInfo first(QString::fromStdString(traces_.front()->File().Path()));
    // A name that is free: not the data file shown (day.csv exported as csv),
    // nor a file there already.
    QString name = first.dir().filePath(first.completeBaseName() + QStringLiteral(".") + suffix);
    for (int n = 2; QFileInfo::exists(name) && n < 1000; ++n)
        name = first.dir().filePath(first.completeBaseName() + QStringLiteral("-") + QString::number(n) +
                                    QStringLiteral(".") + suffix);
    return name;
}

QString Trend_Window::Ask_Export_Path(const QString& title, const QString& filter, const QString& suffix)
{
    QString path = QFileDialog::getSaveFileName(this, title, Proposed_Export_Name(suffix), filter);
    // A name typed without an extension gets the one of its kind.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".") + suffix;
    return path;
}

void Trend_Window::Export_Plot(const QString& title, const QString& filter, const QString& suffix)
{
    const QString path = Ask_Export_Path(title, filter, suffix);
    if (path.isEmpty())
        return;
    // The name the user typed says what the file is: a plot named .svg is an
    // SVG whichever dialog it was typed in, and no name gets the other's data.
    const QString typed = QFileInfo(path).suffix().toLower();
    // Stays null for an ending other than the two known ones, which is then refused before
    // anything is written.
    void (*write)(const Plot_Widget&, const QString&) = nullptr;
    if (typed == QLatin1String("png"))
        write = Export_Png;
    else if (typed == QLatin1String("svg"))
        write = Export_Svg;
    if (write == nullptr) {
        Show_Error_Message("Error! Cannot write " + QFile::encodeName(path).toStdString() +
                           ": a plot is written as PNG (.png) or SVG (.svg)");
        return;
    }
    // Must stand before the write: the refusal is worked out from the paths of the files shown.
    if (Refused_As_Export_Target(path))
        return;
    write(*plot_, path);
    statusBar()->showMessage(QStringLiteral("Plot written to ") + path + QStringLiteral(" as ") + typed.toUpper(),
                             5000);
}

void Trend_Window::Export_Png_ActionClick()
{
    Export_Plot(QStringLiteral("Export Plot as PNG"), QStringLiteral("PNG images (*.png)"), QStringLiteral("png"));
}

void Trend_Window::Export_Svg_ActionClick()
{
    Export_Plot(QStringLiteral("Export Plot as SVG"), QStringLiteral("SVG images (*.svg)"), QStringLiteral("svg"));
}

void Trend_Window::Export_Csv_ActionClick()
{
    const QString path = Ask_Export_Path(QStringLiteral("Export Visible Span as CSV"),
                                         QStringLiteral("Data files (*.txt *.csv)"), QStringLiteral("csv"));
    if (path.isEmpty() || Refused_As_Export_Target(path))
        return;
    // The same clock span that Update_Statistics uses, so the exported lines belong to the stretch
    // the statistics describe.
    const std::size_t lines = Export_Csv(traces_, plot_->Clock_Span(), path);
    statusBar()->showMessage(QString::number(lines) + QStringLiteral(" lines written to ") + path, 5000);
}

bool Trend_Window::Refused_As_Export_Target(const QString& path)
{
    std::vector<std::string> shown;
    for (const auto& trace : traces_)
        shown.push_back(trace->File().Path());
    // An empty answer means the path may be written; otherwise the text is the reason and is shown
    // to the user. The path is given as file system bytes, like those of the traces.
    const std::string refusal = Export_Target_Refusal(QFile::encodeName(path).toStdString(), shown);
    if (refusal.empty())
        return false;
    Show_Error_Message("Error! " + refusal);
    return true;
}

void Trend_Window::Update_Recent_Menu()
{
    recent_menu_->clear();
    for (const QString& path : settings_.recent_files) {
        QAction* open = recent_menu_->addAction(path);
        // The path is captured by value, since Add_Read_Files assigns a new recent list and
        // rebuilds this menu.
        Connect_Guarded(open, &QAction::triggered, this, [this, path] { Open_Files(Encoded_Paths({path})); });
    }
    recent_menu_->setEnabled(!settings_.recent_files.isEmpty());
}

void Trend_Window::Update_Statistics()
{
    QStringList rows;
    const auto [t0, t1] = plot_->Clock_Span();
    for (const auto& trace : traces_) {
        const std::string text = Statistics_Text(trace->Points().Stats(t0, t1), plot_->Current_Quantity());
        // One row per trace, hidden ones included; the name is put in front only when there is
        // more than one to tell apart.
        rows << (traces_.size() > 1 ? trace->Name() + QStringLiteral(": ") : QString()) + QString::fromStdString(text);
    }
    statistics_label_->setText(rows.isEmpty() ? QStringLiteral("No data") : rows.join(QLatin1Char('\n')));
}

void Trend_Window::Update_Readout()
{
    QStringList parts;
    const Quantity quantity = plot_->Current_Quantity();
    if (const auto pointer = plot_->Pointer_Reading())
        parts << QString::fromStdString(Pointer_Text(pointer->first, pointer->second, quantity));
    const auto a = plot_->Cursor_A();
    const auto b = plot_->Cursor_B();
    // Between the cursors: the first file shown.
    const auto shown = std::find_if(traces_.begin(), traces_.end(), [](const auto& trace) { return trace->Shown(); });
    if (a && b && shown != traces_.end() && (*shown)->Points().Size() > 0) {
        const Series& points = (*shown)->Points();
        // Takes the nearest point of each run and keeps the closest of these. With runs at 0 to
        // 1000 and 5000 to 6000, t = 2500 is 1500 from the first and 2500 from the second, so the
        // point at 1000 wins. On a tie the earlier run stays; without runs the result is NaN.
        auto value_at = [&points](std::int64_t t) {
            double best_value = std::numeric_limits<double>::quiet_NaN();
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            for (std::size_t run = 0; run < points.Runs(); ++run) {
                const std::size_t i = points.Nearest(points.Run_At(run), t);
                const std::int64_t distance = std::abs(points.Time(i) - t);
                if (distance < best) {
                    best = distance;
                    best_value = points.Value(i);
                }
            }
            return best_value;
        };
        // Sums the clock steps lying wholly between the cursors, whichever of them is the earlier.
        // With cursors at 1000 and 9000, a step from 4000 to 7000 counts and one from 8000 to
        // 12000 does not.
        std::int64_t forward = 0;
        for (const auto& step : (*shown)->File().Clocks_Forward())
            if (step.from_ms >= std::min(*a, *b) && step.to_ms <= std::max(*a, *b))
                forward += step.forward_ms;
        parts << QString::fromStdString(Cursor_Text(
            *a, *b, value_at(*a), value_at(*b), points.Stats(std::min(*a, *b), std::max(*a, *b)), quantity, forward));
    }
    readout_label_->setText(parts.join(QStringLiteral("   ")));
}

// Rebuilds the title, the notes on the files and the statistics from the traces as they are now.
// Call it after traces are added, renamed or grown; it keeps nothing from the call before.
void Trend_Window::Update_Title_And_Status()
{
    QStringList names;
    for (const auto& trace : traces_)
        names << trace->Name();
    const std::size_t points = Points();
    // Qt adds " — Oscarel Trend" to the title.
    if (names.isEmpty())
        setWindowTitle(QString());
    else
        setWindowTitle(names.join(QStringLiteral(", ")) + QStringLiteral(" (") + QString::number(points) +
                       (points == 1 ? QStringLiteral(" point)") : QStringLiteral(" points)")));

    QStringList skipped;
    for (const auto& trace : traces_) {
        if (trace->File().Skipped() == 0)
            continue;
        const std::size_t count = trace->File().Skipped();
        skipped << QStringLiteral("%1: %2 %3 skipped, first at line %4")
                       .arg(trace->Name())
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                       .arg(trace->File().First_Skipped_Line());
    }
    for (const auto& trace : traces_)
        if (trace->File().Rotations() > 0)
            skipped << trace->Name() +
                    QStringLiteral(
                           ": moved away and continued in a new file (rotated); the readings before stay shown");
    for (const auto& trace : traces_)
        if (trace->File().Ended())
            skipped << trace->Name() + QStringLiteral(": input ended");
    for (const auto& trace : traces_)
        if (trace->File().Missing() && trace->File().Never_Opened())
            skipped << trace->Name() + QStringLiteral(": no such file yet; it is read once it appears");
    for (const auto& trace : traces_)
        if (trace->File().Missing() && !trace->File().Never_Opened())
            skipped << trace->Name() +
                    QStringLiteral(": the file is gone (deleted or renamed); its readings stay shown");
    for (const auto& trace : traces_) {
        // One note per file, however many steps it has: their number and the details of the first.
        const auto& steps = trace->File().Clocks_Forward();
        if (!steps.empty())
            skipped << trace->Name() + QStringLiteral(": ") +
                    QString::fromStdString(Clock_Forward_Text(steps.size(), steps.front().line, steps.front().from_ms,
                                                              steps.front().to_ms, steps.front().forward_ms));
    }
    for (const auto& trace : traces_) {
        // A run also begins where the clock moved forward: only those after a step back count.
        const Series& points = trace->Points();
        std::size_t backs = 0;
        std::size_t back_at = 0;
        // Starts at the second run, as each start is compared with the point just before it and
        // the first run has none.
        for (std::size_t k = 1; k < points.Runs(); ++k) {
            const std::size_t begin = points.Run_At(k).begin;
            // The count goes up only when time really fell, and back_at keeps the first such
            // place. For times 100, 200 | 50, 60 | 500 there is one step back, at index 2,
            // reported as 200 to 50.
            if (points.Time(begin) < points.Time(begin - 1) && backs++ == 0)
                back_at = begin;
        }
        if (backs == 0)
            continue;
        skipped << trace->Name() + QStringLiteral(": ") +
                QString::fromStdString(Time_Back_Text(backs, trace->File().First_Line_Back(), points.Time(back_at - 1),
                                                      points.Time(back_at)));
    }
    skipped_label_->setText(skipped.join(QStringLiteral("; ")));
    // The statistics rows carry names, values and the quantity, which may all have changed;
    // callers rely on this and do not refresh them separately.
    Update_Statistics();
}

void Trend_Window::Show_Keys()
{
    QMessageBox::information(this, QStringLiteral("Keys and Mouse"), Keys_Help_Text());
}

void Trend_Window::Show_About()
{
    QMessageBox::about(this, QStringLiteral("About Oscarel Trend"), Version_Text());
}

void Trend_Window::closeEvent(QCloseEvent* event)
{
    settings_.geometry = saveGeometry();
    // A quantity still being read counts as chosen, so closing during a reading does not lose it.
    settings_.quantity = Chosen_Quantity();
    Save_Trend_Settings(settings_);
    event->accept();
}
