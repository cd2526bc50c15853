#!/usr/bin/env python3
"""Exact figures of the Italian plan, rates that change, the pre-amortisation, the
contract's and the scenario's TAEG and the plan year by year, for tst_plan_types.

Everything is worked out with 60 significant digits from the very doubles the program
uses (a period rate is the double rate / divisor), by other means than the program:
- a schedule by carrying the balance forward, instalment by instalment: the interest of
  instalment k is the rate of its period times the balance before it (0 for the first
  instalment paid at the start); a French instalment is the textbook annuity, recomputed
  at each change of rate (on the balance and the instalments left, at the end of each
  period) and after a prepayment (riduci la rata); an Italian one repays amount / n, the
  balance's even share after a prepayment (riduci la rata), the last what is left;
- the pre-amortisation's days and years with Python's own calendar: the start of the
  first period a period before the first due date (at the end) or on it (at the start),
  whole periods counted back from it by stepping one period at a time;
- the TAEG by bisection on the equation's direct sum, N = sum c (1 + X)^(-t), t in
  years from the disbursement, down to an interval of 1e-40.
Prints the C++ table rows of tst_plan_types.cpp; run with /usr/bin/python3.
"""
import calendar
import datetime
from decimal import Decimal, getcontext, ROUND_CEILING

getcontext().prec = 60

# periods a year, rate divisor, months a period
KINDS = {"Monthly": (12, 1200, 1), "Annual": (1, 100, 12), "Semiannual": (2, 200, 6),
         "Quarterly": (4, 400, 3)}
ONE = Decimal(1)
HALF_CENT = Decimal("0.005")


def period_rate(rate_pct, kind):
    return Decimal(rate_pct / KINDS[kind][1])  # the double the program divides out


def annuity(balance, r, n, start=False):
    if r == 0:
        return balance / n
    g = (ONE + r) ** n
    a = balance * r * g / (g - 1)
    return a / (ONE + r) if start else a


def add_months(date, months):
    index = date.year * 12 + date.month - 1 + months
    year, month = index // 12, index % 12 + 1
    return datetime.date(year, month, min(date.day, calendar.monthrange(year, month)[1]))


def due(first, kind, k):
    """Instalment k's due date, counted from the first, k may be 0 or less."""
    return add_months(first, (k - 1) * KINDS[kind][2])


def pre_amortisation(first, disbursed, kind, start):
    """Days from the disbursement to the first period's start, that start, and the
    years between as the TAEG counts them."""
    k0 = 1 if start else 0
    begin = due(first, kind, k0)
    days = (begin - disbursed).days
    whole = 0
    while due(first, kind, k0 - whole - 1) >= disbursed:
        whole += 1
    left = (due(first, kind, k0 - whole) - disbursed).days
    return days, begin, Decimal(whole) / KINDS[kind][0] + Decimal(left) / 365


