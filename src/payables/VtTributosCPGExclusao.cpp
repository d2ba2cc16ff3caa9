// Deleting tax payables: those linked to one origin payable, and the open ones of one tax.
#include <algorithm>

#include "facade/VtAccountingExport.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/ui/NqMessageBox.h"
#include "framework/system/NqUtils.h"
#include "payables/VtTributosCPG.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

// The linked tax payables are collected first, because the VIC rows deleted further down are what
// tells which ones belong to CPG_Origem. A tax payable that has a settlement without a
// cancellation date stays out of the list and so keeps its CPG row. Failures of the accounting
// service gather in falhas and are shown at the end; they do not hold back the deletions.
void ExcluiImpostosVinculados(TNqServerConnection& Conexao, const String& CPG_Origem) {
  const String empresa = EmpresaSessao();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select VIC.CPG_Imposto from VIC where VIC.CPG_Origem = :CPG_Origem and VIC.EMP_Codigo = :EMP_Codigo"
      u" and not exists (select * from BVP where BVP.EMP_Codigo = VIC.EMP_Codigo"
      u" and BVP.VCP_CPG_Codigo = VIC.CPG_Imposto and BVP.DtCancel is null)");
  query->ParamByName(u"CPG_Origem")->SetAsString(CPG_Origem);
  query->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  std::vector<String> impostos;
  for (query->Open(); !query->Eof(); query->Next()) {
    const String codigo = query->FieldByName(u"CPG_Imposto")->AsString();
    // Links per instalment name one tax payable more than once.
    if (std::find(impostos.begin(), impostos.end(), codigo) == impostos.end()) impostos.push_back(codigo);
  }
  query->Close();

  query = holder->NewQuery(u"delete from VIC where EMP_Codigo = :EMP_Codigo and CPG_Origem = :CPG_Origem");
  query->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  query->ParamByName(u"CPG_Origem")->SetAsString(CPG_Origem);
  query->ExecSQL();

  // Runs while the CPG rows still exist: EstabelecimentoContaPagar reads the establishment from
  // the payable and gives "" for one already deleted.
  String falhas;
  for (const String& codigo : impostos)
    tributos_cpg::RemoveDaContabilidade(Conexao, empresa, codigo,
                                        tributos_cpg::EstabelecimentoContaPagar(empresa, codigo), falhas);

  query = holder->NewQuery(u"delete from CPG where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :CPG_Codigo");
  for (const String& codigo : impostos) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    query->ParamByName(u"CPG_Codigo")->SetAsString(codigo);
    query->ExecSQL();
  }
  if (!IsBlank(falhas)) ShowWarning(falhas);
}

// The filter narrows with the arguments: the issue dates count when both are set, the origin when
// taxes are not grouped and a code is given. With neither, the deletion covers the open payables
// of this letter in the whole company.
void TDataModuleTributosCPG::DeletaCPGsImpostosEmAberto(TDateTime aDtEmissaoIni, TDateTime aDtEmissaoFim,
                                                        Char TipoImposto, const String& aCPG_Codigo) {
  const String empresa = EmpresaSessao();
  const bool comJanela = aDtEmissaoIni > 0 && aDtEmissaoFim > 0;
  const bool comOrigem = NaoAgrupaTributos() && !IsBlank(aCPG_Codigo);
  // The open tax payables of the letter: no settlement without a cancellation date.
  String filtro = u" from CPG where CPG.EMP_Codigo = :EMP_Codigo and CPG.OrigemCPG = :OrigemCPG";
  if (comJanela) filtro += u" and CPG.DtEmissao between :DtEmissaoIni and :DtEmissaoFim";
  if (comOrigem)
    filtro += u" and CPG.Codigo in (select VIC.CPG_Imposto from VIC where VIC.EMP_Codigo = :EMP_Codigo"
              u" and VIC.CPG_Origem = :CPG_Origem)";
  filtro += u" and not exists (select * from BVP where BVP.EMP_Codigo = CPG.EMP_Codigo"
            u" and BVP.VCP_CPG_Codigo = CPG.Codigo and BVP.DtCancel is null)";
  // Binds the parameters filtro holds, under the same two flags. The select and the delete share
  // it, so a condition added to filtro needs its parameter here as well.
  const auto parametros = [&](TNqQuery* query) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    query->ParamByName(u"OrigemCPG")->SetAsString(String(1, TipoImposto));
    if (comJanela) {
      // The time of day is dropped from both limits: 10/03 15:30 is bound as 10/03 00:00.
      query->ParamByName(u"DtEmissaoIni")->SetAsDateTime(DateOf(aDtEmissaoIni));
      query->ParamByName(u"DtEmissaoFim")->SetAsDateTime(DateOf(aDtEmissaoFim));
    }
    if (comOrigem) query->ParamByName(u"CPG_Origem")->SetAsString(aCPG_Codigo);
  };

  String falhas;
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Has to come before the delete with the same filter, since the codes and establishments the
  // accounting removal needs can no longer be read afterwards.
  TNqQuery* query = holder->NewQuery(u"select CPG.EMP_Codigo, CPG.Codigo, CPG.EST_Codigo" + filtro);
  parametros(query);
  for (query->Open(); !query->Eof(); query->Next())
    tributos_cpg::RemoveDaContabilidade(fConexao, query->FieldByName(u"EMP_Codigo")->AsString(),
                                        query->FieldByName(u"Codigo")->AsString(),
                                        query->FieldByName(u"EST_Codigo")->AsString(), falhas);
  query->Close();

  query = holder->NewQuery(u"delete" + filtro);
  parametros(query);
  query->ExecSQL();
  if (!IsBlank(falhas)) ShowWarning(falhas);
}
