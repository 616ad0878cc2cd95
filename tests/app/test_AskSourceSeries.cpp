// The source-series dialog driven through its real widgets: the sheet is typed or pasted into, the
// buttons are clicked, and the series it hands over is read back and plotted as the window plots it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AskSourceSeries.h"
#include "app/PasteTable.h"
#include "series/ChartContent.h"

using namespace tarn;

namespace {

// In sheet order these stand for 1990 to 1999 and are not sorted: ranked, they run 1200 (1991),
// 950 (1993), 600 (1990), 580 (1992) and on down to 250. Their sum is 5610, so the plain mean is
// 561. Changing an entry invalidates the figures, cell numbers and thresholds worked out from it
// in the tests below.
const char* const Values[] = {"600", "1200", "580", "950", "500", "450", "400", "380", "300", "250"};

// Fills the cells through SetCellText, as user input would, and computes nothing. A test must
// still call Calculate or accept, or click a button, before it reads statistics. The title is left
// alone.
void TypeExample(TdlgAskSourceSeries& dlg, bool withSurvey) {
    for (int i = 0; i < 10; ++i) {
        // Row 0 of the sheet holds the headings, so value i goes to row i + 1: column 0 takes the
        // year and column 1 the value.
        dlg.Sheet()->SetCellText(i + 1, 0, QString::number(1990 + i));
        dlg.Sheet()->SetCellText(i + 1, 1, QString::fromLatin1(Values[i]));
    }
    if (withSurvey) {
        // The group's period (50 years) and count (2) sit in columns 2 and 3 of the first data
        // row. They make the two largest values, 1200 and 950, the floods of a 50-year survey,
        // wherever those values stand in the sheet.
        dlg.Sheet()->SetCellText(1, 2, QStringLiteral("50"));
        dlg.Sheet()->SetCellText(1, 3, QStringLiteral("2"));
    }
}

// The window's use of the series handed over: a chart content plots it.
const TSourcePointSeries& Plotted(TTarnChartContent& content, const TSourceSeries& series) {
    // The result is a reference reached through the pointer AddSourceSeries returns, so callers
    // keep the content alive for as long as they read the series.
    return *content.AddSourceSeries(series);
}

// Expected results for one way of filling the sheet. The three vectors follow rank, largest value
// first, not sheet order; the texts are what the result boxes show after rounding.
struct WorkedCase {
    bool withSurvey;
    std::vector<double> percent;
    // 1 marks a value that belongs to the first survey group, 0 one that belongs to none.
    std::vector<int> groups;
    std::vector<std::string> labels;
    double Ex, Cv, Cs, LnEx, LnCv, LnCs;
    const char *exText, *cvText, *csText;
};

} // namespace

