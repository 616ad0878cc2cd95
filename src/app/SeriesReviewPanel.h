#pragma once
// Panel "序列审查": the review of an observed series before a curve is fitted to it. A table of the
// tests with their statistic, p-value and a plain verdict; a small plot of the values against the years
// with Sen's line and Pettitt's change year; and, on the probability paper, the low-outlier threshold as
// a dashed horizontal line. It reviews the selected observed series (or the series of the selected
// curve, or the chart's only series) through the same core call as tarn-cli review, and changes nothing.
#include <QObject>
#include <QString>
#include <optional>

#include "statistics/SeriesReview.h"

class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QDockWidget;
class QLabel;
class QMainWindow;
class QTableWidget;

namespace tarn {

class TTarnChart;
class TSourcePointSeries;

class TSeriesReviewPanel : public QObject {
    Q_OBJECT
  public:
    // Builds the dock (hidden) in the window, beside the chart.
    TSeriesReviewPanel(QMainWindow* window, TTarnChart* chart);
    ~TSeriesReviewPanel() override;

    // Shows the panel with the review of the series in question (the window's command "序列审查").
    void Open();
    QDockWidget* Dock() const { return FDock; }
    QTableWidget* Table() const { return FTable; }
    QCustomPlot* Plot() const { return FPlot; }
    QLabel* Caption() const { return FCaption; }
    // The review shown, if any, and the series it is of.
    const std::optional<TSeriesReview>& Review() const { return FReview; }
    const TSourcePointSeries* Shown() const { return FShown; }

    // Reviews the series (null: clears the panel and the threshold line).
    void ShowSeries(const TSourcePointSeries* points);
    // The observed series the panel would review now: the selected one, that of the selected curve, or
    // the chart's only one.
    const TSourcePointSeries* SeriesInQuestion() const;

    // The table's verdict of a test, in the interface language.
    static QString VerdictText(const TReviewTest& test);
    static QString TestName(const std::string& id);

  private:
    void FillTable(const TSeriesReview& review);
    void FillPlot(const TSeriesReview& review);
    void SetThresholdLine(std::optional<double> y);

    TTarnChart* FChart = nullptr;
    QDockWidget* FDock = nullptr;
    QLabel* FCaption = nullptr;
    QTableWidget* FTable = nullptr;
    QCustomPlot* FPlot = nullptr;
    QCPItemStraightLine* FThreshold = nullptr;
    QCPItemText* FThresholdCaption = nullptr;
    std::optional<TSeriesReview> FReview;
    const TSourcePointSeries* FShown = nullptr; // compared, never followed
    int FListener = -1;
};

} // namespace tarn
