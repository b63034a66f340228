// SPDX-License-Identifier: MIT
// The Cities page: the cities of one owner, and one city's owner and twelve figures.
#include "Main.h"

#include "CityFigures.h"
#include "ComboBox.h"
#include "ListBox.h"
#include "SaveDocument.h"
#include "SpinEdit.h"

std::array<SpinEdit*, 12> TfrmMain::figureEdits() const
{
    // The same order as CityFigures.
    return {seCulture, seFoodTotal, seProductTotal, seCommTotal, seFoodUse, seFoodStore,
            seProductWaste, seProductEff, seCorrupt, seCommHappy, seCommResearch, seCommIncome};
}

void TfrmMain::UpdateCityList(uint8_t owner)
{
    const SaveTables& t = doc_.Tables;
    int rows = 0;
    for (int k = 0; k < t.CityCount; ++k) {
        if (t.CityOwner[k] != owner)
            continue;
        const std::string& name = t.CityName[k];
        lbCities->AddRow(QString::fromLatin1(name.data(), qsizetype(name.size())));
        doc_.CityRow[rows++] = k;
    }
    lbCities->SelectRow(0);
    showSelectedCity();
}

void TfrmMain::showSelectedCity()
{
    const int r = lbCities->ItemIndex();
    if (r < 0)
        emptyCityPanel();
    else
        GetCityInfo(doc_.CityRow[r]);
}

void TfrmMain::emptyCityPanel()
{
    cbPlayer3->SelectItem(-1);
    cbPlayer3->SetText(QString());
    for (SpinEdit* edit : figureEdits())
        edit->SetValue(0);
}

void TfrmMain::GetCityInfo(int city)
{
    const SaveImage& image = doc_.Image;
    const Offset q = doc_.Tables.CityPos[city];
    cbPlayer3->SelectItem(ReadCityOwner(image, q) - 1);
    cbPlayer3->SetText(cbPlayer3->ItemText(cbPlayer3->ItemIndex()));
    const CityFigureValues values = ReadCityFigures(image, q);
    const auto edits = figureEdits();
    for (size_t f = 0; f < edits.size(); ++f)
        edits[f]->SetValue(values[f]);
}

void TfrmMain::SetCityInfo(int city)
{
    SaveImage& image = doc_.Image;
    const Offset q = doc_.Tables.CityPos[city];
    WriteCityOwner(image, q, static_cast<uint8_t>(cbPlayer3->ItemIndex() + 1));
    CityFigureValues values{};
    const auto edits = figureEdits();
    for (size_t f = 0; f < edits.size(); ++f)
        values[f] = edits[f]->Value();
    WriteCityFigures(image, q, values);
}

void TfrmMain::cbPlayer2Change()
{
    lbCities->Clear();
    UpdateCityList(static_cast<uint8_t>(cbPlayer2->ItemIndex() + 1));
}

void TfrmMain::lbCitiesClick()
{
    showSelectedCity();
}

void TfrmMain::btnSetCityInfoClick()
{
    const int r = lbCities->ItemIndex();
    if (r < 0)
        return;
    SetCityInfo(doc_.CityRow[r]);
}

void TfrmMain::btnSumTotalClick()
{
    // Wrapping 32-bit sums; corruption is added like the other parts.
    const auto sum = [](std::initializer_list<const SpinEdit*> parts) {
        uint32_t total = 0;
        for (const SpinEdit* part : parts)
            total += static_cast<uint32_t>(part->Value());
        return static_cast<int32_t>(total);
    };
    seFoodTotal->SetValue(sum({seFoodUse, seFoodStore}));
    seProductTotal->SetValue(sum({seProductWaste, seProductEff}));
    seCommTotal->SetValue(sum({seCorrupt, seCommHappy, seCommResearch, seCommIncome}));
}
