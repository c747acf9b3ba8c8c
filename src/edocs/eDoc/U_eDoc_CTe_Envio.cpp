// The CT-e road from "Envia" to the CT-e's final state: the selection checked, each CT-e stamped
// with the selector's mode, put in processing and built into TX2 (one batch before layout 4.00,
// one CT-e at a time in 4.00), posted to the document manager and consulted; each result moves its
// row (authorised with its XML, denied, cancelled, still in processing; back to typing only when
// resolving). Each transition is committed on its own, so a failure later in the road leaves every
// row in a state a resolve can take up.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/EnvioCTe.h"
#include "edocs/tx2/MontaCTe.h"
#include "edocs/tx2/TextoTX2.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace edocs {

using namespace interno;

namespace {

// The fields of a batch consult on the CT-e road.
const char* const kCamposLoteCTe =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,"
    "dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado";
const char* const kCamposChaveCTe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,numero,serie";

// A selected CT-e in another state than the operation takes, or still open. Resolving also takes an
// authorised CT-e whose XML could not be fetched, so that the resolve fetches it again.
const char* const kSqlCTeForaDoEstado = R"(SELECT 1 FROM XELPA_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 1)
   AND ((COALESCE(C.SITUACAO, ' ') <> :SITUACAO
         AND NOT (:RESOLVE = 1 AND C.SITUACAO = 'A' AND COALESCE(TRIM(C.CHAVE_ACESSO), '') <> ''
                  AND COALESCE(TRIM(C.ARQUIVO_CTE), '') = ''))
        OR COALESCE(C.FECHADO, 0) = 0)
 LIMIT 1)";

// The NF-e carried by the selected CT-e (through their trip orders) that are not authorised, when
// the load last shown on the load page travels on trip CT-e.
const char* const kSqlNFeNaoAutorizadas = R"(SELECT C.NUMERO_DOCUMENTO CTE, N.NUMERO_DOCUMENTO NFE
  FROM XELPA_FIS.CTE C
  JOIN XELPA_FIS.CTE_VIAGEM_PEDIDO P ON P.ID_CTE = C.ID_CTE
  JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = P.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
 WHERE C.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 1)
   AND COALESCE(N.SITUACAO, ' ') <> 'A'
   AND EXISTS (SELECT 1 FROM XELPA_FIS.CTE_VIAGEM_PEDIDO VP
                 JOIN XELPA_MAT.NOTA_SAIDA VS ON VS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
                WHERE VS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
 ORDER BY C.NUMERO_DOCUMENTO, N.NUMERO_DOCUMENTO)";

} // namespace

LeituraRetorno TF_eDoc::leituraCTe() const {
    return LeituraRetorno{manager.delimitador(), PaginaConsole::CTe, [](const QString& situacao) {
                              return cte::descricaoSituacaoCTe(conexao(), situacao);
                          }};
}

// ------------------------------------------------------------------ checks

bool TF_eDoc::validarSelecaoCTe(const QString& operacao) {
    const bool envio = operacao == u"E";
    bool valido = true;
    const auto recusa = [&valido](const QString& mensagem) {
        ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
        valido = false;
    };
    if (!Q_CTeSelecionado->Active() || Q_CTeSelecionado->IsEmpty())
        recusa(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));

    auto foraDoEstado =
        xelpa::AbreConsulta(QString::fromUtf8(kSqlCTeForaDoEstado),
                            {{QStringLiteral("SITUACAO"), envio ? QStringLiteral("D") : QStringLiteral("P")},
                             {QStringLiteral("RESOLVE"), envio ? 0 : 1}});
    if (!foraDoEstado->IsEmpty())
        recusa(
            envio ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize "
                                   "o botão resolver caso tenha CTe em Processamento.")
                  : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o "
                                   "botão enviar caso tenha CTe em Digitação."));

    if (envio && v_sequencial_romaneio_selecionado != 0) {
        auto nfe =
            xelpa::AbreConsulta(QString::fromUtf8(kSqlNFeNaoAutorizadas),
                                {{QStringLiteral("SEQUENCIAL_ROMANEIO"), v_sequencial_romaneio_selecionado}});
        QStringList pares;
        for (; !nfe->Eof(); nfe->Next())
            pares << QStringLiteral("CTe ") + texto(*nfe, "CTE") + QStringLiteral(" - NFe ") +
                         texto(*nfe, "NFE");
        if (!pares.isEmpty())
            recusa(QStringLiteral(
                       "Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: "
                       "\r") +
                   pares.join(QLatin1Char(',')));
    }

    if (envio && retornaFormaEmissaoCTe().codigo == 5 && retornaMotivoContingencia().trimmed().isEmpty())
        recusa(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
    return valido;
}

// ------------------------------------------------------------------ send

