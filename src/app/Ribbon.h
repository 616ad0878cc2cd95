#pragma once
// A small ribbon: a row of tabs, each a page of captioned groups of tool buttons and controls.
// Some tabs belong to a context (a contextual tab set): such a tab is shown only while its
// context is visible. Other parts of the window add their commands through this API.
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tarn {

// One captioned group of a tab. Large buttons take the full height of the group; small items
// (small buttons, labelled controls) stack three to a column.
class TRibbonGroup : public QFrame {
    Q_OBJECT
  public:
    explicit TRibbonGroup(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return FCaptionText; }

    QToolButton* AddLargeButton(QAction* action);
    QToolButton* AddSmallButton(QAction* action);
    // A button that runs its action when clicked and opens a drop-down with its arrow.
    QToolButton* AddSplitButton(QAction* action, QMenu* dropDown, bool large = true);
    // A split button whose drop-down is a panel of controls (it stays open while they are used).
    QToolButton* AddSplitButton(QAction* action, QWidget* panel, bool large = true);
    // A button whose only job is to open a menu.
    QToolButton* AddMenuButton(const QString& text, QMenu* menu, bool large = false);
    // A small item: an optional label and a control on one row.
    QWidget* AddControl(const QString& label, QWidget* control);
    // Ends the current column of small items; the next item starts a new one.
    void NewColumn();
    // A small button beside the caption (for a dialog belonging to the group).
    QToolButton* SetCaptionButton(QAction* action);

    void SetCollapsible(bool value) { FCollapsible = value; }
    bool Collapsible() const { return FCollapsible; }

  private:
    void PlaceSmall(QWidget* item);
    QToolButton* MakeButton(QAction* action, bool large);

    QString FCaptionText;
    QGridLayout* FItems;
    QHBoxLayout* FCaptionRow;
    int FColumn = 0;
    int FRow = 0;
    bool FCollapsible = true;
};

// One page of the ribbon.
class TRibbonTab : public QWidget {
    Q_OBJECT
  public:
    TRibbonTab(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    TRibbonGroup* AddGroup(const QString& caption);
    // The group with this caption, or nullptr.
    TRibbonGroup* Group(const QString& caption) const;
    const QList<TRibbonGroup*>& Groups() const { return FGroups; }

    QString Context() const { return FContext; }
    void SetContext(const QString& context) { FContext = context; }

  private:
    QString FCaption;
    QString FContext;
    QHBoxLayout* FLayout;
    QList<TRibbonGroup*> FGroups;
};

class TRibbon : public QWidget {
    Q_OBJECT
  public:
    explicit TRibbon(QWidget* parent = nullptr);

    TRibbonTab* AddTab(const QString& caption);
    int TabCount() const { return int(FTabs.size()); }
    TRibbonTab* Tab(int index) const { return FTabs.value(index); }
    TRibbonTab* Tab(const QString& caption) const;
    int TabIndex(const TRibbonTab* tab) const { return int(FTabs.indexOf(const_cast<TRibbonTab*>(tab))); }

    int CurrentTab() const;
    void SetCurrentTab(int index);
    // Whether the tab's caption is on the tab bar (false for tabs of a hidden context).
    bool IsTabVisible(int index) const;

    // Contexts: a named, coloured set of tabs shown and hidden together. The name identifies the
    // context; the caption (the name when empty) is what the tab bar shows of it.
    void AddContext(const QString& name, const QColor& color, const QString& caption = {});
    void AttachTabToContext(int tabIndex, const QString& context);
    bool IsContextVisible(const QString& name) const;
    void SetContextVisible(const QString& name, bool visible);
    // Shows the context and selects its first tab.
    void ActivateContext(const QString& name);

  signals:
    void CurrentTabChanged(int index);

  private:
    void UpdateTabBar();
    // The pages' height: the groups', and the scroll bar's below them when a page scrolls.
    void UpdatePageHeight();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTabBar* FTabBar;
    QStackedWidget* FPages;
    QList<TRibbonTab*> FTabs;
    struct TContext {
        QString Name;
        QColor Color;
        bool Visible = false;
        QString Caption;
    };
    QList<TContext> FContexts;
};

} // namespace tarn
