// The largest plan there can be: what a schedule button asks of the calculation, and
// what the simulations ask of it besides: the TAEG, a hundred prepayments, a hundred
// changes of rate, the Italian plan, the plan year by year. Each of those should take at
// most twice the plain plan's time.
//   build/bench/bench_schedule --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "calc/annual_rates.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <benchmark/benchmark.h>

namespace {

// 100000 at 5 % over 2730.4 years, monthly: 32765 instalments.
loan::PlanRequest largest() {
    loan::PlanRequest request;
    request.amount = "100000";
    request.rate = "5";
    request.years = "2730.4";
    return request;
}

// The same with the bank's costs, whose TAEG differs from the TAE.
loan::PlanRequest largestWithCosts() {
    loan::PlanRequest request = largest();
    request.upfrontCosts = 1500;
    request.costsPerInstalment = 3.5;
    return request;
}

void computeLargest(benchmark::State &state, const loan::PlanRequest &request, std::size_t rows) {
    for (auto _ : state) {
        const loan::Plan plan = loan::ComputePlan(request);
        benchmark::DoNotOptimize(plan.instalments.data());
        if (plan.instalments.size() != rows || !plan.results.taeg) {
            state.SkipWithError("the largest plan was not computed");
        }
    }
}

void largestPlan(benchmark::State &state) {
    computeLargest(state, largest(), 32765);
}
BENCHMARK(largestPlan)->Unit(benchmark::kMillisecond);

// The simulations' plan: its TAEG with costs, in closed form.
void largestPlanTaeg(benchmark::State &state) {
    computeLargest(state, largestWithCosts(), 32765);
}
BENCHMARK(largestPlanTaeg)->Unit(benchmark::kMillisecond);

// The plan, then its TAEG as a plan with prepayments has it: the sum over all the
// instalments, one power per evaluation.
void largestPlanTaegBySum(benchmark::State &state) {
    const loan::PlanRequest request = largestWithCosts();
    for (auto _ : state) {
        const loan::Plan plan = loan::ComputePlan(request);
        std::vector<double> paid(plan.instalments.size() + 1, 0.0);
        for (const loan::Instalment &row : plan.instalments) {
            paid[std::size_t(row.number)] +=
                row.interest + row.principal + request.costsPerInstalment;
        }
        const std::optional<double> taeg =
            loan::RateOfCharge(100000 - request.upfrontCosts, paid, 12, *plan.results.tae / 100);
        benchmark::DoNotOptimize(taeg);
        if (!taeg) {
            state.SkipWithError("no TAEG");
        }
    }
}
BENCHMARK(largestPlanTaegBySum)->Unit(benchmark::kMillisecond);

// A hundred prepayments of 500, one every 300 instalments, each followed by
// instalments recomputed lower; with costs, so the TAEG is solved over every row.
void largestPlan100Prepayments(benchmark::State &state) {
    loan::PlanRequest request = largestWithCosts();
    for (int i = 1; i <= 100; ++i) {
        request.prepayments.push_back({500, 300 * i});
    }
    computeLargest(state, request, 32765 + 100);
}
BENCHMARK(largestPlan100Prepayments)->Unit(benchmark::kMillisecond);

// A hundred changes of rate, one every 300 instalments, up and down around the TAN, each
// recomputing the instalments left; with costs, so both TAEGs are solved, the scenario's
// over every row.
void largestPlan100RateChanges(benchmark::State &state) {
    loan::PlanRequest request = largestWithCosts();
    for (int i = 1; i <= 100; ++i) {
        request.rateChanges.push_back({300 * i, i % 2 == 0 ? 4.5 : 5.5});
    }
    for (auto _ : state) {
        const loan::Plan plan = loan::ComputePlan(request);
        benchmark::DoNotOptimize(plan.instalments.data());
        if (plan.instalments.size() != 32765 || plan.rateSteps.size() != 101 ||
            !plan.results.scenarioTaeg) {
            state.SkipWithError("the plan with rate changes was not computed");
        }
    }
}
BENCHMARK(largestPlan100RateChanges)->Unit(benchmark::kMillisecond);

// The largest Italian plan, with costs: its TAEG is the sum over every instalment.
void largestItalianPlan(benchmark::State &state) {
    loan::PlanRequest request = largestWithCosts();
    request.type = loan::PlanType::Italian;
    computeLargest(state, request, 32765);
}
BENCHMARK(largestItalianPlan)->Unit(benchmark::kMillisecond);

// The largest plan, then its rows year by year: 12 rows, 2730 years and the total.
void largestPlanByYear(benchmark::State &state) {
    const loan::PlanRequest request = largest();
    for (auto _ : state) {
        const loan::Plan plan = loan::ComputePlan(request);
        const std::vector<loan::YearRow> rows = loan::PlanByYear(plan);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != 12 + 2730 + 1) {
            state.SkipWithError("the plan by year was not made");
        }
    }
}
BENCHMARK(largestPlanByYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