// One pass of the loop follows the data all the way: typed cells, computed grid and boxes, the
// series written on OK, and the plotted series, which has to agree with what the dialog displayed.
TEST(AskSourceSeries, WorkedExampleWithAndWithoutSurveyRow) {
    // With the survey row, the two floods plot at 1/51 and 2/51. The other eight share what
    // remains: rank 3 gets 2/51 + (49/51)(1/9) = 14.5969 %. The mean weights them likewise: (2150
    // + (48/8) * 3460) / 50 = 458.2. Without the row, rank m plots at m/11 and the mean is 5610/10
    // = 561.
    const WorkedCase cases[] = {
        {true,
         {1.9608, 3.9216, 14.5969, 25.2723, 35.9477, 46.6231, 57.2985, 67.9739, 78.6492, 89.3246},
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         {"1991", "1993", "1990", "1992", "1994", "1995", "1996", "1997", "1998", "1999"},
         458.2,
         0.379288,
         0.825466,
         6.067814,
         0.056201,
         0.112401,
         "458.2",
         "0.379",
         "0.83"},
        {false,
         {9.0909, 18.1818, 27.2727, 36.3636, 45.4545, 54.5455, 63.6364, 72.7273, 81.8182, 90.9091},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"1991", "1993", "1990", "1992", "1994", "1995", "1996", "1997", "1998", "1999"},
         561,
         0.531810,
         2.269648,
         6.218723,
         0.077882,
         0.817559,
         "561",
         "0.532",
         "2.27"},
    };
    for (const WorkedCase& c : cases) {
        SCOPED_TRACE(c.withSurvey ? "with survey row" : "without survey row");
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        // Hands the dialog the object that OK will write to, with the distribution to start from.
        // The same object is read again after the dialog is accepted.
        dlg.SetRefSeries(so, mltP3);
        EXPECT_EQ(dlg.cbbMatchLineType->currentText(), QStringLiteral("P-Ⅲ型分布"));
        EXPECT_TRUE(dlg.Modified()); // the window's type differs from the dialog's initial one
        TypeExample(dlg, c.withSurvey);
        dlg.edTitle->setText(QStringLiteral("某站洪峰流量"));
        QTest::mouseClick(dlg.btnCalc, Qt::LeftButton);
        EXPECT_FALSE(dlg.Modified());
        EXPECT_EQ(dlg.ErrorText(), QString());
        // An assertion, not an expectation: the item() calls below would return null on a grid
        // that has no such rows.
        ASSERT_EQ(dlg.Grid()->rowCount(), 10);
        EXPECT_EQ(dlg.edEx->text(), QString::fromLatin1(c.exText));
        EXPECT_EQ(dlg.edCv->text(), QString::fromLatin1(c.cvText));
        EXPECT_EQ(dlg.edCs->text(), QString::fromLatin1(c.csText));
        // The grid is ranked: its first row shows 1200, which was typed in the sheet's second data
        // row.
        EXPECT_EQ(dlg.Grid()->item(0, TdlgAskSourceSeries::rcSerial)->text(), QStringLiteral("1"));
        EXPECT_EQ(dlg.Grid()->item(0, TdlgAskSourceSeries::rcValue)->text(), QStringLiteral("1200"));

        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The series as typed, in the order of the sheet.
        ASSERT_EQ(so.Observed.Values.size(), 10u);
        // The object handed over keeps the sheet's order, so its first value is 600 of 1990,
        // although the grid beside it starts with 1200. Ranking happens again when the series is
        // plotted.
        EXPECT_EQ(so.Observed.Values[0].X, 600);
        EXPECT_EQ(so.Observed.Values[0].Label, "1990");
        ASSERT_EQ(so.Observed.Surveys.size(), c.withSurvey ? 1u : 0u);
        if (c.withSurvey) {
            EXPECT_EQ(so.Observed.Surveys[0].Year, 50);
            EXPECT_EQ(so.Observed.Surveys[0].Count, 2);
            // The threshold is optional. Its cell was left empty, so the group carries no value at
            // all rather than a zero.
            EXPECT_FALSE(so.Observed.Surveys[0].Threshold);
        }
        EXPECT_EQ(so.Title, "某站洪峰流量");
        EXPECT_EQ(so.StatisticsType, mltP3);
        EXPECT_EQ(dlg.MatchLineType(), mltP3);
        // Plotted, it gives the frequencies and statistics the dialog showed.
        TTarnChartContent content;
        const TSourcePointSeries& s = Plotted(content, so);
        ASSERT_EQ(s.Count(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            // PValues are fractions and the table is in percent with four decimals, so the
            // tolerance is half a unit of the last decimal.
            EXPECT_NEAR(s.PValues()[i] * 100, c.percent[i], 5e-5);
            // Exact equality on purpose of the check: the cell keeps the full double under
            // Qt::UserRole, apart from its displayed text, and the plotted series has to arrive at
            // the very same number.
            EXPECT_EQ(s.PValues()[i],
                      dlg.Grid()->item(int(i), TdlgAskSourceSeries::rcP)->data(Qt::UserRole).toDouble());
            EXPECT_EQ(s.ExtreamGroupValues()[i], c.groups[i]);
            EXPECT_EQ(s.Labels()[i], c.labels[i]);
            // Weights that nobody edited are 1.
            EXPECT_EQ(s.WValues()[i], 1.0);
        }
        // Ranked from largest to smallest, so the first and last ordinates are the extremes of the
        // ten values.
        EXPECT_EQ(s.YValues()[0], 1200);
        EXPECT_EQ(s.YValues()[9], 250);
        EXPECT_NEAR(s.Ex(), c.Ex, 1e-6);
        EXPECT_NEAR(s.Cv(), c.Cv, 1e-6);
        EXPECT_NEAR(s.Cs(), c.Cs, 1e-6);
        EXPECT_NEAR(s.LnEx(), c.LnEx, 1e-6);
        EXPECT_NEAR(s.LnCv(), c.LnCv, 1e-6);
        EXPECT_NEAR(s.LnCs(), c.LnCs, 1e-6);
    }
}

// The two ways out of the dialog: accept runs a computation that is still due before it writes the
// series, while Cancel writes nothing even when a computation has succeeded.
TEST(AskSourceSeries, OkWithoutComputingComputesAndCancelLeavesTheObject) {
    {
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        TypeExample(dlg, true);
        dlg.accept(); // never pressed "经验频率计算(&P)"
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        TTarnChartContent content;
        const TSourcePointSeries& s = Plotted(content, so);
        ASSERT_EQ(s.Count(), 10u);
        // 458.2 is the mean with the survey row taken into account; ignoring the row would give
        // 561.
        EXPECT_NEAR(s.Ex(), 458.2, 1e-9);
    }
    {
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        so.Title = "before";
        dlg.SetRefSeries(so, mltP3);
        TypeExample(dlg, true);
        // The computation comes first so that there are results that could leak into the object.
        // The title and the empty value list then show that computing leaves the caller's object
        // alone.
        QTest::mouseClick(dlg.btnCalc, Qt::LeftButton);
        QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(so.Title, "before");
        EXPECT_TRUE(so.Observed.Values.empty());
    }
}

