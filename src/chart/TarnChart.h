#pragma once
// The probability-paper chart: a QCustomPlot view over the chart content. Observed series are drawn
// against the top horizontal axis as circles (ordinary values) and squares (surveyed extraordinary
// values), curves against the bottom axis as lines. Both horizontal axes are linear in the standard
// normal quantile of the exceedance frequency; the bottom axis carries the 23 frequency labels.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcustomplot.h>

#include "series/ChartContent.h"
#include "series/CurveDrawing.h"

namespace tarn {

// What the user has selected in the chart.
struct TChartSelection {
    enum TKind { skNone, skSeries, skTitle, skAxisTitle };
    TKind Kind = skNone;
    int SeriesIndex = -1;    // chart position when Kind == skSeries
    QCPAxis* Axis = nullptr; // the axis whose title is selected when Kind == skAxisTitle
    bool operator==(const TChartSelection&) const = default;
};

// What the mouse points at on the plotting area, for the status bar.
struct TCursorReadout {
    bool Inside = false; // the cursor is over the plotting area
    double P = 0;        // exceedance frequency under the cursor, a fraction
    double T = 0;        // its return period in years (1 / P)
    bool HasXp = false;  // a curve is selected and has a design value at P
    double Xp = 0;
    bool HasPoint = false; // a point series is selected: its point nearest to the cursor
    QString PointLabel;
    double PointValue = 0;
    double PointP = 0;
};

// One observed point on the chart.
struct TPointHit {
    int Position = -1; // chart position of its series, -1 for none
    int Index = -1;    // point index in the series
    explicit operator bool() const { return Position > 0 && Index >= 0; }
};

class TTarnChart : public QCustomPlot {
    Q_OBJECT
  public:
    // Draws `content`, which belongs to someone else (the window's document) and must outlive the
    // chart; documents replace what is inside it, never the content itself.
    explicit TTarnChart(TTarnChartContent& content, QWidget* parent = nullptr);
    ~TTarnChart() override;

    // The series and title this chart draws.
    TTarnChartContent& Content() { return *FContent; }
    const TTarnChartContent& Content() const { return *FContent; }

    // Refills the axis labels (the label series at position 0).
    void _DrawP3Axis();

    TSourcePointSeries* AddSourceSeries(const TSourceSeries& source);
    TCustomMatchLineSeries* AddMatchLineSeries(TMatchLineType type, double Ex, double Cv, double Cs_Cv);

    // Titles of the chart itself (not kept in the content: axis titles are the view's own).
    QCPTextElement* TitleElement() const { return FTitle; }
    QString TitleText() const;
    void SetTitleText(const QString& text);
    QColor TitleColor() const;
    void SetTitleColor(const QColor& color);

    // Current selection; setting it programmatically does not emit SelectionChanged.
    TChartSelection Selection() const { return FSelection; }
    void Select(const TChartSelection& selection);
    // Clears the selection and reports the empty selection (as Escape does).
    void ClearSelection();
    // The selected series, or nullptr.
    TChartSeries* SelectedSeries() const;

    // Zooms both axes about their centres: 102 % enlarges the picture by 2 %, 98 % shrinks it.
    void ZoomPercent(double percent);
    // Fits the axes to the content again.
    void UndoZoom();

    // The link annotation at the bottom-right corner; an empty address makes it plain text.
    void SetLink(const QString& text, const QUrl& address);
    QCPItemText* LinkItem() const { return FLink; }

    // ---- reading the chart under the mouse
    TCursorReadout ReadoutAt(const QPointF& pixel) const;
    // The visible observed point whose symbol is within `tolerance` pixels of `pixel` (the nearest).
    TPointHit PointAt(const QPointF& pixel, double tolerance = 6) const;
    // The hover text of a point: label, value, frequency and return period.
    QString PointToolTip(const TPointHit& hit) const;
    // The year (label) texts drawn beside the surveyed historical floods.
    const QList<QCPItemText*>& SurveyLabels() const { return FSurveyLabels; }

    // ---- look for pictures and paper
    // Print style: white background without gradient, the curves told apart by their line pattern as
    // well as their colour; the link annotation only when `showLink`.
    void SetPrintStyle(bool printStyle, bool showLink = true);
    bool PrintStyle() const { return FPrintStyle; }
    // Whether the selection is drawn (handles, thick lines); pictures and printouts show none.
    void SetSelectionShown(bool shown);
    // The user's choice of the context menu; an empty legend is never drawn.
    void SetLegendWanted(bool wanted);
    // The legend line of a shown band: "90 % 置信区间，自助法".
    static QString BandLegendText(const TConfidenceBand& band);
    bool LegendWanted() const { return FLegendWanted; }

    // The return periods of the scale along the top edge, in years.
    static const QList<int>& ReturnPeriods();

    // Graphs drawing the series at a chart position (empty for position 0).
    QList<QCPGraph*> GraphsOf(int position) const;
    // The chart position a plottable draws, or -1.
    int PositionOf(const QCPAbstractPlottable* plottable) const;

    // Redraws everything from the content. Content changes schedule it; EnsureBuilt runs a
    // scheduled one at once (tests and callers that read the graphs use it).
    void Rebuild();
    void EnsureBuilt();
    bool IsZoomed() const { return FZoomed; }

  signals:
    // A new selection made by the user, including the empty one.
    void SelectionChanged(const tarn::TChartSelection& selection);
    // The link annotation was clicked (the chart opens http/https addresses itself).
    void LinkClicked(const QUrl& address);
    // The mouse moved over the chart (Inside false once it leaves the plotting area or the chart).
    void CursorMoved(const tarn::TCursorReadout& readout);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Lays out twice: tick labels are thinned and the legend placed from the axis rectangle, which a
    // single pass only gives its new size after they were computed.
    void updateLayout() override;

  private:
    // The dashed lower and upper limits of the curve's confidence band, when it has one to show.
    void AddConfidenceBand(const TCustomMatchLineSeries& curve, const QColor& color);
    void ApplyLineStyles();
    void AddCurveCuts(const std::vector<TCurvePoint>& cuts, const QColor& color);
    void SetUpAppearance();
    void SetUpLegend();
    void SetUpReturnPeriodAxis();
    void ApplyBackground();
    void AddSurveyLabels(const TSourcePointSeries& points, const QColor& color);
    void PlaceLegend();
    void OnUserSelection();
    void ApplySelectionToPlot();
    void ZoomToRect(const QRect& rect);
    void SyncTopAxis();
    void FitAxes();
    bool IsOverLink(const QPoint& pos) const;
    TChartSelection SelectionFromPlot() const;

    TTarnChartContent* FContent; // not owned
    QCPTextElement* FTitle = nullptr;
    QCPItemText* FLink = nullptr;
    QUrl FLinkAddress;
    QList<QCPItemText*> FSurveyLabels;
    bool FPrintStyle = false;
    bool FShowLink = true;
    bool FSelectionShown = true;
    bool FLegendWanted = true;
    TChartSelection FSelection;
    TChartSeries* FSelectedSeries = nullptr; // compared, never followed, unless it is in the content
    // Per chart position, the graphs that draw it (circles first, then squares for point series).
    std::vector<QList<QCPGraph*>> FGraphs;
    bool FDirty = false;
    bool FZoomed = false;
    bool FPanning = false;
    QPoint FDragStart, FDragEnd;
    QPoint FPanLast;
    int FListenerId = -1;
};

} // namespace tarn
