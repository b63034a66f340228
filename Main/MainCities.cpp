// SPDX-License-Identifier: MIT
// The Cities page: the cities of one owner, and one city's owner and twelve figures.
#include "Main.h"

#include "CityFigures.h"
#include "ComboBoxControl.h"
#include "ListBoxControl.h"
#include "PlayerItems.h"
#include "SaveDocument.h"
#include "SpinEditControl.h"
#include "TextEncoding.h"

void TfrmMain::UpdateCityList(uint8_t owner)
{
    const SaveTables& t = doc_.Tables;
    int rows = 0;
    for (int k = 0; k < t.CityCount; ++k) {
        if (t.CityOwner[k] != owner)
            continue;
        c_.lbCities->AddRow(Latin1ToUtf8(t.CityName[k]));
        doc_.CityRow[rows++] = k;
    }
    c_.lbCities->SelectRow(0);
    showSelectedCity();
}

void TfrmMain::showSelectedCity()
{
    const int r = c_.lbCities->ItemIndex();
    if (r < 0)
        emptyCityPanel();
    else
        GetCityInfo(doc_.CityRow[r]);
}

void TfrmMain::emptyCityPanel()
{
    c_.cbPlayer3->SelectItem(-1);
    c_.cbPlayer3->SetText(std::string());
    for (SpinEditControl* edit : c_.figures)
        edit->SetValue(0);
}

void TfrmMain::GetCityInfo(int city)
{
    const SaveImage& image = doc_.Image;
    const Offset q = doc_.Tables.CityPos[city];
    ComboBoxControl& owner = *c_.cbPlayer3;
    owner.SelectItem(ItemOfSlot(ReadCityOwner(image, q)));
    owner.SetText(owner.ItemText(owner.ItemIndex()));
    const CityFigureValues values = ReadCityFigures(image, q);
    for (size_t f = 0; f < c_.figures.size(); ++f)
        c_.figures[f]->SetValue(values[f]);
}

void TfrmMain::SetCityInfo(int city)
{
    SaveImage& image = doc_.Image;
    const Offset q = doc_.Tables.CityPos[city];
    WriteCityOwner(image, q, OwnerOfItem(c_.cbPlayer3->ItemIndex()));
    WriteCityFigures(image, q, shownFigures());
}

CityFigureValues TfrmMain::shownFigures() const
{
    CityFigureValues values{};
    for (size_t f = 0; f < c_.figures.size(); ++f)
        values[f] = c_.figures[f]->Value();
    return values;
}

void TfrmMain::cbPlayer2Change()
{
    c_.lbCities->Clear();
    UpdateCityList(OwnerOfItem(c_.cbPlayer2->ItemIndex()));
}

void TfrmMain::lbCitiesClick()
{
    showSelectedCity();
}

void TfrmMain::btnSetCityInfoClick()
{
    const int r = c_.lbCities->ItemIndex();
    if (r < 0)
        return;
    SetCityInfo(doc_.CityRow[r]);
}

void TfrmMain::btnSumTotalClick()
{
    CityFigureValues values = shownFigures();
    SumCityTotals(values);
    for (const CityFigureIndex total : CityTotalFigures)
        c_.figures[total]->SetValue(values[total]);
}
