#pragma once
// Published properties of the report engine's controls and their nested settings (see
// platform/PropertyRegistry.h): what formulas, form resources and layout drivers reach by name.

// Registers the report controls (texts, aggregates, memos, images, drawings), sites, panels,
// bands, detail grids, groups, sub-details, reports with their preview and composite options,
// borders, real bounds, margins, page setup, background and degrade effect, together with the
// font, control, data-set and field properties they build on; once per process.
void RegisterRpProperties();
