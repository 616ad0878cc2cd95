/*
 * Runs a dialog that turns a text sheet of years, values and survey groups into empirical
 * frequencies, sample statistics and an editable weight per result point. Typing, pasting and CSV
 * import fill the sheet with text; ReadSheet converts it, Calculate hands it to
 * CalcEmpiricalFrequency, FillGrid shows the points, and on OK WriteOutput copies out the last
 * computed series with the weights. FModified ties these steps together: input changes set it, a
 * successful Calculate clears it, and accept computes again while it is set. A change of curve
 * type in its box does not set it, so FStatisticsType records the type the statistics belong to.
 * Failures go through ShowError and keep the dialog open.
 */
#include "app/AskSourceSeries.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app/InterfaceLanguage.h"
#include "app/PasteTable.h"
#include "app/Prompter.h"
#include "app/WidgetMakers.h"
#include "base/MathError.h"
#include "document/CsvReader.h"
#include "statistics/MathLib.h"

namespace tarn {

namespace {

// Holds the one hook shared by all dialogs of the class. An empty std::function tests false, so
// Execute falls back to exec() until a hook is set, and setting an empty hook restores that.
TdlgAskSourceSeries::TShowModalHook& ShowModalHook() {
    static TdlgAskSourceSeries::TShowModalHook hook;
    return hook;
}

// The order must follow TResultColumn, because the constructor uses the column number as index.
// QT_TRANSLATE_NOOP only marks the strings for extraction; the lookup happens in the constructor's
// tr(), so the context written here has to stay the class name that tr() uses.
const char* const GridHeadings[TdlgAskSourceSeries::rcCount] = {
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "序号"),
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "年份"),
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "系列"),
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "经验频率(%)"),
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "权重"),
    QT_TRANSLATE_NOOP("tarn::TdlgAskSourceSeries", "组")};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The treatment as the sample-treatment box names it.
QString SampleTreatmentText(TSampleTreatment t) {
    // There is no default case, so a compiler can warn when a new treatment is added without a
    // name. A value outside the enumeration falls through to the empty string. A free function has
    // no tr(), hence the explicit translation context.
    switch (t) {
    case TSampleTreatment::Unified:
        return QCoreApplication::translate("tarn::AskSourceSeries", "统一样本法");
    case TSampleTreatment::Independent:
        return QCoreApplication::translate("tarn::AskSourceSeries", "独立样本法");
    case TSampleTreatment::HirschStedinger:
        return QCoreApplication::translate("tarn::AskSourceSeries", "Hirsch-Stedinger法");
    }
    return {};
}

// A strict text-to-number conversion of a sheet cell: the whole trimmed cell must be the number (an
// optional leading '+' aside), and only finite values count (a typed "inf" or "nan" is not a flood).
template <typename T> bool CellToNumber(const QString& cell, T& v) {
    // std::from_chars accepts neither leading blanks nor a '+', so both are removed before the
    // conversion. It also ignores the locale: the decimal sign is always a point.
    const std::string text = cell.trimmed().toStdString();
    std::string_view t = text;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    // from_chars leaves its target untouched when nothing matches, so the zero gives the caller a
    // defined value even then.
    v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Comparing end with the end of the text is what makes the conversion strict. "12a" parses as
    // 12 but stops before the "a" and is refused, as is "12.5" for an integer type, which stops at
    // the point. A number out of range, such as "1e999" for a double, is refused through ec.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return false;
    // from_chars reads "inf" and "nan" as valid floating-point numbers, so they reach this test
    // without an error code.
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(v);
    return true;
}

