#!/usr/bin/env python3
"""Exact figures of a few hard repayment plans, for tst_calc.

Works with 600 significant digits from the very double rate the program uses, so the
figures are exact to far more places than a test needs. Prints C++ table rows:
rate text, years text, kind, timing, period k, instalment A, interest of k,
principal repaid after k, principal still owed after k.
"""
from decimal import Decimal, getcontext

getcontext().prec = 600

KINDS = {"Mensile": (12, 1200), "Annuale": (1, 100), "Semestrale": (2, 200),
         "Trimestrale": (4, 400)}


def plan(amount, rate_pct, years, kind, start):
    ppy, div = KINDS[kind]
    r = Decimal(rate_pct / div)          # the double the program divides out
    periods = Decimal(years * ppy)       # the double product years * ppy
    n = int(round(years * ppy))          # numeroRate (no ties in these plans)
    pv = Decimal(amount)
    one = Decimal(1)

    def annuity(nper):
        g = (one + r) ** nper
        a = pv * r * g / (g - 1)
        return a / (one + r) if start else a

    rata = annuity(periods)       # shown instalment: a plan of `periods` periods
    a_rows = annuity(Decimal(n))  # the rows follow a plan of n periods

    def interest(k):
        if start and k == 1:
            return Decimal(0)
        j = k - 1
        gj = (one + r) ** j
        if start:
            balance = pv * (one + r) ** (j - 1) - a_rows * (gj - 1) / r
        else:
            balance = pv * gj - a_rows * (gj - 1) / r
        return r * balance

    return n, rata, interest


CASES = [
    # amount, rate %, years, kind, paid at start, periods k to report
    (100000, 100.0, 40.0, "Mensile", False, [1, 2, 240, 479, 480]),
    (100000, 1000.0, 100.0, "Mensile", False, [1, 600, 1199, 1200]),
    (100000, 1000.0, 100.0, "Mensile", True, [2, 600, 1200]),
    (100000, 5.0, 2730.4, "Mensile", False, [1, 16000, 32764, 32765]),
    (100000, 5.0, 2730.4, "Mensile", True, [2, 32765]),
    # Negative rates: the balance only shrinks, interest is negative.
    (100000, -5.0, 20.0, "Mensile", False, [1, 2, 120, 240]),
    (100000, -5.0, 20.0, "Mensile", True, [2, 3, 120, 240]),
    (100000, -60.0, 40.0, "Mensile", True, [2, 240, 480]),
]

for amount, rate_pct, years, kind, start, ks in CASES:
    n, rata, interest = plan(amount, rate_pct, years, kind, start)
    repaid = Decimal(0)
    wanted = set(ks)
    for k in range(1, n + 1):
        i = interest(k)
        repaid += rata - i
        if k in wanted:
            print('    {"%s", "%s", %s, %s, %d, %.17g, %.17g, %.17g, %.17g},' % (
                f"{rate_pct:g}", f"{years:g}", kind,
                "StartOfPeriod" if start else "EndOfPeriod", k,
                rata, i, repaid, Decimal(amount) - repaid))
