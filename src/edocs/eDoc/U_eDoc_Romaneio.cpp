// The load page: the console opened on the invoices of the loads its caller put in IN-list key 14,
// with the selection buttons and the offer to tick only the first 50 invoices.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

namespace edocs {

using namespace interno;

namespace {

// The IN-list key of the loads the console is opened on.
constexpr int kChaveRomaneios = 14;

// One row per NF-e of an outbound invoice of the loads, ticked by SEL (kept in the list only), with
// its order's re-delivery flag and the number of re-delivery rows in the whole list.
const char* const kSqlRomaneio =
    R"(SELECT 0 SEL, S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_NOTA_SAIDA,
       N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.NUMERO_DOCUMENTO, N.SERIE, N.NOME_DEST, N.DATA_EMISSAO,
       N.DATA_SAIDA_ENTRADA, N.SITUACAO, SUBSTR(xelpa_nfe.descricao_situacao(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       N.FORMA_EMISSAO, SUBSTR(xelpa_nfe.descricao_forma_emissao(N.FORMA_EMISSAO), 1, 100) MODO, N.CHAVE_ACESSO,
       N.VALOR_TOTAL, N.PESO_BRUTO,
       CASE WHEN P.REDESPACHO = 1 THEN 'Sim' ELSE 'Não' END REENTREGA,
       SUM(CASE WHEN P.REDESPACHO = 1 THEN 1 ELSE 0 END) OVER () QTDE_REENTREGA
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
  LEFT JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
 WHERE S.SEQUENCIAL_ROMANEIO IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 14)
 ORDER BY S.SEQUENCIAL_ROMANEIO, N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL)";

} // namespace

void TF_eDoc::criaRomaneio() {
    Q_Romaneio = new db::Query(this);
    Q_Romaneio->setObjectName(QStringLiteral("Q_Romaneio"));
    Q_Romaneio->SQL().SetText(QString::fromUtf8(kSqlRomaneio));
    // The ticks live in the list; nothing is written back.
    Q_Romaneio->SetCachedUpdates(true);
    DS_Romaneio = new db::DataSource(this, Q_Romaneio);
    DS_Romaneio->setObjectName(QStringLiteral("DS_Romaneio"));
    RegistraListaSelecao(TabSheetRomaneio, Q_Romaneio);
    xelpa::ColunasGrade(
        *DBTVRomaneio,
        {{.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
         {"ID_NOTA_FISCAL", "ID", 60},
         {"SEQUENCIAL_ROMANEIO", "Romaneio", 70},
         {"NUMERO_DOCUMENTO", "Documento", 70},
         {"SERIE", "Série", 40},
         {"NOME_DEST", "Destinatário", 230},
         {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
         {"SITUACAO_NOTA", "Situação", 110},
         {"MODO", "Modo", 60},
         {"VALOR_TOTAL", "Valor", 90, "#,0.00"},
         {"PESO_BRUTO", "Peso Bruto", 90, "#,0.000"}});
}

bool TF_eDoc::preparaRomaneio() {
    mostraSoAPagina(TabSheetRomaneio);
    btnExportaRomaneioExcel->setVisible(true);
    btnComprovante->setVisible(true);
    Panel4->setVisible(true);

    Q_Romaneio->Close();
    Q_Romaneio->Open();
    abreParametrosVendas();
    if (Q_Romaneio->IsEmpty()) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    m_dfe = false;
    GroupCancelamento->setVisible(false);
    preparaPaineis(600);
    return true;
}

void TF_eDoc::gerenciarRomaneio() {
    // The caller's loads are forgotten and the lists closed however the console ends.
    struct Fim {
        TF_eDoc* form;
        ~Fim() {
            ui::Run([this] {
                xelpa::LimpaClausulaIn(kChaveRomaneios);
                xelpa::FechaConsultasForm(form);
            });
        }
    } fim{this};
    if (preparaRomaneio())
        ui::ShowModal(this);
}

} // namespace edocs