// The survey-row checks of the computation, in the words of the user interface.
QString SurveyReason(const ESheetError& e) {
    // The texts carry no row, column or closing full stop, because Calculate sets them into a
    // sentence that supplies all three. A problem without a text of its own falls back to the
    // exception's message.
    switch (e.Problem) {
    case TSheetProblem::NoValues:
        return QCoreApplication::translate("tarn::AskSourceSeries", "有考证期但没有系列值");
    case TSheetProblem::FirstPeriodBelow2:
        return QCoreApplication::translate("tarn::AskSourceSeries", "第一组的考证期至少为2年");
    case TSheetProblem::PeriodBelow1:
        return QCoreApplication::translate("tarn::AskSourceSeries", "考证期至少为1年");
    case TSheetProblem::CountBelow1:
        return QCoreApplication::translate("tarn::AskSourceSeries", "考证系列点子数目至少为1");
    case TSheetProblem::CountAbovePeriod:
        return QCoreApplication::translate("tarn::AskSourceSeries", "考证系列点子数目大于考证期年数");
    case TSheetProblem::PeriodShorterThanRecord:
        return QCoreApplication::translate(
                   "tarn::AskSourceSeries",
                   "考证期（%1年）短于它所包含的实测系列，考证期应包括本组及以下各组的全部%2个值")
            .arg(e.Given)
            .arg(e.Values);
    case TSheetProblem::CountsAboveValues:
        return QCoreApplication::translate("tarn::AskSourceSeries",
                                           "各组考证系列点子数目之和大于系列值的个数");
    case TSheetProblem::NoOrdinaryValues:
        return QCoreApplication::translate(
                   "tarn::AskSourceSeries",
                   "考证系列占用了全部%1个系列值，没有剩下一般系列值，无法计算统计参数")
            .arg(e.Values);
    case TSheetProblem::PeriodsNotShrinking:
        return QCoreApplication::translate(
                   "tarn::AskSourceSeries",
                   "考证期（%1年）不短于上一组的考证期，各组考证期应自第一组起逐组缩短")
            .arg(e.Given);
    case TSheetProblem::ThresholdNotFinite:
        return QCoreApplication::translate("tarn::AskSourceSeries", "门槛值不是有限的数值");
    case TSheetProblem::ThresholdAboveValue:
        return QCoreApplication::translate("tarn::AskSourceSeries",
                                           "门槛值高于本组的考证洪水，门槛值不应高于本组最小的值");
    case TSheetProblem::ValueAboveThreshold:
        // Here Values is printed as a row number, whereas the cases above that print it use it as
        // a count of values.
        return QCoreApplication::translate(
                   "tarn::AskSourceSeries",
                   "第%1行的系列值高于本组门槛值却不在本组中，考证期内只有本组洪水超过门槛值")
            .arg(e.Values);
    case TSheetProblem::PeriodAboveLimit:
        return QCoreApplication::translate("tarn::AskSourceSeries", "考证期最长为%1年").arg(MaxSurveyPeriod);
    default:
        return Q(e.what());
    }
}

} // namespace

