// The register's Multi CT-e tab ("Multi CTe"): the carrier platform's freight documents of the
// emission period that are not finished yet (XELPA_VEN.ITEM_MULTICTE and, for complementary
// freight, XELPA_VEN.MULTICTE_COMPLEMENTAR), with the inbox row and the invoice of each key; the
// current one turned into an invoice with no window (ImportacaoMultiCTe), and the way from a row to
// its invoice or to its inbox document.
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/ImportacaoMultiCTe.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/HourGlass.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace xelpa {

namespace {

// One row per freight document of the platform not finished yet, newest first. A row belongs to the
// company whose inbox lists its key, else (an ordinary row) to the company of its load or order; a
// complementary row needs its inbox row. The issuer, its name and the value come from the row's XML
// when it is well-formed, else from the inbox; the supplier and the client are those of the issuer's
// tax id; the invoice is the company's with the key, a live one before a cancelled one. The search's
// condition goes where /*FILTRO*/ is.
const char* const kSqlMultiCte =
    R"SQL(SELECT /*PRG# 1753 MULTICTE*/ I.ID_ITEM_MULTICTE, I.TIPO, I.SEQUENCIAL_ROMANEIO, I.SEQUENCIAL_PEDIDO,
       I.INTEGRADO, I.PROTOCOLO_INTEGRACAO, I.PROTOCOLO_INTEGRACAO_CARGA, I.CTE_NUMERO, I.CTE_SERIE,
       I.CTE_CHAVE_ACESSO, I.CTE_DATA_EMISSAO, I.CTE_SITUACAO,
       CASE I.CTE_SITUACAO WHEN 'A' THEN 'Autorizada' WHEN 'C' THEN 'Cancelada' WHEN 'G' THEN 'Denegada'
                           WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'R' THEN 'Rejeitada'
                           WHEN 'T' THEN 'Transmitida' WHEN 'V' THEN 'Validada' WHEN 'I' THEN 'Incompleta'
       END DESCRICAO_CTE_SITUACAO,
       I.CTE_LOG_ERROS, REPLACE(REPLACE(I.CTE_LOG_ERROS, CHR(13), ' '), CHR(10), ' ') ERRO, I.CTE_FINALIZADO,
       MDE.ID_MDECONSULTARETORNO, MDE.CHAVE, MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF,
       xelpa.formata_cnpj(COALESCE(EM.CNPJ, MDE.CNPJ_EMITENTE)) CNPJ,
       COALESCE(EM.NOME, MDE.NOME_EMITENTE, F.RAZAO_SOCIAL, '<NÃO IDENTIFICADO>') NOMEEMITENTE,
       COALESCE(MDE.VALOR_TOTAL, EM.VALOR) VALORTOTAL,
       CASE WHEN MDE.DHEMI ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}'
            THEN CAST(REPLACE(SUBSTR(MDE.DHEMI, 1, 19), 'T', ' ') AS TIMESTAMP(0)) END DTEMISSAO,
       MDE.HANDLE, MDE.TIPO_CONSULTA ESPECIE,
       CASE WHEN MDE.XML_DOWNLOAD = 'S' THEN 'Sim' ELSE 'Não' END XML, MDE.ARQUIVO_XML_INVALIDO,
       CASE WHEN MDE.CIENCIAOPERACAO_CONFIRMADA = 1 THEN 'S' ELSE 'N' END CIENCIAOPERACAO_CONFIRMADA,
       NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) CODIGO_CLIENTE_FORNECEDOR,
       N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO SITUACAO_NOTA_ENTRADA, N.NOTA_ENTRADA DOCUMENTO_NOTA_ENTRADA,
       N.DATA_EMISSAO EMISSAO_NOTA_ENTRADA, N.SERIE SERIE_NOTA_ENTRADA
  FROM (SELECT IM.ID_ITEM_MULTICTE, CAST('MultiCTe' AS VARCHAR) TIPO, IM.SEQUENCIAL_ROMANEIO, IM.SEQUENCIAL_PEDIDO,
               IM.INTEGRADO, IM.PROTOCOLO_INTEGRACAO, IM.PROTOCOLO_INTEGRACAO_CARGA, IM.CTE_NUMERO, IM.CTE_SERIE,
               IM.CTE_CHAVE_ACESSO, IM.CTE_DATA_EMISSAO, IM.CTE_SITUACAO, IM.CTE_XML, IM.CTE_LOG_ERROS,
               IM.CTE_FINALIZADO
          FROM XELPA_VEN.ITEM_MULTICTE IM
        UNION ALL
        SELECT MC.ID_MULTICTE_COMPLEMENTAR, CAST('MultiCTe Complementar' AS VARCHAR), NULL, NULL, NULL,
               MC.PROTOCOLO_INTEGRACAO, NULL, MC.CTE_NUMERO, MC.CTE_SERIE, MC.CTE_CHAVE_ACESSO, MC.CTE_DATA_EMISSAO,
               MC.CTE_SITUACAO, MC.CTE_XML, MC.CTE_LOG_ERROS, MC.CTE_FINALIZADO
          FROM XELPA_VEN.MULTICTE_COMPLEMENTAR MC) I
  LEFT JOIN LATERAL (
       SELECT M.* FROM XELPA_FIS.MDE_CONSULTARETORNO M
        WHERE M.CHAVE = I.CTE_CHAVE_ACESSO AND M.CODIGO_EMPRESA = :CODIGO_EMPRESA
        ORDER BY M.ID_MDECONSULTARETORNO DESC LIMIT 1) MDE ON TRUE
  LEFT JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = I.SEQUENCIAL_ROMANEIO
  LEFT JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
  LEFT JOIN LATERAL (
       SELECT CAST((xpath('//c:infCte/c:emit/c:CNPJ/text()', D.DOC, D.NS))[1] AS VARCHAR) CNPJ,
              CAST((xpath('//c:infCte/c:emit/c:xNome/text()', D.DOC, D.NS))[1] AS VARCHAR) NOME,
              CASE WHEN CAST((xpath('//c:infCte/c:vPrest/c:vTPrest/text()', D.DOC, D.NS))[1] AS VARCHAR)
                        ~ '^[0-9]+([.][0-9]+)?$'
                   THEN CAST(CAST((xpath('//c:infCte/c:vPrest/c:vTPrest/text()', D.DOC, D.NS))[1]
                                  AS VARCHAR) AS NUMERIC(15, 2)) END VALOR
         FROM (SELECT CAST(I.CTE_XML AS XML) DOC, ARRAY[ARRAY['c', 'http://www.portalfiscal.inf.br/cte']] NS
                WHERE xml_is_well_formed_document(I.CTE_XML)) D) EM ON TRUE
  LEFT JOIN LATERAL (
       SELECT FO.CODIGO_FORNECEDOR, FO.RAZAO_SOCIAL FROM XELPA_MAT.FORNECEDOR FO
        WHERE xelpa.normaliza_documento(FO.CGC) = xelpa.normaliza_documento(COALESCE(EM.CNPJ, MDE.CNPJ_EMITENTE))
        ORDER BY FO.CODIGO_FORNECEDOR LIMIT 1) F ON TRUE
  LEFT JOIN LATERAL (
       SELECT CL.CODIGO_CLIENTE FROM XELPA_FIN.CLIENTE CL
        WHERE xelpa.normaliza_documento(CL.CGC) = xelpa.normaliza_documento(COALESCE(EM.CNPJ, MDE.CNPJ_EMITENTE))
        ORDER BY CL.CODIGO_CLIENTE LIMIT 1) C ON TRUE
  LEFT JOIN LATERAL (
       SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.SITUACAO, NE.NOTA_ENTRADA, NE.DATA_EMISSAO, NE.SERIE
         FROM XELPA_MAT.NOTA_ENTRADA NE
        WHERE NE.CHAVE_ACESSO_NFE = I.CTE_CHAVE_ACESSO AND NE.CODIGO_EMPRESA = :CODIGO_EMPRESA
        ORDER BY CASE WHEN NE.SITUACAO IN ('C', 'R') THEN 1 ELSE 0 END, NE.SEQUENCIAL_NOTA_ENTRADA DESC
        LIMIT 1) N ON TRUE
 WHERE NVL(I.CTE_FINALIZADO, 0) = 0
   AND (CAST(I.CTE_DATA_EMISSAO AS DATE) BETWEEN :DATA_INICIAL AND :DATA_FINAL OR :ELIMINAR_FILTRO_DATA = 1)
   AND (MDE.ID_MDECONSULTARETORNO IS NOT NULL
        OR (I.TIPO = 'MultiCTe' AND COALESCE(R.CODIGO_EMPRESA, P.CODIGO_EMPRESA) = :CODIGO_EMPRESA))
   /*FILTRO*/
 ORDER BY I.ID_ITEM_MULTICTE DESC, I.TIPO)SQL";

} // namespace

