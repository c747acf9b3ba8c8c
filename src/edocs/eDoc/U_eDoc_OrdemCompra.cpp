// The purchase-order page: the console opened on the NF-e of one cattle purchase order's
// settlements, with the flags the cancellation checks read (a closed slaughter assessment, ICMS
// collection guides).
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

namespace edocs {

using namespace interno;

namespace {

// The NF-e (origin "FE") of the order's settlements, ticked by SEL (kept in the list only).
const char* const kSqlOrdemCompra =
    R"(SELECT 0 SEL, N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, A.ID_ACERTO, N.NUMERO_DOCUMENTO,
       N.SERIE, N.NOME_DEST, N.DATA_EMISSAO, N.SITUACAO,
       SUBSTR(xelpa_nfe.descricao_situacao(N.SITUACAO), 1, 100) SITUACAO_NOTA, N.FORMA_EMISSAO,
       SUBSTR(xelpa_nfe.descricao_forma_emissao(N.FORMA_EMISSAO), 1, 100) MODO, N.CHAVE_ACESSO, N.VALOR_TOTAL
  FROM XELPA_PEC.ACERTO A
  JOIN XELPA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.SEQUENCIAL_NOTA = AN.SEQUENCIAL_NOTA_ENTRADA AND N.ORIGEM = 'FE'
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 ORDER BY N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL)";

// Counts closed assessments reached from the order's settlements through their slaughter lots. A
// null SITUACAO is read as a blank, because a bare comparison of null with 'A' would drop the row
// from the count. Both dates are cut to the day, so a time of day on either side does not prevent
// a match. The joins may count one assessment several times, which does no harm as the reader only
// tests for more than zero.
const char* const kSqlApuracaoFechada = R"(SELECT COUNT(*) FROM XELPA_PEC.ACERTO A
  JOIN XELPA_PEC.ACERTO_LOTE AL ON AL.ID_ACERTO = A.ID_ACERTO
  JOIN XELPA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = AL.ID_LOTE_ABATE
  JOIN XELPA_PCP.SIGSIF_APURACAO_ABATE_LOTE SL ON SL.ID_LOTE_ABATE = L.ID_LOTE_ABATE
  JOIN XELPA_PCP.SIGSIF_APURACAO_ABATE S ON S.ID_SIGSIF_APURACAO_ABATE = SL.ID_SIGSIF_APURACAO_ABATE
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO AND S.FECHAMENTO_DATA IS NOT NULL
   AND COALESCE(S.SITUACAO, ' ') <> 'A' AND CAST(S.DATA_ABATE AS DATE) = CAST(L.DATA AS DATE))";

// The EXISTS does not depend on G, so it works as a switch for the whole count: unless the company
// has a parameter row with INFORMAR_GUIA_RECOLHIMENTO = 1, the result is 0 however many guides the
// order has.
const char* const kSqlGuiaRecolhimento = R"(SELECT COUNT(*) FROM XELPA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS G
 WHERE G.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND EXISTS (SELECT 1 FROM XELPA_PEC.PARAMETRO_ORDEM_COMPRA_GADO P
                WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.INFORMAR_GUIA_RECOLHIMENTO = 1))";

} // namespace

void TF_eDoc::criaOrdemCompra() {
    Q_OrdemCompra = new db::Query(this);
    Q_OrdemCompra->setObjectName(QStringLiteral("Q_OrdemCompra"));
    Q_OrdemCompra->SQL().SetText(QString::fromUtf8(kSqlOrdemCompra));
    Q_OrdemCompra->SetCachedUpdates(true);
    DS_OrdemCompra = new db::DataSource(this, Q_OrdemCompra);
    DS_OrdemCompra->setObjectName(QStringLiteral("DS_OrdemCompra"));
    RegistraListaSelecao(TabSheetOrdemCompra, Q_OrdemCompra);
    // The field names must match the column aliases of kSqlOrdemCompra. The grid shows the
    // described texts SITUACAO_NOTA and MODO, while the raw codes stay in the query.
    xelpa::ColunasGrade(
        *DBTVOrdemCompra,
        {{.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
         {.campo = "ID_NOTA_FISCAL", .titulo = "ID", .largura = 60, .visivel = false},
         {"NUMERO_DOCUMENTO", "Documento", 70},
         {"SERIE", "Série", 40},
         {"NOME_DEST", "Destinatário", 260},
         {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
         {"SITUACAO_NOTA", "Situação", 110},
         {"MODO", "Modo", 60},
         {"VALOR_TOTAL", "Valor", 90, "#,0.00"}});
}

bool TF_eDoc::apuracaoAbateFechada(int id_ordem_compra_gado) const {
    auto q = xelpa::NovaConsulta(QString::fromUtf8(kSqlApuracaoFechada));
    xelpa::DefineParametros(*q, {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado}});
    q->Open();
    // A COUNT without grouping gives one row even when nothing matches, so the field is read
    // without an empty check.
    return q->Fields(0).AsInteger() > 0;
}

bool TF_eDoc::existeGuiaRecolhimento(const QVariant& id_ordem_compra_gado,
                                     const QVariant& codigo_empresa) const {
    auto q = xelpa::NovaConsulta(QString::fromUtf8(kSqlGuiaRecolhimento));
    xelpa::DefineParametros(*q, {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado},
                                 {QStringLiteral("CODIGO_EMPRESA"), codigo_empresa}});
    q->Open();
    return q->Fields(0).AsInteger() > 0;
}

// Returns false when the order has no NF-e, after warning the user; gerenciarOrdemCompra then does
// not show the form.
bool TF_eDoc::preparaOrdemCompra(int id_ordem_compra) {
    mostraSoAPagina(TabSheetOrdemCompra);
    btnExportaRomaneioExcel->setVisible(false);
    btnComprovante->setVisible(false);

    // The query may still be open on an earlier order, so it is closed before the parameter
    // changes and then runs again for this one.
    Q_OrdemCompra->Close();
    Q_OrdemCompra->ParamByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).SetAsInteger(id_ordem_compra);
    Q_OrdemCompra->Open();
    // Cleared before the empty check, so that the early return cannot leave the flags of an
    // earlier order standing.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    Panel4->setVisible(true);
    if (Q_OrdemCompra->IsEmpty()) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    m_dfe = false;
    abreParametrosVendas();
    GroupCancelamento->setVisible(false);
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    preparaManager();
    // Both answers hold for the whole order, not for single notes, and are taken once at opening.
    // verificaSelecaoCancelamento tests these stored values without querying again, so one closed
    // lot blocks the cancellation of whichever notes of the order are ticked.
    V_ValidaSigSifApuracaoFechamentoAbate = apuracaoAbateFechada(id_ordem_compra);
    V_ExistGuiaRecolhimento = existeGuiaRecolhimento(id_ordem_compra, empresaAtual());
    return true;
}

void TF_eDoc::gerenciarOrdemCompra(int id_ordem_compra) {
    if (preparaOrdemCompra(id_ordem_compra))
        ui::ShowModal(this);
    // The modal run has ended here. The flags belong to this order only; left set, they would make
    // verificaSelecaoCancelamento refuse notes selected later on another page of the same form.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
}

} // namespace edocs
