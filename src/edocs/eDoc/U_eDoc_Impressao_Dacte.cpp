// The DACTE conference reports' queries and layout, drawn with the console reports' pieces.
#include "edocs/eDoc/U_eDoc_Impressao_Dacte.h"

#include "edocs/cte/ChecagensCTe.h"
#include "edocs/nfetxt/ConferenciaQuadros.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/report/Render.h"
#include "platform/text/Format.h"

#include <QHash>

#include <algorithm>

namespace edocs {

// Named, not anonymous: the console's sources are compiled in batches, where other files' own
// helpers of the same names would meet these.
namespace dacte {

using namespace conferencia;

// A party's lines: its name (the CT-e's own text first), address, town and tax ids.
QString colunasParte(const char* prefixo, const char* apelido, const char* razaoSocial) {
    // The placeholders are the column prefix, the table alias and the CT-e's name column. With
    // REMETENTE and RE, REMETENTE_NOME is C.REMETENTE_RAZAO_SOCIAL unless blank, else RE.NOME.
    // Joining a label to a null gives null and CONCAT_WS skips nulls, so a missing IE or phone
    // takes its label with it, and NULLIF turns a line left empty into null.
    return QStringLiteral(
               "COALESCE(NULLIF(TRIM(C.%3), ''), %2.NOME) %1_NOME, "
               "CONCAT_WS(', ', %2.ENDERECO, %2.NUMERO, %2.BAIRRO) %1_ENDERECO, "
               "NULLIF(CONCAT_WS(' - ', %2.CIDADE, %2.UF) || COALESCE('   CEP: ' || %2.CEP, ''), '') "
               "%1_MUNICIPIO, "
               "NULLIF(CONCAT_WS('   ', 'CNPJ/CPF: ' || XELPA.FORMATA_CNPJ(%2.CPF_CNPJ), 'IE: ' || "
               "NULLIF(TRIM(%2.RG_INSCRICAO), ''), 'Fone: ' || NULLIF(TRIM(%2.FONE), '')), '') %1_DOCUMENTO")
        .arg(QString::fromLatin1(prefixo), QString::fromLatin1(apelido), QString::fromLatin1(razaoSocial));
}

// One row for each CT-e whose id stands in XELPA.CLAUSULA_IN under key 25 for the manual print or
// 5 otherwise, so that list must be filled before the query opens. The left joins keep a CT-e
// whose party or town is missing. Roles 0 to 3 take the payer from the matching party, and other
// values or null from TOMADOR_ID_ENTIDADE.
QString sqlDacte() {
    // The cargo quantities are formatted with commas for thousands and a point for decimals, then
    // TRANSLATE swaps the two signs: 1234.5 becomes "1,234.5000" and then "1.234,5000". The
    // placeholders %1 to %5 receive the party columns in the order of the arguments at the end.
    return QStringLiteral(R"(
SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.SERIE, COALESCE(C.MODELO_DOCUMENTO_FISCAL, '57') MODELO,
       C.DATA_EMISSAO, C.CHAVE_ACESSO, C.SITUACAO, 'RODOVIÁRIO' MODAL,
       NULLIF(CONCAT_WS(' - ', C.NUMERO_PROTOCOLO, TO_CHAR(C.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')), '')
         PROTOCOLO_AUTORIZACAO,
       NULLIF(CONCAT_WS(' - ', C.CFOP::TEXT, C.NATUREZA_OPERACAO), '') CFOP_NATUREZA,
       CASE C.TIPO_CTE WHEN 0 THEN 'NORMAL' WHEN 1 THEN 'COMPLEMENTO DE VALORES' WHEN 2 THEN 'ANULAÇÃO'
                       WHEN 3 THEN 'SUBSTITUTO' END TIPO_CTE_DESCRICAO,
       CASE COALESCE(C.TIPO_SERVICO, 0) WHEN 0 THEN 'NORMAL' WHEN 1 THEN 'SUBCONTRATAÇÃO' WHEN 2 THEN 'REDESPACHO'
                       WHEN 3 THEN 'REDESPACHO INTERMEDIÁRIO' WHEN 4 THEN 'MULTIMODAL' END TIPO_SERVICO_DESCRICAO,
       CASE C.TOMADOR_PAPEL WHEN 0 THEN 'REMETENTE' WHEN 1 THEN 'EXPEDIDOR' WHEN 2 THEN 'RECEBEDOR'
                       WHEN 3 THEN 'DESTINATÁRIO' WHEN 4 THEN 'OUTROS' END TOMADOR_DESCRICAO,
       NULLIF(CONCAT_WS(' - ', INI.DESCRICAO, INI.UF), '') INICIO_PRESTACAO,
       NULLIF(CONCAT_WS(' - ', FIM.DESCRICAO, FIM.UF), '') TERMINO_PRESTACAO,
       EM.NOME EMITENTE_NOME, CONCAT_WS(', ', EM.ENDERECO, EM.NUMERO, EM.BAIRRO) EMITENTE_ENDERECO,
       NULLIF(CONCAT_WS(' - ', EM.CIDADE, EM.UF) || COALESCE('   CEP: ' || EM.CEP, ''), '') EMITENTE_MUNICIPIO,
       NULLIF(CONCAT_WS('   ', 'CNPJ: ' || XELPA.FORMATA_CNPJ(EM.CPF_CNPJ), 'IE: ' || NULLIF(TRIM(EM.RG_INSCRICAO), '')),
              '') EMITENTE_DOCUMENTO,
       'Fone: ' || NULLIF(TRIM(EM.FONE), '') EMITENTE_FONE,
       %1, %2, %3, %4, %5,
       C.PRODUTO_PREDOMINANTE,
       (SELECT STRING_AGG(TRANSLATE(TO_CHAR(G.QUANTIDADE, 'FM999,999,999,990.0000'), ',.', '.,') || ' ' ||
                          COALESCE(M.DESCRICAO, G.CODIGO_UNIDADE, ''), '   ' ORDER BY G.ID_CTE_CARGA)
          FROM XELPA_FIS.CTE_CARGA G
          LEFT JOIN XELPA_FIS.V_CTE_TIPO_MEDIDA M ON M.CODIGO = G.CODIGO_UNIDADE
         WHERE G.ID_CTE = C.ID_CTE) CARGA_QUANTIDADES,
       C.VALOR_TOTAL_CARGA,
       CASE C.CST_ICMS WHEN '00' THEN '00 - TRIBUTAÇÃO NORMAL DO ICMS' WHEN '20' THEN '20 - COM REDUÇÃO DE BASE'
                       WHEN '40' THEN '40 - ISENTA' WHEN '41' THEN '41 - NÃO TRIBUTADA' WHEN '51' THEN '51 - DIFERIDA'
                       WHEN '60' THEN '60 - COBRADO POR SUBSTITUIÇÃO' WHEN '90' THEN '90 - OUTROS'
                       ELSE C.CST_ICMS END SITUACAO_TRIBUTARIA,
       C.BASE_ICMS ICMS_BASE_CALCULO, C.ALIQUOTA_ICMS ICMS_ALIQUOTA, C.REDUCAO_BASE_ICMS ICMS_ALIQUOTA_REDUCAO,
       C.VALOR_ICMS ICMS_VALOR, C.SUBST_DOC_VALOR CTESUB_VALOR_DOCUMENTO,
       COALESCE(C.VALOR_RECEBER, C.VALOR_PRESTACAO_SERVICO_TOTAL) VALOR_PRESTACAO_SERV_RECEBER,
       C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL,
       C.RNTRC, C.DATA_PREVISTA_ENTREGA, C.OBSERVACOES_GERAIS, C.INFORMACOES_FISCO,
       (SELECT CONCAT_WS(' - CPF: ', MO.NOME, XELPA.FORMATA_CNPJ(MO.CPF)) FROM XELPA_FIS.CTE_MOTORISTA MO
         WHERE MO.ID_CTE = C.ID_CTE ORDER BY MO.ID_CTE_MOTORISTA LIMIT 1) MOTORISTA
  FROM XELPA_FIS.CTE C
  LEFT JOIN XELPA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
  LEFT JOIN XELPA_VEN.ENTIDADE RE ON RE.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
  LEFT JOIN XELPA_VEN.ENTIDADE DE ON DE.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE
  LEFT JOIN XELPA_VEN.ENTIDADE EX ON EX.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE
  LEFT JOIN XELPA_VEN.ENTIDADE RB ON RB.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE
  LEFT JOIN XELPA_VEN.ENTIDADE TM ON TM.ID_ENTIDADE =
       CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE
                            WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE
                            ELSE C.TOMADOR_ID_ENTIDADE END
  LEFT JOIN XELPA_FIN.CIDADE INI ON INI.ID_CIDADE = C.ID_CIDADE_INICIO
  LEFT JOIN XELPA_FIN.CIDADE FIM ON FIM.ID_CIDADE = C.ID_CIDADE_FIM
 WHERE C.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I
                     WHERE I.CHAVE = CASE WHEN :MANUAL = 1 THEN 25 ELSE 5 END)
 ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE)")
        .arg(colunasParte("REMETENTE", "RE", "REMETENTE_RAZAO_SOCIAL"),
             colunasParte("DESTINATARIO", "DE", "DESTINATARIO_RAZAO_SOCIAL"),
             colunasParte("EXPEDIDOR", "EX", "EXPEDIDOR_RAZAO_SOCIAL"),
             colunasParte("RECEBEDOR", "RB", "RECEBEDOR_RAZAO_SOCIAL"),
             colunasParte("TOMADOR", "TM", "TOMADOR_RAZAO_SOCIAL"));
}

// The documents carried, in key order: an NF-e by its key and number, another by its series and
// number, issued by the sender (who hands the cargo over).
constexpr const char* kSqlDocumentos = R"(
SELECT D.ID_CTE_DOCUMENTO,
       CASE D.MODELO WHEN '55' THEN 'NF-e' WHEN '01' THEN 'NF' WHEN '04' THEN 'NF Produtor' ELSE 'Outros' END TIPO_DOCUMENTO,
       NULLIF(TRIM(D.CHAVE_ACESSO), '') CHAVE_NFE,
       'CHAVE: ' || TRIM(D.CHAVE_ACESSO) || ' NF ' || SUBSTR(TRIM(D.CHAVE_ACESSO), 26, 9) CHAVE_DOCUMENTO,
       NULLIF(CONCAT_WS('/', D.SERIE, D.NUMERO_DOCUMENTO::TEXT), '') SERIE_NUMERO,
       XELPA.FORMATA_CNPJ(R.CPF_CNPJ) CNPJ_EMISSOR, D.VALOR_TOTAL
  FROM XELPA_FIS.CTE_DOCUMENTO D
  JOIN XELPA_FIS.CTE C ON C.ID_CTE = D.ID_CTE
  LEFT JOIN XELPA_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
 WHERE D.ID_CTE = :ID_CTE
 ORDER BY D.CHAVE_ACESSO, D.ID_CTE_DOCUMENTO)";

// The value components, then the tariff: what of the service's total they do not name.
constexpr const char* kSqlServico = R"(
SELECT X.NOME, X.VALOR
  FROM (SELECT 1 ORDEM, T.ID_CTE_COMPONENTE_TRANSPORTE ID, T.NOME, T.VALOR
          FROM XELPA_FIS.CTE_COMPONENTE_TRANSPORTE T
         WHERE T.ID_CTE = :ID_CTE
        UNION ALL
        SELECT 2, 0, 'TARIFA',
               COALESCE(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) -
               COALESCE((SELECT SUM(T.VALOR) FROM XELPA_FIS.CTE_COMPONENTE_TRANSPORTE T WHERE T.ID_CTE = C.ID_CTE), 0)
          FROM XELPA_FIS.CTE C
         WHERE C.ID_CTE = :ID_CTE) X
 ORDER BY X.ORDEM, X.ID)";

// These names must match column aliases of sqlDacte, since each is looked up by name once the
// query is open. Renaming an alias there means renaming it here and in the layout.
const QStringList& camposDeValor() {
    static const QStringList c{"ICMS_BASE_CALCULO",
                               "ICMS_ALIQUOTA",
                               "ICMS_ALIQUOTA_REDUCAO",
                               "ICMS_VALOR",
                               "VALOR_TOTAL_CARGA",
                               "CTESUB_VALOR_DOCUMENTO",
                               "VALOR_PRESTACAO_SERV_RECEBER",
                               "VALOR_PREST_SERVICO_TOTAL"};
    return c;
}

// Gives the amounts two decimals and thousands separators for display. The layout's value boxes
// set no mask of their own, so an amount left out of the list would be shown without this format.
void Q_DacteConferenciaAfterOpen(db::DataSet& q) {
    for (const QString& nome : camposDeValor())
        q.FieldByName(nome).DisplayFormat = QStringLiteral("#,0.00");
}

// The CT-e query is the master, and its rows are grouped by ID_CTE. Before a group header prints,
// preencheCTe reopens the document, component and vehicle queries for that CT-e; the sub-detail
// bands then walk the documents and vehicles, while the components become lines of a memo. Sheet
// totals come from the previous run, so a first run is needed before the printed one can show
// them.
class Dacte : public report::Report {
public:
    // Builds both variants from one layout. The manual flag changes names, titles and the moment
    // the logo is loaded, and leaves out the conference stamp. The CT-e query is kept by
    // reference, so it must outlive the report.
    Dacte(db::DataSet& ctes, bool manual)
        : m_ctes(ctes)
        , m_manual(manual) {
        Name = manual ? QStringLiteral("ppRCT") : QStringLiteral("DacteConferencia");
        Title =
            manual ? QStringLiteral("Conhecimento de transporte") : QStringLiteral("DACTE de conferência");
        Moldura(*this, 7);
        DataSet = &ctes;
        Consulta(m_documentos, "Q_DocDacte", kSqlDocumentos);
        // The components are followed by a TARIFA row with the rest of the service's total: for a
        // total of 1000.00 and components of 600.00 and 150.00 it is 250.00. With no components it
        // equals the total, and a null total counts as zero.
        Consulta(m_servicos, "Q_ServicoDacte", kSqlServico);
        m_veiculos.setObjectName(QStringLiteral("Q_DacteTransportador"));
        // This text comes from the CT-e module, but reabre treats it like the other two queries,
        // so it has to keep an ID_CTE parameter.
        m_veiculos.SQL().SetText(cte::SqlDacteTransportador());

        report::Band& pagina = AddBand(report::BandKind::PageHeader, 37, QStringLiteral("ppHeaderBand1"));
        cabecalhoPagina(pagina);
        pagina.BeforePrint += [this](report::Band&, bool&) {
            ppHeaderBand1BeforePrint();
        };
        // Each run counts the sheets of every CT-e from 0 and keeps them for the next run's "of";
        // the manual print loads its logo once per report.
        BeforePrint += [this](report::Report&) {
            // Only this run's counts are cleared. m_folhas must survive until the run ends,
            // because the page header reads the totals from it.
            m_contadas.clear();
            if (m_manual)
                ppRCTBeforePrint();
        };
        AfterPrint += [this](report::Report&) {
            // Done when the run has ended and the counts are complete: a CT-e that took three
            // sheets stands here with 3 for the next run.
            m_folhas = m_contadas;
        };
        // The blocks sit in the group's header and footer, so they enclose the document and
        // vehicle lines of the same CT-e.
        report::Group& cte = AddGroup(QStringLiteral("ppGroupCTe"), QStringLiteral("ID_CTE"));
        report::Band& blocos = cte.AddHeader(118, QStringLiteral("ppGroupHeaderCTe"));
        // A CT-e never begins in the middle of another's sheet. The page header counts sheets by
        // the current ID_CTE, and a shared sheet would be counted for only one of them.
        blocos.ForceNewPage = true;
        cabecalhoCTe(blocos);
        blocos.BeforePrint += [this](report::Band&, bool&) {
            preencheCTe();
        };
        // The master row has nothing of its own to draw, as its fields are in the group's header
        // and footer; the band is almost flat and the sub-details follow it.
        AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand2"));
        report::Band& documento = AddBand(report::BandKind::SubDetail, 4, QStringLiteral("ppDetailBand6"));
        // The band walks a query that preencheCTe reopens when the group header prints, so at this
        // point it holds the documents of the current CT-e.
        documento.DataSet = &m_documentos;
        linhaDocumento(documento);
        documento.BeforePrint += [this](report::Band&, bool&) {
            ppDetailBand6BeforePrint();
        };
        // The band height of 4 is only a starting value: preencheVeiculo sets it again for each
        // vehicle.
        report::Band& veiculo =
            AddBand(report::BandKind::SubDetail, 4,
                    manual ? QStringLiteral("ppDetailBand15") : QStringLiteral("ppDetailBand4"));
        veiculo.DataSet = &m_veiculos;
        linhaVeiculo(veiculo);
        veiculo.BeforePrint += [this](report::Band& b, bool&) {
            preencheVeiculo(b);
        };
        rodapeCTe(cte.AddFooter(42, QStringLiteral("ppGroupFooterCTe")));
    }

private:
    static report::DBText& quadro(report::Band& b, qreal x, qreal y, qreal largura, const char* texto,
                                  const char* nome, const QString& mascara = {}) {
        // Captions carry accents and are read as UTF-8; field names are plain ASCII, for which
        // Latin-1 gives the same text.
        return Quadro(b, x, y, largura, QString::fromUtf8(texto), QString::fromLatin1(nome), mascara);
    }
    // A value box: the field's own "#,0.00", at the right.
    static void valor(report::Band& b, qreal x, qreal y, qreal largura, const char* texto, const char* nome) {
        quadro(b, x, y, largura, texto, nome).Alignment = Qt::AlignRight | Qt::AlignTop;
    }
    static void texto(report::Band& b, qreal x, qreal y, qreal largura, const char* nome, qreal pontos = 7,
                      bool negrito = false) {
        report::AddDBText(b, x, y, largura, QString::fromLatin1(nome), pontos, negrito);
    }