// Results on display have to match the sheet, so one edit after a computation clears the boxes and
// makes the next accept compute again.
TEST(AskSourceSeries, TypingAfterAComputationMarksModifiedAndEmptiesTheBoxes) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    TypeExample(dlg, false);
    ASSERT_TRUE(dlg.Calculate());
    // Row 11 is the first one below the ten typed rows. Its year cell stays blank, which is
    // allowed: a value needs no label.
    dlg.Sheet()->SetCellText(11, 1, QStringLiteral("700"));
    EXPECT_TRUE(dlg.Modified());
    EXPECT_TRUE(dlg.edEx->text().isEmpty());
    EXPECT_TRUE(dlg.edCs->text().isEmpty());
    dlg.accept(); // recomputes with the eleventh value
    ASSERT_EQ(so.Observed.Values.size(), 11u);
    TTarnChartContent content;
    // With eleven values and no survey, rank 1 plots at 1/(11 + 1). A result left over from the
    // first computation would give 1/11.
    EXPECT_NEAR(Plotted(content, so).PValues()[0], 1.0 / 12, 1e-12);
}

// Edits made after a computation that do not call for another one. They have to reach the object
// on OK, since computing again could not be told apart from losing them.
TEST(AskSourceSeries, EditedWeightsAndALaterTypeChangeSurviveOk) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    TypeExample(dlg, false);
    ASSERT_TRUE(dlg.Calculate());
    // Grid rows are ranks, so row 0 weights the value 1200 and row 9 the value 250. Weights in the
    // object use the same ranked order, which is why indexes 0 and 9 are checked below.
    dlg.Grid()->item(0, TdlgAskSourceSeries::rcWeight)->setText(QStringLiteral("0.5"));
    dlg.Grid()->item(9, TdlgAskSourceSeries::rcWeight)->setText(QStringLiteral("2"));
    // The type alone does not ask for a new computation: the P3 statistics are kept.
    dlg.cbbMatchLineType->setCurrentIndex(4);
    EXPECT_FALSE(dlg.Modified());
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(so.Weights.size(), 10u);
    EXPECT_EQ(so.Weights[0], 0.5);
    EXPECT_EQ(so.Weights[1], 1.0);
    EXPECT_EQ(so.Weights[9], 2.0);
    // Two types are kept apart: the one selected for the fitted line, now Gumbel, and the one
    // under which the statistics were computed, still P3.
    EXPECT_EQ(dlg.MatchLineType(), mltGumbel);
    EXPECT_EQ(so.StatisticsType, mltP3);
    TTarnChartContent content;
    const TSourcePointSeries& s = Plotted(content, so);
    EXPECT_EQ(s.WValues(), so.Weights);
    // The same Cs as in the example without a survey row: the edited weights travel with the
    // series but do not alter its statistics.
    EXPECT_NEAR(s.Cs(), 2.269648, 1e-6);
}

// Each row spoils one cell of a valid sheet, and the test then follows the whole recovery:
// refusal, the cell made current, OK held back, the text kept, and acceptance once the cell is
// mended.
TEST(AskSourceSeries, BadInputNamesTheCellKeepsTheTextAndOkStaysOpen) {
    struct Row {
        int row, column;
        const char* text;
        const char* expectInError;
    };
    // The limits follow from the example. Count 11 exceeds the ten values and count 10 leaves none
    // outside the group. Threshold 960 is above 950, the smaller of the group's two floods;
    // threshold 590 is below 600, which is not in the group. A valid threshold thus lies between
    // 600 and 950. A second period of 60 fails because periods must get shorter from group to
    // group. 1e999 overflows a double.
    const Row bad[] = {
        {4, 1, "9x5", "第4行“系列*”列的“9x5”不是有效的数值"},
        {1, 2, "五十", "第1行“考证期(年)”列的“五十”不是有效的整数"},
        {3, 1, "1e999", "第3行“系列*”列的“1e999”不是有效的数值"},
        {2, 1, "nan", "第2行“系列*”列的“nan”不是有效的数值"},
        {1, 2, "50.5", "第1行“考证期(年)”列的“50.5”不是有效的整数"},
        {1, 3, "0", "考证系列点子数目至少为1"},
        {1, 3, "11", "各组考证系列点子数目之和大于系列值的个数"},
        {1, 2, "1", "第一组的考证期至少为2年"},
        {1, 2, "5", "考证期（5年）短于它所包含的实测系列"},
        {1, 3, "10", "考证系列占用了全部10个系列值"},
        {1, 4, "高", "第1行“门槛值”列的“高”不是有效的数值"},
        {1, 4, "960", "门槛值高于本组的考证洪水"},
        {1, 4, "590", "第1行的系列值高于本组门槛值却不在本组中"},
        {2, 2, "60", "考证期（60年）不短于上一组的考证期"},
    };
    for (const Row& b : bad) {
        SCOPED_TRACE(b.text);
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        TypeExample(dlg, true);
        if (b.row == 2 && b.column == 2) // a second group's count, for its period to be read
            dlg.Sheet()->SetCellText(2, 3, QStringLiteral("1"));
        dlg.Sheet()->SetCellText(b.row, b.column, QString::fromUtf8(b.text));
        EXPECT_FALSE(dlg.Calculate());
        EXPECT_TRUE(dlg.ErrorText().contains(QString::fromUtf8(b.expectInError)))
            << dlg.ErrorText().toStdString();
        // The offending cell becomes the current one, so the user lands where the correction is
        // needed. For threshold 590 this is the threshold cell, even though the message speaks of
        // the series value in row 1.
        EXPECT_EQ(dlg.Sheet()->currentRow(), b.row);
        EXPECT_EQ(dlg.Sheet()->currentColumn(), b.column);

        // isVisible can tell an open dialog from a closed one only after the dialog has been
        // shown.
        dlg.show();
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        // A result of 0 is also what QDialog::Rejected means, so it takes the visibility check
        // above to prove that the dialog stayed open.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(so.Observed.Values.empty());
        // Nothing typed is lost.
        EXPECT_EQ(dlg.Sheet()->CellText(b.row, b.column), QString::fromUtf8(b.text));
        EXPECT_EQ(dlg.Sheet()->CellText(10, 1), QStringLiteral("250"));

        // Mending the cell lets OK through.
        const bool secondGroup = b.row == 2 && b.column == 2;
        if (secondGroup) { // a second group, mended by dropping it: its period and its count (a count
                           // left without a period is refused, no longer passed over)
            dlg.Sheet()->SetCellText(b.row, b.column, QString());
            dlg.Sheet()->SetCellText(b.row, 3, QString());
        } else
            dlg.Sheet()->SetCellText(b.row, b.column,
                                     b.column == 1   ? QStringLiteral("500")
                                     : b.column == 2 ? QStringLiteral("50")
                                     : b.column == 4 ? QStringLiteral("700")
                                                     : QStringLiteral("2"));
        // No separate Calculate is needed: accept computes from the mended sheet, and success also
        // clears the earlier error text.
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(so.Observed.Values.size(), 10u);
        EXPECT_EQ(dlg.ErrorText(), QString());
        dlg.hide();
    }
}

