#pragma once
// Temporary: stand-ins until the tax deletion and regeneration are merged.
#include <memory>
#include <vector>
#include "payables/VtTributosCPG.h"
inline void TAXES_ExcluiImpostosVinculados(const String&) {}
inline void TAXES_RefazImpostos(std::unique_ptr<TDataModuleTributosCPG>&, bool, bool, bool, bool, TDateTime,
                                const std::vector<TDateTime>&, bool, bool, const String&) {}
