// The cancellation road of the console: "Cancela" on the NF-e (or NFS-e) page and the CT-e
// cancellation. An authorised document goes to 'P' (committed at once); then its database
// cancellation and the manager's cancel share one unit of work, committed only when the manager
// reports the document cancelled; otherwise it is rolled back and the document stays in 'P' for a
// resolve.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/CancelamentoCTe.h"
#include "edocs/cte/ChecagensCTe.h"
#include "edocs/cte/EnvioCTe.h"
#include "edocs/cte/SituacaoCTe.h"
#include "edocs/eDoc/U_eDocCancelamento.h"
#include "edocs/manager/SituacaoNFe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "printing/layoutnota/CancelamentoNotaImpressa.h"

#include <QToolButton>

namespace edocs {

using namespace interno;

namespace {

// COALESCE keeps a cancellation date already recorded on the note and otherwise takes the database
// server's local time, rounded to whole seconds. The date therefore comes from the server and not
// from the workstation's clock.
const char* const kSqlCancelamento =
    R"(SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO,
       N.JUSTIFICATIVA_CANCELAMENTO, N.DATA_EMISSAO, N.CODIGO_EMPRESA,
       COALESCE(N.DATA_CANCELAMENTO, LOCALTIMESTAMP(0)) DATA_CANCELAMENTO_NFE
  FROM XELPA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)";

const QString kErroCancelamentoNFe = QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\r");
const QString kVejaProgresso =
    QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !");

} // namespace

// Creates the query that abreCancelamento reuses for each note, so it has to run before any
// cancellation.
void TF_eDoc::criaCancelamento() {
    Q_cancelamento = new db::Query(this);
    Q_cancelamento->setObjectName(QStringLiteral("Q_cancelamento"));
    ui::Connect(btnCancela, &QToolButton::clicked, this, [this] { btnCancelaClick(); });
}

// Q_cancelamento holds one note at a time, and each call replaces the row. Whatever is needed from
// the previous row must be copied before calling this again.
void TF_eDoc::abreCancelamento(core::Chave id) {
    Q_cancelamento->Close();
    Q_cancelamento->SQL().SetText(QString::fromUtf8(kSqlCancelamento));
    Q_cancelamento->ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id);
    Q_cancelamento->Open();
}

// Opens the sales parameters on first need. If they still are not active afterwards, the answer is
// false.
bool TF_eDoc::utilizaNFeVendas() {
    if (!Q_ParametrosVendas->Active())
        abreParametrosVendas();
    return Q_ParametrosVendas->Active() && inteiro(*Q_ParametrosVendas, "UTILIZA_NFE") != 0;
}

// Stores the answers in the member that the later steps read, so they apply to every document of
// the run and not to a single note.
void TF_eDoc::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino,
                                bool cancelamento_nota) {
    cancelamento = DadosCancelamento{
        justificativa, motivo, reimprime, id_recepcao_produto, sequencial_pedido_destino, cancelamento_nota};
}

// The NF-e's database cancellation and its request to the manager both take their justification
// from here, so the same rule chooses between the answer given and the recorded text.
QString TF_eDoc::justificativaDoCancelamento(const QVariant& gravada) const {
    return justificativaCancelamento(cancelamento.justificativa, gravada);
}

DadosCancelamento TF_eDoc::perguntaCancelamento() {
    PedidoCancelamento pedido;
    pedido.selecao = Q_NFeSelecionada;
    // The parameters are not opened here. The NF-e walk opens them beforehand; the CT-e walk does
    // not, and with the query closed this is simply false.
    pedido.utilizaNFe = Q_ParametrosVendas->Active() && inteiro(*Q_ParametrosVendas, "UTILIZA_NFE") == 1;
    pedido.tipoReimpressao = vSaidaCancelamento;
    pedido.imprime = m_reimpressaoCancelamento;
    pedido.notaFaturamento = PageControl1->isTabVisible(PageControl1->indexOf(TabSheetRomaneio));
    bool varios = false;
    const DadosCancelamento d = PerguntaCancelamento(this, pedido, &varios);
    dadosCancelamento(d.justificativa, d.motivo, d.reimprime, d.id_recepcao_produto,
                      d.sequencial_pedido_destino, d.cancelamento_nota);
    // Kept apart from the answers because DadosCancelamento does not carry it; cancelarNFeBanco
    // needs it to choose the receipt and order values.
    vVariosDocumentosComLeitor = varios;
    return d;
}