TdlgAskSourceSeries::TdlgAskSourceSeries(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAskSourceSeries"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);

    // ---- top strip: title, compute, OK, Cancel
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("原始系列标题："), this));
    edTitle = new QLineEdit(this);
    edTitle->setFixedWidth(257);
    top->addWidget(edTitle);
    top->addStretch(1);
    btnCalc = new QPushButton(tr("经验频率计算(&P)"), this);
    // With autoDefault off a button does not become the dialog's default when it takes the focus,
    // so Enter stays with OK.
    btnCalc->setAutoDefault(false);
    btnOK = new QPushButton(tr("确定(&O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("取消(&C)"), this);
    btnCancel->setAutoDefault(false);
    btnImport = new QPushButton(tr("导入CSV(&I)…"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setAutoDefault(false);
    btnImport->setToolTip(
        tr("读入一个CSV文件的年份和数值（“年份,数值”或一列数值，可有标题行），替换表中的系列值；"
           "考证期各列不变"));
    top->addWidget(btnImport);
    top->addWidget(btnCalc);
    top->addWidget(btnOK);
    top->addWidget(btnCancel);

    // ---- left: the entry sheet
    FSheet = new TPasteTable(SheetColumns, 1, this);
    FSheet->setObjectName(QStringLiteral("sheet"));
    FSheet->horizontalHeader()->setVisible(false);
    FSheet->verticalHeader()->setVisible(false);
    FSheet->verticalHeader()->setDefaultSectionSize(25);
    FSheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The column widths below add up to 404, which leaves 19 of the 423 pixels for the frame and
    // the permanent vertical scroll bar. The horizontal bar is switched off, so wider columns
    // would need a wider sheet.
    FSheet->setFixedSize(423, 313);
    // Columns widen from left to right, as the captions get longer.
    const int widths[SheetColumns] = {60, 80, 84, 108, 72};
    for (int c = 0; c < SheetColumns; ++c) {
        FSheet->setColumnWidth(c, widths[c]);
        auto* heading = new QTableWidgetItem(SheetColumnText(c));
        // Enabled alone, without the editable and selectable flags, keeps the user from typing
        // over a heading.
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setBackground(palette().button());
        heading->setTextAlignment(Qt::AlignCenter);
        FSheet->setItem(0, c, heading);
    }
    FSheet->setCurrentCell(1, 1);
    // Connected after the headings are in place, so building the sheet does not count as an edit.
    // The row test leaves out later changes to the heading row.
    connect(FSheet, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() < 1)
            return;
        // Ex, Cv and Cs described the sheet before this edit, so they are emptied at once. The
        // result grid keeps its rows until the next successful computation.
        edEx->clear();
        edCv->clear();
        edCs->clear();
        FModified = true;
        item->setBackground(QBrush()); // a corrected cell loses its error mark
    });

    // ---- right: the result grid
    FGrid = new QTableWidget(0, rcCount, this);
    FGrid->setObjectName(QStringLiteral("grid"));
    for (int c = 0; c < rcCount; ++c)
        FGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(tr(GridHeadings[c])));
    FGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->horizontalHeader()->setSectionsMovable(false);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->verticalHeader()->setDefaultSectionSize(22);
    const int gridWidths[rcCount] = {34, 44, 56, 74, 40, 24};
    FGrid->setSortingEnabled(false);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    FGrid->setFixedSize(290, 315);
    FitColumnsToHeader(FGrid, gridWidths, rcCount);

    auto* middle = new QHBoxLayout;
    middle->addWidget(FSheet);
    middle->addWidget(FGrid);

    // ---- bottom strip: curve type and statistics
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("频率曲线线型:"), this));
    cbbMatchLineType = new QComboBox(this);
    // The box lists the types in their order, so an index is a type; any other index gives P-III.
    for (int t = 0; t < MatchLineTypeCount; ++t)
        cbbMatchLineType->addItem(CurveTypeText(TMatchLineType(t)));
    cbbMatchLineType->setCurrentIndex(0);
    bottom->addWidget(cbbMatchLineType);
    connect(cbbMatchLineType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only the type changes; the statistics already shown stay until the next computation.
        FMatchLineType = index >= 0 && index < MatchLineTypeCount ? TMatchLineType(index) : mltP3;
    });
    bottom->addWidget(new QLabel(tr("经验频率公式:"), this));
    cbbPlottingPosition = new QComboBox(this);
    cbbPlottingPosition->setObjectName(QStringLiteral("cbbPlottingPosition"));
    for (TPlottingPosition p : AllPlottingPositions) {
        const std::string name = PlottingPositionName(p);
        // Only the first letter is raised for display: a name such as "weibull" would appear as
        // "Weibull". The choice is read back by index, never by this text.
        cbbPlottingPosition->addItem(QString::fromStdString(name).replace(0, 1, QChar(name[0]).toUpper()));
    }
    bottom->addWidget(cbbPlottingPosition);
    // Connected after the box is filled, since the first addItem already moves the index from -1
    // to 0. SetRefSeries relies on this handler: it only moves the box, and the handler takes over
    // the position and sets FModified when it differs.
    connect(cbbPlottingPosition, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The frequencies change with the position: OK computes them again.
        if (index >= 0 && index < static_cast<int>(std::size(AllPlottingPositions)) &&
            AllPlottingPositions[index] != FPlottingPosition) {
            FPlottingPosition = AllPlottingPositions[index];
            FModified = true;
        }
    });
    bottom->addWidget(new QLabel(tr("样本处理:"), this));
    cbbSampleTreatment = new QComboBox(this);
    cbbSampleTreatment->setObjectName(QStringLiteral("cbbSampleTreatment"));
    for (TSampleTreatment t : AllSampleTreatments)
        cbbSampleTreatment->addItem(SampleTreatmentText(t));
    cbbSampleTreatment->setToolTip(
        tr("统一样本法：特大洪水与实测系列共用一个频率范围；独立样本法：特大洪水在各自考证期内"
           "排位，实测系列在实测期内排位（年份列须为年份）；Hirsch-Stedinger法：各组门槛值的"
           "超过概率由个数估计"));
    bottom->addWidget(cbbSampleTreatment);
    connect(cbbSampleTreatment, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The frequencies change with the treatment: OK computes them again.
        if (index >= 0 && index < static_cast<int>(std::size(AllSampleTreatments)) &&
            AllSampleTreatments[index] != FSampleTreatment) {
            FSampleTreatment = AllSampleTreatments[index];
            FModified = true;
        }
    });
    auto readOnlyBox = [this, bottom](const QString& caption) {
        bottom->addWidget(new QLabel(caption, this));
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFixedWidth(70);
        bottom->addWidget(edit);
        return edit;
    };
    bottom->addStretch(1);
    edEx = readOnlyBox(QStringLiteral("Ex:"));
    edCv = readOnlyBox(QStringLiteral("Cv:"));
    edCs = readOnlyBox(QStringLiteral("Cs:"));

    // What a paste wrote, and what it left: a block shorter than the rows it landed on says so.
    lblPasteInfo = new QLabel(this);
    lblPasteInfo->setObjectName(QStringLiteral("lblPasteInfo"));
    lblPasteInfo->setWordWrap(true);
    lblPasteInfo->hide();
    connect(FSheet, &TPasteTable::Pasted, this, [this](const TPasteTable::TPasteResult& r) {
        // The last row is FirstRow + Rows - 1: three rows pasted at row 4 cover rows 4 to 6. Sheet
        // rows can be shown as they are, because the headings occupy row 0.
        QString text =
            tr("已粘贴 %1 行（第 %2 至 %3 行）").arg(r.Rows).arg(r.FirstRow).arg(r.FirstRow + r.Rows - 1);
        if (r.Header)
            text += tr("，首行是标题，未粘贴");
        if (r.StaleBelow > 0) {
            text += tr("；下面还有 %1 行原有数据，请确认是否保留").arg(r.StaleBelow);
            lblPasteInfo->setStyleSheet(QStringLiteral("color: #c00000;"));
        } else {
            // The label is reused for each paste, so the red of an earlier warning has to be taken
            // off explicitly.
            lblPasteInfo->setStyleSheet(QString());
        }
        lblPasteInfo->setText(text + tr("。"));
        lblPasteInfo->show();
    });

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: #c00000;"));
    lblError->setWordWrap(true);
    lblError->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(lblPasteInfo);
    layout->addWidget(lblError);
    layout->addLayout(bottom);

    connect(btnCalc, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        const QString file =
            Prompter().OpenFileName(this, tr("导入CSV"), tr("CSV文件 (*.csv *.txt);;所有文件 (*)"));
        if (!file.isEmpty())
            ImportCsv(file);
    });
    connect(btnOK, &QPushButton::clicked, this, &TdlgAskSourceSeries::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setSizeGripEnabled(false);
    resize(748, 400);
}