def schedule(amount, rate_pct, years, kind, start=False, italian=False, changes=(),
             cap=None, prepayments=(), shorter=False):
    """Rows (what, k, interest, principal, rate % a year) of a whole plan."""
    ppy, div, _ = KINDS[kind]
    n = round(years * ppy)
    assert n == years * ppy, "whole plans only"

    def capped(x):
        return x if cap is None or x <= cap else cap

    # The rate of each instalment's period, in percent a year.
    percent = {1: capped(rate_pct)}
    for k, x in changes:
        percent[k] = capped(x)
    current = percent[1]
    r = Decimal(current / div)
    balance = Decimal(amount)
    payment = annuity(balance, r, n, start)
    share = balance / n
    last = n
    last_pays_rest = False
    rows = []
    order = sorted(range(len(prepayments)), key=lambda i: prepayments[i][1])
    nxt = 0
    k = 1
    while k <= last:
        if k > 1 and k in percent and percent[k] != current:
            current = percent[k]
            r = Decimal(current / div)
            if not italian:
                payment = annuity(balance, r, last - k + 1)
                last_pays_rest = False
        interest = Decimal(0) if (start and k == 1) else r * balance
        if italian:
            principal = balance if k == last else share
        else:
            paid = balance * (ONE + r) if (last_pays_rest and k == last) else payment
            principal = paid - interest
        balance -= principal
        rows.append(("rata", k, interest, principal, current))
        settled = hit = False
        while nxt < len(order) and prepayments[order[nxt]][1] == k:
            hit = True
            e = Decimal(prepayments[order[nxt]][0])
            assert not settled and e <= balance + HALF_CENT
            if e >= balance - HALF_CENT:
                e, settled = balance, True
            balance -= e
            rows.append(("anticipo", k, Decimal(0), e, current))
            nxt += 1
        if settled:
            break
        if hit and last > k:
            if italian and shorter:
                q = int((balance / share - Decimal("1e-9")).to_integral_value(ROUND_CEILING))
                last = k + max(1, q)
            elif italian:
                share = balance / (last - k)
            elif shorter:
                q_real = -(ONE - balance * r / payment).ln() / (ONE + r).ln()
                q = int(q_real.to_integral_value(rounding=ROUND_CEILING))
                last, last_pays_rest = k + q, True
            else:
                payment = annuity(balance, r, last - k)
        k += 1
    assert abs(balance) < Decimal("1e-30")
    return rows


def taeg(net, flows, m, offset=Decimal(0)):
    """Bisection for X in N = sum c (1 + X)^(-(offset + j / m)), flows as (j, c)."""
    def f(x):
        log = (ONE + x).ln()
        return sum(c * (-(offset + Decimal(j) / m) * log).exp() for j, c in flows) - net
    lo, hi = Decimal("-0.99"), Decimal(10)
    assert f(lo) > 0 > f(hi)
    while hi - lo > Decimal("1e-40"):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return lo


def flows_of(rows, start, per_instalment, pre_interest=Decimal(0)):
    out = [(0, pre_interest)] if pre_interest else []
    for what, k, interest, principal, _ in rows:
        j = k - 1 if start else k
        cost = Decimal(per_instalment) if what == "rata" else 0
        out.append((j, interest + principal + cost))
    return out


def pct(x):
    return "%.15g" % (x * 100)


def g17(x):
    return "%.17g" % x


def instalments(rows):
    return [row for row in rows if row[0] == "rata"]


def paid(row):
    return row[2] + row[3]


# ---------------------------------------------------------------------------------------
print("// Italian plans of 100000: name, rate, years, kind; first, last, interest, TAEG %"
      "\n// with 1500 upfront and 3.5 an instalment")
ITALIAN = [
    ("the worked example, annual", 5.0, 10.0, "Annual"),
    ("monthly", 5.0, 20.0, "Monthly"),
    ("quarterly", 3.5, 15.0, "Quarterly"),
    ("semiannual", 4.25, 7.5, "Semiannual"),
    ("negative rate, monthly", -2.0, 20.0, "Monthly"),
    ("zero rate, annual", 0.0, 10.0, "Annual"),
]
for name, rate, years, kind in ITALIAN:
    m = KINDS[kind][0]
    rows = schedule(100000, rate, years, kind, italian=True)
    interest = sum(row[2] for row in rows)
    r = period_rate(rate, kind)
    n = len(rows)
    assert abs(interest - r * 100000 * (n + 1) / 2) < Decimal("1e-40")
    x = taeg(Decimal(100000 - 1500), flows_of(rows, False, 3.5), m)
    x0 = taeg(Decimal(100000), flows_of(rows, False, 0), m)
    assert abs(x0 - ((ONE + r) ** m - 1)) < Decimal("1e-30")  # no costs: the TAE
    print('    {"%s", "%g", "%g", F::%s, %s, %s, %s, %s},' % (
        name, rate, years, kind, g17(paid(rows[0])), g17(paid(rows[-1])), g17(interest),
        pct(x)))