TEST(AskSourceSeries, ValuesThatAreNotPositiveAreRefusedOnlyWhereLogarithmsAreNeeded) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    TypeExample(dlg, true);
    // Row 6 held 450. A zero is an acceptable flow value but has no logarithm.
    dlg.Sheet()->SetCellText(6, 1, QStringLiteral("0"));
    // P-III needs no logarithms: the statistics of the values are computed.
    dlg.cbbMatchLineType->setCurrentIndex(2);
    EXPECT_TRUE(dlg.Calculate()) << dlg.ErrorText().toStdString();
    EXPECT_EQ(dlg.ErrorText(), QString());
    // Log-Pearson III does: the cell is named.
    dlg.cbbMatchLineType->setCurrentIndex(3);
    EXPECT_FALSE(dlg.Calculate());
    EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral("第6行“系列*”列的值必须大于0")))
        << dlg.ErrorText().toStdString();
    EXPECT_EQ(dlg.Sheet()->currentRow(), 6);
    // Values that are all equal say so, not a floating-point text.
    for (int r = 1; r <= 10; ++r)
        dlg.Sheet()->SetCellText(r, 1, QStringLiteral("600"));
    dlg.cbbMatchLineType->setCurrentIndex(2);
    EXPECT_FALSE(dlg.Calculate());
    EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral("全部相等"))) << dlg.ErrorText().toStdString();
}

// Refusals raised by accept itself. In both cases the dialog has no result yet and the caller's
// object stays empty.
TEST(AskSourceSeries, EmptySheetAndBadWeightDoNotClose) {
    {
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral("没有系列值")));
        EXPECT_TRUE(so.Observed.Values.empty());
    }
    {
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        TypeExample(dlg, false);
        ASSERT_TRUE(dlg.Calculate());
        // The weight is edited after a successful computation, so accept has to check the weights
        // as well as the sheet. Grid row 2 is reported as row 3, counting from one.
        dlg.Grid()->item(2, TdlgAskSourceSeries::rcWeight)->setText(QStringLiteral("-1"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral("第3行的权重"))) << dlg.ErrorText().toStdString();
        EXPECT_TRUE(so.Weights.empty());
    }
}

