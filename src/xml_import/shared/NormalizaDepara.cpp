/*
 * Pure string functions with no shared state, each bringing one kind of code to a fixed spelling
 * by trimming, padding or filling in a default.
 */
#include "xml_import/shared/NormalizaDepara.h"

namespace xml_import {

QString CodigoFornecedorDepara(const QString& cProd) {
    return cProd.trimmed().toUpper();
}

QString SituacaoIcmsDepara(const QString& situacao) {
    const QString s = situacao.trimmed();
    return s.isEmpty() ? QStringLiteral("000") : s;
}

QString SituacaoIpiDepara(const QString& situacao) {
    // The dots go before the padding, which counts characters: "4.9" becomes "49", then "049".
    const QString s = situacao.trimmed().remove(QLatin1Char('.'));
    return s.isEmpty() ? QStringLiteral("049") : s.rightJustified(3, QLatin1Char('0'));
}

QString SituacaoIpiParaDepara(const QString& situacao) {
    const QString s = situacao.trimmed();
    return s.isEmpty() ? s : s.rightJustified(3, QLatin1Char('0'));
}

QString SituacaoPisCofinsDepara(const QString& situacao) {
    return situacao.trimmed();
}

QVariant CfopDepara(const QString& cfop) {
    const QString s = cfop.trimmed();
    // At most six ASCII digits pass, so the conversion cannot overflow; "5102" gives 5102, "5.102"
    // gives Null.
    bool ok = !s.isEmpty() && s.size() <= 6;
    for (const QChar c : s)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return ok ? QVariant(s.toLongLong()) : QVariant();
}

} // namespace xml_import