# A fractional number of periods: 2.5 years, semiannual, gives 5 instalments (the count
# rounded, half to even: 5); 2.4 annual gives 2.
for rate, years, kind in ((5.0, 2.4, "Annual"), (5.0, 3.3, "Quarterly")):
    ppy = KINDS[kind][0]
    n = round(years * ppy)
    rows = schedule(100000, rate, n / ppy, kind, italian=True)
    print('    // fractional %g years %s: %d instalments, first %s, last %s, interest %s' % (
        years, kind, n, g17(paid(rows[0])), g17(paid(rows[-1])),
        g17(sum(row[2] for row in rows))))

print("\n// Italian with prepayments, 100000 at 5 % over 20 years, monthly: name, shorter,"
      "\n// prepayments; count, instalment after, last, interest, saved, scenario TAEG %"
      " (1500 + 3.5)")
plain_it = schedule(100000, 5.0, 20.0, "Monthly", italian=True)
plain_interest = sum(row[2] for row in plain_it)
for name, shorter, pre in (("rata", False, [(10000.0, 60)]), ("durata", True, [(10000.0, 60)]),
                           ("two, durata", True, [(5000.0, 12), (20000.0, 100)])):
    rows = schedule(100000, 5.0, 20.0, "Monthly", italian=True, prepayments=pre,
                    shorter=shorter)
    inst = instalments(rows)
    last_pre = max(p[1] for p in pre)
    after = next(row for row in inst if row[1] == last_pre + 1)
    interest = sum(row[2] for row in rows)
    x = taeg(Decimal(100000 - 1500), flows_of(rows, False, 3.5), 12)
    print('    {"%s", %s, {%s}, %d, %s, %s, %s, %s, %s},' % (
        name, "true" if shorter else "false", ", ".join("{%g, %d}" % p for p in pre),
        len(inst), g17(paid(after)), g17(paid(inst[-1])), g17(interest),
        g17(plain_interest - interest), pct(x)))

print("\n// Rate changes, 100000 with 1500 upfront and 3.5 an instalment: name, rate, years,"
      "\n// kind, start, italian, changes, cap; first instalment, instalment at k, k, last"
      "\n// instalment, interest, contract TAEG %, scenario TAEG %")
CHANGES = [
    ("French, from instalment 25", 5.0, 20.0, "Monthly", False, False, [(25, 6.0)], None, 25),
    ("French, at the first instalment", 5.0, 20.0, "Monthly", False, False, [(1, 3.0)], None,
     2),
    ("French, at the first instalment, start", 5.0, 20.0, "Monthly", True, False, [(1, 3.0)],
     None, 2),
    ("French, at the last instalment", 5.0, 20.0, "Monthly", False, False, [(240, 9.0)], None,
     240),
    ("French, several out of order, start", 4.0, 10.0, "Quarterly", True, False,
     [(20, 2.5), (5, 5.5), (33, 3.0)], None, 20),
    ("French, negative rates", -1.0, 10.0, "Semiannual", False, False, [(7, -2.5)], None, 7),
    ("French, cap below the first rate", 5.0, 20.0, "Annual", False, False, [(10, 6.0)], 4.5,
     10),
    ("French, cap between", 3.0, 20.0, "Monthly", False, False, [(13, 4.0), (61, 7.0)], 5.0,
     61),
    ("Italian, from instalment 5", 5.0, 10.0, "Annual", False, True, [(5, 7.0)], None, 5),
    ("Italian, at the first and the last", 5.0, 20.0, "Quarterly", False, True,
     [(1, 4.0), (80, 6.0)], None, 80),
    ("Italian, negative rates, cap", -0.5, 15.0, "Monthly", False, True,
     [(90, 1.0), (120, -1.5)], 0.25, 90),
]
for name, rate, years, kind, start, italian, changes, cap, k in CHANGES:
    m = KINDS[kind][0]
    rows = schedule(100000, rate, years, kind, start, italian, changes, cap)
    contract = schedule(100000, rate, years, kind, start, italian, (), cap)
    interest = sum(row[2] for row in rows)
    x_contract = taeg(Decimal(100000 - 1500), flows_of(contract, start, 3.5), m)
    x_scenario = taeg(Decimal(100000 - 1500), flows_of(rows, start, 3.5), m)
    print('    {"%s", "%g", "%g", F::%s, %s, %s, {%s}, %s,\n     %s, %s, %d, %s, %s, %s, %s},'
          % (name, rate, years, kind, "Start" if start else "End",
             "true" if italian else "false", ", ".join("{%d, %g}" % c for c in changes),
             "std::nullopt" if cap is None else "%g" % cap, g17(paid(rows[0])),
             g17(paid(rows[k - 1])), k, g17(paid(rows[-1])), g17(interest), pct(x_contract),
             pct(x_scenario)))

