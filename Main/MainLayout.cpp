// SPDX-License-Identifier: MIT
#include "MainLayout.h"

#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "MadeControl.h"
#include "Main.h"
#include "MainControls.h"
#include "SaveLayout.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

using Kind = LayoutControl::Kind;
using Event = LayoutControl::Event;
using Layout = std::vector<LayoutControl>;
constexpr int OnWindow = LayoutControl::None;

// The sizes the design gives every control of a kind.
constexpr int ButtonHeight = 25;
constexpr int SpinEditHeight = 22;
constexpr int EditHeight = 21;
constexpr int PlayerBoxWidth = 145;
constexpr int PlayerBoxHeight = 21;
// The notebook, and its pages inside it (NotebookPageLeft, NotebookPageTop).
constexpr int NotebookWidth = 705;
constexpr int NotebookHeight = 465;
// The advance groups, side by side; in each, one column of check boxes.
constexpr int GroupLeft = 8;
constexpr int GroupPitch = 160;
constexpr int GroupTop = 48;
constexpr int GroupWidth = 153;
constexpr int GroupHeight = 385;
constexpr int CheckBoxLeft = 8;
constexpr int CheckBoxTop = 24;
constexpr int CheckBoxPitch = 16;
constexpr int CheckBoxWidth = 129;
constexpr int CheckBoxHeight = 17;

// A row just added to the layout, to give it its event and handler, and its place among the controls
// the handlers use, where it has them: the rest of its row.
class Row {
public:
    Row(Layout& layout, int index) : layout_(layout), index_(index) {}
    operator int() const { return index_; }

    Row& onClick(void (TfrmMain::*handler)()) { return on(Event::Click, handler); }
    Row& onChange(void (TfrmMain::*handler)()) { return on(Event::Change, handler); }
    Row& onKeyUp(void (TfrmMain::*handler)(int, unsigned))
    {
        control().event = Event::KeyUp;
        control().onKeyUp = handler;
        return *this;
    }

    // The control is this member of MainControls, or this element of one of its arrays.
    template <typename Control>
    Row& is(Control* MainControls::*member)
    {
        const std::string_view name = control().name;
        control().fill = [member, name](MainControls& controls, const MadeControl& made) {
            controls.*member = made.As<Control>(name);
        };
        return *this;
    }
    template <typename Control, size_t N>
    Row& is(std::array<Control*, N> MainControls::*array, size_t element)
    {
        const std::string_view name = control().name;
        control().fill = [array, element, name](MainControls& controls, const MadeControl& made) {
            (controls.*array).at(element) = made.As<Control>(name);
        };
        return *this;
    }

private:
    LayoutControl& control() { return layout_[static_cast<size_t>(index_)]; }
    Row& on(Event event, void (TfrmMain::*handler)())
    {
        control().event = event;
        control().onEvent = handler;
        return *this;
    }

    Layout& layout_;
    int index_;
};

Row add(Layout& layout, LayoutControl control)
{
    layout.push_back(std::move(control));
    return Row(layout, static_cast<int>(layout.size()) - 1);
}

// A frame or a page: takes no focus itself, and passes it on to what it holds.
Row holder(Layout& layout, Kind kind, int parent, std::string_view name, int x, int y, int width, int height,
           int tabOrder, std::string_view caption)
{
    return add(layout, {.name = name,
                        .kind = kind,
                        .parent = parent,
                        .x = x,
                        .y = y,
                        .width = width,
                        .height = height,
                        .caption = caption,
                        .tabOrder = tabOrder});
}

// A control in the tab order: placed as a holder is, and taking the focus; a label given names it.
Row control(Layout& layout, Kind kind, int parent, std::string_view name, int x, int y, int width, int height,
            int tabOrder, std::string_view caption = {}, int label = OnWindow)
{
    const Row at = holder(layout, kind, parent, name, x, y, width, height, tabOrder, caption);
    layout[static_cast<size_t>(at)].tabStop = true;
    if (label != OnWindow)
        layout[static_cast<size_t>(label)].buddy = at;
    return at;
}

Row button(Layout& layout, int parent, std::string_view name, int x, int y, int width, std::string_view caption,
           int tabOrder)
{
    return control(layout, Kind::Button, parent, name, x, y, width, ButtonHeight, tabOrder, caption);
}

Row spinEdit(Layout& layout, int parent, std::string_view name, int x, int y, int width, int tabOrder, int label)
{
    return control(layout, Kind::SpinEdit, parent, name, x, y, width, SpinEditHeight, tabOrder, "0", label);
}

Row playerBox(Layout& layout, int parent, std::string_view name, int x, int y, int tabOrder, int label = OnWindow)
{
    return control(layout, Kind::ComboBox, parent, name, x, y, PlayerBoxWidth, PlayerBoxHeight, tabOrder, {}, label);
}

Row label(Layout& layout, int parent, std::string_view name, int x, int y, std::string_view caption)
{
    return add(layout, {.name = name, .kind = Kind::Label, .parent = parent, .x = x, .y = y, .caption = caption});
}

