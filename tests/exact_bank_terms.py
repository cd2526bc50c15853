#!/usr/bin/env python3
"""Exact figures of plans with the bank's terms, for tst_bank_terms.

Everything is worked out with 60 significant digits, from the very doubles the program
uses (the period rate is the double rate / divisor), by other means than the program:
- an instalment by the textbook annuity formula;
- a schedule by carrying the balance forward, B(k) = B(k - 1) (1 + r) - instalment,
  a prepayment taken off the balance, the instalment then recomputed on it (riduci la
  rata) or kept, with the last instalment paying B (1 + r) (riduci la durata);
- the TAE as (1 + r)^m - 1;
- the TAEG by bisection on the equation's direct sum,
  N = sum c (1 + X)^(-t), down to an interval of 1e-40.
Prints the C++ table rows of tst_bank_terms.cpp; run with /usr/bin/python3.
"""
from decimal import Decimal, getcontext, ROUND_CEILING

getcontext().prec = 60

# periods a year, rate divisor
KINDS = {"Monthly": (12, 1200), "Annual": (1, 100), "Semiannual": (2, 200),
         "Quarterly": (4, 400)}
ONE = Decimal(1)
HALF_CENT = Decimal("0.005")


def period_rate(rate_pct, kind):
    return Decimal(rate_pct / KINDS[kind][1])  # the double the program divides out


def annuity(balance, r, n, start):
    """Instalment repaying `balance` in n periods (n may be fractional)."""
    if r == 0:
        return balance / n
    g = (ONE + r) ** n if n == int(n) else ((ONE + r).ln() * n).exp()
    a = balance * r * g / (g - 1)
    return a / (ONE + r) if start else a


def schedule(amount, rate_pct, years, kind, start, prepayments=(), shorter=False):
    """Rows (kind, k, interest, principal) of a whole plan; None when refused."""
    ppy, _ = KINDS[kind]
    r = period_rate(rate_pct, kind)
    n = round(years * ppy)
    assert n == years * ppy, "whole plans only"
    payment = annuity(Decimal(amount), r, n, start)
    balance = Decimal(amount)
    last = n
    last_pays_rest = False
    rows = []
    order = sorted(range(len(prepayments)), key=lambda i: prepayments[i][1])
    nxt = 0
    k = 1
    while k <= last:
        interest = Decimal(0) if (start and k == 1) else r * balance
        paid = balance * (ONE + r) if (last_pays_rest and k == last) else payment
        principal = paid - interest
        balance -= principal
        rows.append(("rata", k, interest, principal))
        settled = False
        hit = False
        while nxt < len(order) and prepayments[order[nxt]][1] == k:
            hit = True
            e = Decimal(prepayments[order[nxt]][0])
            if settled or e > balance + HALF_CENT:
                return None
            if e >= balance - HALF_CENT:
                e, settled = balance, True
            balance -= e
            rows.append(("anticipo", k, Decimal(0), e))
            nxt += 1
        if settled:
            break
        if hit and last > k:
            remaining = last - k
            if shorter:
                # The fewest q with q instalments worth at least the balance.
                q_real = -(ONE - balance * r / payment).ln() / (ONE + r).ln()
                q = int(q_real.to_integral_value(rounding=ROUND_CEILING))
                last, last_pays_rest = k + q, True
            else:
                payment = annuity(balance, r, remaining, False)
        k += 1
    if nxt < len(order):
        return None
    return rows, payment


def taeg(net, flows, m):
    """Bisection for X in N = sum c (1 + X)^(-j / m), flows as (j, c)."""
    def f(x):
        v = ((ONE + x).ln() / -m).exp()
        return sum(c * v ** j for j, c in flows) - net
    lo, hi = Decimal("-0.99"), Decimal(10)
    assert f(lo) > 0 > f(hi)
    while hi - lo > Decimal("1e-40"):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return lo


def flows_of(rows, start, per_instalment):
    out = []
    for what, k, interest, principal in rows:
        j = k - 1 if start else k
        cost = Decimal(per_instalment) if what == "rata" else 0
        out.append((j, interest + principal + cost))
    return out


def tae(rate_pct, kind):
    m, _ = KINDS[kind]
    return (ONE + period_rate(rate_pct, kind)) ** m - 1


def pct(x):
    return "%.15g" % (x * 100)


print("// TAE: rate %, kind, TAE %")
for rate in (5.0, -5.0, 0.0, 12.5):
    for kind in ("Semiannual", "Annual", "Monthly", "Quarterly"):
        print('    {"%g", F::%s, %s},' % (rate, kind, pct(tae(rate, kind))))