print("\n// Rate changes with prepayments: French, 5 % over 20 years monthly, change at 37 to"
      "\n// 6.5, prepayment 15000 with 24; interest, interest saved (against the same rates)")
for shorter in (False, True):
    rows = schedule(100000, 5.0, 20.0, "Monthly", changes=[(37, 6.5)],
                    prepayments=[(15000.0, 24)], shorter=shorter)
    unprepaid = schedule(100000, 5.0, 20.0, "Monthly", changes=[(37, 6.5)])
    interest = sum(row[2] for row in rows)
    print('    // %s: count %d, interest %s, saved %s' % (
        "durata" if shorter else "rata", len(instalments(rows)), g17(interest),
        g17(sum(row[2] for row in unprepaid) - interest)))

print("\n// Pre-amortisation, 100000 with 1500 upfront and 3.5 an instalment: name, rate,"
      "\n// years, kind, start, italian, first due, disbursed, 360 days; days, interest,"
      "\n// start years, TAEG % (contract)")
PRE = [
    ("across a month's end", 5.0, 20.0, "Monthly", False, False, (2025, 3, 1), (2025, 1, 20),
     False),
    ("the same, 360 days", 5.0, 20.0, "Monthly", False, False, (2025, 3, 1), (2025, 1, 20),
     True),
    ("across 29 February", 4.0, 10.0, "Monthly", False, False, (2024, 4, 30), (2024, 2, 10),
     False),
    ("from 31 January, short months", 4.0, 10.0, "Monthly", False, False, (2025, 3, 31),
     (2025, 1, 31), False),
    ("more than a period before, quarterly", 3.0, 15.0, "Quarterly", False, False,
     (2025, 7, 15), (2025, 1, 3), False),
    ("at the start of each period", 5.0, 20.0, "Monthly", True, False, (2025, 2, 28),
     (2025, 1, 10), False),
    ("semiannual, across a leap year's end", 6.0, 5.0, "Semiannual", False, False,
     (2024, 6, 30), (2023, 11, 15), True),
    ("Italian, annual", 5.0, 10.0, "Annual", False, True, (2026, 1, 31), (2024, 12, 1),
     False),
    ("Italian, negative rate, 360", -2.0, 20.0, "Monthly", False, True, (2025, 5, 10),
     (2025, 3, 25), True),
    ("a fractional plan", 5.0, 2.5, "Annual", False, False, (2026, 6, 1), (2025, 4, 1),
     False),
]
for name, rate, years, kind, start, italian, first, disbursed, commercial in PRE:
    m = KINDS[kind][0]
    first_date, paid_out = datetime.date(*first), datetime.date(*disbursed)
    days, begin, offset = pre_amortisation(first_date, paid_out, kind, start)
    p = Decimal(100000) * Decimal(rate) / 100 * days / (360 if commercial else 365)
    net = Decimal(100000 - 1500)
    if years * m == int(years * m):
        rows = schedule(100000, rate, years, kind, start, italian)
        x = taeg(net, flows_of(rows, start, 3.5, p), m, offset)
    else:
        # The contract the totals describe: c each period for a fractional n, at the end;
        # N (1 + X)^s - p = c a(x) solved by bisection.
        n, r = Decimal(years * m), period_rate(rate, kind)
        c = annuity(Decimal(100000), r, n) + Decimal(3.5)
        lo, hi = Decimal(0), Decimal(1)
        while hi - lo > Decimal("1e-40"):
            mid = (lo + hi) / 2
            x1 = ((ONE + mid).ln() / m).exp() - 1
            value = net * (offset * (ONE + mid).ln()).exp() - p - c * (
                ONE - ((ONE + x1).ln() * -n).exp()) / x1
            if value < 0:
                lo = mid
            else:
                hi = mid
        x = lo
    print('    {"%s", "%g", "%g", F::%s, %s, %s, "%s", "%s", %s,\n     %d, %s, %s, %s},' % (
        name, rate, years, kind, "Start" if start else "End", "true" if italian else "false",
        first_date.isoformat(), paid_out.isoformat(), "true" if commercial else "false", days,
        g17(p), g17(offset), pct(x)))