void topBand(Layout& l)
{
    button(l, OnWindow, "btnLoad", 8, 8, 97, "&Load Savegame", 0).onClick(&TfrmMain::btnLoadClick);
    button(l, OnWindow, "btnSave", 120, 8, 97, "&Save Savegame", 1).onClick(&TfrmMain::btnSaveClick);
    label(l, OnWindow, "lblFilesize", 8, 40, "File Size in bytes:").is(&MainControls::lblFilesize);
    label(l, OnWindow, "lblFileName", 8, 64, "File Name: ").is(&MainControls::lblFileName);
    static const std::string turnCaption = TurnCaption();
    const int lblTurn = label(l, OnWindow, "lblTurn", 256, 8, turnCaption);
    const int seTurn = spinEdit(l, OnWindow, "seTurn", 336, 8, 73, 3, lblTurn)
                           .onKeyUp(&TfrmMain::seTurnKeyUp)
                           .is(&MainControls::seTurn);
    l[static_cast<size_t>(seTurn)].minValue = MinTurn;
    l[static_cast<size_t>(seTurn)].maxValue = MaxTurn;
    button(l, OnWindow, "btnResetDate", 424, 8, 75, "&Reset Date", 5).onClick(&TfrmMain::btnResetDateClick);
    const int lblDate = label(l, OnWindow, "lblDate", 256, 40, "Date");
    control(l, Kind::Edit, OnWindow, "edtDate", 336, 40, 73, EditHeight, 4, "4000 B.C.", lblDate)
        .is(&MainControls::edtDate);
    label(l, OnWindow, "lblcreator", 512, 8, "Made by the Quorvane editor project");
    label(l, OnWindow, "lblUpdateDate", 512, 24, "Last updated 16 December 2026");
    label(l, OnWindow, "lblEmail", 512, 40, "Contact: the project's issue tracker");
    label(l, OnWindow, "lblURL", 512, 56, "Home: the project's source repository");
}

void advancesPage(Layout& l, int page)
{
    playerBox(l, page, "cbPlayer", 8, 16, 4).onChange(&TfrmMain::cbPlayerChange).is(&MainControls::cbPlayer);
    button(l, page, "btnUpdateAdv", 168, 16, 97, "Update Advances", 5).onClick(&TfrmMain::btnUpdateAdvClick);
    button(l, page, "btnSelectAll", 280, 16, 113, "Select All Advances", 6).onClick(&TfrmMain::btnSelectAllClick);
    button(l, page, "btnClearAll", 408, 16, 105, "Clear All Advances", 7).onClick(&TfrmMain::btnClearAllClick);
    const char* names[] = {"gbAncient", "gbMiddle", "gbIndustrial", "gbModern"};
    for (size_t g = 0; g < AdvanceGroups.size(); ++g) {
        const AdvanceGroup& group = AdvanceGroups[g];
        const int tabOrder = static_cast<int>(g);
        const int box = holder(l, Kind::GroupBox, page, names[g], GroupLeft + GroupPitch * tabOrder, GroupTop,
                               GroupWidth, GroupHeight, tabOrder, group.caption);
        for (int i = group.first; i <= group.last; ++i) {
            const int k = i - group.first;  // counted from 0 within the group
            control(l, Kind::CheckBox, box, AdvanceBoxName(i), CheckBoxLeft, CheckBoxTop + CheckBoxPitch * k,
                    CheckBoxWidth, CheckBoxHeight, k, AdvanceCaptions[static_cast<size_t>(i)])
                .is(&MainControls::cb, static_cast<size_t>(i));
        }
    }
}

void citiesPage(Layout& l, int page)
{
    playerBox(l, page, "cbPlayer2", 8, 8, 2).onChange(&TfrmMain::cbPlayer2Change).is(&MainControls::cbPlayer2);
    const int label2 = label(l, page, "Label2", 16, 40, "Cities");
    control(l, Kind::ListBox, page, "lbCities", 8, 56, 169, 361, 0, {}, label2)
        .onClick(&TfrmMain::lbCitiesClick)
        .is(&MainControls::lbCities);
    const int g = holder(l, Kind::GroupBox, page, "gbCityInfo", 184, 48, 497, 369, 1, "City Information");

    const int label4 = label(l, g, "Label4", 8, 24, "Owner:");
    playerBox(l, g, "cbPlayer3", 48, 24, 14, label4).is(&MainControls::cbPlayer3);
    button(l, g, "btnSumTotal", 280, 64, 105, "Sum Total", 13).onClick(&TfrmMain::btnSumTotalClick);
    button(l, g, "btnSetCityInfo", 400, 64, 89, "&Update City Info", 12).onClick(&TfrmMain::btnSetCityInfoClick);

    // The twelve figures, each a label and its edit, in the order the labels are listed; each edit is
    // the one of its figure in MainControls::figures.
    struct FigureRow {
        const char* label;
        CityFigureIndex figure;  // its caption
        int lx, ly;
        const char* edit;
        int ex, ey, width, tabOrder;
    };
    const FigureRow rows[] = {
        {"lblCulture", FigCulture, 8, 64, "seCulture", 48, 64, 145, 0},
        {"lblFoodUse", FigFoodUse, 10, 111, "seFoodUse", 80, 104, 57, 1},
        {"lblFoodStore", FigFoodStore, 10, 143, "seFoodStore", 80, 136, 57, 2},
        {"lblFoodTotal", FigFoodTotal, 10, 239, "seFoodTotal", 80, 232, 57, 9},
        {"lblProductWaste", FigProductWaste, 144, 112, "seProductWaste", 240, 104, 57, 3},
        {"lblProductEff", FigProductEff, 144, 144, "seProductEff", 240, 136, 57, 4},
        {"lblProductTotal", FigProductTotal, 144, 240, "seProductTotal", 240, 232, 57, 10},
        {"lblCorrupt", FigCorrupt, 304, 112, "seCorrupt", 400, 104, 89, 5},
        {"lblCommHappy", FigCommHappy, 304, 144, "seCommHappy", 400, 136, 89, 6},
        {"Label1", FigCommResearch, 304, 176, "seCommResearch", 400, 168, 89, 7},
        {"Label3", FigCommIncome, 304, 208, "seCommIncome", 400, 200, 89, 8},
        {"lblCommTotal", FigCommTotal, 304, 240, "seCommTotal", 400, 232, 89, 11},
    };
    for (const FigureRow& row : rows) {
        const int named = label(l, g, row.label, row.lx, row.ly, CityFigures[row.figure].label);
        spinEdit(l, g, row.edit, row.ex, row.ey, row.width, row.tabOrder, named).is(&MainControls::figures, row.figure);
    }
}

