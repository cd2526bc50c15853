// The print preview: the plan's pages exactly as they will print, under a toolbar that
// fits them to the width or the height of the dialog, zooms, turns the pages, sets up
// the page and prints.
//
// The pages are laid out once (print/plan_pages.h) and each is painted only while it is
// in view, so that the largest plan (547 pages) opens at once and holds little memory.
#pragma once

#include "calc/plan.h"
#include "print/plan_print.h"

#include <QDialog>

#include <memory>
#include <string>
#include <string_view>

class QLabel;
class QPrinter;
class QSpinBox;

namespace print {
class PlanPages;
}

namespace widgets {

class PagesView;

class PlanPreview : public QDialog {
    Q_OBJECT

public:
    // Pages of the paper set for `printer`, which the dialog's page set-up may change,
    // in the style given.
    PlanPreview(QPrinter &printer, std::shared_ptr<const loan::Plan> plan, print::PrintStyle style,
                QWidget *parent = nullptr);
    ~PlanPreview() override;

    // True when the dialog was closed by its print button: the plan is to be printed.
    bool PrintAsked() const { return printAsked_; }
    int PageCount() const;
    // The page in the middle of the view, counted from 1.
    int PageShown() const;

signals:
    // A page (counted from 1) has just been painted in the view.
    void PagePainted(int page);

private:
    void LayOut();
    void SetUpPage();
    void ShowPageNumber();

    QPrinter &printer_;
    std::shared_ptr<const loan::Plan> plan_;
    print::PrintStyle style_;
    std::unique_ptr<print::PlanPages> pages_;
    PagesView *view_;
    QSpinBox *pageNumber_;
    QLabel *pageCount_;
    bool printAsked_ = false;
};

} // namespace widgets