# The scenario's TAEG counts the same time from the disbursement: the first row above
# with 10000 prepaid with instalment 24.
days, begin, offset = pre_amortisation(datetime.date(2025, 3, 1), datetime.date(2025, 1, 20),
                                       "Monthly", False)
rows = schedule(100000, 5.0, 20.0, "Monthly", prepayments=[(10000.0, 24)])
print("    // across a month's end, 10000 prepaid with 24: scenario TAEG %s" % pct(
    taeg(Decimal(98500), flows_of(rows, False, 3.5, Decimal(100000) * 5 / 100 * days / 365), 12,
         offset)))

print("\n// The command line's plan with 1500 upfront, 2 a month, prepayment 10000 with 24:"
      " contract TAEG %s, scenario TAEG (rata) %s, (durata) %s" % (
          pct(taeg(Decimal(98500), flows_of(schedule(100000, 5.0, 20.0, "Monthly"), False, 2),
                   12)),
          pct(taeg(Decimal(98500), flows_of(schedule(100000, 5.0, 20.0, "Monthly",
                                                     prepayments=[(10000.0, 24)]), False, 2),
                   12)),
          pct(taeg(Decimal(98500), flows_of(schedule(100000, 5.0, 20.0, "Monthly",
                                                     prepayments=[(10000.0, 24)],
                                                     shorter=True), False, 2), 12))))
print("// The window's plan with 1500 upfront: contract TAEG %s" % pct(
    taeg(Decimal(98500), flows_of(schedule(100000, 5.0, 20.0, "Monthly"), False, 0), 12)))

print("\n// By year: 100000 at 5 % over 3 years, monthly, 2 an instalment, prepayment 5000"
      "\n// with 18: rows (period, paid, interest, costs, principal, owed)")
rows = schedule(100000, 5.0, 3.0, "Monthly", prepayments=[(5000.0, 18)])
years = {}
for row in rows:
    years.setdefault((row[1] - 1) // 12 + 1, []).append(row)
owed = Decimal(100000)
for year, group in sorted(years.items()):
    interest = sum(row[2] for row in group)
    principal = sum(row[3] for row in group)
    costs = Decimal(2) * sum(1 for row in group if row[0] == "rata")
    owed -= principal
    if year == 1:
        print("    // year 1, instalment 12: paid %s, owed %s" % (
            g17(paid(group[-1]) + 2), g17(owed)))
    else:
        print("    {%d, %s, %s, %s, %s, %s}," % (year, g17(interest + principal + costs),
                                               g17(interest), g17(costs), g17(principal),
                                               g17(owed)))
interest = sum(row[2] for row in rows)
print("    // total: paid %s, interest %s, costs %s" % (
    g17(100000 + interest + 2 * len(instalments(rows))), g17(interest),
    g17(Decimal(2) * len(instalments(rows)))))