// Covers the keyboard paths, clipboard paste and the Delete key, along with the rule that row 0
// keeps its headings whatever is pasted or selected.
TEST(AskSourceSeries, PasteOfASpreadsheetBlockGrowsTheSheetAndDeleteClears) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    const int initialRows = dlg.Sheet()->rowCount();
    // 60 rows as a spreadsheet copies them (tabs, CR LF), first row with the survey columns.
    QString block;
    for (int i = 0; i < 60; ++i) {
        // Row i carries year 1950 + i and value 100 + 10i, so the last one is 2009 with 690.
        block += QStringLiteral("%1\t%2").arg(1950 + i).arg(100 + 10 * i);
        if (i == 0)
            block += QStringLiteral("\t100\t1");
        block += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(block);
    dlg.Sheet()->setCurrentCell(1, 0);
    // The key events are meant for the sheet, and the paste starts at its current cell, so both
    // are set before the shortcut is sent.
    dlg.Sheet()->setFocus();
    QTest::keySequence(dlg.Sheet(), QKeySequence::Paste);
    // One heading row plus 60 data rows make 61, so a count above that leaves at least one empty
    // row below the pasted block for further typing.
    EXPECT_GT(dlg.Sheet()->rowCount(), 60 + 1);
    EXPECT_GE(dlg.Sheet()->rowCount(), initialRows);
    EXPECT_EQ(dlg.Sheet()->CellText(60, 1), QStringLiteral("690"));
    EXPECT_EQ(dlg.Sheet()->CellText(1, 2), QStringLiteral("100"));
    ASSERT_TRUE(dlg.Calculate());
    // Exactly 60: the line end after the last row does not add an empty record.
    EXPECT_EQ(dlg.Grid()->rowCount(), 60);
    // The surveyed group of one takes the largest value, 690 from the bottom of the sheet,
    // although the period and count were pasted beside the first row.
    EXPECT_EQ(dlg.Grid()->item(0, TdlgAskSourceSeries::rcGroup)->text(), QStringLiteral("1"));

    // Comma-separated text pastes at the current cell; row 0 keeps its headings.
    dlg.Sheet()->setCurrentCell(0, 1);
    dlg.Sheet()->PasteText(QStringLiteral("7,8\n9,10\n"));
    EXPECT_EQ(dlg.Sheet()->CellText(0, 1), QStringLiteral("系列*"));
    EXPECT_EQ(dlg.Sheet()->CellText(1, 1), QStringLiteral("7"));
    EXPECT_EQ(dlg.Sheet()->CellText(2, 2), QStringLiteral("10"));
    EXPECT_TRUE(dlg.Modified());

    // Delete empties the selection but never the headings.
    dlg.Sheet()->clearSelection();
    // The range covers the heading row and data rows 1 to 3 in the first two columns. Row 4 lies
    // just outside it and keeps 100 + 10 * 3 = 130.
    dlg.Sheet()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 3, 1), true);
    QTest::keyClick(dlg.Sheet(), Qt::Key_Delete);
    EXPECT_EQ(dlg.Sheet()->CellText(0, 0), QStringLiteral("年份"));
    EXPECT_EQ(dlg.Sheet()->CellText(1, 1), QString());
    EXPECT_EQ(dlg.Sheet()->CellText(3, 0), QString());
    EXPECT_EQ(dlg.Sheet()->CellText(4, 1), QStringLiteral("130"));
}

// A paste says what it wrote. A copied heading line is left out; a block pasted over a larger
// selection replaces all of it; a block shorter than the data it lands on says how much is left below.
TEST(AskSourceSeries, PasteReplacesTheSelectionAndCountsItsRows) {
    // Builds tab-separated lines of consecutive years with values rising from 1000. The values do
    // not depend on the starting year, so the labels are what distinguishes one block from
    // another.
    const auto column = [](int from, int count) {
        QString block;
        for (int i = 0; i < count; ++i)
            block += QStringLiteral("%1\t%2\n").arg(from + i).arg(1000 + i);
        return block;
    };
    // The sheet holds 51 rows before each paste. Fifty new rows leave the old row 51 below them,
    // so 51 values are read and one is reported as stale. With all 51 rows selected, the row not
    // covered is emptied, which leaves 50 values and nothing stale.
    const struct {
        const char* What;
        QString Block;
        bool SelectAll;   // the 51 rows of the two columns selected before pasting
        int Rows, Values; // Values 0: the sheet is refused
        bool Header;
        int StaleBelow;
    } rows[] = {
        {"a heading line", QStringLiteral("年份\t洪峰流量\n") + column(1960, 50), false, 50, 51, true, 1},
        {"50 rows over 51 selected", column(1960, 50), true, 50, 50, false, 0},
        {"50 rows over 51, one cell selected", column(1960, 50), false, 50, 51, false, 1},
        // A single line is data, not a heading: its text is refused where a number belongs.
        {"a lone line of text", QStringLiteral("year\tpeak\n"), false, 1, 0, false, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        dlg.Sheet()->setCurrentCell(1, 0);
        dlg.Sheet()->PasteText(column(1900, 51));
        dlg.Sheet()->clearSelection();
        // The selection left by the first paste is dropped and the start cell set again; otherwise
        // the second paste could replace more than the row under test intends.
        dlg.Sheet()->setCurrentCell(1, 0);
        if (row.SelectAll)
            dlg.Sheet()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 51, 1), true);
        const TPasteTable::TPasteResult r = dlg.Sheet()->PasteText(row.Block);
        EXPECT_EQ(r.Rows, row.Rows);
        EXPECT_EQ(r.FirstRow, 1);
        EXPECT_EQ(r.Header, row.Header);
        EXPECT_EQ(r.StaleBelow, row.StaleBelow);
        // isHidden is asked instead of !isVisible, because a child of a dialog that was never
        // shown is not visible whatever its own state.
        EXPECT_FALSE(dlg.lblPasteInfo->isHidden());
        EXPECT_TRUE(dlg.lblPasteInfo->text().contains(QStringLiteral("已粘贴 %1 行").arg(row.Rows)))
            << dlg.lblPasteInfo->text().toStdString();
        // Compares two booleans, so the note about rows left below has to appear when there are
        // some and be absent when there are none.
        EXPECT_EQ(dlg.lblPasteInfo->text().contains(QStringLiteral("下面还有")), row.StaleBelow > 0);
        TObservedSeries series;
        if (row.Values == 0) {
            EXPECT_FALSE(dlg.ReadSheet(series));
            continue;
        }
        ASSERT_TRUE(dlg.ReadSheet(series)) << dlg.ErrorText().toStdString();
        EXPECT_EQ(int(series.Values.size()), row.Values);
        EXPECT_EQ(series.Values.front().X, 1000);
        // The label tells the blocks apart: both start with the value 1000, but the old one
        // started in 1900.
        EXPECT_EQ(series.Values.front().Label, "1960");
    }
}

