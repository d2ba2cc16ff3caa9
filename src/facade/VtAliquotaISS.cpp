/*
 * Finds the ISS rate of a service sale by asking one registry after another until one gives a
 * usable value. The lookups go through PrimeiroValor, which binds the session's company and
 * reduces the result to one number. Because NULL, a missing row and a stored 0 all come back as 0,
 * the chain in BuscaAliquotaISS reads 0 as "no rate here" and moves on. Nothing is kept between
 * calls, so each call queries the database again.
 */
#include "facade/VtAliquotaISS.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqUtils.h"

namespace {

// The first column of the first row as a float; 0 for NULL or no row. The company parameter
// EMP takes the session's company.
double PrimeiroValor(const String& sql, std::initializer_list<std::pair<StringView, String>> parametros,
                     TDateTime data = 0, bool comData = false) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  query->ParamByName(u"EMP")->SetAsString(EmpresaSessao());
  for (const auto& [nome, valor] : parametros) query->ParamByName(String(nome))->SetAsString(valor);
  // Only the simple-regime statement has a :Dt parameter; a separate flag decides, so a date of 0
  // can still be bound.
  if (comData) query->ParamByName(u"Dt")->SetAsDateTime(data);
  query->Open();
  if (query->Eof()) return 0;
  TNqField* campo = query->Fields()->GetField(0);
  return campo->IsNull() ? 0 : campo->AsFloat();
}

}  // namespace

bool OptanteSimples(const String& Estabelecimento) {
  return PrimeiroValor(u"select optantesimples from EST where EMP_Codigo = :EMP and Codigo = :EST",
                       {{u"EST", Estabelecimento}}) != 0;
}

// The inner select picks the latest date per rate table: with rates dated 1 January, 1 June and 1
// July, a Data of 15 June gives the June rate. A Data before the first date matches no row and
// gives 0.
double AliquotaSimples(const String& Estabelecimento, TDateTime Data) {
  return PrimeiroValor(
      u"select V1.ALIQUOTA from VAS V1 left join TAS on TAS.EMP_Codigo = V1.EMP_Codigo and TAS.Codigo = V1.TAS_Codigo "
      u"where V1.EMP_Codigo = :EMP and TAS.EST_Codigo = :EST and V1.Data = (select max(V2.Data) from VAS V2 "
      u"where V2.EMP_Codigo = V1.EMP_Codigo and V2.TAS_Codigo = V1.TAS_Codigo and V2.Data <= :Dt)",
      {{u"EST", Estabelecimento}}, Data, true);
}

double AliquotaISSCliente(const String& Cliente) {
  return PrimeiroValor(u"select AliqISS from CLI where EMP_Codigo = :EMP and Codigo = :CLI", {{u"CLI", Cliente}});
}

double AliquotaISSServico(const String& Servico) {
  // Only the first column, AliqISS, reaches the result; PrimeiroValor does not read the second.
  return PrimeiroValor(u"select ser.AliqISS, ser.ISS from SER where EMP_Codigo = :EMP and Codigo = :SER",
                       {{u"SER", Servico}});
}

double AliquotaISSModalidade(const String& Estabelecimento, const String& Modalidade) {
  return PrimeiroValor(u"select AliqISS from AES where EMP_Codigo = :EMP and EST_Codigo = :EST and MDS_Codigo = :MDS",
                       {{u"EST", Estabelecimento}, {u"MDS", Modalidade}});
}

double AliquotaISSEstabelecimento(const String& Estabelecimento) {
  return PrimeiroValor(u"select ISS from EST where EMP_Codigo = :EMP and Codigo = :EST", {{u"EST", Estabelecimento}});
}

double BuscaAliquotaISS(const String& Cliente, const String& Estabelecimento, const String& Modalidade,
                        const String& Servico, TDateTime Data) {
  // The simple-regime answer is final: even a 0 from it is returned and the other registries are
  // not asked.
  if (OptanteSimples(Estabelecimento)) return AliquotaSimples(Estabelecimento, Data);
  if (const double cliente = AliquotaISSCliente(Cliente); cliente != 0) return cliente;
  // A service rate below one half counts as none.
  if (const double servico = AliquotaISSServico(Servico); std::nearbyint(servico) != 0) return servico;
  // Reached with a service rate of 0.4, which rounds to 0; a rate of 0.6 rounds to 1 and was
  // returned above as 0.6, unrounded.
  if (const double modalidade = AliquotaISSModalidade(Estabelecimento, Modalidade); modalidade != 0)
    return modalidade;
  return AliquotaISSEstabelecimento(Estabelecimento);
}

double BuscaAliquotaISSArredondada(const String& Cliente, const String& Estabelecimento, const String& Modalidade,
                                   const String& Servico, TDateTime Data) {
  return RoundFloat(2, BuscaAliquotaISS(Cliente, Estabelecimento, Modalidade, Servico, Data));
}
