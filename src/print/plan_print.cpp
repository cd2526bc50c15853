// Placeholder until the printed plan is built: prints nothing and reports success.
#include "print/plan_print.h"

namespace print {

QString PlanDescription(const PlanSheet &) { return {}; }

bool PrintPlanOn(QPrinter &, const PlanSheet &) { return true; }

} // namespace print
