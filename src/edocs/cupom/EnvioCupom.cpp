// The coupon's send and re-send, and its printing through the manager.
#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/cupom/RetornoCupom.h"
#include "edocs/manager/LigaSql.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace edocs::cupom {

namespace {

// The coupon's row as the send and re-send read it (Q_NFCe).
struct LinhaCupom {
    // These fields are filled by position in leCupom, so their order here must match the order of
    // the values returned there. All four are empty when the coupon does not exist.
    QString situacao, chave, tipoEmissao, ignorado;
};

LinhaCupom leCupom(db::Connection& c, core::Chave id) {
    db::Query q(nullptr, &c);
    sql::liga(q,
              "SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE, "
              "SITUACAO_CUPOM_IGNORADO "
              "FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM",
              {{"P_ID_CUPOM", id.valor()}});
    q.Open();
    // A missing coupon is no error at this point. Its empty status fails the test for D in
    // validarSituacaoEnvioNFCe, and its empty key ends ReenviarNFCe at once.
    if (q.IsEmpty())
        return {};
    return {q.FieldByName(QStringLiteral("SITUACAO")).AsString(),
            q.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString(),
            q.FieldByName(QStringLiteral("TIPO_EMISSAO_NFCE")).AsString(),
            q.FieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO")).AsString()};
}

const QRegularExpression& chave44() {
    // Compiled on first use and then shared by later calls. The $ would also accept a line break
    // after the digits, so the caller trims the key before matching.
    static const QRegularExpression k(QStringLiteral("^\\d{44}$"));
    return k;
}

} // namespace

// ------------------------------------------------------------------ send

void CupomEDoc::atualizarDataEmissaoNFCe(core::Chave idCupom) {
    // The date moves to now just while it stays in the same month and the coupon is unauthorised.
    // A coupon issued on 31 May and sent on 1 June keeps its date; one issued on 3 May and sent on
    // 10 May takes the new one. The access key carries year and month, so a key already built
    // still agrees with the date.
    ExecutaCupom(ConexaoPDV(),
                 "UPDATE XELPA_PDV.CUPOM SET DATA_EMISSAO = LOCALTIMESTAMP(0) WHERE ID_CUPOM = :ID "
                 "AND date_trunc('month', DATA_EMISSAO) = date_trunc('month', LOCALTIMESTAMP) AND "
                 "DATA_AUTORIZACAO IS NULL",
                 {{"ID", idCupom.valor()}});
}

bool CupomEDoc::validarSituacaoEnvioNFCe(core::Chave idCupom, const TFormaEmissao& forma) {
    bool ok = true;
    // Both checks run before returning, so the user sees both messages when both fail. A coupon
    // that does not exist has an empty status and is refused here as well.
    if (leCupom(ConexaoPDV(), idCupom).situacao != u"D") {
        if (avisa)
            avisa(QStringLiteral(
                "Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver "
                "caso tenha NFCe em Processamento."));
        ok = false;
    }
    // Emission code 1 is the one that needs no reason; for any other code, a reason made of blanks
    // alone counts as missing.
    if (forma.codigo != 1 && forma.MotivoContingencia.trimmed().isEmpty()) {
        if (avisa)
            avisa(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    return ok;
}

TRetornoManager CupomEDoc::interpretarRetornoEnvioNFCe(const QString& linha, core::Chave idCupom,
                                                       const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio) {
    TRetornoManager r;
    try {
        // A reply that cannot be interpreted is raised again with a text for the user in front of
        // the original message. In transmitirNFCe it ends up in the log and in descricaoRetorno.
        r = interpretarRetornoNFCe(linha, idCupom);
    } catch (const std::exception& e) {
        throw core::Exception(
            QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r") +
            TextoDoErro(e));
    }
    // The reply is searched in upper case, so its own casing does not matter, whereas the mode's
    // description must match exactly. FS-DA and FSDA are therefore two different modes with
    // different rules.
    const QString u = linha.toUpper();
    const QString& modo = forma.descricao;
    bool contingencia = false;
    // For FS-DA and DPEC the mode alone is not enough: the reply must also carry the expected
    // words and code. A DPEC reply lacking 124 or RECEBIDO leaves r just as interpretarRetornoNFCe
    // filled it.
    if (modo == u"FS-DA" && u.contains(u"REGISTRADA") && u.contains(u"999")) {
        contingencia = true;
        r.codigoRetorno = QStringLiteral("999");
    } else if (modo == u"DPEC" && u.contains(u"DPEC") && u.contains(u"124") && u.contains(u"RECEBIDO")) {
        contingencia = true;
        r.codigoRetorno = QStringLiteral("124");
    } else if (modo == u"OFFLINE" && u.contains(u"REGISTRADA")) {
        // Situation R is one of the three that transmitirNFCe counts as registered, which is what
        // lets an offline note be printed without an authorisation.
        contingencia = true;
        r.situacao = QStringLiteral("R");
        r.descricaoSituacao = QStringLiteral("Em Digitação");
    } else if (modo == u"FSDA" || modo == u"Contingencia Offline") {
        contingencia = true;
        // These two modes count as contingency whatever the reply says. Any situation other than
        // REGISTRADA is turned into P, which transmitirNFCe regards neither as authorised nor as
        // registered, so it does not print.
        if (r.situacao != u"REGISTRADA") {
            r.situacao = QStringLiteral("P");
            r.descricaoSituacao = QStringLiteral("Processamento");
        }
    }
    if (contingencia) {
        // This replaces the description taken from the reply. EnviarNFCe searches that description
        // for the word Exception, so a send accepted in contingency does not look like a failure
        // there.
        r.descricaoRetorno =
            NomeCupom(TipoEnvio == TTipoEnvioNFCe::TeNFE ? TTipoEnvioNFCe::TeNFE : TTipoEnvioNFCe::teNFCE) +
            QStringLiteral(" emitida em Contingência ") + modo;
        r.descricaoFormaEmissao = modo;
    }
    return r;
}

// Runs one complete send: builds the TX2 text, posts it, asks the manager for the outcome, stores
// that outcome and prints. An error inside the try block is not passed on; it is logged and
// returned in descricaoRetorno, which the caller has to inspect.
TRetornoManager CupomEDoc::transmitirNFCe(Fita* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio,
                                          core::Chave idCupom) {
    const bool nfce = TipoEnvio == TTipoEnvioNFCe::teNFCE;
    const QString nome = nfce ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    // A coloured line switches the memo's colour before writing and back to normal afterwards, so
    // the colour does not spill into the following lines.
    const auto log = [&](const QString& texto, CorFita cor = CorFita::Normal) {
        CorDaFita(mmFita, cor);
        RegistrarLogNFCe(texto, mmFita, idCupom);
        if (cor != CorFita::Normal)
            CorDaFita(mmFita, CorFita::Normal);
    };
    const Documento d = nfce ? Documento::NFCe : Documento::NFe;
    TRetornoManager r;
    r.id_documento = idCupom;
    try {
        // The coupon already has its own number, and the reply is looked up by its key, so a
        // manager that numbers by itself is refused. The check comes before the lot number and the
        // change of status, so a refusal uses up neither.
        if (NumeracaoAutomaticaManager(m_manager, nfce ? QStringLiteral("NFCE") : QStringLiteral("NFE")) ==
            u"1")
            throw core::Exception(
                QStringLiteral("Atenção! Operação não permitida!\r    O ducumento ") +
                (nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")) +
                QStringLiteral(" está com numeração\r      automática ativa no ManagerEdoc."));
        tx2::TextoTX2 texto;
        texto.Linha(QStringLiteral("Formato=tx2"));
        texto.Linha(QStringLiteral("NumLote=") + QString::number(GerarNFCeNumeroLote(TipoEnvio)));
        log(QString());
        log(kSeparador);
        log(QStringLiteral("Início do Envio da ") + nome + QStringLiteral(" a SEFAZ"));
        log(QStringLiteral(" "));
        // The coupon is put in processing before the text is built and posted. The catch blocks
        // below do not take that back; a coupon still in P is dealt with by ReenviarNFCe.
        setarSituacaoNFCeProcessamento(idCupom);
        TNFCe bloco;
        bloco.id_NFCe = idCupom;
        bloco.TipoEnvio = TipoEnvio;
        gerarNFCe(bloco, mmFita);
        texto.Acrescenta(bloco.NFCe);
        // Read after gerarNFCe, so a key stored during the build is the one used from here on.
        // Index 34 is the 35th digit, which holds the emission type in the access key; the size
        // test protects that access when the key is empty or short.
        const QString chave = leCupom(ConexaoPDV(), idCupom).chave;
        // A coupon keyed for offline contingency sent in another mode asks the manager to ignore it.
        if (nfce && chave.size() >= 35 && chave.at(34) == u'9' && forma.codigo != 9)
            texto.Linha(QStringLiteral("ignorarmodo=true"));
        // The block receives the complete text, with header lines and any ignorarmodo line, so
        // what gravarTX2NFCe gets has the same lines as what is posted. A line added to texto
        // after this point would be sent without being in the block.
        bloco.NFCe = texto.Linhas();
        gravarTX2NFCe(bloco);
        log(QStringLiteral("   Enviando arquivo..."));
        log(QStringLiteral("   Aguardando retorno da SEFAZ..."));
        const QString resposta =
            m_manager.Post(Caminho(d, Operacao::Envia), {{QStringLiteral("arquivo"), texto.Texto()}});
        // The outcome is taken from this query, not from the reply to the post, which is kept for
        // validaException. One key can have several records; ordering by descending handle puts
        // the newest first.
        const QString consulta =
            m_manager.Get(Caminho(d, Operacao::Consulta),
                          {{QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaLote)},
                           {QStringLiteral("Visao"), Visao(d)},
                           {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave},
                           {QStringLiteral("Ordem"), QStringLiteral("handle desc")}});
        // Just the newest record is interpreted. The pattern tries the two-character line break
        // first, so that it is not split into two breaks.
        const QString linha = consulta.section(QRegularExpression(QStringLiteral("\r\n|\n|\r")), 0, 0);
        // Sections count from 0, so this is the second field of the record. It depends on the
        // order of kCamposConsultaLote; a field inserted in front there would send something other
        // than the key to the printing.
        const QString chaveResposta = linha.section(delimitador(), 1, 1);
        log(QStringLiteral("   Processando retorno da SEFAZ..."));
        r = interpretarRetornoEnvioNFCe(linha, idCupom, forma, TipoEnvio);
        GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
        // The situation is stored before validaException is called, so an exception raised there
        // still leaves the manager's answer recorded on the coupon.
        atualizarSituacaoNFCe(r, mmFita, TipoEnvio);
        if (r.situacao != u"A")
            m_manager.validaException(nfce ? resposta : r.descricaoRetorno + resposta);
        // The manager's answer may carry the long names, while interpretarRetornoEnvioNFCe sets
        // the short R for the offline mode, so all three spellings are accepted.
        const bool registrada = r.situacao == u"R" || r.situacao == u"ENVIADA" || r.situacao == u"REGISTRADA";
        if (r.situacao == u"A") {
            log(QStringLiteral("   Autorizado o uso da ") + nome, CorFita::Sucesso);
            // Printing happens inside the same try block. If it fails, the returned description
            // holds the printing error, although the authorisation has already been recorded.
            ImprimirNFe_NFCeManagerEdoc(idCupom, chaveResposta, QStringLiteral("I"), TipoEnvio);
        } else if (forma.codigo != 1 && registrada) {
            log(QStringLiteral("   ") + r.descricaoRetorno, CorFita::Sucesso);
            ImprimirNFe_NFCeManagerEdoc(idCupom, chaveResposta, QStringLiteral("I"), TipoEnvio);
        } else {
            log(QStringLiteral("   ") + r.descricaoRetorno, CorFita::Falha);
        }
    } catch (const core::EAbort&) {
        // The build said why in the memo.
        r.descricaoRetorno = QStringLiteral("Operation aborted");
    } catch (const std::exception& e) {
        const QString falha = TextoDoErro(e);
        // Logging can fail as well, for example on the same lost connection that stopped the send.
        // Without this inner block that second error would leave the method and the first one
        // would not reach descricaoRetorno.
        try {
            log(QStringLiteral("   ") + falha, CorFita::Falha);
        } catch (const std::exception&) {
            // The log's own failure cannot hide the send's.
        }
        // A failed NFC-e send sets the flag to true or back to false according to its text. An
        // NF-e failure leaves the earlier value in place.
        if (nfce)
            exceptionStandBy = falha.toUpper().contains(u"DUZOMANNFCESTANDBYEXCEPTION");
        r.descricaoRetorno = falha;
    }
    // The closing lines stand outside the try block, so they follow both a success and a caught
    // failure and close the section in the memo. An error in writing them does reach the caller.
    log(QStringLiteral(" "));
    log(QStringLiteral("Término do Envio da ") + nome + QStringLiteral(" a SEFAZ"));
    log(kSeparador);
    return r;
}

// Prepares the coupon, sends it and reduces the outcome to a yes or no. The emission type and the
// issue date are written before the checks, so they may have changed even when the send is then
// refused.
bool CupomEDoc::EnviarNFCe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                           TTipoEnvioNFCe TipoEnvio) {
    const LinhaCupom cupom = leCupom(ConexaoPDV(), idCupom);
    // The stored type is text, hence the comparison with the number as a string. The UPDATE skips
    // a coupon that already has a transmission id; NULL, an empty id and '0' all count as not
    // transmitted.
    if (cupom.tipoEmissao != QString::number(FormaEmissaoSelecionada.codigo))
        ExecutaCupom(ConexaoPDV(),
                     "UPDATE XELPA_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :CODIGO WHERE ID_CUPOM = :ID "
                     "AND COALESCE(NULLIF(ID_TRANSMITIDO, ''), '0') = '0'",
                     {{"CODIGO", int(FormaEmissaoSelecionada.codigo)}, {"ID", idCupom.valor()}});
    atualizarDataEmissaoNFCe(idCupom);
    if (!validarSituacaoEnvioNFCe(idCupom, FormaEmissaoSelecionada))
        return false;
    if (TipoEnvio == TTipoEnvioNFCe::TeCFE)
        return false;
    const TRetornoManager r = transmitirNFCe(mmFita, FormaEmissaoSelecionada, TipoEnvio, idCupom);
    // transmitirNFCe reports its failures as text, so this search is how they are noticed. It is
    // case-sensitive, unlike the similar test in ReenviarNFCe.
    if (r.descricaoRetorno.contains(u"Exception"))
        return false;
    // The decision rests on the status now in the database, not on the copy read at the start,
    // because the transmission has updated the coupon meanwhile.
    const QString situacao = leCupom(ConexaoPDV(), idCupom).situacao;
    if (situacao == u"A" || situacao == u"G")
        return true;
    // Outside A and G, code 1 means failure, while a contingency code counts as done: code 9 with
    // the coupon in P returns true, code 1 with the same status returns false.
    return FormaEmissaoSelecionada.codigo != 1;
}

// ------------------------------------------------------------------ re-send

void CupomEDoc::setarSituacaoNFCeCancelada(const QString& data, const QString& motivo, const QString& usuario,
                                           core::Chave idCupom) {
    // One unit of work covers both updates, so a cancelled coupon is not stored without its
    // receipts being marked for sending again.
    db::UnitOfWork unit(ConexaoPDV());
    db::Query q(nullptr, &ConexaoPDV());
    sql::liga(
        q,
        "UPDATE XELPA_PDV.CUPOM SET SITUACAO = 'C', CANCELAMENTO_DATA = TO_TIMESTAMP(:DATA, 'DD/MM/YYYY "
        "HH24:MI:SS'), CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_USER = :USUARIO, SITUACAO_WS_OFFLINE = "
        "'P' "
        "WHERE ID_CUPOM = :ID",
        {{"DATA", sql::textoOuNulo(data.trimmed())},
         {"MOTIVO", sql::textoOuNulo(motivo)},
         {"USUARIO", sql::textoOuNulo(usuario)},
         {"ID", idCupom.valor()}});
    q.ExecSQL();
    db::Query r(nullptr, &ConexaoPDV());
    // The EXISTS is not tied to the receipt. One active payment form with code 05 anywhere is
    // enough to reset all the coupon's receipts, whatever form they were paid in; without such a
    // form none is touched.
    sql::liga(r,
              "UPDATE XELPA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0 WHERE ID_CUPOM = :ID "
              "AND EXISTS (SELECT 1 FROM XELPA_PDV.FORMA_PAGAMENTO F WHERE F.CODIGO_FORMA_PGTO_SEFAZ = '05' "
              "AND F.ATIVO = 1)",
              {{"ID", idCupom.valor()}});
    r.ExecSQL();
    unit.Commit();
}

// Lets the manager's knowledge of the coupon decide what happens: an authorisation or cancellation
// is copied into the system, a pending note is resolved, and a coupon the manager does not know is
// sent again. True means authorised or accepted; a cancelled coupon returns false.
bool CupomEDoc::ReenviarNFCe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                             const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente) {
    const auto log = [&](const QString& texto) {
        RegistrarLogNFCe(texto, mmFita, idCupom);
    };
    const LinhaCupom cupom = leCupom(ConexaoPDV(), idCupom);
    // The manager is asked by access key, so without one there is nothing to look up and the
    // coupon is left unchanged.
    if (cupom.chave.isEmpty())
        return false;
    TRetornoManager r;
    consultarSituacaoManagerNFCe(cupom.chave, TipoEnvio, idCupom, r);
    // This is a reference, so it changes whenever r is filled again. The branches below therefore
    // test it before they query the manager a second time and use r.situacao afterwards.
    const QString& s = r.situacao;
    if (s == u"A") {
        // A coupon already authorised here is not written again, so repeating the re-send does no
        // harm and still returns true.
        if (cupom.situacao != u"A") {
            log(QStringLiteral(
                "O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da "
                "situação no sistema."));
            setarSituacaoNFCeAutorizada(r);
            log(QStringLiteral("Atualização realizada!"));
            log(r.descricaoRetorno);
        }
        return true;
    }
    if (s == u"C") {
        log(QStringLiteral(
            "O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação "
            "no sistema."));
        // The manager's cancellation date is stored, not the current time, together with a fixed
        // reason and the user who asked for the re-send.
        if (cupom.situacao != u"C") {
            setarSituacaoNFCeCancelada(r.dataCancelamento, QStringLiteral("Cancelamento da NFCe"), UserName,
                                       idCupom);
            log(QStringLiteral("Atualização realizada!"));
            log(r.descricaoRetorno);
        }
        return false;
    }
    if (s == u"RECEBIDA" || s == u"ENVIADA" || s == u"REGISTRADA" || s == u"P") {
        const QString resposta = ResolverNFCe(idCupom, cupom.chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resposta, idCupom);
        // r still holds the situation from before ResolverNFCe, so the manager is asked again. The
        // new answer is stored and decides the result: true for A alone.
        consultarSituacaoManagerNFCe(cupom.chave, TipoEnvio, idCupom, r);
        atualizarSituacaoNFCe(r, mmFita, TipoEnvio);
        return r.situacao == u"A";
    }
    // Covers the situations with no branch of their own, such as a rejection. The coupon's status
    // is not written in this branch; a description without the word exception, in any casing,
    // counts as success.
    if (!s.isEmpty()) {
        consultarSituacaoManagerNFCe(cupom.chave, TipoEnvio, idCupom, r);
        log(r.descricaoRetorno);
        return !r.descricaoRetorno.contains(u"EXCEPTION", Qt::CaseInsensitive);
    }
    // The manager does not hold the coupon.
    if (cupom.situacao == u"P")
        setarSituacaoNFCeDigitacao(idCupom);
    if (cupom.ignorado == u"N" && cupom.situacao == u"I") {
        setarSituacaoNFCeNaoTransmitida(idCupom);
        log(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"));
        return false;
    }
    // EnviarNFCe accepts status D alone, which is why a coupon left in P was put back first. One
    // in another status, such as A, is still refused there with a message.
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

// ------------------------------------------------------------------ printing

QString CupomEDoc::ImprimirNFe_NFCeManagerEdoc(core::Chave, const QString& chave_acesso,
                                               const QString& TipoImpressao, TTipoEnvioNFCe TipoEnvio) {
    const QString chave = chave_acesso.trimmed();
    // A record without a key has nothing to print. An empty result is not an error, and it is also
    // what the PDF routes return after success.
    if (chave.isEmpty())
        return QString();
    try {
        // A PDF fetched from an address of the manager's, kept under the key's name (44 digits only,
        // so that no reply can choose another path) in the temporary folder.
        const auto baixa = [&](const Campos& campos, const Documento d) {
            // The key is tested before the manager is contacted, because it becomes the file name
            // below.
            if (!chave44().match(chave).hasMatch())
                throw core::Exception(QStringLiteral("Chave de acesso inválida para o arquivo: ") + chave);
            // Two requests are needed: the first returns the address of the PDF as text, often
            // with blanks around it that would spoil the address, and the second fetches the file.
            const QString endereco = m_manager.Get(Caminho(d, Operacao::Imprime), campos).trimmed();
            const QByteArray pdf = m_manager.BaixaPdf(endereco);
            const QString arquivo = QDir(pastaTemporaria.isEmpty() ? os::TempFolder() : pastaTemporaria)
                                        .filePath(chave + QStringLiteral(".pdf"));
            // Opening for writing empties an earlier file of the same key, so a second copy
            // replaces the first. A short write is treated as an error. The file is closed when
            // this lambda ends, before the viewer or the printer gets its path.
            QFile f(arquivo);
            if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
                throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
            return arquivo;
        };
        // Everything but the NFC-e is shown on screen and does not depend on the configured print
        // form. The viewer starts detached, so the method returns without waiting for it to close.
        if (TipoEnvio != TTipoEnvioNFCe::teNFCE) {
            const QString arquivo = baixa({{QStringLiteral("chavenota"), chave},
                                           {QStringLiteral("url"), QStringLiteral("1")},
                                           {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}},
                                          Documento::NFe);
            if (abrePdf)
                abrePdf(arquivo);
            else
                QProcess::startDetached(QStringLiteral("xdg-open"), {arquivo});
            return QString();
        }
        const QString& forma = parametros.formaImpressao;
        const bool reimpressao = TipoImpressao == u"R";
        // Form E asks the manager to print here just for a reprint; the first printing in this
        // form makes no request and falls through to the empty result. Without a configured
        // printer the field is left out altogether, not sent empty.
        if (forma == u"E" && reimpressao) {
            Campos campos{{QStringLiteral("ChaveNota"), chave},
                          {QStringLiteral("Url"), QStringLiteral("0")},
                          {QStringLiteral("ModoImpressao"), QStringLiteral("impressora")}};
            if (!parametros.nfceImpressora.isEmpty())
                campos << Campo{QStringLiteral("Impressora"), parametros.nfceImpressora};
            campos << Campo{QStringLiteral("quantidade"), QStringLiteral("1")}
                   << Campo{QStringLiteral("TextoLivre"), QStringLiteral("SEGUNDA VIA")};
            return m_manager.Get(Caminho(Documento::NFCe, Operacao::Imprime), campos);
        }
        // Form L is the one NFC-e form handled for both the first printing and the reprint, since
        // the PDF is printed from this machine. The second-copy text is added just for R.
        if (forma == u"L") {
            Campos campos{{QStringLiteral("chavenota"), chave}, {QStringLiteral("url"), QStringLiteral("1")}};
            if (reimpressao)
                campos << Campo{QStringLiteral("TextoLivre"), QStringLiteral("SEGUNDA VIA")};
            const QString arquivo = baixa(campos, Documento::NFCe);
            if (imprimePdf)
                imprimePdf(arquivo);
            else
                QProcess::startDetached(QStringLiteral("lp"), {arquivo});
            return QString();
        }
        if (forma == u"P" && reimpressao)
            return m_manager.Post(QStringLiteral("/ManagerAPIWeb/printmanager"),
                                  {{QStringLiteral("chave"), chave},
                                   {QStringLiteral("Visao"), QStringLiteral("TspdNFCe")},
                                   {QStringLiteral("sincronizadopm"), QStringLiteral("0")},
                                   {QStringLiteral("cnpj"), m_manager.Parametros().cnpj},
                                   {QStringLiteral("grupo"), m_manager.Parametros().grupo}});
        // Reached by the first printing in forms E and P, and by any form not handled above.
        // transmitirNFCe prints with I, so for an NFC-e its call does something in form L alone.
        return QString();
    } catch (const std::exception& e) {
        // Whatever went wrong leaves as a core::Exception carrying the readable text, so callers
        // have one kind of error to deal with.
        throw core::Exception(TextoDoErro(e));
    }
}

} // namespace edocs::cupom