// Only the address is kept, so the series must live until the dialog has been accepted. Its
// position and treatment are taken over, but the sheet is not filled from it.
void TdlgAskSourceSeries::SetRefSeries(TSourceSeries& series, TMatchLineType type) {
    FSeries = &series;
    if (type != FMatchLineType) {
        cbbMatchLineType->setCurrentIndex(static_cast<int>(type));
        // The box's handler normally sets this already. It sends no signal, however, when the box
        // stands on that index from the start, so the type is stored here as well.
        FMatchLineType = type;
        FModified = true;
    }
    // Moving a box to the index it already has sends no signal, so a series with the dialog's
    // current position and treatment leaves FModified alone.
    for (std::size_t i = 0; i < std::size(AllPlottingPositions); ++i)
        if (AllPlottingPositions[i] == series.Position)
            cbbPlottingPosition->setCurrentIndex(static_cast<int>(i));
    for (std::size_t i = 0; i < std::size(AllSampleTreatments); ++i)
        if (AllSampleTreatments[i] == series.Treatment)
            cbbSampleTreatment->setCurrentIndex(static_cast<int>(i));
}

// Reads the survey columns of the whole sheet first and the values in a second pass, so a bad
// survey cell is reported before a bad value further up. When it returns false the series holds
// only what was read up to that point; Calculate therefore reads into a local one.
bool TdlgAskSourceSeries::ReadSheet(TObservedSeries& series) {
    series = {};
    const int last = FSheet->LastUsedRow();
    const auto refuse = [this](int row, int column, const QString& text) {
        // The three texts go into a single arg() call, which replaces their places in one step.
        // Chained calls would take a "%4" typed into the cell for a placeholder.
        ShowError(tr("第%1行“%2”列的“%3”不是有效的%4。")
                      .arg(row)
                      .arg(SheetColumnText(column), text,
                           column == scValue || column == scSurveyThreshold ? tr("数值") : tr("整数")),
                  row, column, FSheet);
        return false;
    };
    // Rows left blank (cleared, or deleted cells) are passed over, not taken for the end of the data:
    // values below them would otherwise be dropped without a word.
    for (int r = 1; r <= last; ++r) {
        // Either cell alone makes this a survey row, and then both must convert: a period without
        // a count is refused at the empty count cell.
        if (FSheet->CellText(r, scSurveyYear).trimmed().isEmpty() &&
            FSheet->CellText(r, scSurveyCount).trimmed().isEmpty())
            continue;
        TSurvey s;
        if (!CellToNumber(FSheet->CellText(r, scSurveyYear), s.Year))
            return refuse(r, scSurveyYear, FSheet->CellText(r, scSurveyYear));
        if (!CellToNumber(FSheet->CellText(r, scSurveyCount), s.Count))
            return refuse(r, scSurveyCount, FSheet->CellText(r, scSurveyCount));
        // The perception threshold is optional: an empty cell states none.
        if (const QString t = FSheet->CellText(r, scSurveyThreshold); !t.trimmed().isEmpty()) {
            double threshold = 0;
            if (!CellToNumber(t, threshold))
                return refuse(r, scSurveyThreshold, t);
            s.Threshold = threshold;
        }
        series.Surveys.push_back(s);
    }
    for (int r = 1; r <= last; ++r) {
        if (FSheet->CellText(r, scValue).trimmed().isEmpty()) {
            // A year without its value is a value missing, not the end of the series.
            if (!FSheet->CellText(r, scLabel).trimmed().isEmpty()) {
                ShowError(
                    tr("第%1行有年份“%2”而没有数值。").arg(r).arg(FSheet->CellText(r, scLabel).trimmed()), r,
                    scValue, FSheet);
                return false;
            }
            continue;
        }
        TObservedValue v;
        if (!CellToNumber(FSheet->CellText(r, scValue), v.X))
            return refuse(r, scValue, FSheet->CellText(r, scValue));
        // The label stays text exactly as typed and may be empty; at this stage a value without a
        // year is accepted.
        v.Label = FSheet->CellText(r, scLabel).toStdString();
        series.Values.push_back(std::move(v));
    }
    return true;
}

