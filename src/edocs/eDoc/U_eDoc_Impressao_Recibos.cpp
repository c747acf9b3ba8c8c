// The delivery receipt and the stub list: queries and layouts, drawn with the console reports'
// pieces.
#include "edocs/eDoc/U_eDoc_Impressao_Recibos.h"

#include "edocs/nfetxt/ConferenciaQuadros.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/text/Format.h"

#include <QHash>

#include <algorithm>

namespace edocs {

// Named, not anonymous: the console's sources are compiled in batches, where other files' own
// helpers of the same names would meet these.
namespace recibos {

using namespace conferencia;

// Splits each invoice in IN-list key 1 into chunks of :LINHAS items and returns two rows per
// chunk, VIA 1 and 2. The casts to NUMERIC keep the division from dropping its fraction before
// CEIL. With 20 lines and 45 items, item 41 gives CEIL(2.05) = 3, so chunk 3 of 3 runs from 41 to
// 60; FIM_SELECAO is not cut to 45, as the footer takes the chunk's capacity from it. Items are
// numbered by ID_ITEM_NOTA here and in kSqlItens, and both must stay alike or the ranges would
// pick other items.
constexpr const char* kSqlQuebras = R"(
WITH ITENS AS (
  SELECT I.ID_NOTA_FISCAL,
         ROW_NUMBER() OVER (PARTITION BY I.ID_NOTA_FISCAL ORDER BY I.ID_ITEM_NOTA) NUMERO,
         COUNT(*) OVER (PARTITION BY I.ID_NOTA_FISCAL) TOTAL
    FROM XELPA_NFE.ITEM_NOTA I
   WHERE I.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
     AND EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL)),
QUEBRAS AS (
  SELECT DISTINCT ID_NOTA_FISCAL, CEIL(NUMERO / CAST(:LINHAS AS NUMERIC)) QUEBRA,
         CEIL(TOTAL / CAST(:LINHAS AS NUMERIC)) QUEBRA_FINAL
    FROM ITENS)
SELECT Q.ID_NOTA_FISCAL, Q.QUEBRA, Q.QUEBRA_FINAL,
       Q.QUEBRA * CAST(:LINHAS AS NUMERIC) - (CAST(:LINHAS AS NUMERIC) - 1) INICIO_SELECAO,
       Q.QUEBRA * CAST(:LINHAS AS NUMERIC) FIM_SELECAO, V.VIA,
       (Q.ID_NOTA_FISCAL * 10000 + Q.QUEBRA) * 10 + V.VIA ORDEM,
       N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.NOME_DEST, N.CODIGO_EMPRESA,
       COALESCE(E.RAZAO_SOCIAL, E.NOME_FANTASIA) EMITENTE, XELPA.FORMATA_CNPJ(EN.CPF_CNPJ) CPF_CNPJ_DEST,
       S.SEQUENCIAL_PEDIDO, COALESCE(P.NUMERO_PEDIDO, S.SEQUENCIAL_PEDIDO) NUMERO_PEDIDO
  FROM QUEBRAS Q
  LEFT JOIN LATERAL (SELECT S.SEQUENCIAL_PEDIDO FROM XELPA_MAT.NOTA_SAIDA S
                      WHERE S.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_PEDIDO LIMIT 1) S ON TRUE
  LEFT JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  CROSS JOIN (VALUES (1), (2)) V (VIA)
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL
  LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = N.ID_ENTIDADE_DEST
 ORDER BY N.NUMERO_DOCUMENTO, Q.ID_NOTA_FISCAL, Q.QUEBRA, V.VIA)";

// The value of a line: the weight for goods sold by the kilo, else the volumes, at the unit value.
constexpr const char* kSqlItens = R"(
SELECT X.*
  FROM (SELECT ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_NOTA) NUMERO, I.CODIGO_PRODUTO, I.DESCRICAO,
               I.UNIDADE_MEDIDA, I.QUANTIDADE, I.QUANTIDADE_VOLUMES, I.VALOR_UNITARIO,
               ROUND(CASE WHEN UPPER(I.UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE_VOLUMES END
                     * I.VALOR_UNITARIO, 2) VALOR_TOTAL
          FROM XELPA_NFE.ITEM_NOTA I
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) X
 WHERE X.NUMERO BETWEEN :INICIO AND :FIM
 ORDER BY X.NUMERO)";

