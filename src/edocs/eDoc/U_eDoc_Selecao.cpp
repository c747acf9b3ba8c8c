// The NF-e selection of the console: the page in view's grid turned into IN-list key 1 and the
// query Q_NFeSelecionada, and the checks each batch operation makes on that selection before
// anything is sent.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace edocs {

using namespace interno;

namespace {

// IN-list keys: the selected NF-e, the receivables of the selected NFS-e.
constexpr int kChaveNFe = 1;
constexpr int kChaveNFSe = 10;
// At most this many NF-e go in one batch.
constexpr int kMaximoEnvio = 50;

// Gives one row per note in IN-list key 1: the subqueries with LIMIT 1 keep a note with several
// outbound invoices from being repeated. QTD_ITENS_LEITOR is 1 or 0, a flag and not a quantity.
// The left join keeps notes whose company has no sales parameters, with UTILIZA_NFE null. The
// oldest created notes come first, which is the order a loop over the selection follows.
const char* const kSqlNFeSelecionada =
    R"(SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.ESPECIE, N.SITUACAO, N.CHAVE_ACESSO,
       N.TIPO_DOCUMENTO, N.FORMA_EMISSAO, N.ID_ENTIDADE_DEST, N.NOME_DEST, N.CODIGO_EMPRESA,
       N.DATA_CRIACAO, P.UTILIZA_NFE,
       COALESCE((SELECT 'Sim' FROM XELPA_MAT.NOTA_SAIDA S
                   JOIN XELPA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                  WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND PD.REDESPACHO = 1 LIMIT 1), 'Não') REENTREGA,
       COALESCE((SELECT 1 FROM XELPA_MAT.NOTA_SAIDA S
                   JOIN XELPA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                  WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.MODO_EMBARQUE = 'L' LIMIT 1), 0) QTD_ITENS_LEITOR,
       0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO,
       (SELECT S.SEQUENCIAL_NOTA_SAIDA FROM XELPA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL LIMIT 1) SEQUENCIAL_NOTA,
       (SELECT S.SEQUENCIAL_PEDIDO FROM XELPA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL LIMIT 1) SEQUENCIAL_PEDIDO,
       0 FINALIZADA_TRANFERENCIA_PEDIDO
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
 ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO)";

// A selected row in another state than the operation takes. Resolving also takes an authorised
// NF-e whose XML could not be fetched, so that the resolve fetches it again.
const char* const kSqlForaDoEstado =
    R"(SELECT COUNT(*) FROM XELPA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
   AND COALESCE(N.SITUACAO, ' ') <> :SITUACAO
   AND NOT (:RESOLVE = 1 AND N.SITUACAO = 'A' AND COALESCE(TRIM(N.CHAVE_ACESSO), '') <> ''
            AND COALESCE(TRIM(N.ARQUIVO_NFE), '') = ''))";

// An existence test: one row is enough, and its value is not used. A bulletin without items does
// not count as an occurrence.
const char* const kSqlOcorrenciaDevolucao = R"(SELECT 1 FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA
   AND EXISTS (SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I
                WHERE I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV)
 LIMIT 1)";

const QString kSelecioneNota = QStringLiteral("Atenção! Selecione uma nota para prosseguir! ");

// Leaves through core::Abort and does not return, so the checks below need no return after a
// refusal and the user sees only the first one that applies.
[[noreturn]] void recusa(const QString& mensagem) {
    ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
    core::Abort();
}

core::Chave idDe(const db::DataSet& d) {
    return d.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
}

} // namespace

void TF_eDoc::criaSelecao() {
    Q_NFeSelecionada = new db::Query(this);
    Q_NFeSelecionada->setObjectName(QStringLiteral("Q_NFeSelecionada"));
    Q_NFeSelecionada->SQL().SetText(QString::fromUtf8(kSqlNFeSelecionada));
    // The cancellation dialog keeps each document's reception and destination order in the rows.
    Q_NFeSelecionada->SetCachedUpdates(true);
}

