#pragma once
// Holidays and business days, from the fixed holidays (FFX: day and month) and the movable
// holidays (FMV: one date). A holiday row applies by its NIVEL: "1" national; "2" state, when
// UFD_SIGLA equals the state; "3" municipal, when UFD_SIGLA and MUN_CODIGO equal the state and
// the municipality; any other level never applies. A date is a holiday when any of its rows
// applies. With an empty state and municipality only national holidays count, and state or
// municipal rows whose columns are empty too.
//
// Each test runs on the current connection (DefaultServerConnection); the time of day is not
// used. Database errors reach the caller unchanged.
#include "platform/Types.h"

bool EhFeriadoFixo(const String& aUF, const String& aMunicipio, TDateTime aData);
bool EhFeriadoMovel(const String& aUF, const String& aMunicipio, TDateTime aData);
// EhFeriadoFixo or EhFeriadoMovel.
bool EhFeriado(const String& aUF, const String& aMunicipio, TDateTime aData);
// Neither a Saturday, a Sunday nor a holiday.
bool EhDiaUtil(const String& aUF, const String& aMunicipio, TDateTime aData);
// The first business day on or after aData, with the same time of day. EExpected when none is
// found within the 366 days after aData (holiday data that marks a whole year).
TDateTime ProximoDiaUtil(const String& aUF, const String& aMunicipio, TDateTime aData);

// Start-up of the holidays: the framework's previous-business-day routine (DiaUtilAnterior)
// takes EhFeriado with an empty state and municipality as its national-holiday test.
void InitializeVtFeriados();
// Unload: DiaUtilAnterior goes back to weekends only.
void FinalizeVtFeriados();
