// SPDX-License-Identifier: MIT
#include "MainControls.h"

#include "MadeControl.h"
#include "MainLayout.h"

#include <stdexcept>

MainControls MakeMainControls(const std::vector<MadeControl>& made, const MainBoxes& boxes)
{
    const std::vector<LayoutControl>& layout = MainLayout();
    if (made.size() != layout.size())
        throw std::logic_error("The window made " + std::to_string(made.size()) + " controls for the "
                               + std::to_string(layout.size()) + " of the layout");
    MainControls controls;
    static_cast<MainBoxes&>(controls) = boxes;
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].fill)
            layout[i].fill(controls, made[i]);
    return controls;
}
