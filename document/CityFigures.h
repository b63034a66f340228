// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"

#include <array>
#include <cstdint>
#include <string_view>

// The owner byte and the twelve figures of a city record, at their offsets from the city's tag.

struct CityFigure {
    std::string_view field;  // the name scripts and JSON use
    int offset;              // from the tag
    std::string_view label;  // the caption the window shows beside its edit
};

inline constexpr std::string_view CityOwnerName = "owner";

// In the order the city panel reads and writes them.
inline constexpr std::array<CityFigure, 12> CityFigures{{
    {"culture", CityCultureField, "Culture:"},
    {"food_total", CityFoodTotalField, "Food (Total) :"},
    {"production_total", CityProductTotalField, "Production (Total) :"},
    {"commerce_total", CityCommTotalField, "Commerce (Total) :"},
    {"food_use", CityFoodUseField, "Food (Use) :"},
    {"food_store", CityFoodStoreField, "Food (Store) :"},
    {"production_waste", CityProductWasteField, "Production (Waste) :"},
    {"production_eff", CityProductEffField, "Production (Eff) :"},
    {"corruption", CityCorruptField, "Corruption:"},
    {"happiness", CityHappyField, "Happiness :"},
    {"research", CityResearchField, "Research:"},
    {"income", CityIncomeField, "Income:"},
}};

using CityFigureValues = std::array<int32_t, CityFigures.size()>;

// Where each figure stands in CityFigures and in CityFigureValues.
enum CityFigureIndex : size_t {
    FigCulture,
    FigFoodTotal,
    FigProductTotal,
    FigCommTotal,
    FigFoodUse,
    FigFoodStore,
    FigProductWaste,
    FigProductEff,
    FigCorrupt,
    FigCommHappy,
    FigCommResearch,
    FigCommIncome,
};

// The figures that "Sum Total" recomputes, in the order it sets them.
inline constexpr std::array<CityFigureIndex, 3> CityTotalFigures{FigFoodTotal, FigProductTotal, FigCommTotal};

// "Sum Total": each total becomes the sum of its parts in wrapping 32-bit arithmetic (food: use
// and store; production: waste and efficiency; commerce: corruption, happiness, research and
// income, corruption added like the others). The other figures stay.
void SumCityTotals(CityFigureValues& values);

// Index into CityFigures of the figure with this field name, or -1.
int FindCityFigure(std::string_view field);

// The owner byte as the image holds it now (the scan's CityOwner is the copy made at load).
uint8_t ReadCityOwner(const SaveImage& image, Offset tag);
void WriteCityOwner(SaveImage& image, Offset tag, uint8_t owner);

CityFigureValues ReadCityFigures(const SaveImage& image, Offset tag);
void WriteCityFigures(SaveImage& image, Offset tag, const CityFigureValues& values);