bool TdlgAskSourceSeries::ImportCsv(const QString& file) {
    // tarn-cli's reader: the same header rule, encodings, limits and messages.
    const TSeriesCsv csv = ReadSeriesCsvFile(std::filesystem::path(QFile::encodeName(file).toStdString()));
    // Both refusals come before the first write to the sheet, which is why a bad file leaves it
    // unchanged. An incomplete result must carry at least one error, because front() is read
    // without a test. With three errors the first is shown in full and the other two are only
    // counted.
    if (!csv.Complete()) {
        QString text = QString::fromStdString(FormatCsvMessage(csv, csv.Errors.front()));
        if (csv.Errors.size() > 1)
            text += tr("（另有 %1 处错误）").arg(csv.Errors.size() - 1);
        ShowError(tr("未导入：%1").arg(text));
        return false;
    }
    if (csv.Rows.empty()) {
        ShowError(tr("未导入：%1 中没有数值。").arg(QString::fromStdString(csv.Name)));
        return false;
    }
    // The file's values replace the sheet's; the survey columns are the user's and stay.
    for (int r = 1; r <= FSheet->LastUsedRow(); ++r) {
        // All old labels and values are cleared before the new ones are written. Otherwise
        // importing 30 values over 50 would leave the last 20 in place and mix them into the new
        // series.
        FSheet->SetCellText(r, scLabel, QString());
        FSheet->SetCellText(r, scValue, QString());
    }
    for (std::size_t i = 0; i < csv.Rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        FSheet->SetCellText(r, scLabel, QString::fromStdString(csv.Rows[i].Label));
        // The number is written as the text the reader delivers, not as a converted value;
        // ReadSheet converts it later just like a typed cell.
        FSheet->SetCellText(r, scValue, QString::fromStdString(csv.Rows[i].Text));
    }
    // A title the user has entered is kept. completeBaseName drops only the last suffix, so
    // "river.north.csv" gives "river.north".
    if (edTitle->text().trimmed().isEmpty())
        edTitle->setText(QFileInfo(file).completeBaseName());
    lblError->hide();
    lblPasteInfo->setStyleSheet(QString());
    lblPasteInfo->setText(
        tr("已从 %1 导入 %2 个数值。").arg(QString::fromStdString(csv.Name)).arg(csv.Rows.size()));
    lblPasteInfo->show();
    // Importing does not compute anything itself; the flag makes OK do so before it writes the
    // series.
    FModified = true;
    return true;
}

