// SPDX-License-Identifier: MIT
// lumora --paytable: the pay table with the chance of every paying catch and what the table
// gives back per coin played.
//
// With k numbers picked and 20 of the 80 drawn, the chance of catching exactly h is
// C(20, h) C(60, k - h) / C(80, k). The counts are exact 64-bit integers; only the final
// quotients are taken in long double.

#include <cstdint>
#include <cstdio>

#include "KENO.H"

static uint64_t choose(unsigned n, unsigned k) {
    if (k > n) return 0;
    uint64_t c = 1;
    for (unsigned i = 1; i <= k; i++)
        c = c * (n - k + i) / i;  // exact: c * (n - k + i) is i times C(n - k + i, i)
    return c;
}

void printpaytable() {
    std::printf(
        "Lumora pay table: credits won for each coin played, with the chance of every\n"
        "paying catch when 20 of the 80 numbers are drawn.\n");
    long double lowest = 2, highest = 0;
    for (unsigned k = 1; k <= 10; k++) {
        uint64_t games = choose(80, k);
        uint64_t paid = 0;  // credits per coin summed over every way of picking k of 80
        std::printf("\n%u pick%s\n  catch     pays     probability        1 in\n", k,
                    k == 1 ? "" : "s");
        for (unsigned h = 0; h <= k; h++) {
            int32_t m = paytable[k][h];
            if (m == 0) continue;
            uint64_t ways = choose(20, h) * choose(60, k - h);
            paid += ways * uint64_t(m);
            long double p = (long double)ways / (long double)games;
            std::printf("  %5u %8ld  %14.10Lf  %10.2Lf\n", h, long(m), p, 1 / p);
        }
        long double back = (long double)paid / (long double)games;
        std::printf("  returned per coin: %.4Lf (%.2Lf%%)\n", back, back * 100);
        if (back < lowest) lowest = back;
        if (back > highest) highest = back;
    }
    std::printf(
        "\nThe table pays back about %.0Lf%% to %.0Lf%% of the coins played, depending on the\n"
        "number of picks; the rest is the house's share.\n",
        lowest * 100, highest * 100);
}
