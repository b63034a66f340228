// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>

// The names of the 82 advances, by number (index 0 unused). They are the only names the editor
// has; the savegame holds none. The spellings are the ones players know from the editor.
inline constexpr std::array<const char*, 83> AdvanceCaptions{"",
                                                             "Bronze Working",
                                                             "Masonry",
                                                             "Alphabet",
                                                             "Pottery",
                                                             "The Wheel",
                                                             "Warrior Code",
                                                             "Ceremonial Burial",
                                                             "Iron Working",
                                                             "Mathematics",
                                                             "Mysticism",
                                                             "Writing",
                                                             "Philosophy",
                                                             "Code of Law",
                                                             "Literature",
                                                             "Map Making",
                                                             "Horseback Riding",
                                                             "Polytheism",
                                                             "Currency",
                                                             "The Republic",
                                                             "Monarchy",
                                                             "Construction",
                                                             "Monotheism",
                                                             "Feudalism",
                                                             "Engineering",
                                                             "Theology",
                                                             "Chivalry",
                                                             "Invention",
                                                             "Printing Press",
                                                             "Music Theory",
                                                             "Education",
                                                             "Gun Powder",
                                                             "Banking",
                                                             "Astronomy",
                                                             "Chemistry",
                                                             "Democracy",
                                                             "Economics",
                                                             "Navigation",
                                                             "Physics",
                                                             "Metallurgy",
                                                             "Free Artistry",
                                                             "Theory of Gravity",
                                                             "Magnetism",
                                                             "Military Tradition",
                                                             "Nationalism",
                                                             "Steam Power",
                                                             "Medicine",
                                                             "Communism",
                                                             "Industrailization",
                                                             "Electricity",
                                                             "Scientific Method",
                                                             "Sanitation",
                                                             "Espionage",
                                                             "The Corporation",
                                                             "Refining",
                                                             "Steel",
                                                             "Atomic Theory",
                                                             "Combustion",
                                                             "Replacable Parts",
                                                             "Flights",
                                                             "Amphibious Warfare",
                                                             "Mass Production",
                                                             "Electronics",
                                                             "Motorized Transport",
                                                             "Advanced Flight",
                                                             "Radio",
                                                             "Rocketry",
                                                             "Fission",
                                                             "Computers",
                                                             "Recycling",
                                                             "Space Flight",
                                                             "Nuclear Power",
                                                             "Super Conductor",
                                                             "Miniaturization",
                                                             "Ecology",
                                                             "Synthetic Fibres",
                                                             "Satellites",
                                                             "The Laser",
                                                             "Genetics",
                                                             "Stealth",
                                                             "Smart Weapons",
                                                             "Robotics",
                                                             "Integrated Defense"};

// The four era groups: first and last advance of each, in page order.
struct AdvanceGroup {
    // Title of the group's page.
    const char* caption;
    // Number of the group's first advance, an index into AdvanceCaptions. Each group begins one
    // past the previous group's last advance: 1, 22, 44 and 66.
    int first;
    // Number of the group's last advance, counted in the group. Ancient Times holds 1..21, which
    // is 21 advances. Because the groups abut, every advance from 1 to 82 falls in exactly one
    // group.
    int last;
};
// The groups are listed in ascending order of advance number. Their sizes are 21, 22, 22 and 17
// advances, which add up to the 82 captions after the unused index 0. The last group ends at 82,
// the highest index AdvanceCaptions holds, so first..last never reads past the array. The first
// group starts at 1, so the empty caption at index 0 belongs to no group.
inline constexpr std::array<AdvanceGroup, 4> AdvanceGroups{{
    {"Ancient Times", 1, 21},
    {"Middle Age", 22, 43},
    {"Industrial Age", 44, 65},
    {"Modern Times", 66, 82},
}};

// "Select All Advances" leaves these four as they are.
inline constexpr std::array<int, 4> AdvancesNotSelectedByAll{21, 43, 64, 82};

// True only for advances 21 (Construction), 43 (Military Tradition), 64 (Advanced Flight) and 82
// (Integrated Defense). Three of these close a group: 21 ends Ancient Times, 43 ends Middle Age
// and 82 ends Modern Times. Advance 64 lies one before the end of Industrial Age, which ends at
// 65. Any number not among the four gives false, including 0, negative numbers and numbers past
// 82. No range is checked. The answer comes from a linear scan of the four entries, so the order
// of the list does not matter and a duplicate entry would change nothing.
inline bool LeftAloneBySelectAll(int advance)
{
    // std::find returns the end iterator when the number is absent, so comparing against end()
    // turns the scan into a yes-or-no answer.
    return std::find(AdvancesNotSelectedByAll.begin(), AdvancesNotSelectedByAll.end(), advance)
           != AdvancesNotSelectedByAll.end();
}