QString TdlgAskSourceSeries::ErrorText() const {
    // isHidden() reports whether the label itself was hidden. isVisible() would also be false
    // while the dialog is not on screen, and the message would be lost to a caller that never
    // shows it.
    return lblError->isHidden() ? QString() : lblError->text();
}

// Row and column are the table's own indices: for the sheet they equal the row number in the
// message, for the result grid they are one less. Without a table only the text is shown.
void TdlgAskSourceSeries::ShowError(const QString& text, int row, int column, QTableWidget* table) {
    lblError->setText(text);
    lblError->show();
    if (table && row >= 0 && column >= 0) {
        // Point at the cell: select it and mark it, without counting the mark as a change of input.
        const bool wasModified = FModified;
        QTableWidgetItem* cell = table->item(row, column);
        // A table cell that was never filled has no item, and an error often concerns just such an
        // empty cell, so one is created to work on.
        if (!cell) {
            cell = new QTableWidgetItem;
            table->setItem(row, column, cell);
        }
        cell->setBackground(QColor(255, 200, 200));
        FModified = wasModified;
        table->setCurrentCell(row, column);
        table->scrollToItem(cell);
        table->setFocus();
    }
}

// Works on locals until CalcEmpiricalFrequency has returned. A failure therefore leaves FObserved,
// the grid and the statistics boxes as they were and FModified unchanged, so a later OK tries
// again if the flag was set.
bool TdlgAskSourceSeries::Calculate() {
    TObservedSeries series;
    if (!ReadSheet(series))
        return false;
    TEmpiricalFrequencyResult result;
    try {
        CalcEmpiricalFrequency(series, FMatchLineType, result, FPlottingPosition, FSampleTreatment);
    } catch (const ESampleTreatmentError& e) {
        ShowError(tr("%1无法用于这个系列：%2").arg(SampleTreatmentText(e.Treatment), Q(e.Reason)));
        return false;
    } catch (const ESheetError& e) {
        const QString column = SheetColumnText(e.Column);
        ShowError(tr("第%1行“%2”列：%3。").arg(e.Row).arg(column, SurveyReason(e)), e.Row, e.Column, FSheet);
        return false;
    } catch (const EStatisticsError& e) {
        switch (e.Problem) {
        case TStatisticsProblem::TooFewValues:
            // An empty sheet and a single value are the same problem to the computation but need
            // different advice. Both point to the first value cell.
            ShowError(series.Values.empty() ? tr("没有系列值：请在“系列*”列从第1行起输入数据。")
                                            : tr("系列值太少：计算统计参数至少需要2个值。"),
                      1, scValue, FSheet);
            break;
        case TStatisticsProblem::AllEqual:
            ShowError(
                tr("各系列值全部相等（或差别小到舍入误差以内），离差系数为0，无法计算统计参数和频率曲线。"));
            break;
        case TStatisticsProblem::TooLarge:
            ShowError(tr("系列值过大，统计参数的计算溢出：请换用较大的单位。"));
            break;
        case TStatisticsProblem::MeanNotPositive:
            ShowError(tr("系列的均值不是正数，无法计算统计参数和频率曲线：频率曲线要求均值大于0。"));
            break;
        case TStatisticsProblem::MeaninglessCv:
            ShowError(tr("系列值围绕0分布，均值比均方差小三个数量级以上，离差系数没有意义，无法计算统计参数和"
                         "频率曲线。"));
            break;
        case TStatisticsProblem::LogsUnavailable:
            // A row above 0 names the value that has no logarithm. Otherwise no single value is to
            // blame: 10 and 0.1 have logarithms of 1 and -1, whose mean is 0, and a Cv would
            // divide by it.
            if (e.Row > 0)
                ShowError(tr("第%1行“系列*”列的值必须大于0（对数P-Ⅲ型分布要用对数的统计量）。").arg(e.Row),
                          e.Row, scValue, FSheet);
            else
                ShowError(
                    tr("各值对数的均值为0，对数的离差系数不存在，无法用对数P-Ⅲ型分布：请换用其他单位。"));
            break;
        }
        return false;
    } catch (const EMathError& e) {
        ShowError(tr("系列的统计量无法计算：%1").arg(Q(e.what())));
        return false;
    }

    lblError->clear();
    lblError->hide();
    // From here on the result counts. The series is kept because WriteOutput hands out this copy
    // instead of reading the sheet again, so weights and values come from the same computation.
    FObserved = std::move(series);
    // The curve type can be changed later without a new computation, so the type used for these
    // statistics is stored apart from the current choice.
    FStatisticsType = FMatchLineType;
    FillGrid(result);
    edEx->setText(Q(result.ExText));
    edCv->setText(Q(result.CvText));
    edCs->setText(Q(result.CsText));
    FModified = false;
    return true;
}