print("\n// TAEG of plain plans: rate %, years, kind, start, upfront, per instalment, TAEG %")
TAEG_CASES = [
    (5.0, 20.0, "Monthly", False, 0.0, 0.0),
    (5.0, 20.0, "Monthly", False, 1500.0, 3.5),
    (5.0, 20.0, "Monthly", True, 1500.0, 3.5),
    (5.0, 20.0, "Quarterly", False, 1500.0, 10.0),
    (5.0, 20.0, "Quarterly", True, 1500.0, 10.0),
    (6.0, 3.0, "Semiannual", True, 250.0, 0.0),
    (0.0, 10.0, "Annual", False, 1000.0, 20.0),
    (-5.0, 20.0, "Monthly", True, 500.0, 1.0),
]
for rate, years, kind, start, upfront, cost in TAEG_CASES:
    m, _ = KINDS[kind]
    rows, _ = schedule(100000, rate, years, kind, start)
    x = taeg(Decimal(100000) - Decimal(upfront), flows_of(rows, start, cost), m)
    print('    {"%g", "%g", F::%s, %s, %g, %g, %s},' % (
        rate, years, kind, "Start" if start else "End", upfront, cost, pct(x)))

# A plan of a fractional number of periods: its totals belong to 2.5 annual periods,
# so its TAEG is that of the annuity of 2.5 periods, in closed form.
r = period_rate(5.0, "Annual")
A = annuity(Decimal(100000), r, Decimal("2.5"), False)
c, net = A + 100, Decimal(100000 - 800)
lo, hi = Decimal(0), Decimal(1)
while hi - lo > Decimal("1e-40"):
    mid = (lo + hi) / 2
    g = ((ONE + mid).ln() * Decimal("-2.5")).exp()
    if c * (ONE - g) / mid > net:
        lo = mid
    else:
        hi = mid
print('    // 2.5 annual periods, 800 upfront, 100 a year: %s' % pct(lo))

print("\n// Prepayments, amount 100000: name, rate, years, kind, start, shorter, prepayments;"
      "\n// count, instalment after, last instalment, interest, interest saved,"
      "\n// TAEG % with 1500 upfront and 3.5 an instalment")
PREPAY_CASES = [
    ("rata, end", 5.0, 20.0, "Monthly", False, False, [(10000.0, 60)]),
    ("rata, start", 5.0, 20.0, "Monthly", True, False, [(10000.0, 60)]),
    ("durata, end", 5.0, 20.0, "Monthly", False, True, [(10000.0, 60)]),
    ("durata, start", 5.0, 20.0, "Monthly", True, True, [(10000.0, 60)]),
    ("several, any order, rata", 5.0, 20.0, "Monthly", False, False,
     [(10000.0, 120), (5000.0, 24), (3000.0, 24)]),
    ("several, any order, durata", 5.0, 20.0, "Monthly", False, True,
     [(10000.0, 120), (3000.0, 24), (5000.0, 24)]),
    ("with the first instalment, start", 5.0, 20.0, "Monthly", True, False, [(20000.0, 1)]),
    ("quarterly, durata, start", 4.0, 10.0, "Quarterly", True, True, [(25000.0, 8)]),
    ("negative rate, rata, start", -5.0, 20.0, "Semiannual", True, False, [(20000.0, 10)]),
    ("negative rate, durata, end", -5.0, 20.0, "Annual", False, True, [(20000.0, 5)]),
]
for name, rate, years, kind, start, shorter, pre in PREPAY_CASES:
    m, _ = KINDS[kind]
    rows, payment = schedule(100000, rate, years, kind, start, pre, shorter)
    plain_rows, _ = schedule(100000, rate, years, kind, start)
    instalments = [row for row in rows if row[0] == "rata"]
    interest = sum(row[2] for row in rows)
    saved = sum(row[2] for row in plain_rows) - interest
    last = instalments[-1][2] + instalments[-1][3]
    owed = Decimal(100000) - sum(row[3] for row in rows)
    assert abs(owed) < Decimal("1e-30")
    x = taeg(Decimal(100000 - 1500), flows_of(rows, start, 3.5), m)
    x0 = taeg(Decimal(100000), flows_of(rows, start, 0), m)
    assert abs(x0 - tae(rate, kind)) < Decimal("1e-30")  # no costs: the TAE
    print('    {"%s", "%g", "%g", F::%s, %s, %s, {%s},\n     %d, %.17g, %.17g, %.17g, %.17g, %s},'
          % (name, rate, years, kind, "Start" if start else "End",
             "true" if shorter else "false",
             ", ".join("{%g, %d}" % p for p in pre),
             len(instalments), payment, last, interest, saved, pct(x)))

print("\n// The balance after instalment 60 of 100000 at 5 %% over 20 years, monthly, end: %s"
      % (Decimal(100000) - sum(r[3] for r in schedule(100000, 5.0, 20.0, "Monthly", False)[0][:60])))