// Sums the whole invoice, not the chunk. Each line is rounded before the sum, so the total agrees
// with the printed line values: three lines of 0.333 kg at 10.01 give 3 x 3.33 = 9.99, where
// rounding only the sum would give 10.00. PESO counts only lines sold by the kilo. Without a GROUP
// BY one row comes back even for an invoice with no items, and COALESCE turns its null sums into
// 0.
constexpr const char* kSqlTotal = R"(
SELECT COUNT(*) ITENS, COALESCE(SUM(I.QUANTIDADE_VOLUMES), 0) VOLUMES,
       COALESCE(SUM(CASE WHEN UPPER(I.UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE END), 0) PESO,
       COALESCE(SUM(ROUND(CASE WHEN UPPER(I.UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE_VOLUMES END
                          * I.VALOR_UNITARIO, 2)), 0) VALOR_TOTAL
  FROM XELPA_NFE.ITEM_NOTA I
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)";

// Key 13 is matched here against invoice ids, while the receipt fills the same key with order
// numbers, so the list must hold invoice ids when this query opens. Invoices of companies outside
// EMPRESAS_PERMITIDAS drop out without notice. The subquery takes the lowest order number, which
// keeps one row per invoice even when several outgoing notes point to it.
constexpr const char* kSqlCanhotos = R"(
SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.NOME_DEST, N.VALOR_TOTAL,
       (SELECT S.SEQUENCIAL_PEDIDO FROM XELPA_MAT.NOTA_SAIDA S
         WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_PEDIDO LIMIT 1) SEQUENCIAL_PEDIDO
  FROM XELPA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 13)
   AND N.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P)
 ORDER BY N.NUMERO_DOCUMENTO)";

// The invoice's receivables, by due date.
constexpr const char* kSqlTitulos = R"(
SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR
  FROM XELPA_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN
       (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R
          JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
         WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER)";

// The IN-list key of the orders whose traceability the receipt ends with.
constexpr int kPedidosRastreabilidade = 13;

// The slaughter lots the boxes of the orders of key 13 were cut from, per customer, lot and
// product, for the companies that print it: the value is the weight (else the quantity) at the
// order item's unit value.
constexpr const char* kSqlRastreabilidade = R"(
SELECT COALESCE(CL.RAZAO_SOCIAL, CL.NOME_FANTAZIA) CLIENTE, ES.DESCRICAO ESPECIE, LA.SEQUENCIA SEQUENCIA_ABATE,
       LA.DATA DATA_ABATE, SUM(B.QUANTIDADE) QUANTIDADE, COALESCE(PR.DESCRICAO, PR.CODIGO_PRODUTO) PRODUTO,
       SUM(B.PESO) PESO, IP.VALOR_UNITARIO,
       ROUND(COALESCE(NULLIF(SUM(B.PESO), 0), SUM(B.QUANTIDADE)) * IP.VALOR_UNITARIO, 2) VALOR
  FROM XELPA_VEN.PEDIDO P
  JOIN XELPA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  JOIN XELPA_VEN.ITEM_PEDIDO_LOTE B ON B.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
  JOIN XELPA_PCP.LOTE_ENTRADA LE ON LE.NUMERO_CAIXA = B.NUMERO_CAIXA
  JOIN XELPA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = LE.ID_LOTE_ABATE
  LEFT JOIN XELPA_PEC.ESPECIE ES ON ES.ID_ESPECIE = LA.ID_ESPECIE
  LEFT JOIN XELPA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
  LEFT JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = P.CODIGO_CLIENTE
 WHERE P.SEQUENCIAL_PEDIDO IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 13)
   AND P.CODIGO_EMPRESA IN (SELECT V.CODIGO_EMPRESA FROM XELPA_VEN.PARAMETROS V
                             WHERE V.IMP_RASTREAB_COMPROV_ENTREGA = 1)
 GROUP BY CL.RAZAO_SOCIAL, CL.NOME_FANTAZIA, P.CODIGO_CLIENTE, ES.DESCRICAO, LA.SEQUENCIA, LA.DATA,
          LA.ID_LOTE_ABATE, IP.SEQUENCIAL_ITEM_PEDIDO, PR.DESCRICAO, PR.CODIGO_PRODUTO, IP.VALOR_UNITARIO
 ORDER BY CLIENTE, P.CODIGO_CLIENTE, LA.SEQUENCIA, LA.ID_LOTE_ABATE, IP.SEQUENCIAL_ITEM_PEDIDO)";

// Receipts count volumes and weights to the gram.
const QString& kQuantidade = kPeso;

// Returns the new text by reference, so that a caller can go on styling it, as the header does to
// set the customer's name in bold. An empty mask leaves the field without a format.
report::DBText& campo(report::Band& b, qreal x, qreal y, qreal largura, const char* nome,
                      const QString& mascara = {}, qreal pontos = 8) {
    return CampoTexto(b, x, y, largura, QString::fromUtf8(nome), mascara, pontos);
}

