// SPDX-License-Identifier: MIT
#pragma once

#include "MainLayout.h"

#include <cstddef>

// Hands every control of the layout that a window keeps in a member of its own, named as the design
// names it, to bind(name, member): each window fills its members from this one list, whatever type
// it gives them.
template <typename Window, typename Bind>
void BindLayoutMembers(Window& w, Bind&& bind)
{
    bind("btnLoad", w.btnLoad);
    bind("btnSave", w.btnSave);
    bind("lblFilesize", w.lblFilesize);
    bind("lblFileName", w.lblFileName);
    bind("lblTurn", w.lblTurn);
    bind("seTurn", w.seTurn);
    bind("btnResetDate", w.btnResetDate);
    bind("lblDate", w.lblDate);
    bind("edtDate", w.edtDate);
    bind("lblcreator", w.lblcreator);
    bind("lblUpdateDate", w.lblUpdateDate);
    bind("lblEmail", w.lblEmail);
    bind("lblURL", w.lblURL);
    bind("TabbedNotebook1", w.TabbedNotebook1);
    bind("lbCiv", w.lbCiv);
    bind("cbPlayer", w.cbPlayer);
    bind("btnUpdateAdv", w.btnUpdateAdv);
    bind("btnSelectAll", w.btnSelectAll);
    bind("btnClearAll", w.btnClearAll);
    bind("gbAncient", w.gbAncient);
    bind("gbMiddle", w.gbMiddle);
    bind("gbIndustrial", w.gbIndustrial);
    bind("gbModern", w.gbModern);
    for (size_t i = 1; i < w.cb.size(); ++i)
        bind(AdvanceBoxName(static_cast<int>(i)), w.cb[i]);
    bind("cbPlayer2", w.cbPlayer2);
    bind("Label2", w.Label2);
    bind("lbCities", w.lbCities);
    bind("gbCityInfo", w.gbCityInfo);
    bind("Label4", w.Label4);
    bind("cbPlayer3", w.cbPlayer3);
    bind("btnSumTotal", w.btnSumTotal);
    bind("btnSetCityInfo", w.btnSetCityInfo);
    bind("lblCulture", w.lblCulture);
    bind("seCulture", w.seCulture);
    bind("lblFoodUse", w.lblFoodUse);
    bind("seFoodUse", w.seFoodUse);
    bind("lblFoodStore", w.lblFoodStore);
    bind("seFoodStore", w.seFoodStore);
    bind("lblFoodTotal", w.lblFoodTotal);
    bind("seFoodTotal", w.seFoodTotal);
    bind("lblProductWaste", w.lblProductWaste);
    bind("seProductWaste", w.seProductWaste);
    bind("lblProductEff", w.lblProductEff);
    bind("seProductEff", w.seProductEff);
    bind("lblProductTotal", w.lblProductTotal);
    bind("seProductTotal", w.seProductTotal);
    bind("lblCorrupt", w.lblCorrupt);
    bind("seCorrupt", w.seCorrupt);
    bind("lblCommHappy", w.lblCommHappy);
    bind("seCommHappy", w.seCommHappy);
    bind("Label1", w.Label1);
    bind("seCommResearch", w.seCommResearch);
    bind("Label3", w.Label3);
    bind("seCommIncome", w.seCommIncome);
    bind("lblCommTotal", w.lblCommTotal);
    bind("seCommTotal", w.seCommTotal);
}