void TdlgAskSourceSeries::FillGrid(const TEmpiricalFrequencyResult& result) {
    // Dropping to zero rows first deletes the old items, and with them any edited weights; the new
    // rows start from the weights in the result.
    FGrid->setRowCount(0);
    FGrid->setRowCount(static_cast<int>(result.Points.size()));
    auto readOnly = [](const QString& text, const QVariant& value = {}) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (value.isValid())
            item->setData(Qt::UserRole, value); // the exact number behind the shown text
        return item;
    };
    for (int i = 0; i < static_cast<int>(result.Points.size()); ++i) {
        const TEmpiricalPoint& p = result.Points[i];
        FGrid->setItem(i, rcSerial, readOnly(QString::number(p.Serial)));
        FGrid->setItem(i, rcLabel, readOnly(Q(p.Label)));
        FGrid->setItem(i, rcValue, readOnly(Q(FormatGeneral(p.Xp)), p.Xp));
        // P is a fraction shown as a percentage with four decimals: 1/3 appears as 33.3333, while
        // the user role keeps the unrounded fraction.
        FGrid->setItem(i, rcP, readOnly(QString::number(p.P * 100, 'f', 4), p.P));
        // This item keeps the default flags and so stays editable, unlike the others. It stores no
        // number behind its text, because ReadWeights takes the text itself.
        auto* weight = new QTableWidgetItem(Q(FormatGeneral(p.Weight)));
        weight->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FGrid->setItem(i, rcWeight, weight);
        FGrid->setItem(i, rcGroup, readOnly(QString::number(p.Group), p.Group));
    }
}