Layout makeLayout()
{
    Layout l;
    topBand(l);
    const int notebook =
        control(l, Kind::Notebook, OnWindow, "TabbedNotebook1", 8, 88, NotebookWidth, NotebookHeight, 2);
    const char* captions[] = {"Civilizations", "Advances", "Cities", "Units"};
    const char* names[] = {"CivilizationsPage", "AdvancesPage", "CitiesPage", "UnitsPage"};
    int pages[std::size(captions)];
    for (int i = 0; i < static_cast<int>(std::size(captions)); ++i)
        pages[i] = holder(l, Kind::Page, notebook, names[i], NotebookPageLeft, NotebookPageTop,
                          NotebookWidth - 2 * NotebookPageLeft, NotebookHeight - NotebookPageTop - NotebookPageLeft, i,
                          captions[i]);
    control(l, Kind::ListBox, pages[0], "lbCiv", 8, 8, 153, 265, 0).is(&MainControls::lbCiv);
    advancesPage(l, pages[1]);
    citiesPage(l, pages[2]);
    return l;
}

// Appends what stands in parent to order, as MainTabWalk tells.
void walk(const Layout& layout, int parent, std::vector<int>& order)
{
    std::vector<int> ordered;
    std::vector<int> outside;
    for (int i = 0; i < static_cast<int>(layout.size()); ++i)
        if (layout[static_cast<size_t>(i)].parent == parent)
            (layout[static_cast<size_t>(i)].tabOrder != LayoutControl::None ? ordered : outside).push_back(i);
    std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) {
        return layout[static_cast<size_t>(a)].tabOrder < layout[static_cast<size_t>(b)].tabOrder;
    });
    const auto comesWithItsControl = [&](int label) {
        const int buddy = layout[static_cast<size_t>(label)].buddy;
        return std::find(ordered.begin(), ordered.end(), buddy) != ordered.end();
    };
    for (int i : ordered) {
        for (int label : outside)
            if (layout[static_cast<size_t>(label)].buddy == i)
                order.push_back(label);
        order.push_back(i);
        walk(layout, i, order);
    }
    for (int i : outside)
        if (!comesWithItsControl(i)) {
            order.push_back(i);
            walk(layout, i, order);
        }
}

}  // namespace

const std::vector<LayoutControl>& MainLayout()
{
    static const Layout layout = makeLayout();
    return layout;
}

int LayoutIndex(std::string_view name)
{
    static const std::unordered_map<std::string_view, int> byName = [] {
        std::unordered_map<std::string_view, int> names;
        const Layout& layout = MainLayout();
        // Two controls of one name would leave one of them to no window's member.
        for (size_t i = 0; i < layout.size(); ++i)
            if (!names.emplace(layout[i].name, static_cast<int>(i)).second)
                throw std::logic_error("The main window's layout names two controls " + std::string(layout[i].name));
        return names;
    }();
    const auto found = byName.find(name);
    if (found == byName.end())
        throw std::out_of_range("The main window's layout has no control named " + std::string(name));
    return found->second;
}

const std::vector<int>& MainTabWalk()
{
    static const std::vector<int> order = [] {
        std::vector<int> walked;
        walk(MainLayout(), LayoutControl::None, walked);
        return walked;
    }();
    return order;
}

std::string_view AdvanceBoxName(int advance)
{
    static const std::array<std::string, AdvanceCount + 1> names = [] {
        std::array<std::string, AdvanceCount + 1> made;
        for (size_t i = 1; i < made.size(); ++i)
            made[i] = "cb" + std::to_string(i);
        return made;
    }();
    return names.at(static_cast<size_t>(advance));
}
