/*
 * Hands the plot over as a clipboard image, a PNG or an SVG, or the data lines of a time span as a
 * file. The pictures are all drawn by the plot's Render_Onto, on a raster image or an SVG
 * generator. Each file export goes through QSaveFile, which replaces the file at the path only on
 * commit, so a throw before that keeps the old one.
 */
#include "trend/plot_export.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <stdexcept>

#include "trend/core/span_export.h"
#include "trend/plot_widget.h"

namespace {

[[noreturn]] void Cannot_Write(const QString& path)
{
    throw std::runtime_error("Cannot write " + path.toStdString());
}

QImage Plot_Image(const Plot_Widget& plot)
{
    // The image starts with undefined pixels, so Render_Onto has to paint all of them.
    QImage image(plot.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    plot.Render_Onto(painter, image.rect());
    painter.end();
    return image;
}

}  // namespace

void Copy_Plot(const Plot_Widget& plot)
{
    QGuiApplication::clipboard()->setImage(Plot_Image(plot));
}

void Export_Png(const Plot_Widget& plot, const QString& path)
{
    const QImage image = Plot_Image(plot);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        Cannot_Write(path);
}

void Export_Svg(const Plot_Widget& plot, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Cannot_Write(path);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(plot.size());
    // A CSS pixel: the image opens at the plot's size elsewhere too.
    svg.setResolution(96);
    svg.setViewBox(plot.rect());
    svg.setTitle(QStringLiteral("Oscarel Trend"));
    QPainter painter;
    if (!painter.begin(&svg))
        Cannot_Write(path);
    plot.Render_Onto(painter, plot.rect());
    // Ending the painter completes the SVG document in the file, so it has to come before the
    // commit.
    painter.end();
    if (!file.commit())
        Cannot_Write(path);
}

std::size_t Export_Csv(const std::vector<std::unique_ptr<Trace>>& traces, std::pair<std::int64_t, std::int64_t> span,
                       const QString& path)
{
    // Each file's span goes to a scratch file first and is then appended, so
    // that a failure leaves no half-written export behind.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        Cannot_Write(path);
    std::size_t lines = 0;
    // The traces follow one another in the order given, not merged by time; with none, an empty
    // file is committed and 0 returned.
    for (const auto& trace : traces) {
        QTemporaryFile part;
        if (!part.open())
            Cannot_Write(part.fileName());
        // Closing keeps the scratch file on disk for Export_Span to reopen by name; it is removed
        // when part goes out of scope.
        part.close();
        lines += Export_Span(trace->File().Path(), span.first, span.second, part.fileName().toStdString());
        QFile written(part.fileName());
        if (!written.open(QIODevice::ReadOnly) || target.write(written.readAll()) < 0)
            Cannot_Write(path);
    }
    if (!target.commit())
        Cannot_Write(path);
    return lines;
}