// A cleared row is passed over, rows can be deleted, and a year without its value is refused.
TEST(AskSourceSeries, BlankRowsArePassedOverAndRowsCanBeDeleted) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    TypeExample(dlg, false);
    // Row 5 is 1994 with 500. Year and value are both cleared, since a year left alone would be
    // refused.
    dlg.Sheet()->SetCellText(5, 0, QString());
    dlg.Sheet()->SetCellText(5, 1, QString());
    TObservedSeries series;
    ASSERT_TRUE(dlg.ReadSheet(series));
    EXPECT_EQ(series.Values.size(), 9u) << "the values below the cleared row count";
    EXPECT_EQ(series.Values.back().Label, "1999");

    // "删除行" removes the rows of the selection; the rest moves up.
    QAction* deleteRows = dlg.Sheet()->findChild<QAction*>(QStringLiteral("actDeleteRows"));
    ASSERT_NE(deleteRows, nullptr);
    EXPECT_TRUE(dlg.Sheet()->actions().contains(deleteRows)) << "on the sheet's context menu";
    dlg.Sheet()->clearSelection();
    // The selection covers column 1 alone, yet whole rows go: the year 1992 moves up to row 1. The
    // heading in the selection is skipped.
    dlg.Sheet()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 2, 1), true); // a heading, rows 1-2
    deleteRows->trigger();
    EXPECT_EQ(dlg.Sheet()->CellText(0, 0), QStringLiteral("年份")) << "the headings stay";
    EXPECT_EQ(dlg.Sheet()->CellText(1, 0), QStringLiteral("1992"));
    ASSERT_TRUE(dlg.ReadSheet(series));
    // 1992, 1993 and 1995 to 1999 remain. The same series object is read into again, so the count
    // also shows that ReadSheet replaces its contents instead of adding to them.
    EXPECT_EQ(series.Values.size(), 7u);

    // The cleared row is now row 3, between 1993 and 1995, so row 4 is the year 1995.
    dlg.Sheet()->SetCellText(4, 1, QString()); // a year whose value was cleared
    EXPECT_FALSE(dlg.ReadSheet(series));
    EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral("第4行有年份“1995”而没有数值")))
        << dlg.ErrorText().toStdString();
}

// The hook stands in for the modal loop, which would otherwise wait for a user. It fills and
// closes the dialog, and Execute turns the outcome into its own code: 1 for accepted, 2 for
// rejected.
TEST(AskSourceSeries, ExecuteUsesTheCaptionAndReportsTheModalResult) {
    TSourceSeries so;
    TMatchLineType type = mltLogP3;
    QString caption;
    TdlgAskSourceSeries::SetShowModalHook([&](TdlgAskSourceSeries& dlg) {
        caption = dlg.windowTitle();
        EXPECT_EQ(dlg.MatchLineType(), mltLogP3);
        TypeExample(dlg, false);
        dlg.accept();
        return dlg.result();
    });
    EXPECT_EQ(TdlgAskSourceSeries::Execute(so, type, QStringLiteral("添加原始系列数据")), 1);
    EXPECT_EQ(caption, QStringLiteral("添加原始系列数据"));
    EXPECT_EQ(type, mltLogP3);
    EXPECT_EQ(so.StatisticsType, mltLogP3);
    EXPECT_EQ(so.Observed.Values.size(), 10u);
    TdlgAskSourceSeries::SetShowModalHook([](TdlgAskSourceSeries& dlg) {
        dlg.reject();
        return dlg.result();
    });
    TSourceSeries other;
    other.Title = "kept";
    TMatchLineType otherType = mltGumbel;
    // 2, not the 0 of QDialog::Rejected: callers compare with Execute's own codes. Neither the
    // series nor the type passed by reference is touched.
    EXPECT_EQ(TdlgAskSourceSeries::Execute(other, otherType, QString()), 2);
    EXPECT_EQ(other.Title, "kept");
    EXPECT_TRUE(other.Observed.Values.empty());
    EXPECT_EQ(otherType, mltGumbel);
    // The hook is static and would stay in force for later calls of Execute, so it is removed at
    // the end.
    TdlgAskSourceSeries::SetShowModalHook({});
}

