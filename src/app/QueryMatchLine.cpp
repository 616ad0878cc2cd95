/*
 * Converts frequencies in per cent to design values and back, on the curve whose parameters
 * SetRefProperties() loads. The user types into columns 0 and 2 of a sheet, and Calculate() writes
 * the results into columns 1 and 3, from row 1 down to the first blank input. SetBand() reveals
 * further columns for the interval limits, which Calculate() then fills as well. Both setters
 * therefore come before Calculate(), which runs only on request, not on each edit. Paste and
 * Delete are caught by the event filter and touch only the input cells.
 */
#include "app/QueryMatchLine.h"

#include <QLabel>

#include "app/TableCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/WidgetMakers.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn {

namespace {

// One hook shared by all instances of the dialog; while it is empty, ShowModal() runs the real
// modal loop.
TdlgQueryMatchLine::TShowModalHook& ShowModalHook() {
    static TdlgQueryMatchLine::TShowModalHook hook;
    return hook;
}

// The sheet's default content: headings, then the frequencies most asked for, in per cent.
const char* const Headings[TdlgQueryMatchLine::SheetColumns] = {
    QT_TRANSLATE_NOOP("tarn::TdlgQueryMatchLine", "频率(%)*"),
    QT_TRANSLATE_NOOP("tarn::TdlgQueryMatchLine", "->设计值"),
    QT_TRANSLATE_NOOP("tarn::TdlgQueryMatchLine", "设计值*"),
    QT_TRANSLATE_NOOP("tarn::TdlgQueryMatchLine", "->频率(%)")};
// These 13 texts go into rows 1 to 13 of column 0, so SheetRows has to leave room for them below
// the heading.
const char* const DefaultFrequencies[] = {"1",  "2",  "5",  "10", "20", "25", "50",
                                          "75", "80", "90", "95", "98", "99"};

// A cell's number: the whole text, blanks around it ignored, as a finite real in the C locale.
bool ParseCell(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

QString ShortestText(double value) {
    return QString::fromStdString(FormatGeneral(value));
}

// The single rule for where the user may write; the edit flags, paste and Delete all go by it.
bool IsInputColumn(int column) {
    return column == 0 || column == 2;
}

} // namespace

TdlgQueryMatchLine::TdlgQueryMatchLine(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgQueryMatchLine"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);

    auto* top = new QHBoxLayout;
    auto readOnlyBox = [this, top](const QString& caption) {
        top->addWidget(new QLabel(caption, this));
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFixedWidth(62);
        top->addWidget(edit);
        return edit;
    };
    edEx = readOnlyBox(QStringLiteral("Ex:"));
    edCv = readOnlyBox(QStringLiteral("Cv:"));
    edCs_Cv = readOnlyBox(QStringLiteral("Cs/Cv:"));
    top->addStretch(1);
    btnCalc = new QPushButton(tr("进行计算(&P)"), this);
    // Buttons in a QDialog are auto-default, so without this the button would take the Enter key
    // from OK whenever it had the focus.
    btnCalc->setAutoDefault(false);
    top->addWidget(btnCalc);

    FSheet = new QTableWidget(SheetRows, SheetColumns + LimitColumns, this);
    // The limit columns exist from the start but stay hidden until SetBand() supplies something to
    // show in them.
    for (int c = SheetColumns; c < SheetColumns + LimitColumns; ++c)
        FSheet->setColumnHidden(c, true);
    FSheet->setObjectName(QStringLiteral("sheet"));
    FSheet->horizontalHeader()->setVisible(false);
    FSheet->verticalHeader()->setVisible(false);
    FSheet->verticalHeader()->setDefaultSectionSize(25);
    // Stretching shares the fixed width among the visible columns, so the limit columns fit in
    // without a horizontal scroll bar.
    FSheet->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FSheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FSheet->setFixedSize(351, 313);
    FSheet->installEventFilter(this);
    EnableBlockCopy(FSheet);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = new QPushButton(tr("确定(&O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("取消(&C)"), this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addLayout(top);
    layout->addWidget(FSheet);
    lblReport = new QLabel(this);
    lblReport->setObjectName(QStringLiteral("lblReport"));
    lblReport->setWordWrap(true);
    lblReport->setFixedWidth(351);
    lblReport->setStyleSheet(QStringLiteral("color:#B00000;"));
    lblReport->setVisible(false);
    layout->addWidget(lblReport);
    layout->addLayout(bottom);
    // The dialog follows its layout's size hint, so it grows when the report label appears and
    // shrinks when it is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadDefaultSheet();
    FSheet->setCurrentCell(1, 1);
    FModified = false;

    // Connected after the default sheet is filled, so that filling does not count as an edit. The
    // signal also fires for text set by code, including the results of Calculate().
    connect(FSheet, &QTableWidget::itemChanged, this, [this] { FModified = true; });
    connect(btnCalc, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgQueryMatchLine::LoadDefaultSheet() {
    FSheet->clearContents();
    for (int c = 0; c < SheetColumns; ++c) {
        // Creates the item if it is absent, so item(0, c) below is not null.
        SetCellText(0, c, tr(Headings[c]));
        QFont bold = FSheet->font();
        bold.setBold(true);
        FSheet->item(0, c)->setFont(bold);
    }
    int row = 1;
    for (const char* f : DefaultFrequencies)
        SetCellText(row++, 0, QString::fromLatin1(f));
}

QString TdlgQueryMatchLine::CellText(int row, int column) const {
    const QTableWidgetItem* item = FSheet->item(row, column);
    // A cell that was never written has no item and reads as empty.
    return item ? item->text() : QString();
}

// Flags are set only when the item is created; later calls change the text alone, so a heading
// keeps its bold font.
void TdlgQueryMatchLine::SetCellText(int row, int column, const QString& text) {
    QTableWidgetItem* item = FSheet->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // Headings and results are the sheet's own: the user types only into the input columns.
        if (row == 0 || !IsInputColumn(column))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        FSheet->setItem(row, column, item);
    }
    item->setText(text);
}

// Keeps the address of the object in _so, so the object must outlive any use of that pointer. A
// parameter that is absent or not a number reads as 0, and an absent or unknown curve type becomes
// mltP3.
void TdlgQueryMatchLine::SetRefProperties(nlohmann::ordered_json& _prop) {
    _so = &_prop;
    auto real = [&](const char* key) {
        const auto it = _prop.find(key);
        // The type is checked first because get<double>() throws on a string.
        return it != _prop.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    FEx = real("Ex");
    FCv = real("Cv");
    FCs_Cv = real("Cs_Cv");
    const auto type = _prop.find("MatchLineType");
    const int ordinal =
        type != _prop.end() && type->is_string() ? StrToMatchLineType(type->get<std::string>()) : -1;
    FMatchLineType = ordinal >= 0 ? TMatchLineType(ordinal) : mltP3;
    edEx->setText(ShortestText(FEx));
    edCv->setText(ShortestText(FCv));
    edCs_Cv->setText(ShortestText(FCs_Cv));
}

void TdlgQueryMatchLine::SetBand(const TConfidenceBand& band) {
    FBand = band;
    // The level is a fraction shown in per cent with up to four significant digits: 0.95 becomes
    // "95".
    const QString level = QString::number(band.Level() * 100, 'g', 4);
    SetCellText(0, SheetColumns, tr("->下限(%1 %)").arg(level));
    SetCellText(0, SheetColumns + 1, tr("->上限(%1 %)").arg(level));
    for (int c = SheetColumns; c < SheetColumns + LimitColumns; ++c) {
        QFont bold = FSheet->font();
        bold.setBold(true);
        FSheet->item(0, c)->setFont(bold);
        FSheet->setColumnHidden(c, false);
    }
}

// Counts the cells filled without a gap from row 1. With rows 1 to 3 filled, row 4 blank and row 5
// filled the answer is 3, so row 5 is not calculated.
int TdlgQueryMatchLine::FilledRows(int column) const {
    int n = 0;
    while (n + 1 < FSheet->rowCount() && !CellText(n + 1, column).trimmed().isEmpty())
        ++n;
    return n;
}

void TdlgQueryMatchLine::Calculate() {
    // A cell that is not a number is named below the sheet (row and text) and its result left empty;
    // the other rows are calculated all the same.
    QStringList unread;
    auto refuse = [&](int row, int column, int output) {
        // The heading loses its asterisk, and long cell text is cut to 30 characters. Heading and
        // cell text go in through one arg() call, so a "%1" typed by the user is not taken for a
        // placeholder.
        unread << tr("第%1行“%2”列的“%3”")
                      .arg(row)
                      .arg(tr(Headings[column]).remove(QLatin1Char('*')),
                           CellText(row, column).trimmed().left(30));
        // Removes the result of an earlier calculation, which would no longer belong to the input
        // beside it.
        SetCellText(row, output, QString());
    };
    const int n = FilledRows(0);
    for (int i = 1; i <= n; ++i) {
        double F = 0;
        if (!ParseCell(CellText(i, 0), F)) {
            refuse(i, 0, 1);
            continue;
        }
        try {
            // The sheet holds per cent and the curve function takes a fraction: a cell with 1 is
            // passed as 0.01.
            const double Xp = MatchLineP2Xp(FMatchLineType, F / 100.0, FEx, FCv, FCs_Cv);
            SetCellText(i, 1, ShortestText(RoundHalfEven(Xp, 2)));
        } catch (const std::exception&) {
            // A number the curve function rejects by throwing gets an empty result but, unlike
            // unreadable text, is not named in the report.
            SetCellText(i, 1, QString());
        }
        if (!FBand)
            continue;
        // Has its own try block, so a failure here leaves the design value in column 1 standing.
        // Both limits are cleared together, so one never remains without the other.
        try {
            const TDesignInterval d = FBand->At(F / 100.0);
            SetCellText(i, SheetColumns, ShortestText(RoundHalfEven(d.Lower, 2)));
            SetCellText(i, SheetColumns + 1, ShortestText(RoundHalfEven(d.Upper, 2)));
        } catch (const std::exception&) {
            SetCellText(i, SheetColumns, QString());
            SetCellText(i, SheetColumns + 1, QString());
        }
    }
    const int m = FilledRows(2);
    for (int i = 1; i <= m; ++i) {
        double X = 0;
        if (!ParseCell(CellText(i, 2), X)) {
            refuse(i, 2, 3);
            continue;
        }
        try {
            // The reverse direction: the function returns a fraction, so 0.01 is shown as 1.
            const double P = MatchLineXp2P(FMatchLineType, X, FEx, FCv, FCs_Cv) * 100.0;
            SetCellText(i, 3, ShortestText(RoundHalfEven(P, 1)));
        } catch (const std::exception&) {
            SetCellText(i, 3, QString());
        }
    }
    lblReport->setText(unread.isEmpty() ? QString()
                                        : tr("以下单元格不是数字，未计算：%1").arg(unread.join(tr("；"))));
    lblReport->setVisible(!unread.isEmpty());
    // Has to come last, because each result written above raised the flag again through
    // itemChanged.
    FModified = false;
}

QString TdlgQueryMatchLine::Report() const {
    return lblReport->text();
}

int TdlgQueryMatchLine::ShowModal() {
    // The hook receives the dialog itself and its return value stands in for the result of exec(),
    // so no modal loop is entered.
    if (ShowModalHook())
        return ShowModalHook()(*this);
    return exec();
}

void TdlgQueryMatchLine::SetShowModalHook(TShowModalHook hook) {
    ShowModalHook() = std::move(hook);
}

void TdlgQueryMatchLine::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitHeadingRow(FSheet, 0);
    // Paste and Delete reach the event filter only while the sheet has the focus.
    FSheet->setFocus();
}

bool TdlgQueryMatchLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSheet && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            PasteFromClipboard();
            // Returning true ends the event here, so the table does not handle the key a second
            // time.
            return true;
        }
        if (key->key() == Qt::Key_Delete) { // an open cell editor takes its own keys
            ClearSelectedCells();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgQueryMatchLine::PasteFromClipboard() {
    // A block copied from a spreadsheet: rows separated by line breaks, cells by tabs. It lands at the
    // current cell; cells that fall outside the sheet or on headings and results are skipped.
    QString text = QApplication::clipboard()->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A block usually ends with a line break, which leaves an empty last piece: "1\n2\n" splits
    // into "1", "2" and "". Kept, that piece would blank the cell below the block. An empty
    // clipboard ends up with no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Without a current cell Qt reports -1, and the block then starts at the top left, where its
    // first line falls on the headings and is skipped.
    const int row0 = std::max(FSheet->currentRow(), 0);
    const int col0 = std::max(FSheet->currentColumn(), 0);
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size(); ++c) {
            const int row = row0 + r;
            const int column = col0 + c;
            // Skipped cells still take up their place: "5", "120", "340" pasted at column 0 put 5
            // in column 0 and 340 in column 2, while 120 is dropped. An empty cell in the block
            // clears its target.
            if (row >= 1 && row < FSheet->rowCount() && column < SheetColumns && IsInputColumn(column))
                SetCellText(row, column, cells[c].trimmed());
        }
    }
}

void TdlgQueryMatchLine::ClearSelectedCells() {
    // Only cells that have an item are listed here; the others are empty already.
    for (QTableWidgetItem* item : FSheet->selectedItems())
        if (item->row() >= 1 && IsInputColumn(item->column()))
            item->setText(QString());
}

} // namespace tarn
