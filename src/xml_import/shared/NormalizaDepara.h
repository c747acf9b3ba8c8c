#pragma once
// The one normal form of the codes a remembered mapping is keyed by. The save stores a mapping under
// these forms and the item mapping looks it up under the same ones, so that a mapping written once is
// always found again.

#include <QString>
#include <QVariant>

namespace xml_import {

// A supplier's product code (`MATERIAL_FORNECEDOR.CODIGO_MATERIAL_FORNECEDOR`): trimmed and upper
// case, letters and punctuation kept ("a-1 " is "A-1"; "A-1" and "B-1" are two products, "00123" and
// "123" two codes). An empty code is no code: nothing is stored or found under it.
QString CodigoFornecedorDepara(const QString& cProd);
// An ICMS situation (`DEPARA_SITUACAO_TRIBUTARIA.CODIGO_ST_DE`): trimmed; empty is "000".
QString SituacaoIcmsDepara(const QString& situacao);
// An IPI situation (`DEPARA_SITUACAO_TRIBUTARIA_IPI`): trimmed, every "." taken out, left-padded with
// "0" to three characters (longer codes unchanged); empty is "049", the situation an item without IPI
// is remembered under.
QString SituacaoIpiDepara(const QString& situacao);
// The own IPI situation a mapping gives (`CODIGO_SITUACAO_IPI_PARA`): trimmed, left-padded with "0"
// to three characters (longer codes unchanged); empty is no code. The mapping reads it back as the
// register's situation it stands for.
QString SituacaoIpiParaDepara(const QString& situacao);
// A PIS/COFINS situation (`DEPARA_ST_PIS_COFINS.CODIGO_ST_PIS_COFINS_DE`): trimmed; an empty one is no
// code.
QString SituacaoPisCofinsDepara(const QString& situacao);
// A CFOP (`DEPARA_NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO_DE`, a number): its digits as a number;
// Null for an empty code or one that holds anything but digits.
QVariant CfopDepara(const QString& cfop);

} // namespace xml_import