// The empirical-frequency formula: choosing Hazen moves the frequencies to (m - 0.5) / n and leaves the
// statistics; OK hands the position over with the series, and a dialog opened on a series of another
// position shows it.
TEST(AskSourceSeries, PlottingPositionMovesTheFrequenciesAndIsKept) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    EXPECT_EQ(dlg.cbbPlottingPosition->currentIndex(), 0);
    TypeExample(dlg, false);
    ASSERT_TRUE(dlg.Calculate());
    const QString ex = dlg.edEx->text();
    // Unlike a change of distribution, a change of position marks the dialog as modified, because
    // the frequencies in the grid depend on it. OK therefore computes again before it writes.
    dlg.cbbPlottingPosition->setCurrentIndex(1);
    EXPECT_EQ(dlg.PlottingPosition(), TPlottingPosition::Hazen);
    EXPECT_TRUE(dlg.Modified());
    dlg.show();
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << dlg.ErrorText().toStdString();
    EXPECT_EQ(so.Position, TPlottingPosition::Hazen);
    TTarnChartContent content;
    const TSourcePointSeries& s = Plotted(content, so);
    ASSERT_EQ(s.Count(), 10u);
    // Ten values under Hazen give 5 %, 15 % and so on up to 95 %; the default position would start
    // at 1/11.
    for (int m = 1; m <= 10; ++m)
        EXPECT_NEAR(s.PValues()[m - 1], (m - 0.5) / 10, 1e-15) << m;
    EXPECT_EQ(s.PlottingPosition(), TPlottingPosition::Hazen);
    EXPECT_EQ(dlg.edEx->text(), ex);

    TdlgAskSourceSeries again;
    TSourceSeries cunnane;
    cunnane.Position = TPlottingPosition::Cunnane;
    again.SetRefSeries(cunnane, mltP3);
    EXPECT_EQ(again.PlottingPosition(), TPlottingPosition::Cunnane);
    EXPECT_EQ(again.cbbPlottingPosition->currentText(), QStringLiteral("Cunnane"));
    // Index 0 is Weibull. The series came in with Cunnane, so the last check shows that OK
    // overwrites the position the object brought along.
    again.cbbPlottingPosition->setCurrentIndex(0);
    TypeExample(again, false);
    again.show();
    QTest::mouseClick(again.btnOK, Qt::LeftButton);
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(cunnane.Position, TPlottingPosition::Weibull);
}

// The sample treatment: independent samples plot the worked example's two floods at 1/51 and 2/51 and
// the record at 3/11 ... 10/11, the statistics unchanged; OK hands the treatment over with the series
// and a dialog opened on a series of another treatment shows it. Labels that are not years are refused
// with the reason.
TEST(AskSourceSeries, SampleTreatmentMovesTheFrequenciesAndIsKept) {
    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    EXPECT_EQ(dlg.cbbSampleTreatment->currentIndex(), 0);
    EXPECT_EQ(dlg.cbbSampleTreatment->count(), 3);
    TypeExample(dlg, true);
    ASSERT_TRUE(dlg.Calculate());
    const QString ex = dlg.edEx->text();
    // The indexes are 0 for Unified, 1 for Independent and 2 for HirschStedinger. The change makes
    // a new computation due, which OK carries out.
    dlg.cbbSampleTreatment->setCurrentIndex(1);
    EXPECT_EQ(dlg.SampleTreatment(), TSampleTreatment::Independent);
    EXPECT_TRUE(dlg.Modified());
    dlg.show();
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << dlg.ErrorText().toStdString();
    EXPECT_EQ(so.Treatment, TSampleTreatment::Independent);
    EXPECT_EQ(so.Position, TPlottingPosition::Weibull);
    TTarnChartContent content;
    const TSourcePointSeries& s = Plotted(content, so);
    ASSERT_EQ(s.Count(), 10u);
    EXPECT_NEAR(s.PValues()[0], 1. / 51, 1e-15);
    EXPECT_NEAR(s.PValues()[1], 2. / 51, 1e-15);
    // The eight remaining values keep their rank within the whole ten-year record, so rank 3 plots
    // at 3/11 = 27.27 %. The unified treatment would put it at 14.60 %.
    for (int m = 3; m <= 10; ++m)
        EXPECT_NEAR(s.PValues()[m - 1], m / 11., 1e-15) << m;
    EXPECT_EQ(s.SampleTreatment(), TSampleTreatment::Independent);
    EXPECT_EQ(dlg.edEx->text(), ex);

    TdlgAskSourceSeries again;
    TSourceSeries hs;
    hs.Treatment = TSampleTreatment::HirschStedinger;
    again.SetRefSeries(hs, mltP3);
    EXPECT_EQ(again.SampleTreatment(), TSampleTreatment::HirschStedinger);
    EXPECT_EQ(again.cbbSampleTreatment->currentIndex(), 2);
    again.cbbSampleTreatment->setCurrentIndex(1);
    TypeExample(again, true);
    // Replaces the year 1992 by a text. Such a label is acceptable as such; it is the independent
    // treatment that has to read it as a year.
    again.Sheet()->SetCellText(3, 0, QStringLiteral("大水年"));
    EXPECT_FALSE(again.Calculate());
    EXPECT_TRUE(again.ErrorText().contains(QStringLiteral("独立样本法"))) << again.ErrorText().toStdString();
    EXPECT_TRUE(again.ErrorText().contains(QStringLiteral("is not a year")))
        << again.ErrorText().toStdString();
    // Back to the unified treatment, which does not need years: the same sheet is now accepted
    // with its text label.
    again.cbbSampleTreatment->setCurrentIndex(0);
    again.show();
    QTest::mouseClick(again.btnOK, Qt::LeftButton);
    ASSERT_EQ(again.result(), QDialog::Accepted) << again.ErrorText().toStdString();
    EXPECT_EQ(hs.Treatment, TSampleTreatment::Unified);
}

