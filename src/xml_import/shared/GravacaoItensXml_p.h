#pragma once
// What both steps of the items' save share: the grid row as the save reads it and the small
// readings and texts of its values.

#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace xml_import {
namespace gravacao_itens {

using core::Decimal;
using core::RoundingMode;

// A Null value reads as 0.
inline Decimal Dec(const db::Field& f) {
    return f.AsBCD();
}

inline QVariant Numero(const Decimal& v) {
    return QVariant::fromValue(v);
}

inline QString Chave(const QVariant& v) {
    return db::IsNull(v) ? QString() : v.toString();
}

// An array parameter's text of numbers (Null elements as NULL).
inline QString ListaNumeros(const std::vector<QVariant>& v) {
    QStringList t;
    for (const QVariant& x : v)
        t << (db::IsNull(x)      ? QStringLiteral("NULL")
              : db::IsDecimal(x) ? x.value<Decimal>().ToString()
                                 : QString::number(x.toLongLong()));
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

// One grid row as the save reads it.
struct Linha {
    QString produtoDe, produtoPara, descricaoPara, produtoDescricao, unidadeMedida, unidadeMaterial,
        unidadeEstoque;
    QString cfopDe, cfopPara, icmsDe, icmsPara, ipiDe, ipiPara, cofinsDe, cofinsPara;
    bool agrupar = false;
    bool convertidaNula = false;
    int idItem = 0;
    QVariant material, notaSaida, almoxarifado, aplicacaoDireta, qtdeCxPc, fator, idIcms, idIpi, idPisCofins,
        formatoSt;
    qint64 chaveNotaSaida = 0;
    Decimal qtde, convertida, compra, valor, aliquotaIcms, aliquotaIcmsSt, aliquotaIpi, aliquotaPis,
        aliquotaCofins, reducaoIcms, baseIcms, valorIcms, baseIcmsSt, valorIcmsSt, baseIpi, valorIpi, basePis,
        valorPis, baseCofins, valorCofins, desconto, despesas, frete, baseStRetido, aliquotaStRetido,
        reducaoStRetido, valorStRetido;
};

} // namespace gravacao_itens
} // namespace xml_import
