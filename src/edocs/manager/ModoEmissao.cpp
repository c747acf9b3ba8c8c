/*
 * Turns the manager's plain-text replies into modes, states and messages, and sends the mode,
 * status and certificate requests that produce them. A mode passes through three vocabularies
 * (selector text, manager word, numeric code), and the small mapping functions convert between
 * them. Status replies go through leStatus, which consumes a copy of the text marker by marker,
 * while configuration replies are read line by line through ValorDaConfiguracao. The request
 * functions build a path from kModo, call the manager and, in those that check, pass the reply to
 * validaException before anything is read or returned. No state is kept between calls.
 */
#include "edocs/manager/ModoEmissao.h"

#include "edocs/manager/GerenciadorDocumentos.h"

#include <QRegularExpression>

namespace edocs {

namespace {

// The contingency reason is left empty for the caller to fill in.
TFormaEmissao forma(qint16 codigo, const char* descricao) {
    return TFormaEmissao{codigo, QString::fromLatin1(descricao), QString()};
}

// The manager's status reply is read by the positions of its markers, a missing marker counting
// as position 0 (1-based): a cut then removes the marker's length less one, a take yields nothing.
int posicao(const QString& s, const QString& marca) {
    return int(s.indexOf(marca)) + 1;
}

// The removal count includes everything before the marker, the marker itself and `depois`
// characters more. In "Normal SCAN=" the marker has position 8, so with `depois` 13 the cut
// removes 8 + 5 - 1 + 13 = 25 characters: 7 before it, 5 of marker and 13 after.
void cortaAte(QString& s, const QString& marca, int depois = 0) {
    s.remove(0, posicao(s, marca) + int(marca.size()) - 1 + depois);
}

// Only reads: the text stays in `s` until the next cortaAte removes it. A marker at the very start
// gives an empty result, just as a missing one does.
QString tomaAntes(const QString& s, const QString& marca) {
    const int p = posicao(s, marca);
    if (p <= 1)
        return QString();
    QString t = s.left(p - 1);
    t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    return t.trimmed();
}

const QString kModo = QStringLiteral("/ManagerAPIWeb/%1/modo");

} // namespace

QStringList ModosNFe(const QString& svc) {
    return {QStringLiteral("Normal"), QStringLiteral("FS-DA"), svc, QStringLiteral("EPEC")};
}

QStringList ModosCTe() {
    return {QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"),
            QStringLiteral("SVC-SP")};
}

TFormaEmissao FormaEmissaoNFe(int posicao, const QString& texto) {
    // The position is tested before the text, so whatever text stands at position 1 gives FS-DA.
    // The texts below must match exactly: "EPEC (Desabilitado)" matches none of them and gives
    // Normal.
    if (posicao == kPosicaoFSDA)
        return forma(5, "FS-DA");
    if (texto == u"SVC-AN")
        return forma(6, "SVC-AN");
    if (texto == u"SVC-RS")
        return forma(7, "SVC-RS");
    if (texto == u"EPEC")
        return forma(4, "EPEC");
    return forma(1, "Normal");
}

TFormaEmissao FormaEmissaoCTe(int posicao) {
    // The cases follow the order of the entries in ModosCTe, so a change there must be made here
    // too. Position -1, nothing selected, falls to Normal.
    switch (posicao) {
    case 1:
        return forma(5, "FS-DA");
    case 2:
        return forma(7, "SVC-RS");
    case 3:
        return forma(8, "SVC-SP");
    default:
        return forma(1, "Normal");
    }
}

int PosicaoDoModo(const QString& palavra) {
    const QString p = palavra.trimmed().toUpper();
    if (p == u"NORMAL")
        return 0;
    if (p == u"FSDA" || p == u"FS")
        return 1;
    // Both words share position 2 because ModosNFe has a single entry for the backup authoriser,
    // whichever of the two it is.
    if (p == u"SVCAN" || p == u"SVCRS")
        return 2;
    if (p == u"EPEC")
        return 3;
    return -1;
}

QString TextoDesabilitado(const QString& texto) {
    // The suffix test lets the function be applied repeatedly to the same entry without the mark
    // piling up.
    return texto.endsWith(kSufixoDesabilitado) ? texto : texto + kSufixoDesabilitado;
}

QString ModoManagerNFe(const QString& modo) {
    if (modo == u"FS-DA")
        return QStringLiteral("FSDA");
    if (modo == u"SVC-AN")
        return QStringLiteral("SVCAN");
    if (modo == u"SVC-RS")
        return QStringLiteral("SVCRS");
    return modo;
}

QString ModoManagerNFCe(const QString& formaEmissao) {
    if (formaEmissao == u"1")
        return QStringLiteral("1");
    if (formaEmissao == u"5")
        return QStringLiteral("FSDA");
    if (formaEmissao == u"9")
        return QStringLiteral("10");
    return QString();
}

QString MensagemModoAlterado(const QString& modo) {
    // Any mode but Normal also asks for the contingency reason, on a second line after the "\r".
    if (modo.toUpper() != u"NORMAL")
        return QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo +
               QStringLiteral("\rInforme o Motivo da Contingência.");
    return QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo;
}

namespace {

struct PalavraModo {
    const char* palavra;
    int codigo;
};

// A status reply cut at its markers: the mode is the text before `fimDoModo`, read by `modos` (an
// unlisted word keeps the record's mode); `salto` characters of the manager's follow "SCAN=" and
// "NORMAL=".
void leStatus(const QString& retorno, TStatusNFCe& status, const QString& fimDoModo, int salto,
              std::initializer_list<PalavraModo> modos) {
    // Line breaks become blanks so that a value next to a break is still trimmed clean. The cuts
    // below work on this one string and drop what they pass, so the markers must be taken in the
    // order of the reply.
    QString s = QString(retorno).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
    cortaAte(s, QStringLiteral("AMBIENTE="));
    status.Ambiente = tomaAntes(s, QStringLiteral("MODOATUAL"));
    cortaAte(s, QStringLiteral("MODOATUAL="));
    // Marker and word comparisons are case sensitive, so the mode word "Normal" is not mistaken
    // for the marker "NORMAL=".
    const QString modo = tomaAntes(s, fimDoModo);
    for (const auto& [palavra, codigo] : modos)
        if (modo == QLatin1String(palavra))
            status.Modo = codigo;
    // Unlike the mode, the two service states are overwritten even when their markers are missing,
    // and then become empty.
    cortaAte(s, QStringLiteral("SCAN="), salto);
    status.SitScan = tomaAntes(s, QStringLiteral("NORMAL="));
    cortaAte(s, QStringLiteral("NORMAL="), salto);
    status.SitSefaz = tomaAntes(s, QStringLiteral("[Estatística]"));
}

} // namespace

void ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe& status) {
    // The manager's fixed 13 characters after SCAN= and NORMAL= are part of its format.
    leStatus(retorno, status, QStringLiteral("SCAN="), 13,
             {{"Normal", 0},
              {"FSDA", 1},
              {"FS", 1},
              {"DPEC", 2},
              {"SCAN", 3},
              {"SVCAN", 4},
              {"EPEC", 4},
              {"SVCRS", 5}});
}