// A group's perception threshold, typed in its own column, goes with its group; none when the cell is empty.
TEST(AskSourceSeries, ThresholdsGoWithTheirGroups) {
    // 700.5 lies between 950, the smaller flood of the group, and 600, the largest value outside
    // it, so the stated threshold passes the checks.
    for (const bool stated : {false, true}) {
        TdlgAskSourceSeries dlg;
        TSourceSeries so;
        dlg.SetRefSeries(so, mltP3);
        TypeExample(dlg, true);
        if (stated)
            dlg.Sheet()->SetCellText(1, scSurveyThreshold, QStringLiteral("700.5"));
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << dlg.ErrorText().toStdString();
        ASSERT_EQ(so.Observed.Surveys.size(), 1u);
        EXPECT_EQ(so.Observed.Surveys[0].Threshold, stated ? std::optional<double>(700.5) : std::nullopt);
        TTarnChartContent content;
        // Without any threshold the plotted series reports an empty list, not a list with one
        // empty entry per group.
        EXPECT_EQ(Plotted(content, so).Thresholds(),
                  stated ? std::vector<std::optional<double>>{700.5} : std::vector<std::optional<double>>{});
    }
}

// Import CSV… reads the file with tarn-cli's reader: its values replace the sheet's, the survey columns
// stay; a file the reader refuses changes nothing and names its line.
TEST(AskSourceSeries, ImportCsvReadsTheFileAsTarnCliDoes) {
    // Supplies the file name that the import button would otherwise ask the user for.
    tarn::test::TPrompterScope prompter;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // An expectation, because ASSERT_TRUE returns void and this lambda returns the path. The
        // file is closed when f goes out of scope, so its contents are on disk before the path is
        // used.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    const QString good = write("peaks.csv", "year,peak\n2001,850\n2002,1200\n2003,430.5\n2004,610\n");
    const QString bad = write("bad.csv", "year,peak\n2001,850\nx,7y\n");
    // The thousands commas split each number in two, so the rows have two fields under a heading
    // of one. The reader refuses the file instead of guessing.
    const QString commas = write("commas.csv", "peak\n1,200\n2,340\n");

    TdlgAskSourceSeries dlg;
    TSourceSeries so;
    dlg.SetRefSeries(so, mltP3);
    TypeExample(dlg, true); // ten values and a surveyed group
    const QString survey = dlg.Sheet()->CellText(1, 2);
    ASSERT_FALSE(survey.isEmpty());

    for (const QString& refused : {bad, commas}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_FALSE(dlg.ImportCsv(refused));
        EXPECT_TRUE(dlg.ErrorText().contains(QFileInfo(refused).fileName())) << dlg.ErrorText().toStdString();
        EXPECT_EQ(dlg.Sheet()->CellText(10, 1), QStringLiteral("250")) << "nothing of the sheet changed";
    }
    EXPECT_TRUE(dlg.ErrorText().contains(QStringLiteral(":2:"))) << dlg.ErrorText().toStdString();

    prompter->FileNames.push_back(good);
    dlg.btnImport->click();
    EXPECT_EQ(dlg.ErrorText(), QString());
    EXPECT_TRUE(dlg.lblPasteInfo->text().contains(QStringLiteral("4")))
        << dlg.lblPasteInfo->text().toStdString();
    TObservedSeries series;
    ASSERT_TRUE(dlg.ReadSheet(series)) << dlg.ErrorText().toStdString();
    // Four values, not ten: the import also empties the old rows 5 to 10, which the file does not
    // reach.
    ASSERT_EQ(series.Values.size(), 4u);
    EXPECT_EQ(series.Values[1].Label, "2002");
    EXPECT_EQ(series.Values[2].X, 430.5);
    EXPECT_EQ(dlg.Sheet()->CellText(1, 2), survey) << "the survey columns stay";
    // The title box was blank until now; the import fills it with the file name without its
    // extension.
    EXPECT_EQ(dlg.edTitle->text(), QStringLiteral("peaks"));
}
