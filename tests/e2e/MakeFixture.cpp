// SPDX-License-Identifier: MIT
// Writes the savegame an end-to-end test starts from: two players (slots 1 and 2), a city of each,
// the given turn and year. With "longest", a savegame whose fields hold the longest values they
// can, for looking at the window: 10 MiB, the longest civilization names, a city name of 100 wide
// letters, and every figure at the 32-bit limits.
// Usage: quorvane-e2e-fixture <file> <turn> <year> [longest]
#include "SaveBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void plantLongest(SaveBuilder& save)
{
    // Civilizations 14 and 15, "Zululand" and "Iroquois", are the widest names of the table.
    save.player(1500, 1, 14).player(1540, 2, 15).player(1580, 3, 14);
    CityFixture low;
    low.owner = 1;
    low.name = std::string(100, 'W');  // the room the name has before the next field
    for (int32_t* figure :
         {&low.culture, &low.foodUse, &low.foodStore, &low.foodTotal, &low.productWaste, &low.productEff,
          &low.productTotal, &low.corrupt, &low.happy, &low.research, &low.income, &low.commTotal})
        *figure = std::numeric_limits<int32_t>::min();
    save.city(4000, low);
    CityFixture high = low;
    high.name = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
    for (int32_t* figure :
         {&high.culture, &high.foodUse, &high.foodStore, &high.foodTotal, &high.productWaste, &high.productEff,
          &high.productTotal, &high.corrupt, &high.happy, &high.research, &high.income, &high.commTotal})
        *figure = std::numeric_limits<int32_t>::max();
    save.city(5000, high);
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool longest = argc == 5 && std::strcmp(argv[4], "longest") == 0;
    if (argc != 4 && !longest) {
        std::fprintf(stderr, "usage: %s <file> <turn> <year> [longest]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    SaveBuilder save(longest ? 10 * 1024 * 1024 : 4096);
    save.turn(int16_t(std::atoi(argv[2]))).year(int16_t(std::atoi(argv[3])));
    if (longest) {
        plantLongest(save);
    } else {
        save.player(1500, 1, 3).player(1540, 2, 5);
        CityFixture first;
        first.owner = 1;
        first.name = "Antium";
        first.culture = 7;
        save.city(2000, first);
        CityFixture second;
        second.owner = 2;
        second.name = "Memphis";
        second.culture = 9;
        save.city(3000, second);
    }
    save.writeFile(file.parent_path(), file.filename());
    return 0;
}