void TF_eDoc::enviarCTeFacade(db::DataSet& selecao) {
    if (!validarSelecaoCTe(QStringLiteral("E")))
        return;
    naSelecaoCTe(selecao, [&] {
        if (!selecao.IsEmpty())
            statusServicoCTe();
        RichProgresso->clear();
        enviarCTe(selecao);
        exibirLog(QString(), kCorProgresso);
        averbarCTe(*selecionarCTe());
    });
}

QString TF_eDoc::setarFormaEmissaoCTe(core::Chave id_cte) {
    const TFormaEmissao forma = retornaFormaEmissaoCTe();
    cte::setarFormaEmissaoCTe(conexao(), id_cte, forma.codigo, retornaMotivoContingencia());
    return forma.descricao;
}

TRetornoManager TF_eDoc::enviarCTe(db::DataSet& selecao) {
    TRetornoManager retorno;
    if (NumeracaoAutomaticaManager(manager, QStringLiteral("CTE")) == u"1")
        throw core::Exception(
            QStringLiteral("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      "
                           "automática ativa no ManagerEdoc."));
    if (!Q_Parametros->Active())
        abreParametros();
    const QString versao =
        Q_Parametros->IsEmpty() ? QString() : texto(*Q_Parametros, "VERSAO_CTE_MODAL").trimmed();
    const tx2::ContextoCTe contexto{[this](const QString& linha, tx2::CorLog cor) {
        exibirLog(linha, cor == tx2::CorLog::Falha     ? kCorFalha
                         : cor == tx2::CorLog::Sucesso ? kCorSucesso
                                                       : kCorProgresso);
    }};
    // Stamped, put in processing and built: the text of one CT-e.
    const auto monta = [&](core::Chave id) {
        setarFormaEmissaoCTe(id);
        setarSituacaoCTeProcessamento(id);
        tx2::TCTe cte;
        cte.id_cte = id;
        tx2::montarTX2CTe(cte, conexao(), contexto);
        return cte.CTe;
    };
    const auto posta = [this](const tx2::TextoTX2& texto) {
        const QString resposta =
            manager.Envia(Documento::CTe, Operacao::Envia,
                          {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(texto.Linhas())}});
        manager.validaException(resposta);
    };
    const QString modo = retornaFormaEmissaoCTe().descricao;

    if (versao != u"4.00") {
        exibirLog(QStringLiteral("Montando lote de envio CTe..."), kCorProgresso);
        tx2::TextoTX2 lote;
        const qint64 numero = tx2::montarLoteCTe(lote, conexao(), versao);
        lote.Linha(QStringLiteral("Formato=tx2"));
        int adicionados = 0;
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            const core::Chave id = selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave();
            const QString numeroCTe = texto(selecao, "NUMERO_DOCUMENTO");
            if (!validarTagsCTe(numeroCTe, id))
                continue;
            lote.Acrescenta(monta(id));
            ++adicionados;
            exibirLog(QStringLiteral("CTe ") + numeroCTe + QStringLiteral(" adicionado ao lote."),
                      kCorProgresso);
        }
        if (adicionados > 0)
            exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), kCorProgresso);
        posta(lote);
        const QString consulta =
            manager.Envia(Documento::CTe, Operacao::Consulta,
                          {{QStringLiteral("Campos"), QString::fromLatin1(kCamposLoteCTe)},
                           {QStringLiteral("Visao"), Visao(Documento::CTe)},
                           {QStringLiteral("Filtro"), QStringLiteral("lote=") + QString::number(numero)}});
        if (auto* q = dynamic_cast<db::Query*>(&selecao)) {
            q->Close();
            q->Open();
        }
        for (const QString& linha : linhasDe(consulta)) {
            // The key stands between the first and the second delimiter; a line for a key not
            // selected is left alone.
            const QString chave = linha.section(manager.delimitador(), 1, 1);
            if (chave.isEmpty() || !selecao.Locate(QStringLiteral("CHAVE_ACESSO"), chave))
                continue;
            const core::Chave id = selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave();
            try {
                TRetornoManager r;
                montarRetornoManager(id, chave, r, false, modo, linha, leituraCTe());
                processarRetornoCTe(r, false);
                exibirRetornoCTe(r);
                retorno = r;
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& erro) {
                try {
                    setarFormaEmissaoCTe(id);
                } catch (const core::Exception&) {
                    // The line's own error is the one reported.
                }
                exibirLog(erro.Message(), kCorFalha);
            }
        }
        return retorno;
    }

    // Layout 4.00: one CT-e at a time, in the order of the page's list.
    db::Query& lista = PageControl1->currentWidget() == TabSheetCTe ? *Q_Cte : *Q_Viagem;
    QList<core::Chave> ordem;
    for (lista.First(); !lista.Eof(); lista.Next())
        ordem << lista.FieldByName(QStringLiteral("ID_CTE")).AsChave();
    for (const core::Chave id : ordem) {
        if (!selecao.Locate(QStringLiteral("ID_CTE"), QVariant::fromValue(id.valor())))
            continue;
        const QString numeroCTe = texto(selecao, "NUMERO_DOCUMENTO");
        const QString chave = texto(selecao, "CHAVE_ACESSO");
        // A CT-e whose data the check refused is not sent (the system posted an empty text).
        if (!validarTagsCTe(numeroCTe, id))
            continue;
        tx2::TextoTX2 texto;
        texto.Linha(QStringLiteral("Formato=tx2"));
        texto.Acrescenta(monta(id));
        exibirLog(QStringLiteral("CTe ") + numeroCTe + QStringLiteral(" enviado a SEFAZ."), kCorProgresso);
        exibirLog(QStringLiteral("CTe ") + numeroCTe + QStringLiteral(" aguardando retorno da SEFAZ"),
                  kCorProgresso);
        posta(texto);
        TRetornoManager r;
        consultarCTe(chave, r, id);
        r.descricaoFormaEmissao = modo;
        if (r.situacao != u"A")
            continue;
        try {
            processarRetornoCTe(r, false);
            exibirRetornoCTe(r);
            exibirLog(QString(), kCorProgresso);
            retorno = r;
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
        }
    }
    return retorno;
}