// Prints one delivery receipt copy for each row of the chunk query. Each row carries its own
// ORDEM, so the group gives every copy a header, its items and a footer. The detail band shows
// nothing itself: its event loads the items, receivables and totals that the sub-detail, the group
// footer and the payment receipt then read, and it gathers the orders for the traceability. The
// summary prints that traceability once, after the last copy, and from then on the payment receipt
// is held back.
class ComprovanteEntrega : public report::Report {
public:
    // Only a reference to the chunk query is kept, so the caller's data set must stay alive and
    // open for as long as the report prints.
    explicit ComprovanteEntrega(db::DataSet& quebras)
        : m_quebras(quebras) {
        Name = QStringLiteral("ppComprovante");
        Title = QStringLiteral("Comprovante de Entrega");
        Moldura(*this, 8);
        DataSet = &quebras;
        Consulta(m_itens, "Q_Comprovante", kSqlItens);
        Consulta(m_total, "Q_ComprovanteTotal", kSqlTotal);
        Consulta(m_titulos, "Q_ComprovanteTitulos", kSqlTitulos);
        Consulta(m_rastreabilidade, "Q_ComprovanteRastreabilidade", kSqlRastreabilidade);
        // The flag is still set from the summary of an earlier run, so it is cleared here;
        // otherwise printing the same report object again would leave out every payment receipt.
        BeforePrint += [this](report::Report&) {
            m_paginaRastreabilidade = false;
        };

        // ORDEM is (invoice id * 10000 + chunk) * 10 + copy: invoice 7, chunk 3, copy 2 gives
        // 700032. The value changes on every row as long as an invoice has fewer than 10000
        // chunks, and it is this change that closes one copy and opens the next.
        report::Group& copia = AddGroup(QStringLiteral("ppGroupComprovante"), QStringLiteral("ORDEM"));
        report::Band& cabecalho = copia.AddHeader(40, QStringLiteral("ppTitleBand4"));
        cabecalhoCopia(cabecalho);
        cabecalho.BeforePrint += [this](report::Band& b, bool&) {
            preencheCabecalho(b);
        };
        // The band is almost flat because it exists for its event: m_itens has to be reopened for
        // the current chunk before the sub-detail band below walks through it.
        report::Band& detalhe = AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand8"));
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            ppDetailBand8BeforePrint();
        };
        report::Band& item =
            AddBand(report::BandKind::SubDetail, kAlturaItem, QStringLiteral("ppDetailBand10"));
        item.DataSet = &m_itens;
        linhaItem(item);
        report::Band& rodape = copia.AddFooter(kAlturaRodape, QStringLiteral("ppGroupFooterBand4"));
        rodapeCopia(rodape);
        rodape.BeforePrint += [this](report::Band& b, bool&) {
            ppGroupFooterBand4BeforePrint(b);
        };
        // As the summary follows all the copies, every order number has been put into the IN list
        // by the time its query runs.
        report::Band& resumo = AddBand(report::BandKind::Summary, 14, QStringLiteral("ppSummaryBand5"));
        rastreabilidade(resumo);
        resumo.BeforePrint += [this](report::Band& b, bool& imprime) {
            imprime = ppSummaryBand5BeforePrint(b);
        };
        // The page the traceability lands on keeps no payment receipt.
        resumo.AfterPrint += [this](report::Band&) {
            m_paginaRastreabilidade = true;
        };
        report::Band& pagamento = AddBand(report::BandKind::PageFooter, 28, QStringLiteral("ppFooterBand4"));
        reciboPagamento(pagamento);
        // m_reciboPagamento was set by the last detail printed. Both copies on a page belong to
        // the same chunk, so the answer and the sentence fit the whole page.
        pagamento.BeforePrint += [this](report::Band&, bool& imprime) {
            imprime = m_reciboPagamento && !m_paginaRastreabilidade;
        };
    }

