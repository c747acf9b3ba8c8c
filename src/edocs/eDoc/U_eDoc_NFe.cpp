// The NF-e page: the console opened on one NF-e of the company, or on an inbound invoice imported
// from the register (the DFe case), with the buttons and panels of each.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/ParametrosEDoc.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

namespace edocs {

using namespace interno;

namespace {

// The NF-e in view. Outside Brazil (country code 5860) only the rows marked to be shown count.
const char* const kSqlNFe = R"(SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.ORIGEM, N.SEQUENCIAL_NOTA,
       CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'Saída' ELSE 'Entrada' END TIPO,
       N.NUMERO_DOCUMENTO, N.ID_ENTIDADE_DEST, N.NOME_DEST, N.DATA_EMISSAO, N.VALOR_TOTAL,
       N.CHAVE_ACESSO, N.SITUACAO,
       SUBSTR(xelpa_nfe.descricao_situacao(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(xelpa_nfe.descricao_forma_emissao(N.FORMA_EMISSAO), 1, 100) MODO,
       N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO,
       N.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' ||
         TO_CHAR(N.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_CANCELAMENTO,
       N.USUARIO_CRIACAO
  FROM XELPA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND (COALESCE((SELECT C.CODIGO_PAIS_EMPRESA FROM XELPA.CONFIG_XELPA C LIMIT 1), 0) = 5860
        OR N.VISUALIZAR = 1))";

// The register's inbound invoice of that NF-e, in a company the user may see.
const char* const kSqlNotasDestinadas = R"(SELECT E.SEQUENCIAL_NOTA_ENTRADA, E.CODIGO_EMPRESA, E.IMPORTADA,
       E.ESPECIE, E.SERIE, E.NOTA_ENTRADA, E.CHAVE_ACESSO_NFE, E.DATA_EMISSAO, E.VALOR_TOTAL,
       COALESCE(F.RAZAO_SOCIAL, CL.RAZAO_SOCIAL) ENTIDADE,
       CASE E.SITUACAO WHEN 'A' THEN 'Aberta' WHEN 'F' THEN 'Fechada' WHEN 'C' THEN 'Cancelada'
            WHEN 'R' THEN 'Denegada' WHEN 'D' THEN 'Divergencias' WHEN 'V' THEN 'Advertencias'
            WHEN 'O' THEN 'Ag. Análise' WHEN 'L' THEN 'Análisado' ELSE 'Desconhecida' END SITUACAO
  FROM XELPA_MAT.NOTA_ENTRADA E
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = E.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = E.CODIGO_CLIENTE
 WHERE E.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P))";

// The trip monitoring the console drives itself is the trip service's (layout "R").
const char* const kSqlParametrosVendas = R"(SELECT P.UTILIZA_NFE,
       CASE WHEN COALESCE(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) = 1 AND COALESCE(P.LAYOUT_INTEGRACAO, 'X') = 'R'
            THEN 1 ELSE 0 END UTILIZA_MONITORAMENTO_VIAGEM,
       P.INTEGRA_SAFE_TRACE
  FROM XELPA_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

} // namespace

// Reloads the sales parameters for the company of the current document and derives the two
// integration flags from them. With no current document the query stays closed and both flags
// become false, so nothing carries over from the company shown before.
void TF_eDoc::abreParametrosVendas() {
    Q_ParametrosVendas->Close();
    Q_ParametrosVendas->SQL().SetText(QString::fromUtf8(kSqlParametrosVendas));
    if (const db::DataSet* atual = documentoAtual()) {
        Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
            .SetAsInteger(atual->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
        Q_ParametrosVendas->Open();
    }
    // Active is tested first, since a query left closed above has no row to read.
    utilizaSistemaMonitoramento =
        Q_ParametrosVendas->Active() && sim(*Q_ParametrosVendas, "UTILIZA_MONITORAMENTO_VIAGEM");
    utilizaIntegracaoSafeTrace =
        Q_ParametrosVendas->Active() && sim(*Q_ParametrosVendas, "INTEGRA_SAFE_TRACE");
}

// Opens the queries of one invoice and copies their values into the labels. The labels are plain
// texts, not bound to the data, so they change only when this runs, and a query without rows
// leaves the earlier texts in place.
void TF_eDoc::abreNFe(int id_nota_fiscal) {
    Q_NFe->Close();
    Q_NFe->SQL().SetText(QString::fromUtf8(kSqlNFe));
    Q_NFe->ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsInteger(id_nota_fiscal);
    Q_NFe->Open();
    Q_NotasDestinadas->Close();
    Q_NotasDestinadas->SQL().SetText(QString::fromUtf8(kSqlNotasDestinadas));
    // vIdentificador must be set before the call. For any other origin the register's query stays
    // closed, and that is how preparaNFe and the label block below tell the cases apart.
    if (vIdentificador == kOrigemNotaEntrada) {
        Q_NotasDestinadas->ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsInteger(id_nota_fiscal);
        Q_NotasDestinadas->Open();
    }
    // Comes after both queries, because it needs the current document to know the company.
    abreParametrosVendas();

    if (!Q_NFe->IsEmpty()) {
        const db::DataSet& n = *Q_NFe;
        DBTextIdNotaFiscal->setText(texto(n, "ID_NOTA_FISCAL"));
        DBTextTipo->setText(texto(n, "TIPO"));
        DBTextDocumento->setText(texto(n, "NUMERO_DOCUMENTO"));
        DBTextEntidade->setText(texto(n, "ID_ENTIDADE_DEST"));
        DBTextRazaoSocial->setText(texto(n, "NOME_DEST"));
        DBTextDataEmissao->setText(dataDe(n, "DATA_EMISSAO"));
        DBTextValor->setText(valor(n, "VALOR_TOTAL"));
        DBText4->setText(texto(n, "CHAVE_ACESSO"));
        DBTextSituacao->setText(texto(n, "SITUACAO_NOTA"));
        DBTextModo->setText(texto(n, "MODO"));
        // The SQL joins number and date with the || operator, which gives null when either side is
        // null, so a lone " - " is not produced. The cancellation protocol below is built the same
        // way.
        DBTextProtocolo->setText(texto(n, "PROTOCOLO"));
        DBTextFeitoPor->setText(texto(n, "USUARIO_CRIACAO"));
        DBTextProtocoloCancelamento->setText(texto(n, "PROTOCOLO_CANCELAMENTO"));
    }
    if (Q_NotasDestinadas->Active() && !Q_NotasDestinadas->IsEmpty()) {
        const db::DataSet& d = *Q_NotasDestinadas;
        DBTextEspecieDFe->setText(texto(d, "ESPECIE"));
        DBTextDocumentoDFe->setText(texto(d, "NOTA_ENTRADA"));
        DBTextSerieDFe->setText(texto(d, "SERIE"));
        DBTextEntidadeDFe->setText(texto(d, "ENTIDADE"));
        DBTextDataEmissaoDFe->setText(dataDe(d, "DATA_EMISSAO"));
        DBTextValorDFe->setText(valor(d, "VALOR_TOTAL"));
        DBText18->setText(texto(d, "CHAVE_ACESSO_NFE"));
        DBTextSituacaoDFe->setText(texto(d, "SITUACAO"));
    }
}

// Answers from the last run of abreParametrosVendas, so that has to come first. While the query is
// closed the company counts as one that issues no NF-e.
bool TF_eDoc::utilizaNFe() const {
    return Q_ParametrosVendas->Active() && sim(*Q_ParametrosVendas, "UTILIZA_NFE");
}

// Returns whether the manager has its settings. Callers use the result to skip the certificate
// check, which makes no sense without them.
bool TF_eDoc::configuraManager() {
    // A missing setting is shown in the configuration box; the console still opens.
    m_managerConfigurado = false;
    // The flag is cleared above and set only as the last step, so a failure in either call leaves
    // it false. abreParametros goes first because the manager is configured from the query it
    // opens.
    try {
        abreParametros();
        manager.configurarParametrosEDoc(*Q_Parametros, QVariant());
        m_managerConfigurado = true;
    } catch (const core::Exception& erro) {
        ui::MessageDlg(erro.Message(), ui::mtWarning, ui::mbOK);
    }
    return m_managerConfigurado;
}

// Arranges the console for an inbound invoice that can only be viewed, printed or exported. Reads
// the register's row without testing for it, so the caller must have found one, as preparaNFe
// does.
void TF_eDoc::preparaDFe() {
    m_dfe = true;
    // preparaNFe has already left only the NF-e tab showing, so the two tabs are swapped here.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetNFe), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetDFe), true);
    PageControl1->setCurrentWidget(TabSheetDFe);
    comboModo->setEnabled(false);
    Panel1->setVisible(true);
    // These belong to invoices the company issues itself: sending, resolving, cancelling and the
    // like have no place on a document received from someone else.
    for (QWidget* some : std::initializer_list<QWidget*>{
             pnlVerificaCertificado, Pnl_Impressao, GroupCancelamento, GroupBoxEdoc, lblOperacoes, lblExtras,
             btnEnvia, btnResolve, btnComprovante, btnDocumentos, btnTermoCompromisso, btnEncerra,
             btnInutiliza, BtnCertificados, btnCancela, btnReenvia, BtnMonitoramento})
        some->setVisible(false);
    for (QWidget* mostra : {btnPreview, btnImprime, btnExporta})
        mostra->setVisible(true);
    // Upper case makes the comparison ignore how the register spells it: "CTe" becomes "CTE" and
    // selects DACTE. Any other kind keeps the label and tab title already there.
    const QString especie = Q_NotasDestinadas->FieldByName(QStringLiteral("ESPECIE")).AsString().toUpper();
    const int aba = PageControl1->indexOf(TabSheetDFe);
    if (especie == u"NFE") {
        LblDanfeDacte->setText(QStringLiteral("DANFE"));
        PageControl1->setTabText(aba, QStringLiteral(" NFe "));
    } else if (especie == u"CTE") {
        LblDanfeDacte->setText(QStringLiteral("DACTE"));
        PageControl1->setTabText(aba, QStringLiteral(" CTe "));
    }
    // The result is ignored on purpose of the view: a failed configuration has already shown its
    // message, and no certificate check follows here. Without NF-e the window keeps its height.
    if (utilizaNFe()) {
        configuraManager();
        Pnl_Impressao->setVisible(false);
        resize(width(), 531);
    }
}

// altura applies only to a company that issues NF-e. For the others the height is 607 less that of
// the hidden Panel1, and the manager is not configured at all.
void TF_eDoc::preparaPaineis(int altura) {
    // A company that issues no NF-e prints its invoices from the print panel.
    if (!utilizaNFe()) {
        Panel1->setVisible(false);
        pnlVerificaCertificado->setVisible(false);
        Pnl_Impressao->setVisible(true);
        BtnCancelaFormulario->setEnabled(false);
        resize(width(), 607 - Panel1->height());
    } else {
        Panel1->setVisible(true);
        Pnl_Impressao->setVisible(false);
        resize(width(), altura);
        if (configuraManager())
            VerificaVencimentoCertificado(QStringLiteral("nfe"));
    }
    // Runs in both branches and after configuraManager, because the contingency reasons come from
    // the parameters opened there.
    preparaModos();
}

// Repeats the manager, certificate and mode steps without touching panels or window size.
void TF_eDoc::preparaManager() {
    if (configuraManager())
        VerificaVencimentoCertificado(QStringLiteral("nfe"));
    preparaModos();
}

void TF_eDoc::preparaModos() {
    vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaAtual());
    carregarModosNFe();
    // When the parameters are closed, as they may be for a company without NF-e, the reasons are
    // loaded from an empty text.
    carregarMotivosContingencia(Q_Parametros->Active() ? texto(*Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA")
                                                       : QString());
}

// Needs Q_NFe on a row, which preparaNFe has checked. Undoes the DFe flag, shows the cancellation
// group only for state C, and looks for collection guides when the invoice came from a settlement.
void TF_eDoc::preparaNFePropria() {
    m_dfe = false;
    GroupCancelamento->setVisible(Q_NFe->FieldByName(QStringLiteral("SITUACAO")).AsString() == u"C");
    preparaPaineis(605);
    // The NF-e of a cattle purchase settlement: the order's collection guides.
    V_ExistGuiaRecolhimento = false;
    // The flag stays false unless every step succeeds: origin FE, a settlement linked to this
    // invoice's SEQUENCIAL_NOTA, a cattle order on that settlement, and a guide found for that
    // order and company.
    if (texto(*Q_NFe, "ORIGEM") == u"FE") {
        auto q = xelpa::NovaConsulta(QStringLiteral(
            "SELECT A.ID_ORDEM_COMPRA_GADO FROM XELPA_PEC.ACERTO_NOTA_FISCAL AN JOIN XELPA_PEC.ACERTO A "
            "ON A.ID_ACERTO = AN.ID_ACERTO WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA LIMIT 1"));
        xelpa::DefineParametros(*q, {{QStringLiteral("SEQUENCIAL_NOTA"),
                                      Q_NFe->FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).Value()}});
        q->Open();
        // A missing settlement and a settlement without an order both end as a null here, so one
        // test covers the two.
        const QVariant ordem = q->IsEmpty() ? QVariant() : q->Fields(0).Value();
        if (!ordem.isNull())
            V_ExistGuiaRecolhimento = existeGuiaRecolhimento(ordem, empresaAtual());
    }
}

// pagina must be a page of PageControl1: for any other widget indexOf gives -1, which matches no
// tab, and all would be hidden. With three tabs and the page at index 1, tabs 0 and 2 are hidden
// and 1 becomes current.
void TF_eDoc::mostraSoAPagina(QWidget* pagina) {
    const int aba = PageControl1->indexOf(pagina);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == aba);
    PageControl1->setCurrentIndex(aba);
}

