// The stand-in's CT-e answers: a TX2 text of lower-case blocks ("incluirCTe" … "salvarCTe", then one
// block per group row, each "incluir" + group … "salvar" + group), in a batch ("incluirenviCTe" …
// "idLote=" …) or alone (layout 4.00, no batch number: the stand-in numbers it), keyed by
// "id_3=CTe<key>". A CT-e whose blocks open and close in order and whose other lines are all
// name=value is authorised; any other is rejected.
#include "edocs/standin/ManagerSimulado.h"

#include <QRegularExpression>
#include <QStringList>

namespace edocs {

namespace {

bool abre(const QString& l) {
    return l.startsWith(u"incluir", Qt::CaseInsensitive) && !l.contains(QLatin1Char('='));
}

bool fecha(const QString& l) {
    return l.startsWith(u"salvar", Qt::CaseInsensitive) && !l.contains(QLatin1Char('='));
}

// The blocks of one CT-e open and close in order and every other line is name=value.
bool cteBemFormado(const QStringList& linhas) {
    QStringList abertos;
    for (const QString& l : linhas) {
        if (abre(l)) {
            abertos << l.mid(7).toLower();
        } else if (fecha(l)) {
            if (abertos.isEmpty() || abertos.takeLast() != l.mid(6).toLower())
                return false;
        } else if (!l.contains(QLatin1Char('=')) || l.startsWith(QLatin1Char('='))) {
            return false;
        }
    }
    return abertos.isEmpty();
}

const QRegularExpression kChaveCTe(QStringLiteral("^id_3=CTe(\\d{44})$"),
                                   QRegularExpression::CaseInsensitiveOption);

} // namespace

bool ManagerSimulado::EhCTe(const QString& chave) {
    return chave.mid(20, 2) == u"57";
}

QString ManagerSimulado::XmlAutorizado(const QString& chave, const QString& protocolo) {
    if (!EhCTe(chave))
        return QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe") + chave +
               QStringLiteral("\"/></NFe><protNFe><nProt>") + protocolo +
               QStringLiteral("</nProt></protNFe></nfeProc>");
    return QStringLiteral("<cteProc versao=\"4.00\"><CTe><infCte Id=\"CTe") + chave +
           QStringLiteral("\"/></CTe><protCTe><nProt>") + protocolo +
           QStringLiteral("</nProt></protCTe></cteProc>");
}

QString ManagerSimulado::enviaCTe(const QString& arquivo) {
    const QStringList linhas =
        arquivo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    QString lote;
    bool tx2 = false;
    QList<QStringList> ctes;
    for (const QString& l : linhas) {
        if (l.startsWith(u"idLote=", Qt::CaseInsensitive))
            lote = l.mid(7).trimmed();
        else if (l.compare(u"Formato=tx2", Qt::CaseInsensitive) == 0)
            tx2 = true;
        else if (l.compare(u"incluirCTe", Qt::CaseInsensitive) == 0)
            ctes.append(QStringList{l});
        else if (!ctes.isEmpty())
            ctes.last() << l;
    }
    if (!tx2)
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Texto TX2 inválido: Formato=tx2 é obrigatório"));
    if (ctes.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Nenhum CTe no texto enviado"));
    if (lote.isEmpty())
        lote = QStringLiteral("9%1").arg(m_lotes.size() + 1);
    QStringList chaves;
    for (const QStringList& bloco : ctes) {
        QString chave;
        for (const QString& l : bloco)
            if (const auto m = kChaveCTe.match(l.trimmed()); m.hasMatch())
                chave = m.captured(1);
        if (chave.isEmpty())
            continue; // a CT-e without a key cannot be reported on
        julga(chave, cteBemFormado(bloco), QStringLiteral("Autorizado o uso do CT-e"),
              QStringLiteral("Rejeicao: Falha no Schema XML do CT-e"));
        chaves << chave;
    }
    m_lotes.insert(lote, chaves);
    return QStringLiteral("OK") + m_d + lote;
}

QString ManagerSimulado::cancelamentoCTe(const Documento& d) const {
    return QStringLiteral("<xmlcanc><procEventoCTe><chCTe>") + d.chave + QStringLiteral("</chCTe><nProt>") +
           d.protocoloCancelamento + QStringLiteral("</nProt></procEventoCTe>");
}

} // namespace edocs
