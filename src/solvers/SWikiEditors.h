#pragma once
// The editors and edit actions of TSWikiSolver (SWikiSolver.h).
//
// An editor holds the articles (population members) it edits this generation, makes edited copies of
// them and runs its list of actions on each copy in turn; the actions consult the reference articles,
// the whole population ordered best first.
//
// TDEModifyAction, with R the reference articles (n of them) and x the article being edited:
//   r1 := RandomRange(0, n − 1); r2 likewise, redrawn until it differs (the worst article is never a
//   donor); CR := N(0.5, 0.15); s := U once for the article; per variable: d := R[r1] − R[r2]; when
//   U < CR: F := N(0.5, 0.3), and s < 0.5: x += F·d; 0.5 <= s < 0.6: x := R[0] + F·d;
//   s >= 0.6: x += F·d + K·(R[0] − x) with K := N(0.5, 0.3) drawn after F. No variable is forced.
// TGaussRandomAction: p := N(0.5, 0.15); per variable, when U < p: x := R[0] + N(0, 1) (a unit
//   deviation in the variable's own units).
// Both read values as they stand; nothing is clamped here (the solver clamps before evaluating).
#include <memory>
#include <vector>

#include "optimisation/OptimizeImpl.h"

namespace tarn::swiki {

class IEditor {
  public:
    virtual ~IEditor() = default;
    virtual ISolutionSetPtr GetOrigArticles() const = 0;
    virtual ISolutionSetPtr GetEditArticles() const = 0;
    virtual ISolutionSetPtr GetRefArticles() const = 0;
    virtual ISolutionPtr GetCurrentEditArticle() const = 0;
    virtual void Edit() = 0;
};
using IEditorPtr = std::shared_ptr<IEditor>;

class IEditAction {
  public:
    virtual ~IEditAction() = default;
    // Changes the variables of editor.GetCurrentEditArticle() in place.
    virtual void Apply(IEditor& editor) = 0;
};
using IEditActionPtr = std::shared_ptr<IEditAction>;

class TEditAction : public IEditAction {};

class TGaussRandomAction : public TEditAction {
  public:
    void Apply(IEditor& editor) override;
};

class TDEModifyAction : public TEditAction {
  public:
    // Starting values only: Apply draws both afresh before reading them.
    TDEModifyAction(double F, double CR) : _F(F), _CR(CR) {}
    void Apply(IEditor& editor) override;

  private:
    double _F;
    double _CR;
};

class TEditor : public IEditor {
  public:
    explicit TEditor(std::vector<IEditActionPtr> actions);

    ISolutionSetPtr GetOrigArticles() const override { return _OrigArticles; }
    ISolutionSetPtr GetEditArticles() const override { return _EditArticles; }
    ISolutionSetPtr GetRefArticles() const override { return _RefArticles; }
    ISolutionPtr GetCurrentEditArticle() const override { return _currentEditArticle; }
    // _EditArticles := clones of _OrigArticles; the references sorted best first; every action in
    // order on every copy, each copy marked not evaluated.
    void Edit() override;

  private:
    std::vector<IEditActionPtr> _actions;
    ISolutionSetPtr _OrigArticles;
    ISolutionSetPtr _EditArticles;
    ISolutionSetPtr _RefArticles;
    ISolutionPtr _currentEditArticle;
};

} // namespace tarn::swiki