TF_Nota_Entrada_Novo_MultiCte::TF_Nota_Entrada_Novo_MultiCte(TF_Nota_Entrada_Novo& registro, QWidget* aba)
    : QWidget(aba)
    , m_registro(registro) {
    setupUi(this);
    aba->layout()->addWidget(this);
    Q_MultiCTE = CriaConsulta(this, QStringLiteral("Q_MultiCTE"), QString::fromUtf8(kSqlMultiCte));
    Q_MultiCTE->UpdateObject()->setObjectName(QStringLiteral("UpMultiCTE"));
    DS_MultiCTE = new db::DataSource(this, Q_MultiCTE);
    DS_MultiCTE->setObjectName(QStringLiteral("DS_MultiCTE"));
    SQLOriginalMultiCTE = Q_MultiCTE->SQL().Text();

    ui::DBGrid& grade = *view_MultiCTE;
    grade.SetDataSource(DS_MultiCTE);
    grade.SetReadOnly(true);
    grade.SetRowSelect(true);
    ColunasGrade(grade, "Multi CTe",
                 {{"CTE_NUMERO", "Documento", 65},
                  {"CTE_SERIE", "Série", 40},
                  {"CTE_CHAVE_ACESSO", "Chave de Acesso", 355},
                  {"CTE_DATA_EMISSAO", "Data Emissão", 115, "dd/mm/yyyy hh:nn"},
                  {"ERRO", "Erro", 255},
                  {"DESCRICAO_CTE_SITUACAO", "Situação", 100},
                  {"TIPO", "Tipo", 165}});
    ColunasGrade(grade, "Nota Entrada",
                 {{"SERIE_NOTA_ENTRADA", "Série", 40},
                  {"DOCUMENTO_NOTA_ENTRADA", "Documento", 75},
                  {"EMISSAO_NOTA_ENTRADA", "Data Emissão", 85, "dd/mm/yyyy"},
                  {.campo = "CTE_LOG_ERROS", .visivel = false},
                  {.campo = "ID_ITEM_MULTICTE", .visivel = false},
                  {.campo = "PROTOCOLO_INTEGRACAO", .visivel = false},
                  {.campo = "SEQUENCIAL_NOTA_ENTRADA", .visivel = false},
                  {.campo = "SITUACAO_NOTA_ENTRADA", .visivel = false}});
    pnlGerandoNota->setVisible(false);
    // The current row's whole log under the grid, whose "Erro" shows it on one line.
    memoErroMultiCTE->SetDataSource(DS_MultiCTE);
    memoErroMultiCTE->SetDataField(QStringLiteral("CTE_LOG_ERROS"));

    ui::Connect(btnImportarMultiCTE, &QToolButton::clicked, this, [this] { btnImportarMultiCTEClick(); });
    ui::Connect(btnPosicinarInconcistencia, &QToolButton::clicked, this,
                [this] { btnPosicinarInconcistenciaClick(); });
    ui::Connect(view_MultiCTE, &QAbstractItemView::doubleClicked, this, [this] { view_MultiCTEDblClick(); });
    ui::Connect(view_MultiCTE, &ui::DBGrid::titleClicked, this,
                [this](int c) { m_registro.OnCliqueTitulo(*view_MultiCTE, c); });
}

