/*
 * Builds the ribbon out of three nested levels: the ribbon holds tabs, a tab holds captioned
 * groups, and a group lays its buttons and controls on a grid filled by a moving row and column.
 * The tab bar, the page stack and the list of tabs run in parallel, so one index names the same
 * tab in all three. The tab bar leads: a change of its current tab, by click or by code, switches
 * the page, refits the height and is then announced. Context visibility is kept in the context
 * list and carried over to the tab bar whenever a context is switched or a tab attached.
 */
#include "app/Ribbon.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tarn {

namespace {
constexpr int SmallRows = 3;
constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
// Height of the pages without a scroll bar; a page that scrolls gets the bar's height on top.
constexpr int PageHeight = 96;
} // namespace

// ------------------------------------------------------------------------------------ group

TRibbonGroup::TRibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent), FCaptionText(caption) {
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("ribbonGroup"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 1);
    outer->setSpacing(1);
    FItems = new QGridLayout;
    FItems->setHorizontalSpacing(3);
    FItems->setVerticalSpacing(1);
    outer->addLayout(FItems, 1);
    FCaptionRow = new QHBoxLayout;
    FCaptionRow->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("ribbonGroupCaption"));
    FCaptionRow->addWidget(label, 1);
    outer->addLayout(FCaptionRow);
}

QToolButton* TRibbonGroup::MakeButton(QAction* action, bool large) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(LargeIconSize, LargeIconSize));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(SmallIconSize, SmallIconSize));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return button;
}

// Does nothing while the current column is still empty, so repeated calls, or a call right after a
// large button, leave no gap in the grid.
void TRibbonGroup::NewColumn() {
    if (FRow > 0) {
        ++FColumn;
        FRow = 0;
    }
}

// Fills a column from the top. With three rows, items one to three take rows 0 to 2; the fourth
// finds FRow at 3 and goes to row 0 of the next column.
void TRibbonGroup::PlaceSmall(QWidget* item) {
    if (FRow >= SmallRows)
        NewColumn();
    FItems->addWidget(item, FRow, FColumn);
    ++FRow;
}

// A large button needs a column to itself. After two small items in column 0 it goes to column 1,
// spanning all three rows, and FColumn ends at 2 with FRow at 0, ready for the next item of either
// size.
QToolButton* TRibbonGroup::AddLargeButton(QAction* action) {
    NewColumn();
    QToolButton* button = MakeButton(action, true);
    FItems->addWidget(button, 0, FColumn, SmallRows, 1);
    ++FColumn;
    return button;
}

QToolButton* TRibbonGroup::AddSmallButton(QAction* action) {
    QToolButton* button = MakeButton(action, false);
    PlaceSmall(button);
    return button;
}

QToolButton* TRibbonGroup::AddSplitButton(QAction* action, QMenu* dropDown, bool large) {
    QToolButton* button = large ? AddLargeButton(action) : AddSmallButton(action);
    button->setMenu(dropDown);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

QToolButton* TRibbonGroup::AddSplitButton(QAction* action, QWidget* panel, bool large) {
    // A widget action keeps the menu open while the user works in the panel.
    auto* menu = new QMenu(this);
    auto* holder = new QWidgetAction(menu);
    // The widget action takes ownership of the panel. The menu owns the action and the group owns
    // the menu, so the panel lives no longer than the group.
    holder->setDefaultWidget(panel);
    menu->addAction(holder);
    return AddSplitButton(action, menu, large);
}

QToolButton* TRibbonGroup::AddMenuButton(const QString& text, QMenu* menu, bool large) {
    auto* action = new QAction(text, this);
    // The button gets its menu through its default action, so the menu has to be on the action
    // before the button is made.
    action->setMenu(menu);
    QToolButton* button = large ? AddLargeButton(action) : AddSmallButton(action);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// Returns the row, not the control: hiding or disabling the result takes the label along. The
// control is reparented to the row and is destroyed with it.
QWidget* TRibbonGroup::AddControl(const QString& label, QWidget* control) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, row);
        text->setBuddy(control);
        layout->addWidget(text);
    }
    control->setParent(row);
    layout->addWidget(control, 1);
    PlaceSmall(row);
    return row;
}

QToolButton* TRibbonGroup::SetCaptionButton(QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(10, 10));
    FCaptionRow->addWidget(button, 0, Qt::AlignRight);
    return button;
}

// ------------------------------------------------------------------------------------ tab

TRibbonTab::TRibbonTab(const QString& caption, QWidget* parent) : QWidget(parent), FCaption(caption) {
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(2, 2, 2, 2);
    FLayout->setSpacing(3);
    // This stretch stays the last item of the layout and takes the spare width, keeping the groups
    // packed to the left.
    FLayout->addStretch(1);
}

TRibbonGroup* TRibbonTab::AddGroup(const QString& caption) {
    auto* group = new TRibbonGroup(caption, this);
    // Inserts just before the closing stretch: the first group finds a count of 1 and goes to
    // index 0, the second finds 2 and goes to index 1.
    FLayout->insertWidget(FLayout->count() - 1, group);
    FGroups.append(group);
    return group;
}

TRibbonGroup* TRibbonTab::Group(const QString& caption) const {
    for (TRibbonGroup* g : FGroups)
        if (g->Caption() == caption)
            return g;
    return nullptr;
}

// ------------------------------------------------------------------------------------ ribbon