// Chooses between the imported inbound invoice and the company's own NF-e. Returns false only when
// neither is found, and the window is then not opened.
bool TF_eDoc::preparaNFe(int id_nota_fiscal) {
    mostraSoAPagina(TabSheetNFe);
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->setVisible(false);
    btnComprovante->setVisible(true);

    abreNFe(id_nota_fiscal);
    // Tested before the check for an empty Q_NFe, so an imported inbound invoice opens even when
    // the NF-e query returns no row. One not marked IMPORTADA is handled as an own NF-e.
    if (vIdentificador == kOrigemNotaEntrada && Q_NotasDestinadas->Active() &&
        !Q_NotasDestinadas->IsEmpty() && sim(*Q_NotasDestinadas, "IMPORTADA")) {
        preparaDFe();
        return true;
    }
    if (Q_NFe->IsEmpty()) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    preparaNFePropria();
    return true;
}

// Takes a copy of the current row's key and state. Without a row the result is a default TNFe, so
// callers must be ready for one that names no invoice.
TNFe TF_eDoc::nfeAtual() const {
    TNFe nfe;
    if (Q_NFe->Active() && !Q_NFe->IsEmpty()) {
        nfe.id_nota = Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        nfe.chave_acesso = texto(*Q_NFe, "CHAVE_ACESSO");
        nfe.situacao = texto(*Q_NFe, "SITUACAO");
        nfe.descricao_situacao = texto(*Q_NFe, "SITUACAO_NOTA");
    }
    return nfe;
}

// ShowModal returns only when the window closes, so nfeAtual reads the state that Q_NFe holds
// after the clerk's work. If nothing could be opened, the default TNFe is returned.
TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal) {
    TNFe nfe;
    if (preparaNFe(id_nota_fiscal)) {
        ui::ShowModal(this);
        nfe = nfeAtual();
    }
    // Cleared on both paths, so that a guide found for this invoice does not count for the next
    // one opened.
    V_ExistGuiaRecolhimento = false;
    return nfe;
}

} // namespace edocs