void TF_Nota_Entrada_Novo_MultiCte::Localiza() {
    ExigeEmpresa(m_registro);
    ui::HourGlass espera;
    db::Query& q = *Q_MultiCTE;
    PreparaPesquisaDaAba(m_registro, q, SQLOriginalMultiCTE, &ColunaPesquisa, *cxDataInicialMultiCTE,
                         *cxDataFinalMultiCTE);
    q.Open();
    if (m_registro.pgPrincipal->currentWidget() == m_registro.tsMultiCTe)
        view_MultiCTE->setFocus();
}

void TF_Nota_Entrada_Novo_MultiCte::GravaLogErroMultiCTE(const QString& FProtocoloIntegracao,
                                                         const QString& FMessage) {
    LinhaMultiCte linha = LinhaMultiCte::Da(*Q_MultiCTE);
    linha.protocolo = FProtocoloIntegracao;
    ImportacaoMultiCTe::GravaLogErroMultiCTE(linha, FMessage);
}

void TF_Nota_Entrada_Novo_MultiCte::btnImportarMultiCTEClick() {
    db::Query& q = *Q_MultiCTE;
    if (!q.Active() || q.IsEmpty())
        return;
    ExigeEmpresa(m_registro);
    const LinhaMultiCte linha = LinhaMultiCte::Da(q);
    {
        // "Aguarde, criando nota!" while the row is imported, hidden whatever happens.
        pnlGerandoNota->setVisible(true);
        pnlGerandoNota->repaint();
        struct Esconde {
            QLabel* painel;
            ~Esconde() { painel->setVisible(false); }
        } esconde{pnlGerandoNota};
        ui::HourGlass espera;
        ImportacaoMultiCTe lote;
        lote.Importa(m_registro.EmpresaSelecionada(), linha);
    }
    // The row shows its log, or its invoice in the band "Nota Entrada".
    Localiza();
    q.FetchAll();
    const core::Chave id = linha.id;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(QStringLiteral("ID_ITEM_MULTICTE")).AsChave() == id &&
            q.FieldByName(QStringLiteral("TIPO")).AsString() == linha.tipo)
            return;
    q.First();
}

