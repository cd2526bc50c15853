// For the benchmarks that drive the window: the window shown, with the largest plan's
// inputs typed into panel 1 (100000 at 5 % over 2730.4 years, 32765 monthly instalments).
#pragma once

#include "ui/main_window.h"
#include "widgets/schedule_grid.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

// False, with the benchmark told why, when the window did not open.
inline bool ShowWithLargestPlanInputs(ui::MainWindow &form, benchmark::State &state) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        state.SkipWithError("the window did not open");
        return false;
    }
    form.findChild<QLineEdit *>("amountBox1")->setText("100000");
    form.findChild<QLineEdit *>("rateBox1")->setText("5");
    form.findChild<QLineEdit *>("yearsBox1")->setText("2730.4");
    return true;
}

// The rows of the largest plan's grid: the instalments, the header and the empty row.
inline constexpr int kLargestPlanRows = 32765 + 2;

// Times the largest plan shown by panel 1: from the click on the monthly button to a
// grid that holds every row and has been painted.
inline void TimeLargestPlanShown(benchmark::State &state) {
    ui::MainWindow form;
    if (!ShowWithLargestPlanInputs(form, state)) {
        return;
    }
    auto *years = form.findChild<QLineEdit *>("yearsBox1");
    auto *button = form.findChild<QPushButton *>("monthlyButton1");
    auto *grid = form.findChild<widgets::ScheduleGrid *>("scheduleGrid1");
    bool trailingZero = false;
    for (auto _ : state) {
        // Editing the years empties the grid, as it stands before a user's click.
        years->setText(trailingZero ? "2730.40" : "2730.4");
        trailingZero = !trailingZero;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        grid->viewport()->repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (grid->RowCount() != kLargestPlanRows) {
            state.SkipWithError("the largest plan was not shown");
        }
    }
}