// Goes by the current page and knows only the two pages with a tick column; on the others it gives
// null, which the caller has to expect.
ui::DBGrid* TF_eDoc::gridAtiva() const {
    const QWidget* pagina = PageControl1->currentWidget();
    if (pagina == TabSheetOrdemCompra)
        return DBTVOrdemCompra;
    if (pagina == TabSheetRomaneio)
        return DBTVRomaneio;
    return nullptr;
}

// The callback also receives unticked rows, hence the test of marcada. The ids go into the list
// that selecionarNFe has just emptied.
void TF_eDoc::selecionarOrdemCompra() {
    linhasMarcadas(*Q_OrdemCompra, [](db::DataSet& l, bool marcada) {
        if (marcada)
            xelpa::InsereClausulaIn(kChaveNFe, idDe(l));
    });
}

// Fills the IN list as the purchase-order page does and also counts the ticked re-deliveries. With
// three rows ticked and one of them "Sim", V_QtdeReentradaSelecionado ends at 1; the unticked rows
// do not matter. The count restarts at zero on each selection.
void TF_eDoc::selecionarRomaneio() {
    V_QtdeReentradaSelecionado = 0;
    linhasMarcadas(*Q_Romaneio, [this](db::DataSet& l, bool marcada) {
        if (!marcada)
            return;
        xelpa::InsereClausulaIn(kChaveNFe, idDe(l));
        if (l.FindField(QStringLiteral("REENTREGA")) && texto(l, "REENTREGA") == u"Sim")
            ++V_QtdeReentradaSelecionado;
    });
}

// Rebuilds the selection from the screen and returns the form's own query, open and possibly
// empty. The caller does not own it, and the next call closes and refills the same object.
db::Query* TF_eDoc::selecionarNFe() {
    // Without this, ids from the previous selection would stay in the list and join the new batch.
    xelpa::LimpaClausulaIn(kChaveNFe);
    xelpa::LimpaClausulaIn(kChaveNFSe);
    const auto visivel = [this](QWidget* pagina) {
        return PageControl1->isTabVisible(PageControl1->indexOf(pagina));
    };
    // The first page shown, in this order (the NFS-e page comes with its road).
    if (visivel(TabSheetNFe)) {
        // This page has no ticks: the selection is the single row the cursor is on. A closed or
        // empty list adds nothing, and the result is then an empty query.
        if (Q_NFe->Active() && !Q_NFe->IsEmpty())
            xelpa::InsereClausulaIn(kChaveNFe, idDe(*Q_NFe));
    } else if (visivel(TabSheetOrdemCompra)) {
        selecionarOrdemCompra();
    } else if (visivel(TabSheetRomaneio)) {
        selecionarRomaneio();
    }
    // The SQL has no parameter that changes; its result depends on the IN list filled above, so
    // only a close and reopen brings in the new ids.
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

// Takes "E" for sending; every other value is handled as resolving. Most failures only clear
// valido and let the later checks run, so the user may get several warnings in one call, for
// example an empty selection together with a missing contingency reason.
bool TF_eDoc::validarSelecaoNFe(const QString& operacao) {
    const bool envio = operacao == u"E";
    bool valido = true;
    if (!Q_NFeSelecionada->Active())
        Q_NFeSelecionada->Open();
    if (Q_NFeSelecionada->IsEmpty()) {
        ui::MessageDlg(kSelecioneNota, ui::mtWarning, ui::mbOK);
        valido = false;
    }
    // Fifty notes pass and fifty-one do not. This check returns at once, so the state query and
    // the contingency check are skipped for an oversized batch. Resolving has no such limit.
    if (envio && Q_NFeSelecionada->RecordCount() > kMaximoEnvio) {
        ui::MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    // Counts in the database, over IN-list key 1, rather than over the rows already loaded.
    // Sending expects D and resolving expects P. With RESOLVE = 1, a note in A that has an access
    // key but no stored XML is not counted and passes, while one in A with its XML is counted and
    // blocks the resolve.
    const auto fora =
        xelpa::AbreConsulta(QString::fromUtf8(kSqlForaDoEstado),
                            {{QStringLiteral("SITUACAO"), envio ? QStringLiteral("D") : QStringLiteral("P")},
                             {QStringLiteral("RESOLVE"), envio ? 0 : 1}});
    if (fora->Fields(0).AsInteger() > 0) {
        ui::MessageDlg(
            envio ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o "
                                   "botão resolver caso tenha NFe em Processamento.")
                  : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                   "Utilize o botão enviar caso tenha NFe em Digitação."),
            ui::mtWarning, ui::mbOK);
        valido = false;
    }
    // An emission form other than 1 needs a reason, and a text of blanks only counts as missing.
    if (envio && retornaFormaEmissaoNFe().codigo != 1 && retornaMotivoContingencia().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "),
                       ui::mtWarning, ui::mbOK);
        valido = false;
    }
    return valido;
}

