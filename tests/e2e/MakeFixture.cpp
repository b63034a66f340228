// SPDX-License-Identifier: MIT
// Writes the savegame an end-to-end test starts from: two players (slots 1 and 2), a city of each,
// the given turn and year. Usage: quorvane-e2e-fixture <file> <turn> <year>
#include "SaveBuilder.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file> <turn> <year>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    SaveBuilder save(4096);
    save.turn(int16_t(std::atoi(argv[2]))).year(int16_t(std::atoi(argv[3])));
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
    save.writeFile(file.parent_path(), file.filename());
    return 0;
}