// ------------------------------------------------------------------ the button and the NF-e walk

void TF_eDoc::btnCancelaClick() {
    if (!acaoControlada(QStringLiteral("Não poder ser efetuado o Cancelamento do Documento Fiscal")))
        return;
    cancelarFacade();
}

// Picks the road by the page in front: MDF-e first, then CT-e, and the notes otherwise. On the
// CT-e and note roads the selection is checked before the user is asked, and declining leaves
// everything as it was.
void TF_eDoc::cancelarFacade() {
    if (abaMDFeAtiva())
        return cancelarMDFeFacade();
    if (paginaCTeAtivaNaTela()) {
        db::DataSet& selecao = *selecionarCTe();
        verificaSelecaoCancelamentoCTe(selecao);
        if (ui::MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), ui::mtConfirmation,
                           ui::mbYesNo) != ui::mrYes)
            return;
        RichProgresso->clear();
        // Clears the answers of an earlier run, so its justification or receipt number cannot
        // carry over to these documents.
        cancelamento = DadosCancelamento{};
        // Has to be a named object: it lives until the function returns, covering the handlers and
        // averbarCTe as well, whereas an unnamed temporary would be destroyed at the end of this
        // statement.
        const BotoesDesabilitados botoes(*this);
        try {
            gerenciaCancelamentoCTe(*selecionarCTe());
        } catch (const core::EAbort&) {
            // An abort only restores the ticks and logs nothing. Other failures restore them too
            // and then write the message in the failure colour.
            remarcarSelecao(*selecionarCTe());
        } catch (const core::Exception& erro) {
            remarcarSelecao(*selecionarCTe());
            exibirLog(QString(), kCorFalha);
            exibirLog(erro.Message(), kCorFalha);
        }
        // Reached after a failure too, since CT-es earlier in the selection may already have been
        // cancelled.
        averbarCTe(*selecionarCTe());
        return;
    }
    db::DataSet& selecao = *selecionarNotas();
    verificaSelecaoCancelamento(selecao);
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    RichProgresso->clear();
    cancelamento = DadosCancelamento{};
    const BotoesDesabilitados botoes(*this);
    try {
        gerenciaCancelamento(selecao);
        // cancelamento was filled by the question inside gerenciaCancelamento, so after a declined
        // question the flag is false and the group stays as it was.
        if (cancelamento.cancelamento_nota && TabSheetNFe->isVisible())
            GroupCancelamento->setVisible(true);
    } catch (const core::EAbort&) {
        remarcarSelecionados(*selecionarNotas());
    } catch (const core::Exception& erro) {
        remarcarSelecionados(*selecionarNotas());
        exibirLog(QString(), kCorFalha);
        exibirLog(erro.Message(), kCorFalha);
    }
    // Also runs after a failure: by then a note may already stand in 'P', and the page has to show
    // it.
    mostraNFeAtualizada();
}

