// The batch lookup dialog: its default sheet, the calculation of both columns and its failure rules.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QueryMatchLine.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

namespace tarn {
namespace {

using json = nlohmann::ordered_json;

// Builds the parameter object that SetRefProperties takes. The type is passed as free text so that
// tests can also give odd spellings and unknown names.
json CurveObject(double Ex, double Cv, double Cs_Cv, const std::string& type) {
    return {{"Ex", Ex},
            {"Cv", Cv},
            {"Cs_Cv", Cs_Cv},
            {"FormTitle", "频率曲线多值批量互查"},
            {"MatchLineType", type}};
}

// Produces the cell text expected for a computed value. Callers pass 2 decimals for design values
// and 1 for frequencies in percent, and the comparison is then made on text, not on doubles.
QString Expected(double value, int decimals) {
    return QString::fromStdString(FormatGeneral(RoundHalfEven(value, decimals)));
}

// Clears both input columns and writes the given cells from row 1 down.
void FillColumns(TdlgQueryMatchLine& dialog, const std::vector<QString>& frequencies,
                 const std::vector<QString>& values) {
    // Row 0 holds the headings and must survive. Clearing is needed because a new dialog already
    // carries thirteen frequencies, which would otherwise be calculated along with the test's own.
    for (int row = 1; row < dialog.Sheet()->rowCount(); ++row)
        for (int column = 0; column < TdlgQueryMatchLine::SheetColumns; ++column)
            dialog.SetCellText(row, column, QString());
    // Element 0 goes to sheet row 1, so frequencies[2] ends up in row 3. An empty vector leaves
    // its column blank.
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        dialog.SetCellText(int(i) + 1, 0, frequencies[i]);
    for (std::size_t i = 0; i < values.size(); ++i)
        dialog.SetCellText(int(i) + 1, 2, values[i]);
}

TEST(QueryMatchLine, DefaultSheetHoldsTheHeadingsAndThirteenFrequencies) {
    TdlgQueryMatchLine dialog;
    const char* headings[] = {"频率(%)*", "->设计值", "设计值*", "->频率(%)"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(dialog.CellText(0, c), QString::fromUtf8(headings[c]));
    const QStringList frequencies = {"1",  "2",  "5",  "10", "20", "25", "50",
                                     "75", "80", "90", "95", "98", "99"};
    for (int r = 0; r < frequencies.size(); ++r)
        EXPECT_EQ(dialog.CellText(r + 1, 0), frequencies[r]) << "row " << r + 1;
    // The thirteen defaults occupy rows 1 to 13, so row 14 is the first blank one and the place
    // where the frequency column ends.
    EXPECT_TRUE(dialog.CellText(14, 0).isEmpty());
    for (int r = 1; r < 20; ++r)
        for (int c = 1; c < 4; ++c)
            EXPECT_TRUE(dialog.CellText(r, c).isEmpty()) << "row " << r << " column " << c;
    EXPECT_EQ(dialog.Sheet()->currentRow(), 1);
    EXPECT_EQ(dialog.Sheet()->currentColumn(), 1);
    // Two more columns for the confidence limits, hidden until the dialog is given a band.
    EXPECT_EQ(dialog.Sheet()->columnCount(), 6);
    EXPECT_TRUE(dialog.Sheet()->isColumnHidden(4));
    EXPECT_TRUE(dialog.Sheet()->isColumnHidden(5));
    // Filling in the default sheet does not count as a change by the user.
    EXPECT_FALSE(dialog.Modified());
    EXPECT_EQ(dialog.btnCalc->text(), QStringLiteral("进行计算(&P)"));
    EXPECT_TRUE(dialog.btnOK->isDefault());
}

TEST(QueryMatchLine, ReadsTheCurveAndShowsItsParametersInShortestForm) {
    // The type name is matched without regard to case, as MLTGUMBEL shows, and an unknown name
    // falls back to mltP3 instead of failing.
    const struct {
        double Ex, Cv, Cs_Cv;
        const char* Type;
        const char *ExText, *CvText, *Cs_CvText;
        TMatchLineType Expected;
    } rows[] = {
        {1000, 0.5, 3, "mltP3", "1000", "0.5", "3", mltP3},
        {1234.56, 0.375, 2.5, "MLTGUMBEL", "1234.56", "0.375", "2.5", mltGumbel},
        {7.1, 0.25, 2, "mltLogP3", "7.1", "0.25", "2", mltLogP3},
        {500, 0.3, 2, "no such curve", "500", "0.3", "2", mltP3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Type);
        TdlgQueryMatchLine dialog;
        json so = CurveObject(row.Ex, row.Cv, row.Cs_Cv, row.Type);
        dialog.SetRefProperties(so);
        EXPECT_EQ(dialog.edEx->text(), QString::fromLatin1(row.ExText));
        EXPECT_EQ(dialog.edCv->text(), QString::fromLatin1(row.CvText));
        EXPECT_EQ(dialog.edCs_Cv->text(), QString::fromLatin1(row.Cs_CvText));
        EXPECT_TRUE(dialog.edEx->isReadOnly());
        // The curve used is the one named: the 1 % value of the default sheet tells them apart.
        dialog.Calculate();
        // The sheet holds percentages while the curve functions take probabilities, so the 1 in
        // row 1 corresponds to 0.01.
        EXPECT_EQ(dialog.CellText(1, 1),
                  Expected(MatchLineP2Xp(row.Expected, 0.01, row.Ex, row.Cv, row.Cs_Cv), 2));
    }
}

TEST(QueryMatchLine, DefaultSheetOnAPearsonCurveFillsTheDesignValuesOnly) {
    TdlgQueryMatchLine dialog;
    json so = CurveObject(1000, 0.5, 3, "mltP3");
    dialog.SetRefProperties(so);
    // The cell was empty already, so writing an empty text is enough to set the modified flag.
    // That gives the click below a flag to clear.
    dialog.SetCellText(5, 2, QString()); // a change by the user
    EXPECT_TRUE(dialog.Modified());
    QTest::mouseClick(dialog.btnCalc, Qt::LeftButton);
    const double F[] = {1, 2, 5, 10, 20, 25, 50, 75, 80, 90, 95, 98, 99};
    // Larger than any design value here, so the first row passes the falling-order check.
    double previous = 1e300;
    for (int i = 0; i < 13; ++i) {
        const QString text = dialog.CellText(i + 1, 1);
        EXPECT_EQ(text, Expected(MatchLineP2Xp(mltP3, F[i] / 100, 1000, 0.5, 3), 2)) << "row " << i + 1;
        EXPECT_LT(text.toDouble(), previous) << "design values fall as the frequency rises, row " << i + 1;
        previous = text.toDouble();
        // No design values were entered in column 2, so the opposite direction has nothing to
        // compute.
        EXPECT_TRUE(dialog.CellText(i + 1, 3).isEmpty());
    }
    // Cs = 1.5: the 1 % frequency factor of the Pearson III table is 3.33, so about 1000 (1 + 0.5 · 3.33).
    EXPECT_NEAR(dialog.CellText(1, 1).toDouble(), 2665, 3);
    // 50 % is the seventh default frequency, hence row 7. The expected value is 1000 · (1 - 0.12)
    // = 880, and the tolerance of 3 covers the two-digit factor.
    EXPECT_NEAR(dialog.CellText(7, 1).toDouble(), 1000 * (1 + 0.5 * -0.24), 3); // 50 %: factor -0.24
    EXPECT_TRUE(dialog.CellText(14, 1).isEmpty());
    // Calculating clears the flag set above, and writing the results does not set it again.
    EXPECT_FALSE(dialog.Modified());
}

TEST(QueryMatchLine, DesignValueColumnGivesFrequenciesThatRoundTrip) {
    TdlgQueryMatchLine dialog;
    json so = CurveObject(1500, 0.6, 2.5, "mltP3");
    dialog.SetRefProperties(so);
    const double F[] = {1, 10, 50, 90};
    std::vector<QString> values;
    // Seventeen significant digits carry a double through text and back unchanged. The dialog
    // therefore inverts the exact design value, and the frequency comes back as 1, 10, 50 or 90
    // after rounding to one decimal.
    for (double f : F)
        values.push_back(QString::number(MatchLineP2Xp(mltP3, f / 100, 1500, 0.6, 2.5), 'g', 17));
    values.push_back(QStringLiteral("  800  ")); // blanks around a number are no obstacle
    FillColumns(dialog, {}, values);
    dialog.Calculate();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.CellText(i + 1, 3), Expected(F[i], 1)) << "row " << i + 1;
    // MatchLineXp2P returns a probability, and the factor 100 turns it into the percentage shown
    // in the sheet.
    EXPECT_EQ(dialog.CellText(5, 3), Expected(MatchLineXp2P(mltP3, 800, 1500, 0.6, 2.5) * 100, 1));
    EXPECT_TRUE(dialog.CellText(1, 1).isEmpty()) << "an empty frequency column computes nothing";
}

// How far each column gets: the rows of column 1 and of column 3 that hold a result afterwards.
TEST(QueryMatchLine, GapsBadCellsAndFailingRows) {
    // The two columns run independently, and only an empty input cell ends one. With 1, 5, blank,
    // 50 the last frequency is never reached, whereas with 1, 5, abc, 50 it is calculated. The
    // values 0, 150 and -5 are readable numbers outside the open range from 0 to 100, so they fail
    // one by one and the 50 after them still gets its result.
    const struct {
        const char* Name;
        std::vector<QString> Frequencies, Values;
        std::vector<bool> Col1, Col3; // per row 1.., whether it holds a result
    } rows[] = {
        {"a gap ends the frequency column",
         {"1", "5", "", "50"},
         {"900"},
         {true, true, false, false},
         {true}},
        {"a bad frequency is skipped, the rest calculated",
         {"1", "5", "abc", "50"},
         {"900", "1000"},
         {true, true, false, true},
         {true, true}},
        {"a bad design value is skipped, the rest calculated",
         {"1", "5"},
         {"900", "x1", "1000"},
         {true, true},
         {true, false, true}},
        {"a failing frequency empties its cell and goes on",
         {"1", "0", "150", "-5", "50"},
         {},
         {true, false, false, false, true},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TdlgQueryMatchLine dialog;
        json so = CurveObject(1000, 0.5, 3, "mltP3");
        dialog.SetRefProperties(so);
        FillColumns(dialog, row.Frequencies, row.Values);
        // Stale results must not survive in cells the calculation empties or never reaches.
        for (int r = 1; r <= 6; ++r) {
            // Has to come after FillColumns, which blanks the result columns too. Six rows reach
            // past the longest input column, which has five.
            dialog.SetCellText(r, 1, QStringLiteral("old"));
            dialog.SetCellText(r, 3, QStringLiteral("old"));
        }
        dialog.Calculate();
        for (std::size_t i = 0; i < row.Col1.size(); ++i) {
            const QString text = dialog.CellText(int(i) + 1, 1);
            // The marker does not count as a result, so a row expected to be true passes only if
            // Calculate wrote to its cell.
            const bool number = !text.isEmpty() && text != QStringLiteral("old");
            EXPECT_EQ(number, row.Col1[i]) << "column 1 row " << i + 1 << ": " << text.toStdString();
        }
        // Only the rows listed in the table are checked. An empty Col3 checks nothing.
        for (std::size_t i = 0; i < row.Col3.size(); ++i) {
            const QString text = dialog.CellText(int(i) + 1, 3);
            const bool number = !text.isEmpty() && text != QStringLiteral("old");
            EXPECT_EQ(number, row.Col3[i]) << "column 3 row " << i + 1 << ": " << text.toStdString();
        }
    }
}

TEST(QueryMatchLine, CellsThatAreNotNumbersAreNamedWithTheirRow) {
    TdlgQueryMatchLine dialog;
    json so = CurveObject(1000, 0.5, 3, "mltP3");
    dialog.SetRefProperties(so);
    // Both bad cells sit in sheet row 2. The second contains the letter O in place of a zero,
    // which is hard to spot by eye and is why the report quotes the cell text.
    FillColumns(dialog, {"1", "5%", "10"}, {"900", "12O0"});
    dialog.Calculate();
    const QString report = dialog.Report();
    // The row number in the message equals the sheet row, because the headings occupy row 0.
    EXPECT_TRUE(report.contains(QStringLiteral("第2行“频率(%)”列的“5%”"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("第2行“设计值”列的“12O0”"))) << report.toStdString();
    EXPECT_FALSE(dialog.CellText(3, 1).isEmpty()) << "the row after the bad cell is calculated";
    // Corrected cells: the report goes away.
    dialog.SetCellText(2, 0, QStringLiteral("5"));
    dialog.SetCellText(2, 2, QStringLiteral("1200"));
    dialog.Calculate();
    // The second calculation must leave nothing of the first one's messages behind.
    EXPECT_TRUE(dialog.Report().isEmpty());
}

TEST(QueryMatchLine, FailingRowsAreEmptiedNotLeftStale) {
    TdlgQueryMatchLine dialog;
    json so = CurveObject(1000, 0.5, 3, "mltP3");
    dialog.SetRefProperties(so);
    // The two ends of the percentage scale, probabilities 0 and 1, are themselves not accepted.
    FillColumns(dialog, {"0", "100"}, {});
    // Planted after FillColumns, which would erase them. They look like genuine design values, the
    // kind of leftover a user could mistake for the result of 0 % or 100 %.
    dialog.SetCellText(1, 1, QStringLiteral("1234"));
    dialog.SetCellText(2, 1, QStringLiteral("5678"));
    dialog.Calculate();
    EXPECT_TRUE(dialog.CellText(1, 1).isEmpty());
    EXPECT_TRUE(dialog.CellText(2, 1).isEmpty());
}

TEST(QueryMatchLine, PasteFillsInputColumnsFromTheCurrentCell) {
    TdlgQueryMatchLine dialog;
    // Starting in column 0 maps the three tab-separated fields of each line to columns 0, 1 and 2,
    // and the two lines to rows 2 and 3.
    dialog.Sheet()->setCurrentCell(2, 0);
    QApplication::clipboard()->setText(QStringLiteral("3\tjunk\t700\r\n4\tjunk\t800\r\n"));
    QTest::keyClick(dialog.Sheet(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.CellText(2, 0), QStringLiteral("3"));
    EXPECT_EQ(dialog.CellText(3, 0), QStringLiteral("4"));
    EXPECT_EQ(dialog.CellText(2, 2), QStringLiteral("700"));
    EXPECT_EQ(dialog.CellText(3, 2), QStringLiteral("800"));
    // The field aimed at a result column is dropped but still takes up its position, so 700 lands
    // in column 2 and does not slide into column 1.
    EXPECT_TRUE(dialog.CellText(2, 1).isEmpty()) << "results are not typed over";
    EXPECT_EQ(dialog.CellText(1, 0), QStringLiteral("1")) << "rows above the current cell are untouched";
    EXPECT_TRUE(dialog.Modified());
}

TEST(QueryMatchLine, ButtonsCloseWithTheirResults) {
    for (const bool ok : {true, false}) {
        TdlgQueryMatchLine dialog;
        // The dialog must be visible first, or the visibility check below would hold without any
        // click. That check carries the Cancel case, since a new QDialog already has the result
        // Rejected.
        dialog.show();
        QTest::mouseClick(ok ? dialog.btnOK : dialog.btnCancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
} // namespace tarn
