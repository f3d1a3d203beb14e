// The grid path search on square grids of 100, 300 and 1000 cells a side (or the sides given),
// a fifth of the cells forbidden at random, from one corner to the other, with and without
// diagonal steps. Prints the time of one search and its cost per cell.
#include "Bench_Format.h"
#include "data/Path_Class.h"
#include "world/Motion_Grid.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using namespace quarrow;
using quarrow::bench::Fixed;

namespace {} // namespace

int main(int argc, char** argv) {
    std::vector<int> sides = {100, 300, 1000};
    if (argc > 1) {
        sides.clear();
        for (int i = 1; i < argc; ++i) {
            int n = 0;
            std::from_chars(argv[i], argv[i] + std::strlen(argv[i]), n);
            if (n > 1) sides.push_back(n);
        }
    }
    for (int n : sides) {
        CGrid grid(0, 0, n, n, 16, 16);
        std::mt19937 random(1);
        for (int32_t& c : grid.cells) c = random() % 5 == 0 ? kCellForbidden : kCellFree;
        grid.Cell(0, 0) = grid.Cell(n - 1, n - 1) = kCellFree;
        for (bool diagonal : {false, true}) {
            CPath path;
            const int runs = std::max(1, 20000000 / (n * n));
            int found = 0;
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < runs; ++r)
                found += Grid_Path(grid, path, 8, 8, n * 16 - 8, n * 16 - 8, diagonal) ? 1 : 0;
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
            std::cout << n << " x " << n << (diagonal ? " diagonal" : " straight") << ": "
                      << Fixed(s * 1e3, 3) << " ms per search, "
                      << Fixed(s / (double(n) * n) * 1e9, 2) << " ns per cell, "
                      << (found ? std::to_string(path.points.size()) + " points"
                                : std::string("no way"))
                      << "\n";
        }
    }
    return 0;
}