TRibbon::TRibbon(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabBar = new QTabBar(this);
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("ribbonPages"));
    FPages->setFixedHeight(PageHeight);
    layout->addWidget(FTabBar);
    layout->addWidget(FPages);
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when it has no current tab; there is no page to show then.
        if (index >= 0) {
            FPages->setCurrentIndex(index);
            UpdatePageHeight();
            emit CurrentTabChanged(index);
        }
    });
}

TRibbonTab* TRibbon::AddTab(const QString& caption) {
    // A page narrower than its groups scrolls sideways instead of squeezing them: squeezed, the labels
    // and boxes were cut ("Return peri") in a window of less than about 1600 pixels in English.
    auto* scroller = new QScrollArea(FPages);
    scroller->setObjectName(QStringLiteral("ribbonPage"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent because setWidget() hands the tab to the scroll area, which owns it
    // from then on.
    auto* tab = new TRibbonTab(caption);
    scroller->setWidget(tab);
    // The scroll bar, when it shows, comes below the groups rather than over their captions.
    scroller->horizontalScrollBar()->installEventFilter(this);
    FTabs.append(tab);
    // The page must be in the stack before its caption joins the tab bar: adding the first caption
    // makes it current at once, and the handler of that change already looks up page 0.
    FPages->addWidget(scroller);
    FTabBar->addTab(caption);
    return tab;
}

// Watches the pages' horizontal scroll bars. The height is refitted through the event queue, after
// the scroll area has finished the layout that showed or hid the bar; resizing the pages in the
// middle of it would re-enter that layout. The event itself is passed on.
bool TRibbon::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(
            this, [this] { UpdatePageHeight(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Looks at the current page alone, so it has to run on a tab change as well as when a bar comes or
// goes. A bar 15 pixels high, for example, makes the pages 96 + 15 = 111.
void TRibbon::UpdatePageHeight() {
    int height = PageHeight;
    if (auto* scroller = qobject_cast<QScrollArea*>(FPages->currentWidget()))
        if (scroller->horizontalScrollBar()->isVisible())
            height += scroller->horizontalScrollBar()->sizeHint().height();
    if (FPages->height() != height)
        FPages->setFixedHeight(height);
}

TRibbonTab* TRibbon::Tab(const QString& caption) const {
    for (TRibbonTab* t : FTabs)
        if (t->Caption() == caption)
            return t;
    return nullptr;
}

int TRibbon::CurrentTab() const {
    return FTabBar->currentIndex();
}

// A request for an index out of range or for a hidden tab is ignored, and the current tab stays.
void TRibbon::SetCurrentTab(int index) {
    if (index >= 0 && index < TabCount() && IsTabVisible(index))
        FTabBar->setCurrentIndex(index);
}

bool TRibbon::IsTabVisible(int index) const {
    return FTabBar->isTabVisible(index);
}

// A context starts hidden. The tab bar is not refreshed here; that happens when a tab is attached
// or a context is switched.
void TRibbon::AddContext(const QString& name, const QColor& color, const QString& caption) {
    FContexts.append({name, color, false, caption.isEmpty() ? name : caption});
}

void TRibbon::AttachTabToContext(int tabIndex, const QString& context) {
    // An index out of range gives a null tab and is ignored.
    if (TRibbonTab* tab = Tab(tabIndex)) {
        tab->SetContext(context);
        UpdateTabBar();
    }
}

bool TRibbon::IsContextVisible(const QString& name) const {
    for (const TContext& c : FContexts)
        if (c.Name == name)
            return c.Visible;
    return false;
}

void TRibbon::SetContextVisible(const QString& name, bool visible) {
    for (TContext& c : FContexts)
        if (c.Name == name)
            c.Visible = visible;
    UpdateTabBar();
}

// The context is shown first because SetCurrentTab() refuses a hidden tab. With no tab attached to
// the context, the current tab stays.
void TRibbon::ActivateContext(const QString& name) {
    SetContextVisible(name, true);
    for (int i = 0; i < TabCount(); ++i)
        if (FTabs[i]->Context() == name) {
            SetCurrentTab(i);
            return;
        }
}

void TRibbon::UpdateTabBar() {
    QList<bool> visible;
    for (int i = 0; i < TabCount(); ++i) {
        const QString context = FTabs[i]->Context();
        // A tab is visible unless a known context says otherwise, so tabs without a context, or
        // with a name not yet added, stay on the bar.
        visible.append(true);
        for (const TContext& c : FContexts)
            if (c.Name == context) {
                visible[i] = c.Visible;
                FTabBar->setTabTextColor(i, c.Color);
                FTabBar->setTabToolTip(i, c.Caption);
            }
    }
    // A current tab about to be hidden falls back to the first visible one (the main tab). This must
    // happen before hiding it: the tab bar itself would move to the neighbouring tab, the help tab.
    const int current = CurrentTab();
    // Decided from the new states, since the bar still holds the old ones. With states true, true,
    // false, false and tab 2 current, tab 0 is selected before tab 2 is hidden. If no tab is to be
    // visible, the selection is left alone.
    if (current >= 0 && current < TabCount() && !visible[current])
        for (int i = 0; i < TabCount(); ++i)
            if (visible[i]) {
                FTabBar->setCurrentIndex(i);
                break;
            }
    for (int i = 0; i < TabCount(); ++i)
        FTabBar->setTabVisible(i, visible[i]);
}

} // namespace tarn