// Wrong states are reported before an empty selection, with all the offending numbers in one
// message, such as "101,102". Returning normally means that the export may go on.
void TF_eDoc::verificaSelecaoExportaXml(db::DataSet& query) {
    QStringList numeros;
    const int contadas = naoAutorizadasNemCanceladas(query, numeros);
    if (!numeros.isEmpty())
        recusa(QStringLiteral("A(s) nota(s) ") + numeros.join(QLatin1Char(',')) +
               QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de "
                              "notas fiscais Autorizadas ou Canceladas! "));
    if (contadas == 0)
        recusa(kSelecioneNota);
}

// Applies the same state rule as the XML export; only the message differs.
void TF_eDoc::verificaSelecaoReenviarEmail(db::DataSet& query) {
    QStringList numeros;
    const int contadas = naoAutorizadasNemCanceladas(query, numeros);
    if (!numeros.isEmpty())
        recusa(QStringLiteral("Para a(s) nota(s) ") + numeros.join(QLatin1Char(',')) +
               QStringLiteral(
                   " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail "
                   "de notas fiscais Autorizadas ou Canceladas! "));
    if (contadas == 0)
        recusa(kSelecioneNota);
}

bool TF_eDoc::VerificaBO(core::Chave id_nota) const {
    return !xelpa::AbreConsulta(QString::fromUtf8(kSqlOcorrenciaDevolucao),
                                {{QStringLiteral("ID_NOTA"), id_nota.valor()}})
                ->IsEmpty();
}

