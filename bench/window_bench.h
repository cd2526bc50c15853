// For the benchmarks that drive the window: the window shown, with the largest plan's
// inputs typed into panel 1 (100000 at 5 % over 2730.4 years, 32765 monthly instalments).
#pragma once

#include "ui/main_window.h"

#include <QLineEdit>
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