// Asks once for the whole selection; a declined question returns before any note is changed. An
// exception from cancelarNFe leaves the walk, so the notes after the failing one are not
// attempted.
void TF_eDoc::gerenciaCancelamento(db::DataSet& query) {
    abreParametrosVendas();
    if (!perguntaCancelamento().cancelamento_nota)
        return;
    const bool utiliza = Q_ParametrosVendas->Active() && inteiro(*Q_ParametrosVendas, "UTILIZA_NFE") != 0;
    QList<core::Chave> eletronicas;
    for (query.First(); !query.Eof(); query.Next()) {
        const core::Chave id = query.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        // A note with a return occurrence report was refused by the check.
        if (notasComOcorrenciaDevolucao.contains(id))
            continue;
        // A company that prints its own invoices cancels the printed invoice in the database alone.
        if (!utiliza) {
            printing::layoutnota::cancelarNotaImpressa(id.valor(), cancelamento);
            continue;
        }
        cancelarNFe(texto(query, "CHAVE_ACESSO"), id);
        eletronicas << id;
    }
    // The follow-ups wait for the loop to end, so a walk broken off by an exception does not reach
    // them.
    if (utilizaSistemaMonitoramento)
        CancelarViagemMonitoramentoRomaneios();
    for (core::Chave id : eletronicas)
        SupplierPaySolicitarCancelamento(id);
    remarcarSelecionados(query);
}

// ------------------------------------------------------------------ one NF-e or NFS-e

void TF_eDoc::cancelarNFeBanco(core::Chave id_nota_fiscal, const QDateTime& data) {
    abreCancelamento(id_nota_fiscal);
    // Without a row the recorded justification is passed on as a null QVariant instead of being
    // read from an empty result.
    const QVariant gravada =
        Q_cancelamento->IsEmpty()
            ? QVariant()
            : Q_cancelamento->FieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO")).Value();
    // Receipt and order are taken from the selected note's own row and stay 0 when the note is not
    // found there. valorDoCancelamento then weighs each against the answer given, taking into
    // account whether several documents were read.
    int recepcao = 0, pedido = 0;
    if (Q_NFeSelecionada->Active() &&
        Q_NFeSelecionada->Locate(QStringLiteral("ID_NOTA_FISCAL"), QVariant(id_nota_fiscal.valor()))) {
        recepcao = inteiro(*Q_NFeSelecionada, "ID_RECEPCAO_PRODUTO");
        pedido = inteiro(*Q_NFeSelecionada, "SEQUENCIAL_PEDIDO_DESTINO");
    }
    try {
        // The edocs:: prefix is required: inside this method the bare name finds the member with
        // the same name, whose parameters do not fit this call.
        edocs::cancelarNFeBanco(
            id_nota_fiscal, data, justificativaDoCancelamento(gravada), cancelamento,
            valorDoCancelamento(cancelamento.id_recepcao_produto, recepcao, vVariosDocumentosComLeitor),
            valorDoCancelamento(cancelamento.sequencial_pedido_destino, pedido, vVariosDocumentosComLeitor));
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // Replaces the raw database error with the text from MensagemServidor; cancelarNFe catches
        // it and shows that text to the user.
        throw core::Exception(xelpa::MensagemServidor(erro.Message()));
    }
}

// The reply supplies only the message to show. Whether the note counts as cancelled is left to the
// fresh consult, whose outcome cancelarNFe reads from resultado.
void TF_eDoc::validaRetornoCancelamento(const QString& retorno, const QString& chave,
                                        TRetornoManager& resultado, core::Chave id) {
    resultadoCancelamento = mensagemDoCancelamento(retorno, manager.delimitador());
    consultarNFe(chave, resultado, id);
}