// Walks from the current row to the end without going back to the first, so the query must arrive
// on its first row, as it does when freshly opened, and is left at the end. Besides refusing, it
// leaves two results for the cancellation: vSaidaCancelamento and notasComOcorrenciaDevolucao.
void TF_eDoc::verificaSelecaoCancelamento(db::DataSet& query) {
    vSaidaCancelamento = QStringLiteral("0");
    notasComOcorrenciaDevolucao.clear();
    int contadas = 0;
    int scan = 0;
    QStringList numeros;
    for (; !query.Eof(); query.Next()) {
        const core::Chave id = idDe(query);
        // Such a note is reported and skipped, not refused, so the others can still be cancelled.
        // Its state, type and emission form are not looked at. If every selected note is skipped,
        // contadas stays 0 and the selection is refused as empty.
        if (VerificaBO(id)) {
            // Left out of the count and of the cancellation loop.
            notasComOcorrenciaDevolucao << id;
            ui::MessageDlg(
                QStringLiteral("Nota fiscal [") +
                    texto(query, "NUMERO_DOCUMENTO").rightJustified(8, QLatin1Char('0')) +
                    QStringLiteral("] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"),
                ui::mtInformation, ui::mbOK);
            continue;
        }
        ++contadas;
        // Collected instead of refused on the spot, so that one message can name all the notes in
        // a wrong state.
        if (texto(query, "SITUACAO") != u"A")
            numeros << texto(query, "NUMERO_DOCUMENTO");
        // One counted note of type 1 is enough to set this for the whole selection.
        if (texto(query, "TIPO_DOCUMENTO") == u"1")
            vSaidaCancelamento = QStringLiteral("1");
        if (inteiro(query, "FORMA_EMISSAO") == 3)
            ++scan;
    }
    if (!numeros.isEmpty())
        recusa(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") +
               numeros.join(QLatin1Char(',')) +
               QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
    if (contadas == 0)
        recusa(kSelecioneNota);
    // The selector offers no SCAN entry, so asking for it would make a note sent in SCAN
    // impossible to cancel: the mode is asked for only when the selector can show it.
    if (scan > 0 && comboModo->findText(QStringLiteral("SCAN")) >= 0 && comboModo->currentText() != u"SCAN")
        recusa(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe "
                              "selecionada transmitida em Contigência SCAN "));
    // This flag and the next are set by preparaOrdemCompra and describe the whole purchase order,
    // so they refuse the cancellation whatever notes were ticked.
    if (V_ValidaSigSifApuracaoFechamentoAbate)
        recusa(QStringLiteral(
            "Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de "
            "Abate SIGSIF. Caso seja necessário reabra a apuração.!"));
    if (V_ExistGuiaRecolhimento)
        recusa(
            QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) "
                           "possui(em) Guia(s) de Recolhimento de ICMS vinculada(s). Deverá excluir todas as "
                           "Guia Recolhimento ICMS Antes de prosseguir com o cancelamento."));
}

// Follows the NF-e check without the return occurrences and the purchase-order flags. It also
// starts at the current row, and vSaidaCancelamento stays "0" since the document type is not read.
void TF_eDoc::verificaSelecaoCancelamentoCTe(db::DataSet& query) {
    vSaidaCancelamento = QStringLiteral("0");
    int contadas = 0;
    int scan = 0;
    QStringList numeros;
    for (; !query.Eof(); query.Next()) {
        ++contadas;
        if (texto(query, "SITUACAO") != u"A")
            numeros << texto(query, "NUMERO_DOCUMENTO");
        if (inteiro(query, "FORMA_EMISSAO") == 3)
            ++scan;
    }
    if (!numeros.isEmpty())
        recusa(QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) ") +
               numeros.join(QLatin1Char(',')) +
               QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "));
    if (contadas == 0)
        recusa(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
    // As for the NF-e: the mode is asked for only when the selector can show SCAN.
    if (scan > 0 && comboModo->findText(QStringLiteral("SCAN")) >= 0 && comboModo->currentText() != u"SCAN")
        recusa(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe "
                              "selecionada transmitida em Contigência SCAN "));
}

// Decides which notes may have their documents printed, walking from the current row to the end
// like the cancellation checks.
void TF_eDoc::verificaSelecaoAutorizada(db::DataSet& query) {
    int contadas = 0;
    QStringList numeros;
    for (; !query.Eof(); query.Next()) {
        ++contadas;
        const QString situacao = texto(query, "SITUACAO");
        // An authorised note passes whatever its form. A note in D or P passes only when its
        // emission form is not 1: P with form 3 is printable, D with form 1 is not. Any other
        // state, such as C, is refused even with a contingency form.
        if (situacao != u"A" &&
            ((situacao != u"D" && situacao != u"P") || inteiro(query, "FORMA_EMISSAO") == 1))
            numeros << texto(query, "NUMERO_DOCUMENTO");
    }
    if (!numeros.isEmpty())
        recusa(QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) ") +
               numeros.join(QLatin1Char(',')) +
               QStringLiteral(
                   " pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou "
                   "Emitidas em Contingência! "));
    if (contadas == 0)
        recusa(kSelecioneNota);
}

} // namespace edocs