// ------------------------------------------------------------------ consult and results

void TF_eDoc::consultarCTe(const QString& chave, TRetornoManager& retorno, core::Chave id) {
    const QString resposta = manager.Envia(Documento::CTe, Operacao::Consulta,
                                           {{QStringLiteral("limite"), QStringLiteral("1")},
                                            {QStringLiteral("Campos"), QString::fromLatin1(kCamposChaveCTe)},
                                            {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    const QStringList linhas = linhasDe(resposta);
    lerRetornoManager(linhas.isEmpty() ? QString() : linhas.first(), retorno, id, leituraCTe());
}

void TF_eDoc::consultarDocumento(const QString& chave, TRetornoManager& retorno, core::Chave id) {
    // The MDF-e consult comes with the MDF-e road.
    if (paginaCTeAtiva())
        consultarCTe(chave, retorno, id);
    else
        consultarNFe(chave, retorno, id);
}

void TF_eDoc::processarRetornoCTe(const TRetornoManager& r, bool descartaDigitacao) {
    const core::Chave id = r.id_documento;
    salvarXMLCTe(r);
    if (r.situacao == u"A") {
        setarSituacaoCTeAutorizada(r);
    } else if (r.situacao == u"G") {
        setarSituacaoCTeDenegado(id);
    } else if (r.situacao == u"C") {
        setarSituacaoCTeCancelado(id, r.chaveAcesso, QStringLiteral("R"));
    } else if (r.situacao == u"P") {
        setarSituacaoCTeProcessamento(id);
    } else if (r.situacao == u"D" && descartaDigitacao) {
        descartarCTe(r.chaveAcesso);
        setarSituacaoCTeDigitacao(id);
    }
}

void TF_eDoc::salvarXMLCTe(const TRetornoManager& r) {
    // Only an authorised, denied or cancelled CT-e has an XML at the tax authority; for the others
    // the manager is not asked for one.
    if (r.situacao != u"A" && r.situacao != u"G" && r.situacao != u"C" &&
        r.xmlDestinatario.trimmed().isEmpty())
        return;
    const XmlSalvo xml = cte::salvarXMLCTe(conexao(), manager, r);
    // A resolve fetches again only an authorised CT-e's XML.
    if (!xml.salvo && r.situacao == u"A")
        exibirLog(QStringLiteral("CTe ") + r.numero_documento +
                      QStringLiteral(": o XML autorizado não foi obtido do Manager eDoc (") + xml.erro +
                      QStringLiteral("). Utilize o botão Resolve para buscá-lo novamente."),
                  kCorFalha);
}

void TF_eDoc::descartarCTe(const QString& chave) {
    cte::descartarCTe(manager, chave);
}

void TF_eDoc::exibirRetornoCTe(const TRetornoManager& r) {
    const QString inicio = QStringLiteral("CTe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    if (r.situacao == u"C" || (r.situacao == u"P" && r.descricaoFormaEmissao == u"FS-DA")) {
        exibirLog(inicio + r.descricaoRetorno, kCorSucesso);
        return;
    }
    const QString linha = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    if (r.situacao == u"P" || r.situacao == u"D" || r.situacao == u"G")
        exibirLog(linha, kCorFalha);
    else if (r.situacao == u"A")
        exibirLog(linha, kCorSucesso);
    else
        exibirLog(linha, kCorProgresso);
}

void TF_eDoc::buscarXMLCancelamentoCTe(const QString& chave, QString& xml) {
    try {
        if (const QString evento = cte::xmlCancelamentoCTe(manager, chave); !evento.isEmpty())
            xml = evento;
    } catch (const core::Exception&) {
        // Left as it was.
    }
}

} // namespace edocs
