#pragma once
// The chart leaves the application as a picture file or on paper. Raster pictures are as large as
// the chart is on the screen, or a chosen width in millimetres at a chosen resolution (the chart drawn
// scaled up, so it looks as on the screen, only sharper); the file type follows the file name: BMP
// (the default), PNG, JPEG as pixels, PDF and SVG as vectors. Printing draws vectors scaled to the
// page. Pictures and printouts never show the selection.
#include <QSize>
#include <QString>
#include <functional>

class QCustomPlot;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace tarn {

enum class TPictureFormat { Bmp, Png, Jpeg, Pdf, Svg, Unsupported };

struct TPictureOptions {
    int Width = 0;           // raster pictures: width in pixels, the height in the chart's proportions;
                             // 0 = the chart's size on the screen
    int Dpi = 96;            // raster pictures: resolution recorded in the file
    bool PrintStyle = false; // white background without gradient
    bool ShowLink = true;    // the link annotation at the bottom right
};

// The options a picture of this format starts with: print style for the vector formats (they go into
// reports), the screen look for raster pictures.
TPictureOptions DefaultPictureOptions(TPictureFormat format);
bool IsRasterFormat(TPictureFormat format);
// Pixels of a width in millimetres at a resolution.
int PixelsForWidth(double millimetres, int dpi);
// The size of the picture the options give for a chart of `screen` size.
QSize PictureSize(const QSize& screen, const TPictureOptions& options);

// The filter of the save-picture dialog, BMP first; and the suffix the dialog adds to a bare name.
QString ChartPictureFilter();
inline const QString ChartPictureDefaultSuffix = QStringLiteral("bmp");

// By the file name's suffix, letter case ignored; a name without suffix means BMP.
TPictureFormat PictureFormatOf(const QString& fileName);
// The file to write for a name typed in the dialog with `selectedFilter` chosen: a name that already
// ends in a picture suffix is kept, any other gets the suffix of the filter ("chart" with the PNG
// filter is chart.png). Without a filter, BMP.
QString ResolvePictureFileName(const QString& fileName, const QString& selectedFilter);

// Writes the chart to `fileName` in the format its suffix names, with the options (size, look).
// The file is replaced in one step: on failure (unsupported type, unwritable folder, ...) nothing is
// left behind and a previous file of that name is untouched. `error` receives the reason.
bool SaveChartPicture(QCustomPlot* plot, const QString& fileName, QString* error = nullptr,
                      const TPictureOptions& options = {});

// "保存为图片" of a chart: asks through the prompter for the file (a bare name takes the suffix of the
// type chosen) and for the picture's options, writes the picture and reports a failure in a message
// box. `prepare` runs before the chart's size is read (the main chart brings its drawing up to date).
void AskAndSaveChartPicture(QWidget* parent, QCustomPlot* plot, const std::function<void()>& prepare = {});

// Draws the chart as vectors on the printable area of the page, scaled to fit with its proportions
// kept and centred horizontally, in print style; the link annotation only when `showLink`.
void PrintChart(QCustomPlot* plot, QPrinter* printer, bool showLink = false);

// The print preview of the chart: zoom, page set-up, paper orientation and margins, printing. The
// dialog owns its printer; the caller shows it (exec() in the application).
QPrintPreviewDialog* CreateChartPrintPreview(QCustomPlot* plot, QWidget* parent);

} // namespace tarn