// Refusals (wrong state, linked MDF-e) warn and return, so the walk goes on to the next note.
// Failures after the move to 'P' are thrown and stop it.
void TF_eDoc::cancelarNFe(const QString& chave, core::Chave id_nota) {
    abreCancelamento(id_nota);
    if (texto(*Q_cancelamento, "SITUACAO") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na "
                                      "situação \"Autorizada\"!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    // mdfeVinculado takes the CT-e key first and the note key second; the one that does not apply
    // is passed as a default key. A non-empty result is the state of the linked MDF-e and blocks
    // the cancellation.
    if (const QString mdfe = mdfeVinculado(core::Chave(), id_nota); !mdfe.isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe "
                           "que está com a situação \"") +
                mdfe + QStringLiteral("\"!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // Date, series and number are copied out now because cancelarNFeBanco reopens Q_cancelamento
    // further down.
    const QDateTime data = Q_cancelamento->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).AsDateTime();
    const QString serie = texto(*Q_cancelamento, "SERIE");
    const QString numero = texto(*Q_cancelamento, "NUMERO_DOCUMENTO");
    // Has to stay ahead of the unit of work: inside it, the rollback would undo the 'P' along with
    // the cancellation and leave no trace of the attempt.
    setarSituacaoNFeProcessamento(id_nota);
    resultadoCancelamento.clear();
    if (!cancelamento.cancelamento_nota)
        return;

    const bool nfse = abaNFSeAtiva();
    try {
        exibirLog(QStringLiteral("Configurando Cancelamento..."), kCorProgresso);
        // Declared inside the try block so that an exception destroys the unit before the handler
        // runs; the transaction is therefore not held while the error dialog waits for the user.
        db::UnitOfWork unidade;
        cancelarNFeBanco(id_nota, data);
        const ParametrosManager& p = manager.Parametros();
        TRetornoManager resultado;
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), kCorProgresso);
        exibirLog(QStringLiteral("Recebendo Retorno..."), kCorProgresso);
        if (nfse) {
            // The NFS-e is addressed by city, RPS series and number and the note's id as
            // IDIntegracao, not by an access key. The consult below filters on that same id.
            const QString retorno =
                manager.Envia(Documento::NFSe, Operacao::Cancela,
                              {{QStringLiteral("NomeCidade"), texto(*Q_Parametros, "CIDADE")},
                               {QStringLiteral("SerieRPS"), serie},
                               {QStringLiteral("NumRPS"), numero},
                               {QStringLiteral("IDIntegracao"), id_nota.texto()},
                               {QStringLiteral("CNPJ"), p.cnpj},
                               {QStringLiteral("Grupo"), p.grupo}});
            manager.validaException(retorno);
            resultadoCancelamento = mensagemDoCancelamento(retorno, manager.delimitador());
            // Cancelled only when the manager's consult says so afterwards.
            const QString linha = manager.Envia(
                Documento::NFSe, Operacao::Consulta,
                {{QStringLiteral("Campos"),
                  QStringLiteral("nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,"
                                 "dtAutorizacao,nrps,serie,nprotcanc")},
                 {QStringLiteral("Visao"), Visao(Documento::NFSe)},
                 {QStringLiteral("Filtro"), QStringLiteral("idintegracao=") + id_nota.texto()}});
            // Only the first line of the reply is examined: from "X\nY" just "X" is read. Any
            // state other than CANCELADA leaves resultado.situacao unset, which leads to the
            // rollback below.
            if (situacaoDaLinhaNFSe(linha.section(QLatin1Char('\n'), 0, 0).trimmed(),
                                    manager.delimitador()) == u"CANCELADA") {
                resultado.situacao = QStringLiteral("C");
                resultadoCancelamento = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
            } else {
                resultadoCancelamento = QStringLiteral("NFSe ") + numero +
                                        QStringLiteral(" não consta como cancelada no Manager eDoc.");
            }
        } else {
            const QString retorno = manager.Envia(
                Documento::NFe, Operacao::Cancela,
                {{QStringLiteral("ChaveNota"), chave},
                 {QStringLiteral("Justificativa"),
                  justificativaDoCancelamento(
                      Q_cancelamento->FieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO")).Value())},
                 {QStringLiteral("CNPJ"), p.cnpj},
                 {QStringLiteral("Grupo"), p.grupo}});
            manager.validaException(retorno);
            // Replaces resultadoCancelamento and fills resultado through the consult, so the
            // decision below reflects the note's state after the request and not merely that the
            // request was accepted.
            validaRetornoCancelamento(retorno, chave, resultado, id_nota);
        }

        // Here 'C' is the only way to a commit. If the consult still brings 'A', for instance, the
        // database cancellation is undone and the note remains in 'P'.
        if (resultado.situacao != u"C") {
            unidade.Rollback();
            exibirLog(QString(), kCorSucesso);
        } else {
            if (!nfse) {
                // The row's cancellation goes with the database cancellation already done here,
                // in the same unit: it is not run a second time.
                QString xml;
                // Fetched before the commit, so a failure here or in the state change keeps the
                // cancellation from being committed.
                buscarXMLCancelamentoNFe(chave, xml);
                edocs::setarSituacaoNFeCancelada(id_nota, resultado.protocoloCancelamento,
                                                 resultado.dataCancelamento, xml);
            }
            unidade.Commit();
            // The supplier-finance follow-up of a cancellation comes with its road.
            exibirLog(QString(), kCorSucesso);
        }
        exibirLog(resultadoCancelamento, kCorSucesso);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
        // With electronic invoicing in use the dialog points to the log, where the message was
        // just written; otherwise the error text is appended to the dialog itself.
        ui::MessageDlg(utilizaNFeVendas()
                           ? kErroCancelamentoNFe + kVejaProgresso
                           : kErroCancelamentoNFe + QStringLiteral("Segue abaixo o erro retornado.\r") +
                                 erro.Message(),
                       ui::mtError, ui::mbOK);
        // Thrown on so that gerenciaCancelamento stops the walk and cancelarFacade restores the
        // ticks.
        throw core::Exception(erro.Message());
    }
}

// ------------------------------------------------------------------ CT-e

void TF_eDoc::gerenciaCancelamentoCTe(db::DataSet& query) {
    // The same answers serve every CT-e of the selection, and a declined question returns before
    // any of them is read.
    if (!perguntaCancelamento().cancelamento_nota)
        return;
    // The CT-e service status refresh and the re-ticking come with the CT-e page.
    for (query.First(); !query.Eof(); query.Next())
        cancelarCTe(query.FieldByName(QStringLiteral("ID_CTE")).AsChave());
}

void TF_eDoc::cancelarCTeBanco(core::Chave id_cte, const QString& data) {
    cte::cancelamentoCTeBanco(conexao(), id_cte, data);
}

void TF_eDoc::cancelarCTe(core::Chave id_cte) {
    // A snapshot taken before the move to 'P'. Its state, key, date and recorded justification are
    // used throughout, so the later updates do not affect them.
    const cte::CTeACancelar c = cte::lerCTeACancelar(conexao(), id_cte);
    if (c.situacao != u"A") {
        ui::MessageDlg(
            QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    if (const QString mdfe = mdfeVinculado(id_cte, core::Chave()); !mdfe.isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está "
                           "com a situação \"") +
                mdfe + QStringLiteral("\"!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // A check the notes do not have: once a receivable of the CT-e has been settled, the user must
    // undo that settlement before cancelling.
    if (cte::cteComTituloRecebido(conexao(), id_cte)) {
        ui::MessageDlg(
            QStringLiteral("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. "
                           "Por favor cancele a baixa do Titulo se quiser continuar o Cancelamento!\""),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // As with the notes, this comes before the unit of work so that an unfinished cancellation
    // leaves the CT-e in 'P'.
    cte::setarSituacaoCTeProcessamento(conexao(), id_cte);
    resultadoCancelamentoCTe.clear();
    if (!cancelamento.cancelamento_nota)
        return;

    try {
        exibirLog(QStringLiteral("Configurando Cancelamento..."), kCorProgresso);
        // Opened on conexao(), the same connection the cte calls below receive, so that their
        // changes belong to this unit.
        db::UnitOfWork unidade(conexao());
        cancelarCTeBanco(id_cte, c.data_cancelamento_cte);
        // A CT-e issued outside the system has nothing at the manager: its database cancellation
        // is committed on its own (the system left that transaction open).
        if (cte::documentoEmitidoForaSistema(conexao(), id_cte) != 0) {
            db::Query marca(nullptr, &conexao());
            marca.SQL().SetText(QStringLiteral(
                "UPDATE XELPA_FIS.CTE SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, "
                "USUARIO_CANCELAMENTO = trim(upper(session_user)) WHERE ID_CTE = :ID_CTE"));
            // An empty recorded justification is turned into a null QVariant, the form in which
            // justificativaCancelamento is told that nothing was recorded.
            marca.ParamByName(QStringLiteral("JUSTIFICATIVA"))
                .SetAsString(justificativaCancelamento(cancelamento.justificativa,
                                                       c.justificativa_cancelamento.isEmpty()
                                                           ? QVariant()
                                                           : QVariant(c.justificativa_cancelamento)));
            marca.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
            marca.ExecSQL();
            // This branch ends here without contacting the manager: the cancellation made above
            // and the 'C' on the row are committed together.
            unidade.Commit();
            resultadoCancelamentoCTe = QStringLiteral("CTe emitida fora do sistema cancelada no sistema.");
            exibirLog(QString(), kCorSucesso);
            exibirLog(resultadoCancelamentoCTe, kCorSucesso);
            return;
        }
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), kCorProgresso);
        exibirLog(QStringLiteral("Recebendo Retorno..."), kCorProgresso);
        const ParametrosManager& p = manager.Parametros();
        const QString retorno = manager.Envia(Documento::CTe, Operacao::Cancela,
                                              {{QStringLiteral("ChaveNota"), c.chave_acesso},
                                               {QStringLiteral("Justificativa"), cancelamento.justificativa},
                                               {QStringLiteral("fuso"), c.fuso},
                                               {QStringLiteral("CNPJ"), c.cnpj},
                                               {QStringLiteral("Grupo"), p.grupo}});
        manager.validaException(retorno);
        cte::CancelamentoCTe leitura;
        leitura.delimitador = manager.delimitador();
        leitura.justificativa = cancelamento.justificativa;
        // Passes the lines reported while the reply is read to this console's log box, so the
        // reading code needs no knowledge of the form.
        leitura.logSucesso = [this](const QString& linha) {
            exibirLog(linha, kCorSucesso);
        };
        const QString codigo = cte::validaRetornoCancelamentoCTe(conexao(), retorno, id_cte, leitura);
        // Must be read after the call above, which is what leaves the last message in leitura.
        resultadoCancelamentoCTe = leitura.ultimaMensagem;
        // Only these two codes commit. With any other the unit goes out of scope without a Commit
        // and the CT-e keeps its 'P'.
        if (codigo == u"101" || codigo == u"135") {
            // Committed before the XML and the date are looked up, so a failure in those further
            // requests to the manager cannot undo the database cancellation.
            unidade.Commit();
            cte::ConsultaCancelamentoCTe consulta;
            consulta.xmlCancelamento = [this](const QString& k) {
                return cte::xmlCancelamentoCTe(manager, k);
            };
            consulta.dataCancelamento = [this](const QString& chave) {
                const QString linha =
                    manager.Envia(Documento::CTe, Operacao::Consulta,
                                  {{QStringLiteral("limite"), QStringLiteral("1")},
                                   {QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaChave)},
                                   {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
                manager.validaException(linha);
                // Counted from zero, so this is the eighth field: with "|" as delimiter,
                // "a|b|c|d|e|f|g|h" gives "h". The position depends on the order of
                // kCamposConsultaChave; moving a field there means changing it here.
                return linha.section(manager.delimitador(), 7, 7);
            };
            cte::setarSituacaoCTeCancelado(conexao(), id_cte, c.chave_acesso, cte::kCancelamentoProprio,
                                           consulta);
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
        ui::MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\r") + kVejaProgresso,
                       ui::mtError, ui::mbOK);
        // Stops the walk over the remaining CT-es; cancelarFacade catches it, restores the ticks
        // and still goes on to averbarCTe.
        throw core::Exception(erro.Message());
    }
}

} // namespace edocs