private:
    // A copy keeps the height of a full chunk, so that two fit a page above the payment receipt
    // and their totals stand at the same place.
    static constexpr qreal kAlturaItem = 4.2;
    // Height of the footer of a full chunk; a shorter chunk adds the room of its absent items to
    // it.
    static constexpr qreal kAlturaRodape = 30;

    // The copy name and the chunk numbers are labels kept in members, because preencheCabecalho
    // rewrites their captions for each copy. The "Página x de y" they form counts the invoice's
    // chunks, not the sheets of the print run.
    void cabecalhoCopia(report::Band& b) {
        auto& moldura = b.Add<report::Shape>();
        moldura.Kind = report::ShapeKind::Rectangle;
        moldura.SetBounds(0, 0, kLargura, 30);
        report::AddDBText(b, 2, 2, 120, QStringLiteral("EMITENTE"), 11, true);
        report::AddLabel(b, 2, 9, 120, QStringLiteral("COMPROVANTE DE ENTREGA"), 10, true);
        m_via = &report::AddLabel(b, 150, 2, 45, QString(), 11, true);
        m_via->Alignment = Qt::AlignRight | Qt::AlignTop;
        report::AddLabel(b, 150, 9, 14, QStringLiteral("Página"), 8);
        m_quebra = &report::AddLabel(b, 164, 9, 8, QString(), 8, true);
        report::AddLabel(b, 172, 9, 6, QStringLiteral("de"), 8);
        m_quebraFinal = &report::AddLabel(b, 178, 9, 8, QString(), 8, true);
        report::AddLabel(b, 2, 16, 20, QStringLiteral("Cliente:"), 8);
        campo(b, 22, 16, 120, "NOME_DEST", {}, 9).Font.setBold(true);
        report::AddLabel(b, 2, 22, 14, QStringLiteral("NF-e:"), 8);
        campo(b, 16, 22, 24, "NUMERO_DOCUMENTO");
        report::AddLabel(b, 42, 22, 12, QStringLiteral("Série:"), 8);
        campo(b, 54, 22, 10, "SERIE");
        report::AddLabel(b, 68, 22, 16, QStringLiteral("Emissão:"), 8);
        campo(b, 84, 22, 24, "DATA_EMISSAO", kData);
        report::AddLabel(b, 112, 22, 14, QStringLiteral("Pedido:"), 8);
        campo(b, 126, 22, 30, "NUMERO_PEDIDO");
        // Positions and widths here are repeated by hand in linhaItem, so a column moved in one
        // place must be moved in the other to keep the titles above their values.
        const struct {
            qreal x, largura;
            const char* texto;
            bool direita;
        } colunas[] = {{0, 22, "Código", false},      {23, 85, "Descrição", false},
                       {109, 10, "Un.", false},       {120, 22, "Quantidade", true},
                       {143, 16, "Volumes", true},    {160, 17, "Vl. Unit.", true},
                       {178, 19.3, "Vl. Total", true}};
        for (const auto& c : colunas) {
            auto& l = report::AddLabel(b, c.x, 33, c.largura, QString::fromUtf8(c.texto), 7.5, true);
            if (c.direita)
                l.Alignment = Qt::AlignRight | Qt::AlignTop;
        }
        Linha(b, 37.5);
    }
    // Static because the band's texts are bound by field name alone; the values come from m_itens,
    // the data set given to this band in the constructor.
    static void linhaItem(report::Band& b) {
        campo(b, 0, 0.2, 22, "CODIGO_PRODUTO");
        campo(b, 23, 0.2, 85, "DESCRICAO");
        campo(b, 109, 0.2, 10, "UNIDADE_MEDIDA");
        campo(b, 120, 0.2, 22, "QUANTIDADE", kQuantidade);
        campo(b, 143, 0.2, 16, "QUANTIDADE_VOLUMES", kQuantidade);
        campo(b, 160, 0.2, 17, "VALOR_UNITARIO", kValor);
        campo(b, 178, 0.2, 19.3, "VALOR_TOTAL", kValor);
    }
    void rodapeCopia(report::Band& b) {
        Linha(b, 0.5);
        // The dots and the four totals share the same row. ppGroupFooterBand4BeforePrint enables
        // either one or the other, so they never print over each other.
        m_pontos = &report::AddLabel(b, 0, 2, kLargura, QString(200, QLatin1Char('.')), 8);
        m_totais = {&report::AddLabel(b, 0, 2, 40, QString(), 8, true),
                    &report::AddLabel(b, 45, 2, 45, QString(), 8, true),
                    &report::AddLabel(b, 95, 2, 45, QString(), 8, true),
                    &report::AddLabel(b, 140, 2, 57.3, QString(), 8, true)};
        m_totais.back()->Alignment = Qt::AlignRight | Qt::AlignTop;
        m_tituloTitulos = &report::AddLabel(b, 0, 7.5, 30, QStringLiteral("Títulos a receber:"), 7, true);
        m_titulosLinhas = &b.Add<report::Memo>(QStringLiteral("ppMemoTitulos"));
        m_titulosLinhas->SetBounds(30, 7.5, kLargura - 30, 7);
        m_titulosLinhas->Font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        m_titulosLinhas->Font.setPointSizeF(6.5);
        report::AddLabel(b, 0, 17, 95, QStringLiteral("Data do recebimento: ____/____/________"), 8);
        report::AddLabel(b, 100, 17, 97.3,
                         QStringLiteral("Assinatura: ________________________________________"), 8);
        auto& corte = b.Add<report::Shape>();
        corte.Kind = report::ShapeKind::HorizontalLine;
        corte.SetBounds(0, 25, kLargura, 0.5);
        // Remembers the designed top of each piece, from which the footer is laid out again for
        // every copy. This must stay the last step: a piece added after the loop would not be
        // listed and would stay put while the others move down.
        for (const auto& p : b.Printables())
            m_toposRodape.push_back({p.get(), p->Top});
    }

    // The traceability of the slaughter lots: the logo, the title, and one text per column whose
    // lines are the rows, each customer on a line of its own above its lots.
    void rastreabilidade(report::Band& b) {
        m_logo = &Logotipo(b, QStringLiteral("ppImage5"), 0, 0, 30, 14);
        report::AddLabel(b, 32, 2, 165, QStringLiteral("RASTREABILIDADE DOS LOTES DE ABATE"), 11, true);
        report::AddLabel(b, 32, 8.5, 165, QStringLiteral("Origem dos produtos entregues, por cliente"), 7);
        const struct {
            qreal x, largura;
            const char* titulo;
            bool direita;
        } colunas[] = {{0, 28, "Espécie", false},     {28, 16, "Seq. Abate", true},
                       {46, 20, "Data Abate", false}, {66, 19, "Quantidade", true},
                       {87, 53, "Produto", false},    {140, 20, "Peso", true},
                       {160, 16, "Vl. Unit.", true},  {176, 21.3, "Valor", true}};
        // Builds one title and one stretching text per column. The texts are stored in the order
        // of this table, and ppSummaryBand5BeforePrint fills them by index, so its field and mask
        // lists must follow the same order.
        for (const auto& c : colunas) {
            auto& l = report::AddLabel(b, c.x, 16, c.largura, QString::fromUtf8(c.titulo), 7, true);
            auto& m = b.Add<report::Memo>();
            m.SetBounds(c.x, 21, c.largura, 3.5);
            m.Font.setPointSizeF(7);
            // The text grows with the number of lots, as the designed height of 3.5 is meant for a
            // single line.
            m.Stretch = true;
            if (c.direita)
                l.Alignment = m.Alignment = Qt::AlignRight | Qt::AlignTop;
            m_colunasRastreabilidade.push_back(&m);
        }
        Linha(b, 20);
        // The customer names lie over the columns, from the same top and in the same point size,
        // so that line n of this text falls on line n of each column. Changing the size or top of
        // one without the other would put the names beside the wrong lots.
        m_clientesRastreabilidade = &b.Add<report::Memo>();
        m_clientesRastreabilidade->SetBounds(0, 21, kLargura, 3.5);
        m_clientesRastreabilidade->Font.setPointSizeF(7);
        m_clientesRastreabilidade->Font.setBold(true);
        m_clientesRastreabilidade->Stretch = true;
    }

    // The payment receipt at the foot of a page: the sentence of the page's invoice.
    void reciboPagamento(report::Band& b) {
        auto& moldura = b.Add<report::Shape>();
        moldura.Kind = report::ShapeKind::Rectangle;
        moldura.SetBounds(0, 1, kLargura, 26);
        report::AddLabel(b, 2, 2.5, 120, QStringLiteral("RECIBO DE PAGAMENTO"), 9, true);
        m_recibo = &b.Add<report::Memo>(QStringLiteral("ppMemoRecibo"));
        m_recibo->SetBounds(2, 8, kLargura - 4, 8);
        // The sentence has the customer's name, tax number, value and invoice in it and can be
        // wider than the box, so it wraps within the height of 8.
        m_recibo->WordWrap = true;
        report::AddLabel(b, 2, 20, 93, QStringLiteral("Data: ____/____/________"), 8);
        report::AddLabel(b, 100, 20, 95.3,
                         QStringLiteral("Assinatura: ________________________________________"), 8);
    }

    qint64 nota() const { return m_quebras.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt(); }
    bool ultimaQuebra() const {
        return m_quebras.FieldByName(QStringLiteral("QUEBRA")).AsInteger() ==
               m_quebras.FieldByName(QStringLiteral("QUEBRA_FINAL")).AsInteger();
    }
    // Runs a query again for the current row's invoice. It serves the queries whose only parameter
    // is ID_NOTA_FISCAL; m_itens also needs the chunk's range and is reopened by the detail event
    // itself.
    void reabre(db::Query& q) {
        q.Close();
        q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetValue(nota());
        q.Open();
    }

    // Each chunk's first copy starts a page, so that a page holds one chunk and its receipt.
    void preencheCabecalho(report::Band& b) {
        const bool primeira = m_quebras.FieldByName(QStringLiteral("VIA")).AsInteger() == 1;
        // Assigned on every copy, not just set once, because the same band object serves them all:
        // left at true, it would push the second copy onto a page of its own.
        b.ForceNewPage = primeira;
        m_via->Caption = primeira ? QStringLiteral("1a. Via") : QStringLiteral("2a. Via");
        m_quebra->Caption = m_quebras.FieldByName(QStringLiteral("QUEBRA")).AsString();
        m_quebraFinal->Caption = m_quebras.FieldByName(QStringLiteral("QUEBRA_FINAL")).AsString();
    }

    // The chunk's items, its order for the traceability (IN-list key 13), the invoice's receivables
    // and totals, and whether its company prints the payment receipt.
    void ppDetailBand8BeforePrint() {
        // The range comes from the current chunk row. For chunk 3 of 45 items at 20 lines it asks
        // for 41 to 60 and gets the 5 items from 41 to 45.
        m_itens.Close();
        m_itens.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetValue(nota());
        m_itens.ParamByName(QStringLiteral("INICIO"))
            .SetValue(m_quebras.FieldByName(QStringLiteral("INICIO_SELECAO")).AsInteger());
        m_itens.ParamByName(QStringLiteral("FIM"))
            .SetValue(m_quebras.FieldByName(QStringLiteral("FIM_SELECAO")).AsInteger());
        m_itens.Open();
        const db::Field& pedido = m_quebras.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"));
        // An invoice without an order has a null here and adds nothing to the list. The step runs
        // for every copy of every chunk, so six times for an invoice of three chunks; the
        // traceability query tests the list with IN, so a repeated number does not multiply its
        // rows.
        if (!pedido.IsNull())
            xelpa::InsereClausulaIn(kPedidosRastreabilidade, pedido.AsChave());
        reabre(m_titulos);
        m_titulosLinhas->Lines = LinhasDeParcelas(m_titulos, QStringLiteral("NUMERO_TITULO"),
                                                  QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("VALOR"));
        // The heading is switched both ways on every copy, since an invoice without receivables
        // may be followed by one that has them.
        m_tituloTitulos->Enabled = !m_titulosLinhas->Lines.isEmpty();
        // The totals must be reopened before the sentence below is built, as valorTotal reads
        // them; in the other order the receipt would quote the previous invoice's value.
        reabre(m_total);
        m_reciboPagamento =
            imprimeReciboPagamento(m_quebras.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
        m_recibo->Lines = {
            QStringLiteral("Recebemos de ") + m_quebras.FieldByName(QStringLiteral("NOME_DEST")).AsString() +
            QStringLiteral(" (") + m_quebras.FieldByName(QStringLiteral("CPF_CNPJ_DEST")).AsString() +
            QStringLiteral(") a importância de R$ ") + valorTotal() + QStringLiteral(", referente à NF-e ") +
            m_quebras.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString() + QStringLiteral(".")};
    }
    // The value of the whole invoice, shared by the payment receipt and the last chunk's totals so
    // that both show the same figure. It needs m_total open on the current invoice and reads the
    // field as a decimal.
    QString valorTotal() const {
        return text::FormatFloat(kValor, m_total.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
    }

    // Q_ParametrosVendas: whether the company prints the payment receipt, read once per company.
    bool imprimeReciboPagamento(const QVariant& empresa) {
        // A null company becomes key 0. Its query then matches no row, MAX gives null and COALESCE
        // gives 0, so no payment receipt is printed for it. The same holds for a company with no
        // parameters row.
        const qint64 chave = empresa.toLongLong();
        if (!m_recibosPorEmpresa.contains(chave))
            m_recibosPorEmpresa.insert(
                chave, xelpa::AbreConsulta(
                           QStringLiteral("SELECT COALESCE(MAX(P.IMPRIME_RECIBO_PGTO_ENTREGA), 0) "
                                          "FROM XELPA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA"),
                           {{QStringLiteral("EMPRESA"), empresa}})
                               ->Fields(0)
                               .AsInteger() == 1);
        return m_recibosPorEmpresa.value(chave);
    }

    // The totals on the invoice's last chunk, the dots on the others; the room of the items the
    // chunk lacks stays above them.
    void ppGroupFooterBand4BeforePrint(report::Band& b) {
        // The capacity comes from the range, not from the rows found. For the range 41 to 60 with
        // 5 items, linhas is 20, falta is 15 * 4.2 = 63 and the footer becomes 93 high, so the
        // copy takes the same height as one with 20 items.
        const int linhas = m_quebras.FieldByName(QStringLiteral("FIM_SELECAO")).AsInteger() -
                           m_quebras.FieldByName(QStringLiteral("INICIO_SELECAO")).AsInteger() + 1;
        const qreal falta = std::max(0, linhas - m_itens.RecordCount()) * kAlturaItem;
        b.Height = kAlturaRodape + falta;
        // Each top is computed from the designed one, not from the current one, so the shift of a
        // short chunk does not carry over to the next copy.
        for (auto [p, topo] : m_toposRodape)
            p->Top = topo + falta;
        const bool ultima = ultimaQuebra();
        m_pontos->Enabled = !ultima;
        for (report::Label* l : m_totais)
            l->Enabled = ultima;
        // The captions may keep old text on the other chunks, since the labels were disabled just
        // above.
        if (!ultima)
            return;
        m_totais[0]->Caption =
            QStringLiteral("Itens: ") + m_total.FieldByName(QStringLiteral("ITENS")).AsString();
        m_totais[1]->Caption =
            QStringLiteral("Volumes: ") +
            text::FormatFloat(kQuantidade, m_total.FieldByName(QStringLiteral("VOLUMES")).AsBCD());
        m_totais[2]->Caption =
            QStringLiteral("Peso: ") +
            text::FormatFloat(kQuantidade, m_total.FieldByName(QStringLiteral("PESO")).AsBCD());
        m_totais[3]->Caption = QStringLiteral("Valor Total: ") + valorTotal();
    }

    // The traceability of the orders printed, on a page of its own without the payment receipt;
    // nothing when no order has any.
    bool ppSummaryBand5BeforePrint(report::Band& b) {
        // Opened afresh here and not with the other queries, because its result depends on the
        // orders that the detail events have added to the list up to now.
        m_rastreabilidade.Close();
        m_rastreabilidade.Open();
        // Returning false keeps the band from printing, so a run without traceability rows gets no
        // empty page with only titles on it.
        if (m_rastreabilidade.IsEmpty())
            return false;
        b.ForceNewPage = true;
        CarregaLogotipo(*m_logo);
        // The three lists go together by index: field i is formatted with mask i and lands in
        // column i of the layout. A new column needs an entry in both lists and in the table of
        // rastreabilidade.
        const char* campos[] = {"ESPECIE", "SEQUENCIA_ABATE", "DATA_ABATE", "QUANTIDADE", "PRODUTO",
                                "PESO",    "VALOR_UNITARIO",  "VALOR"};
        const QString mascaras[] = {{}, {}, kData, kQuantidade, {}, kQuantidade, kValor, kValor};
        std::vector<QStringList> colunas(m_colunasRastreabilidade.size());
        QStringList clientes;
        QString cliente;
        for (m_rastreabilidade.First(); !m_rastreabilidade.Eof(); m_rastreabilidade.Next()) {
            const QString este = m_rastreabilidade.FieldByName(QStringLiteral("CLIENTE")).AsString();
            // The list being empty also opens a heading, so that a first customer with a blank
            // name still gets its line; comparing names alone would find it equal to the initial
            // empty text.
            if (clientes.isEmpty() || este != cliente) {
                cliente = este;
                clientes << este;
                for (QStringList& c : colunas)
                    c << QString();
            }
            // Every line added to one text is matched by a blank or a value in the others, which
            // keeps them level. With two lots for customer A and one for B, the names read A,
            // blank, blank, B, blank, and each column reads blank, lot, lot, blank, lot.
            clientes << QString();
            for (size_t i = 0; i < colunas.size(); ++i) {
                const db::Field& f = m_rastreabilidade.FieldByName(QString::fromLatin1(campos[i]));
                // A null is passed on as the field's own text before any mask applies, so it does
                // not come out as a formatted date or zero. Of the masked fields, only the one
                // with kData is read as a date; the rest are decimals.
                colunas[i] << (f.IsNull() || mascaras[i].isEmpty() ? f.AsString()
                               : mascaras[i] == kData ? text::FormatDateTime(kData, f.AsDateTime())
                                                      : text::FormatFloat(mascaras[i], f.AsBCD()));
            }
        }
        for (size_t i = 0; i < colunas.size(); ++i)
            m_colunasRastreabilidade[i]->Lines = colunas[i];
        m_clientesRastreabilidade->Lines = clientes;
        return true;
    }

    // Not owned; its current row is the copy being printed, and the events read the chunk, copy
    // and invoice from it.
    db::DataSet& m_quebras;
    db::Query m_itens;
    db::Query m_total;
    db::Query m_titulos;
    db::Query m_rastreabilidade;
    // Holds the answer per company for the life of the report object, so a parameter changed in
    // the meantime is not seen by a later run of the same object.
    QHash<qint64, bool> m_recibosPorEmpresa;
    bool m_reciboPagamento = false;
    bool m_paginaRastreabilidade = false;
    // This pointer and the ones below refer to pieces owned by their bands. They are filled while
    // the constructor builds the layout and are valid as long as the bands keep those pieces.
    report::Label* m_via = nullptr;
    report::Label* m_quebra = nullptr;
    report::Label* m_quebraFinal = nullptr;
    report::Label* m_pontos = nullptr;
    std::vector<report::Label*> m_totais;
    report::Label* m_tituloTitulos = nullptr;
    report::Memo* m_titulosLinhas = nullptr;
    // Pairs each footer piece with its designed top, as recorded at the end of rodapeCopia.
    std::vector<std::pair<report::Printable*, qreal>> m_toposRodape;
    report::Memo* m_recibo = nullptr;
    report::Image* m_logo = nullptr;
    std::vector<report::Memo*> m_colunasRastreabilidade;
    report::Memo* m_clientesRastreabilidade = nullptr;
};

// Lists the delivery stubs, one line per invoice of the data set given, under titles repeated on
// each page. It has no events or queries of its own: the detail band's texts take their values
// from the fields of kSqlCanhotos by name.
class RelacaoCanhotos : public report::Report {
public:
    explicit RelacaoCanhotos(db::DataSet& canhotos) {
        Name = QStringLiteral("ppCanhotos");
        Title = QStringLiteral("Relação de Canhotos");
        Moldura(*this, 8);
        DataSet = &canhotos;
        report::Band& titulo = AddBand(report::BandKind::PageHeader, 16, QStringLiteral("ppHeaderBand4"));
        report::AddLabel(titulo, 0, 0, kLargura, QStringLiteral("RELAÇÃO DE CANHOTOS"), 11, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        // The same positions and widths are written again in the detail band's texts below, and
        // the two must be changed together.
        const struct {
            qreal x, largura;
            const char* texto;
        } colunas[] = {{0, 22, "NF-e"},     {23, 10, "Série"},   {34, 22, "Emissão"},
                       {57, 90, "Cliente"}, {148, 22, "Pedido"}, {171, 26.3, "Valor"}};
        for (const auto& c : colunas)
            report::AddLabel(titulo, c.x, 9, c.largura, QString::fromUtf8(c.texto), 8, true);
        Linha(titulo, 14);
        report::Band& d = AddBand(report::BandKind::Detail, 4.5, QStringLiteral("ppDetailBand4"));
        campo(d, 0, 0.2, 22, "NUMERO_DOCUMENTO");
        campo(d, 23, 0.2, 10, "SERIE");
        campo(d, 34, 0.2, 22, "DATA_EMISSAO", kData);
        campo(d, 57, 0.2, 90, "NOME_DEST");
        campo(d, 148, 0.2, 22, "SEQUENCIAL_PEDIDO");
        campo(d, 171, 0.2, 26.3, "VALOR_TOTAL", QStringLiteral("#,0.00"));
    }
};

} // namespace recibos

// IN-list key 1 must hold the invoices before this call, as the query opens here. linhas is used
// as a divisor and so must be above zero; it should also be no more than the items that fit when
// two copies share a page. The caller owns the open query returned.
std::unique_ptr<db::Query> AbreQuebrasComprovante(int linhas) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_ComprovanteQuebra"));
    q->SQL().SetText(QString::fromUtf8(recibos::kSqlQuebras));
    q->ParamByName(QStringLiteral("LINHAS")).SetValue(linhas);
    q->Open();
    return q;
}