QString ValorDaConfiguracao(const QString& retorno, const QString& nome) {
    // "\r\n" comes first in the alternation so that a Windows line end counts as one break and not
    // as two.
    static const QRegularExpression kLinhas(QStringLiteral("\r\n|\r|\n"));
    for (const QString& linha : retorno.split(kLinhas)) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // A line starting with "=" has no name and is skipped. The split is at the first "=", so a
        // value may contain others: "Nome = a=b" gives "a=b". The first matching line wins.
        if (igual > 0 && linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1).trimmed();
    }
    return QString();
}

QString TextoDoModo(const QString& retorno, const QString& delimitador) {
    // Just the first character of the delimiter is searched for: with "|", the reply "NFE|Normal"
    // gives "Normal".
    const qsizetype onde = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador.at(0));
    return (onde < 0 ? retorno : retorno.mid(onde + 1)).trimmed();
}

QStringList PartesDaLista(const QString& lista) {
    QStringList partes;
    // Blank pieces disappear, so "A; ;B;" gives two entries, and positions count only the pieces
    // kept.
    for (const QString& parte : lista.split(QLatin1Char(';')))
        if (!parte.trimmed().isEmpty())
            partes << parte.trimmed();
    return partes;
}

int PosicaoDaImpressora(const QStringList& impressoras, const QString& salva) {
    if (impressoras.isEmpty())
        return -1;
    // Only the saved name is trimmed here, so the list should come already trimmed, as
    // PartesDaLista returns it. The comparison is case sensitive.
    const qsizetype onde = impressoras.indexOf(salva.trimmed());
    return onde < 0 ? 0 : int(onde);
}

bool ServicoSefazParalisado(const QString& retorno, QString* mensagem) {
    // The code is looked for anywhere in the reply, and 108 wins when both occur. "PARALISADO"
    // without either code leaves the text empty and the answer false.
    const bool paralisado = retorno.toUpper().contains(u"PARALISADO");
    QString texto;
    if (paralisado && retorno.contains(u"108"))
        texto = QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente");
    else if (paralisado && retorno.contains(u"109"))
        texto = QStringLiteral("SEFAZ: Serviço paralizado sem Previsão");
    // Written on a negative answer too, which clears whatever text the caller's variable held.
    if (mensagem)
        *mensagem = texto;
    return !texto.isEmpty();
}