void TF_Nota_Entrada_Novo_MultiCte::btnPosicinarInconcistenciaClick() {
    db::Query& q = *Q_MultiCTE;
    if (!q.Active() || q.IsEmpty())
        return;
    const QString chave = q.FieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).AsString();
    const QVariant nota = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value();
    const QString situacao = q.FieldByName(QStringLiteral("SITUACAO_NOTA_ENTRADA")).AsString();
    TF_Nota_Entrada_Novo& f = m_registro;
    // The search bar is put back as it was, however the action ends.
    struct Volta {
        TF_Nota_Entrada_Novo& f;
        QString campo = f.ComboCampo->currentText();
        QString operador = f.ComboOperador->currentText();
        QString texto = f.Word_Search->text();
        ~Volta() {
            f.ComboCampo->setCurrentText(campo);
            f.ComboOperador->setCurrentText(operador);
            f.Word_Search->setText(texto);
        }
    } volta{f};
    f.ComboCampo->setCurrentText(QStringLiteral("Chave de Acesso"));
    f.ComboOperador->setCurrentText(QStringLiteral("="));
    f.Word_Search->setText(chave);
    if (db::IsNull(nota)) {
        // The document in the inbox, when it is there.
        f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
        f.ImportacaoXml().Localiza(false);
        return;
    }
    f.pgPrincipal->setCurrentWidget(f.tsNotasEntrada);
    if (!f.isVisible())
        f.btnLocalizaClick();
    db::Query& notas = *f.Q_Nota_Entrada;
    if ((situacao == u"A" || situacao == u"D") && notas.Active() &&
        notas.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota))
        f.B_AlteraClick();
}

void TF_Nota_Entrada_Novo_MultiCte::view_MultiCTEDblClick() {
    btnPosicinarInconcistenciaClick();
}

QString TF_Nota_Entrada_Novo_MultiCte::ColunaPesquisa(const QString& campo) {
    // The freight document's own number: a row without invoice is found by it too.
    if (campo == u"Documento")
        return QStringLiteral("I.CTE_NUMERO");
    if (campo == u"Chave de Acesso")
        return QStringLiteral("I.CTE_CHAVE_ACESSO");
    if (campo == u"Código Emitente")
        return QStringLiteral("NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE)");
    if (campo == u"CPF/CNPJ Emitente")
        return QStringLiteral("xelpa.normaliza_documento(COALESCE(EM.CNPJ, MDE.CNPJ_EMITENTE))");
    return QStringLiteral("UPPER(COALESCE(EM.NOME, MDE.NOME_EMITENTE, F.RAZAO_SOCIAL))");
}

} // namespace xelpa