// Gives one weight per grid row in grid order, which is the order of the result's points. On false
// the vector is incomplete and must not be used.
bool TdlgAskSourceSeries::ReadWeights(std::vector<double>& weights) {
    weights.clear();
    for (int i = 0; i < FGrid->rowCount(); ++i) {
        const QTableWidgetItem* item = FGrid->item(i, rcWeight);
        const QString text = item ? item->text().trimmed() : QString();
        bool ok = false;
        // The C locale expects a decimal point whatever the system's language settings are. A
        // missing item yields an empty text, which fails the conversion and is refused like any
        // other bad entry.
        const double w = QLocale::c().toDouble(text, &ok);
        // A weight scales a point's deviation in the fit: it has to be a finite number, not below 0.
        if (!ok || !std::isfinite(w) || w < 0) {
            // The grid keeps its headings outside the rows, so its index 0 is row 1 in the
            // message.
            ShowError(tr("第%1行的权重“%2”不是大于或等于0的数值。").arg(i + 1).arg(text), i, rcWeight, FGrid);
            return false;
        }
        weights.push_back(w);
    }
    return true;
}

// Requires FSeries to be set, which accept checks. Everything but the title, the position, the
// treatment and the weights comes from the last computation.
void TdlgAskSourceSeries::WriteOutput(std::vector<double> weights) {
    TSourceSeries& out = *FSeries;
    out.Title = edTitle->text().toStdString();
    out.Observed = FObserved;
    out.Position = FPlottingPosition;
    out.Treatment = FSampleTreatment;
    out.StatisticsType = FStatisticsType;
    out.Weights = std::move(weights);
}

void TdlgAskSourceSeries::accept() {
    // Must come before the weights are read: a computation refills the grid, so weights edited
    // before an input change are replaced by those of the new result.
    if (FModified && !Calculate())
        return;
    // Commit a weight still being typed: leaving the cell makes the view commit its open editor.
    FGrid->setCurrentIndex(QModelIndex());
    std::vector<double> weights;
    if (!ReadWeights(weights))
        return;
    // A dialog that was never given a series still checks its input and closes, but writes
    // nothing.
    if (FSeries)
        WriteOutput(std::move(weights));
    QDialog::accept();
}

void TdlgAskSourceSeries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes to the sheet, whose current cell was set in the constructor to the first data
    // row, so typing can start at once.
    FitHeadingRow(FSheet, 0);
    FSheet->setFocus();
}

int TdlgAskSourceSeries::Execute(TSourceSeries& series, TMatchLineType& type, const QString& caption,
                                 QWidget* parent) {
    TdlgAskSourceSeries dialog(parent);
    // The dialog works on a copy, and series and type are assigned only after acceptance.
    // Cancelling, or a hook that returns anything but Accepted, leaves both as they were.
    TSourceSeries answer = series;
    dialog.SetRefSeries(answer, type);
    dialog.setWindowTitle(caption);
    const int result = ShowModalHook() ? ShowModalHook()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return 2;
    series = std::move(answer);
    type = dialog.MatchLineType();
    return 1;
}

void TdlgAskSourceSeries::SetShowModalHook(TShowModalHook hook) {
    ShowModalHook() = std::move(hook);
}

} // namespace tarn