ArmeEPEC ArmaControleEPEC(int ativaControleEpec, int intervaloMinutos, bool habilitar) {
    ArmeEPEC a;
    if (ativaControleEpec != 1)
        return a;
    if (intervaloMinutos <= 0) {
        a.semIntervalo = true;
        return a;
    }
    // Minutes to milliseconds: 5 gives 300000. The interval is filled in even when `habilitar` is
    // false, so a timer that is off still has its value.
    a.intervaloMs = intervaloMinutos * 60000;
    a.ligado = habilitar;
    return a;
}

QString AvisoCertificado(int dias, int limite) {
    // Expired and expiring today are tested before the threshold, so they warn whatever `limite`
    // is. With a limit of 50, 49 days warn and 50 give an empty text.
    if (dias < 0)
        return QStringLiteral("O Certificado Digital expirou!");
    if (dias == 0)
        return QStringLiteral("O Certificado Digital Vence Hoje!");
    if (dias < limite)
        return QStringLiteral("Faltam %1 Dia(s) para vencer o Certificado Digital!").arg(dias);
    return QString();
}

// ------------------------------------------------------------------ requests

QString AlterarModoNFe(const GerenciadorDocumentos& manager, const QString& modo) {
    if (modo.isEmpty())
        return QString();
    const QString retorno =
        manager.Get(kModo.arg(QStringLiteral("nfe")), {{QStringLiteral("Modo"), ModoManagerNFe(modo)}});
    manager.validaException(retorno);
    return retorno;
}

QString SetarModoManagerNFCe(const GerenciadorDocumentos& manager, const QString& formaEmissao) {
    const QString retorno = manager.Get(kModo.arg(QStringLiteral("nfce")),
                                        {{QStringLiteral("modo"), ModoManagerNFCe(formaEmissao)}});
    manager.validaException(retorno);
    return retorno;
}

QString ConsultaFormaEmissaoNFE(const GerenciadorDocumentos& manager) {
    return manager.Get(kModo.arg(QStringLiteral("nfe")),
                       {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
}

QString ConsultaFormaEmissaoNFCE(const GerenciadorDocumentos& manager) {
    return manager.Get(kModo.arg(QStringLiteral("nfce")),
                       {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
}

bool verificarManagerAtivoNFCe(const GerenciadorDocumentos& manager) {
    return !validaExceptionSemRetornarExcecao(manager.Get(kModo.arg(QStringLiteral("nfce"))));
}

QString ConsultarStatusNFeParametros(const GerenciadorDocumentos& manager) {
    const QString retorno = manager.Get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    // The expired-certificate reply skips the check so that the caller receives its text instead
    // of an exception.
    if (!retorno.toUpper().contains(u"CERTIFICADO VENCIDO EM"))
        manager.validaException(retorno);
    return retorno;
}

QString NumeracaoAutomaticaManager(const GerenciadorDocumentos& manager, const QString& tipo) {
    static const QStringList kTipos{QStringLiteral("NFCE"), QStringLiteral("NFE"), QStringLiteral("MDFE"),
                                    QStringLiteral("CTE")};
    // The comparison is case sensitive: "NFE" is accepted and "nfe" is not. The path then takes
    // the lowercase form.
    if (!kTipos.contains(tipo))
        return QString();
    const QString retorno =
        manager.Get(kModo.arg(tipo.toLower()), {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
    return ValorDaConfiguracao(retorno, QStringLiteral("NumeroAutomatico"));
}

QString ModoOperacaoManager(const GerenciadorDocumentos& manager, const QString& tipo) {
    const QString retorno = manager.Get(kModo.arg(tipo), {SoNome(QStringLiteral("getconfig"))});
    // Checked before it is read, so an error reply raises instead of passing for a missing
    // ModoOperacao. `tipo` goes into the path as given, without the lowercasing
    // NumeracaoAutomaticaManager does.
    manager.validaException(retorno);
    return ValorDaConfiguracao(retorno, QStringLiteral("ModoOperacao"));
}

QString VencimentoCertificado(const GerenciadorDocumentos& manager, const QString& tipo, const QString& grupo,
                              const QString& cnpj, const QString& cidade) {
    Campos campos{SoNome(QStringLiteral("GETVENCIMENTOCERTIFICADO"))};
    // The city goes in before the group and the tax id, and only for exactly "nfse"; for other
    // kinds `cidade` is ignored.
    if (tipo == u"nfse")
        campos << Campo{QStringLiteral("nomecidade"), cidade};
    campos << Campo{QStringLiteral("Grupo"), grupo} << Campo{QStringLiteral("CNPJ"), cnpj};
    const QString retorno = manager.Get(kModo.arg(tipo), campos);
    manager.validaException(retorno);
    return retorno.trimmed();
}

TStatusNFCe ValidarStatusNFCe(const QString& retorno) {
    TStatusNFCe status;
    // Here the mode runs up to "NORMAL=" and the skip is 4 characters. The record starts fresh, so
    // an unlisted mode word gives 0, Normal.
    leStatus(retorno, status, QStringLiteral("NORMAL="), 4,
             {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}});
    return status;
}

} // namespace edocs