// Expects the rows of AbreQuebrasComprovante, whose columns the report reads by name. The report
// does not take the query over, so the caller must destroy the report first and the query after
// it.
std::unique_ptr<report::Report> CriaComprovanteEntrega(db::DataSet& quebras) {
    return std::make_unique<recibos::ComprovanteEntrega>(quebras);
}

// Reads IN-list key 13 as it stands at this moment, so the invoice ids must be in place before the
// call. An empty list gives an open query without rows.
std::unique_ptr<db::Query> AbreCanhotos() {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_Canhotos"));
    q->SQL().SetText(QString::fromUtf8(recibos::kSqlCanhotos));
    q->Open();
    return q;
}

// The data set stays the caller's and has to outlive the report, which only points to it.
std::unique_ptr<report::Report> CriaRelacaoCanhotos(db::DataSet& canhotos) {
    return std::make_unique<recibos::RelacaoCanhotos>(canhotos);
}

// MAX makes one flagged order category enough when the invoice has several outgoing notes. An
// invoice with no outgoing note, or whose notes have no category, gives 0 and not an empty result,
// so the first field can be read without a check.
int retornaDocSemValidadeFiscal(core::Chave id_nota_fiscal) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT COALESCE(MAX(C.GERA_DOC_SEM_VALIDADE_FISCAL), 0) FROM XELPA_MAT.NOTA_SAIDA S "
                       "JOIN XELPA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = "
                       "S.SEQUENCIAL_CATEGORIA_PEDIDO "
                       "WHERE S.ID_NOTA_FISCAL = :ID"),
        {{QStringLiteral("ID"), id_nota_fiscal.valor()}});
    return q->Fields(0).AsInteger();
}

} // namespace edocs
