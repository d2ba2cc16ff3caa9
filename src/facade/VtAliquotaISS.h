#pragma once
// The ISS rate of a service sale and the lookups it chains. Each lookup reads one value of the
// session company's registries on the current connection (values bound as parameters); a
// missing row gives 0, a database error reaches the caller.
#include "platform/Types.h"

// The rate in percent: for an establishment under the simple regime its simple-regime rate at
// Data; otherwise the first non-zero of the customer's rate, the service's rate (taken only
// when it rounds to a whole number other than 0), the establishment's rate for the modality,
// and finally the establishment's ISS rate (returned even when 0).
double BuscaAliquotaISS(const String& Cliente, const String& Estabelecimento, const String& Modalidade,
                        const String& Servico, TDateTime Data);
// BuscaAliquotaISS rounded to two decimals.
double BuscaAliquotaISSArredondada(const String& Cliente, const String& Estabelecimento, const String& Modalidade,
                                   const String& Servico, TDateTime Data);

// EST.optantesimples is not 0.
bool OptanteSimples(const String& Estabelecimento);
// VAS.ALIQUOTA of the establishment's simple-regime table (TAS) with the greatest date not
// after Data.
double AliquotaSimples(const String& Estabelecimento, TDateTime Data);
// CLI.AliqISS, SER.AliqISS, AES.AliqISS of the establishment and modality, EST.ISS.
double AliquotaISSCliente(const String& Cliente);
double AliquotaISSServico(const String& Servico);
double AliquotaISSModalidade(const String& Estabelecimento, const String& Modalidade);
double AliquotaISSEstabelecimento(const String& Estabelecimento);