    void cabecalhoPagina(report::Band& b) {
        Caixa(b, 0, 0, 110, 28);
        // Only the place of the image is laid out here. The pointer is kept because the picture is
        // loaded later, by the event that belongs to the variant.
        m_logo = &Logotipo(b, m_manual ? QStringLiteral("ppImage4") : QStringLiteral("ppImageDacte"), 1.5,
                           1.5, 26, 25);
        texto(b, 29, 2, 79, "EMITENTE_NOME", 9, true);
        texto(b, 29, 8, 79, "EMITENTE_ENDERECO");
        texto(b, 29, 12, 79, "EMITENTE_MUNICIPIO");
        texto(b, 29, 16, 79, "EMITENTE_DOCUMENTO");
        texto(b, 29, 20, 79, "EMITENTE_FONE");

        Caixa(b, 111, 0, 86.3, 28);
        const QString titulo =
            m_manual ? QStringLiteral("CONHECIMENTO DE TRANSPORTE") : QStringLiteral("DACTE");
        const QString subtitulo = m_manual
                                      ? QStringLiteral("Conhecimento de Transporte Rodoviário de Cargas")
                                      : QStringLiteral("Documento Auxiliar do Conhecimento de Transporte "
                                                       "Eletrônico");
        report::AddLabel(b, 112, 1.5, 84.3, titulo, m_manual ? 10 : 12, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        auto& sub = report::AddLabel(b, 112, 8, 84.3, subtitulo, 6);
        sub.Alignment = Qt::AlignHCenter | Qt::AlignTop;
        // The conference subtitle is long for one line, so it may wrap within 8 to 16, which stays
        // above the row of boxes starting at 20.
        sub.WordWrap = true;
        sub.Height = 8;
        quadro(b, 111, 20, 19, "Modal", "MODAL");
        quadro(b, 130, 20, 10, "Modelo", "MODELO");
        quadro(b, 140, 20, 9, "Série", "SERIE");
        quadro(b, 149, 20, 17, "Número", "NUMERO_DOCUMENTO");
        Caixa(b, 166, 20, 9, 7);
        Rotulo(b, 166.8, 20.5, 7.4, QStringLiteral("FL"));
        // Created without a caption: ppHeaderBand1BeforePrint writes "sheet/total" into it each
        // time the page header prints.
        m_folha = &report::AddLabel(b, 166.8, 23.2, 7.4, QString(), 7.5);
        quadro(b, 175, 20, 22.3, "Emissão", "DATA_EMISSAO", kData);

        quadro(b, 0, 29, 110, "Chave de Acesso", "CHAVE_ACESSO");
        quadro(b, 110, 29, 87.3, "Protocolo de Autorização de Uso", "PROTOCOLO_AUTORIZACAO");
    }

    // Draws a framed block for one party from the four columns that colunasParte builds under the
    // same prefix; a new suffix has to be added in both places.
    void parte(report::Band& b, qreal x, qreal y, qreal largura, const char* titulo, const QString& prefixo) {
        Caixa(b, x, y, largura, 18);
        Rotulo(b, x + 0.8, y + 0.5, largura - 1.6, QString::fromUtf8(titulo));
        const char* linhas[] = {"_NOME", "_ENDERECO", "_MUNICIPIO", "_DOCUMENTO"};
        // Lines are 3.6 apart: in a block starting at y 17 they fall at 20, 23.6, 27.2 and 30.8,
        // inside the box that ends at 35. The first one, the name, is bold.
        for (int i = 0; i < 4; ++i)
            report::AddDBText(b, x + 0.8, y + 3 + 3.6 * i, largura - 1.6, prefixo + QLatin1String(linhas[i]),
                              7, i == 0);
    }

    void cabecalhoCTe(report::Band& b) {
        // The stamp first, so that the blocks' texts are drawn over it.
        if (!m_manual)
            m_tarja.Adiciona(b, 20);
        quadro(b, 0, 1, 45, "Tipo do CT-e", "TIPO_CTE_DESCRICAO");
        quadro(b, 45, 1, 50, "Tipo do Serviço", "TIPO_SERVICO_DESCRICAO");
        quadro(b, 95, 1, 50, "Tomador do Serviço", "TOMADOR_DESCRICAO");
        valor(b, 145, 1, 52.3, "Valor do Documento Substituído", "CTESUB_VALOR_DOCUMENTO");
        quadro(b, 0, 9, 110, "CFOP - Natureza da Operação", "CFOP_NATUREZA");
        quadro(b, 110, 9, 43.65, "Início da Prestação", "INICIO_PRESTACAO");
        quadro(b, 153.65, 9, 43.65, "Término da Prestação", "TERMINO_PRESTACAO");
        // Four parties stand in two rows of half-width blocks, at 17 and 35, and the payer takes
        // the full width at 53. Each block is 18 high, so the rows touch without overlapping.
        const qreal metade = kLargura / 2;
        parte(b, 0, 17, metade, "Remetente", QStringLiteral("REMETENTE"));
        parte(b, metade, 17, metade, "Destinatário", QStringLiteral("DESTINATARIO"));
        parte(b, 0, 35, metade, "Expedidor", QStringLiteral("EXPEDIDOR"));
        parte(b, metade, 35, metade, "Recebedor", QStringLiteral("RECEBEDOR"));
        parte(b, 0, 53, kLargura, "Tomador do Serviço", QStringLiteral("TOMADOR"));

        quadro(b, 0, 72, 80, "Produto Predominante", "PRODUTO_PREDOMINANTE");
        quadro(b, 80, 72, 77.3, "Quantidade da Carga", "CARGA_QUANTIDADES");
        valor(b, 157.3, 72, 40, "Valor Total da Carga", "VALOR_TOTAL_CARGA");

        Titulo(b, 80, QStringLiteral("Componentes do Valor da Prestação do Serviço"));
        Caixa(b, 0, 83, 145, 15);
        auto& componentes = b.Add<report::Memo>(QStringLiteral("ppMemoComponentes"));
        componentes.SetBounds(1, 84, 143, 13);
        // A fixed-pitch font is required: preencheCTe lines up names and amounts by padding with
        // blanks, which would not align in a proportional one.
        componentes.Font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        componentes.Font.setPointSizeF(6.5);
        m_componentes = &componentes;
        valor(b, 145, 83, 52.3, "Valor Total do Serviço", "VALOR_PREST_SERVICO_TOTAL");
        valor(b, 145, 91, 52.3, "Valor a Receber", "VALOR_PRESTACAO_SERV_RECEBER");

        Titulo(b, 100, QStringLiteral("Informações Relativas ao Imposto"));
        quadro(b, 0, 103, 67.3, "Situação Tributária", "SITUACAO_TRIBUTARIA");
        valor(b, 67.3, 103, 32.5, "Base de Cálculo", "ICMS_BASE_CALCULO");
        valor(b, 99.8, 103, 32.5, "Alíquota do ICMS", "ICMS_ALIQUOTA");
        valor(b, 132.3, 103, 32.5, "Valor do ICMS", "ICMS_VALOR");
        valor(b, 164.8, 103, 32.5, "% Redução da Base de Cálculo", "ICMS_ALIQUOTA_REDUCAO");

        // The column headings belong to the group header and not to the document band, so they are
        // not repeated for each document. Their positions 0, 22 and 75 must match the fields
        // placed in linhaDocumento.
        Titulo(b, 111, QStringLiteral("Documentos Originários"));
        Rotulo(b, 0, 114.5, 20, QStringLiteral("Tipo"));
        Rotulo(b, 22, 114.5, 50, QStringLiteral("CNPJ/CPF do Emitente / Chave de Acesso"));
        Rotulo(b, 75, 114.5, 40, QStringLiteral("Série/Número"));
        Linha(b, 117.3);
    }

    void linhaDocumento(report::Band& b) {
        texto(b, 0, 0.3, 20, "TIPO_DOCUMENTO");
        m_emissor = &report::AddDBText(b, 22, 0.3, 50, QStringLiteral("CNPJ_EMISSOR"), 7);
        m_serieNumero = &report::AddDBText(b, 75, 0.3, 40, QStringLiteral("SERIE_NUMERO"), 7);
        // Overlaps the issuer and the series/number fields on purpose. ppDetailBand6BeforePrint
        // enables either this line or those two, never both.
        m_chave = &report::AddDBText(b, 22, 0.3, 150, QStringLiteral("CHAVE_DOCUMENTO"), 7);
    }

    // The heading of the vehicles, above the first of them.
    void linhaVeiculo(report::Band& b) {
        // Each column feeds both a heading and a field at the same x and width, which keeps them
        // aligned when a column is moved or added here.
        const struct {
            qreal x, largura;
            const char* titulo;
            const char* campo;
        } colunas[] = {{0, 25, "Tipo", "TIPO_VEICULO"},
                       {25, 35, "Rodado", "TIPO_RODADO"},
                       {60, 25, "Placa", "PLACA_VEICULO"},
                       {85, 10, "UF", "UF"},
                       {95, 40, "RNTRC do Proprietário", "RNTRC_PROPRIETARIO"}};
        auto& titulo = report::AddLabel(b, 0, 1, kLargura,
                                        QStringLiteral("Dados do Modal Rodoviário - Veículos"), 6.5, true);
        // The title and the column headings are collected in one list so that preencheVeiculo can
        // show or hide them together.
        m_tituloVeiculos << &titulo;
        for (const auto& c : colunas) {
            m_tituloVeiculos << &Rotulo(b, c.x, 4.5, c.largura, QString::fromUtf8(c.titulo));
            // Placed for a line without headings; preencheVeiculo lowers these fields for the
            // first vehicle.
            m_camposVeiculo << &report::AddDBText(b, c.x, 0.3, c.largura, QString::fromLatin1(c.campo), 7);
        }
    }

    void rodapeCTe(report::Band& b) {
        Titulo(b, 1, QStringLiteral("Observações"));
        Caixa(b, 0, 4, kLargura, 14);
        // Wraps inside its frame: a height of 12 starting at 5 ends at 17, within the box that
        // runs from 4 to 18. The tax authority's text below is fitted in the same way.
        auto& obs = texto2(b, 1, 5, kLargura - 2, "OBSERVACOES_GERAIS");
        obs.Height = 12;
        quadro(b, 0, 19, 40, "RNTRC da Empresa", "RNTRC");
        quadro(b, 40, 19, 40, "Previsão de Entrega", "DATA_PREVISTA_ENTREGA", kData);
        quadro(b, 80, 19, 117.3, "Motorista", "MOTORISTA");
        Titulo(b, 27, QStringLiteral("Reservado ao Fisco"));
        Caixa(b, 0, 30, kLargura, 11);
        texto2(b, 1, 31, kLargura - 2, "INFORMACOES_FISCO").Height = 9;
    }
    static report::DBText& texto2(report::Band& b, qreal x, qreal y, qreal largura, const char* nome) {
        auto& t = report::AddDBText(b, x, y, largura, QString::fromLatin1(nome), 6.5);
        t.WordWrap = true;
        return t;
    }

    QVariant idCte() const { return m_ctes.FieldByName(QStringLiteral("ID_CTE")).Value(); }
    // The parameter is taken from the master's current row, so the master must already stand on
    // the CT-e being printed. Closing first makes the query run again with the new id instead of
    // keeping the previous CT-e's rows.
    void reabre(db::Query& q) {
        q.Close();
        q.ParamByName(QStringLiteral("ID_CTE")).SetValue(idCte());
        q.Open();
    }

    // The logo once per report (the conference DACTE's), and the sheet label: this sheet of the
    // CT-e and its sheets (as the previous run laid them out).
    void ppHeaderBand1BeforePrint() {
        if (!m_manual)
            CarregaLogotipo(*m_logo);
        const qint64 id = m_ctes.FieldByName(QStringLiteral("ID_CTE")).AsLargeInt();
        // An id not seen before in this run starts from 0, so the first sheet of a CT-e becomes 1.
        const int folha = ++m_contadas[id];
        // In the first run no totals exist yet and the larger number is the sheet itself: a CT-e
        // of two sheets reads "1/1" and "2/2". The next run finds 2 stored and writes "1/2" and
        // "2/2". Taking the larger also keeps the total from falling below the sheet number.
        m_folha->Caption = QStringLiteral("%1/%2").arg(folha).arg(std::max(folha, m_folhas.value(id)));
    }
    void ppRCTBeforePrint() {
        // The manual print loads its picture before the run begins, and skips it when the image is
        // disabled.
        if (m_logo->Enabled)
            CarregaLogotipo(*m_logo);
    }

    // The CT-e's documents, value components and vehicles; its stamp.
    void preencheCTe() {
        // All three are reopened before the group header prints: the memo in that header needs the
        // components, and the sub-detail bands that follow need the documents and vehicles.
        reabre(m_documentos);
        reabre(m_servicos);
        reabre(m_veiculos);
        QStringList componentes;
        // An entry takes 42 characters: the name cut or padded to 24, a blank, the amount
        // right-aligned in 12 and five blanks. Two entries side by side thus make 84. An amount
        // longer than 12 characters is not cut and would push what follows it to the right.
        for (m_servicos.First(); !m_servicos.Eof(); m_servicos.Next())
            componentes << QStringLiteral("%1 %2     ")
                               .arg(m_servicos.FieldByName(QStringLiteral("NOME")).AsString().left(24), -24)
                               .arg(text::FormatFloat(
                                        kValor, m_servicos.FieldByName(QStringLiteral("VALOR")).AsBCD()),
                                    12);
        m_componentes->Lines = PorLinha(componentes, 2);
        // The manual print never adds the stamp to its header, so there it is not filled either.
        if (!m_manual)
            m_tarja.Preenche(
                {QStringLiteral("Documento"), QStringLiteral("para"), QStringLiteral("Conferência")});
    }

    // A document with an NF-e key shows the key line; another its issuer and series/number.
    void ppDetailBand6BeforePrint() {
        // CHAVE_NFE is null when the key is empty or blank, so the key alone decides and not the
        // document model. The line shown for a key ends with the nine characters from position 26,
        // which the query cuts out as the NF number.
        const bool temChave = !m_documentos.FieldByName(QStringLiteral("CHAVE_NFE")).IsNull();
        m_chave->Enabled = temChave;
        m_emissor->Enabled = m_serieNumero->Enabled = !temChave;
    }

    void preencheVeiculo(report::Band& b) {
        // The vehicle query is reopened for each CT-e, so its record number starts at 1 again and
        // the headings appear once in every CT-e that has vehicles.
        const bool primeiro = m_veiculos.RecNo() == 1;
        for (report::Label* l : m_tituloVeiculos)
            l->Enabled = primeiro;
        // The band's objects are reused from row to row, so position and height are set in both
        // cases. The first vehicle has its fields at 8.5, under the headings, in a band of 12.5;
        // the following ones go back to 0.3 in a band of 4.
        for (report::DBText* t : m_camposVeiculo)
            t->Top = primeiro ? 8.5 : 0.3;
        b.Height = primeiro ? 12.5 : 4;
    }

    // Not owned: the caller keeps the query open for as long as the report may run.
    db::DataSet& m_ctes;
    const bool m_manual;
    db::Query m_documentos;
    db::Query m_servicos;
    db::Query m_veiculos;
    Tarja m_tarja;
    // The sheets of each CT-e, by its id: of this run so far, and of the previous run.
    QHash<qint64, int> m_contadas;
    // Kept between runs of the same object, which is why the counting run and the printed one must
    // use the same report instance.
    QHash<qint64, int> m_folhas;
    // These pointers are set while the constructor builds the bands and refer to objects placed in
    // them. The print events use them without a null check, so the layout methods must go on
    // filling them.
    report::Image* m_logo = nullptr;
    report::Label* m_folha = nullptr;
    report::Memo* m_componentes = nullptr;
    report::DBText* m_emissor = nullptr;
    report::DBText* m_serieNumero = nullptr;
    report::DBText* m_chave = nullptr;
    QList<report::Label*> m_tituloVeiculos;
    QList<report::DBText*> m_camposVeiculo;
};

} // namespace dacte

// Returns the query already open, and the caller owns it. The flag should be the one later given
// to CriaDacteConferencia, since here it chooses the id list and there the layout.
std::unique_ptr<db::Query> AbreDacteConferencia(bool manual) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_DacteConferencia"));
    q->SQL().SetText(dacte::sqlDacte());
    q->ParamByName(QStringLiteral("MANUAL")).SetValue(manual ? 1 : 0);
    // Attached before Open, because the event fires during opening; added later, it would miss
    // this opening and the amounts would stay without their display format.
    q->AfterOpen += [](db::DataSet& d) {
        dacte::Q_DacteConferenciaAfterOpen(d);
    };
    q->Open();
    return q;
}

// The report refers to the given query without owning it, so the query has to live longer than the
// returned report.
std::unique_ptr<report::Report> CriaDacteConferencia(db::DataSet& ctes, bool manual) {
    auto relatorio = std::make_unique<dacte::Dacte>(ctes, manual);
    // A first run lays the CT-e out, so that each sheet can say how many its CT-e has.
    const report::PreparedReport contagem(*relatorio);
    // The pages laid out by the counting run are discarded on return, but the sheet totals stay
    // inside the report and the caller's own run shows them.
    return relatorio;
}

} // namespace edocs
