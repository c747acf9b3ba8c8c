// The delivery receipt and the stub list: queries and layouts, positions in millimetres from the
// band's top left (A4 portrait, margins 6.35 mm, bands 197.3 mm wide).
#include "edocs/eDoc/U_eDoc_Impressao_Recibos.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/text/Format.h"

namespace edocs {

// Named, not anonymous: the console's sources are compiled in batches, where other files' own
// helpers of the same names would meet these.
namespace recibos {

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
       COALESCE(E.RAZAO_SOCIAL, E.NOME_FANTASIA) EMITENTE, EN.CPF_CNPJ CPF_CNPJ_DEST,
       (SELECT S.SEQUENCIAL_PEDIDO FROM XELPA_MAT.NOTA_SAIDA S
         WHERE S.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_PEDIDO LIMIT 1) SEQUENCIAL_PEDIDO
  FROM QUEBRAS Q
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

constexpr const char* kSqlTotal = R"(
SELECT COUNT(*) ITENS, COALESCE(SUM(I.QUANTIDADE_VOLUMES), 0) VOLUMES,
       COALESCE(SUM(CASE WHEN UPPER(I.UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE END), 0) PESO,
       COALESCE(SUM(ROUND(CASE WHEN UPPER(I.UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE_VOLUMES END
                          * I.VALOR_UNITARIO, 2)), 0) VALOR_TOTAL
  FROM XELPA_NFE.ITEM_NOTA I
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)";

constexpr const char* kSqlCanhotos = R"(
SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.NOME_DEST, N.VALOR_TOTAL,
       (SELECT S.SEQUENCIAL_PEDIDO FROM XELPA_MAT.NOTA_SAIDA S
         WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_PEDIDO LIMIT 1) SEQUENCIAL_PEDIDO
  FROM XELPA_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 13)
   AND N.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P)
 ORDER BY N.NUMERO_DOCUMENTO)";

constexpr qreal kMargem = 6.35;
constexpr qreal kLargura = 197.3;
const QString kValor = QStringLiteral("#,0.00;-#,0.00");
const QString kQuantidade = QStringLiteral("#,0.000;-#,0.000");
const QString kData = QStringLiteral("dd/mm/yyyy");

report::DBText& campo(report::Band& b, qreal x, qreal y, qreal largura, const char* nome,
                      const QString& mascara = {}, qreal pontos = 8) {
    auto& t = report::AddDBText(b, x, y, largura, QString::fromUtf8(nome), pontos, false, mascara);
    if (!mascara.isEmpty() && mascara != kData)
        t.Alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

void linha(report::Band& b, qreal y) {
    auto& s = b.Add<report::Shape>();
    s.Kind = report::ShapeKind::HorizontalLine;
    s.SetBounds(0, y, kLargura, 0.5);
}

void moldura(report::Report& r) {
    r.Font = report::DefaultFont();
    r.Font.setPointSizeF(8);
    r.PrintIfEmpty = false;
    r.Page.Margins = QMarginsF(kMargem, kMargem, kMargem, kMargem);
}

class ComprovanteEntrega : public report::Report {
public:
    explicit ComprovanteEntrega(db::DataSet& quebras)
        : m_quebras(quebras) {
        Name = QStringLiteral("ppComprovante");
        Title = QStringLiteral("Comprovante de Entrega");
        moldura(*this);
        DataSet = &quebras;
        m_itens.SQL().SetText(QString::fromUtf8(kSqlItens));
        m_itens.setObjectName(QStringLiteral("Q_Comprovante"));
        m_total.SQL().SetText(QString::fromUtf8(kSqlTotal));
        m_total.setObjectName(QStringLiteral("Q_ComprovanteTotal"));

        report::Group& copia = AddGroup(QStringLiteral("ppGroupComprovante"), QStringLiteral("ORDEM"));
        report::Band& cabecalho = copia.AddHeader(40, QStringLiteral("ppTitleBand4"));
        cabecalhoCopia(cabecalho);
        cabecalho.BeforePrint += [this](report::Band&, bool&) {
            preencheCabecalho();
        };
        report::Band& detalhe = AddBand(report::BandKind::Detail, 0.1, QStringLiteral("ppDetailBand8"));
        detalhe.BeforePrint += [this](report::Band&, bool&) {
            reabreItens();
        };
        report::Band& item = AddBand(report::BandKind::SubDetail, 4.2, QStringLiteral("ppDetailBand10"));
        item.DataSet = &m_itens;
        linhaItem(item);
        report::Band& rodape = copia.AddFooter(44, QStringLiteral("ppGroupFooterBand4"));
        rodapeCopia(rodape);
        rodape.BeforePrint += [this](report::Band&, bool&) {
            preencheRodape();
        };
    }

private:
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
        campo(b, 126, 22, 30, "SEQUENCIAL_PEDIDO");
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
        linha(b, 37.5);
    }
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
        linha(b, 0.5);
        m_pontos = &report::AddLabel(b, 0, 2, kLargura, QString(200, QLatin1Char('.')), 8);
        m_totais = {&report::AddLabel(b, 0, 2, 40, QString(), 8, true),
                    &report::AddLabel(b, 45, 2, 45, QString(), 8, true),
                    &report::AddLabel(b, 95, 2, 45, QString(), 8, true),
                    &report::AddLabel(b, 140, 2, 57.3, QString(), 8, true)};
        m_totais.back()->Alignment = Qt::AlignRight | Qt::AlignTop;
        m_recibo = &b.Add<report::Memo>(QStringLiteral("ppMemoRecibo"));
        m_recibo->SetBounds(0, 9, kLargura, 9);
        m_recibo->WordWrap = true;
        report::AddLabel(b, 0, 24, 95, QStringLiteral("Data do recebimento: ____/____/________"), 8);
        report::AddLabel(b, 100, 24, 97.3,
                         QStringLiteral("Assinatura: ________________________________________"), 8);
        auto& corte = b.Add<report::Shape>();
        corte.Kind = report::ShapeKind::HorizontalLine;
        corte.SetBounds(0, 38, kLargura, 0.5);
    }

    qint64 nota() const { return m_quebras.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt(); }
    bool ultimaQuebra() const {
        return m_quebras.FieldByName(QStringLiteral("QUEBRA")).AsInteger() ==
               m_quebras.FieldByName(QStringLiteral("QUEBRA_FINAL")).AsInteger();
    }

    void preencheCabecalho() {
        m_via->Caption = m_quebras.FieldByName(QStringLiteral("VIA")).AsInteger() == 1
                             ? QStringLiteral("1a. Via")
                             : QStringLiteral("2a. Via");
        m_quebra->Caption = m_quebras.FieldByName(QStringLiteral("QUEBRA")).AsString();
        m_quebraFinal->Caption = m_quebras.FieldByName(QStringLiteral("QUEBRA_FINAL")).AsString();
    }
    void reabreItens() {
        m_itens.Close();
        m_itens.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetValue(nota());
        m_itens.ParamByName(QStringLiteral("INICIO"))
            .SetValue(m_quebras.FieldByName(QStringLiteral("INICIO_SELECAO")).AsInteger());
        m_itens.ParamByName(QStringLiteral("FIM"))
            .SetValue(m_quebras.FieldByName(QStringLiteral("FIM_SELECAO")).AsInteger());
        m_itens.Open();
    }
    // The totals and the receipt sentence on the invoice's last chunk; the dots on the others.
    void preencheRodape() {
        const bool ultima = ultimaQuebra();
        m_pontos->Enabled = !ultima;
        for (report::Label* l : m_totais)
            l->Enabled = ultima;
        m_recibo->Enabled = ultima;
        if (!ultima)
            return;
        m_total.Close();
        m_total.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetValue(nota());
        m_total.Open();
        const QString valor =
            text::FormatFloat(kValor, m_total.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
        m_totais[0]->Caption =
            QStringLiteral("Itens: ") + m_total.FieldByName(QStringLiteral("ITENS")).AsString();
        m_totais[1]->Caption =
            QStringLiteral("Volumes: ") +
            text::FormatFloat(kQuantidade, m_total.FieldByName(QStringLiteral("VOLUMES")).AsBCD());
        m_totais[2]->Caption =
            QStringLiteral("Peso: ") +
            text::FormatFloat(kQuantidade, m_total.FieldByName(QStringLiteral("PESO")).AsBCD());
        m_totais[3]->Caption = QStringLiteral("Valor Total: ") + valor;
        m_recibo->Lines = {
            QStringLiteral("Recebemos de ") + m_quebras.FieldByName(QStringLiteral("NOME_DEST")).AsString() +
            QStringLiteral(" (") + m_quebras.FieldByName(QStringLiteral("CPF_CNPJ_DEST")).AsString() +
            QStringLiteral(") a importância de R$ ") + valor};
    }

    db::DataSet& m_quebras;
    db::Query m_itens;
    db::Query m_total;
    report::Label* m_via = nullptr;
    report::Label* m_quebra = nullptr;
    report::Label* m_quebraFinal = nullptr;
    report::Label* m_pontos = nullptr;
    std::vector<report::Label*> m_totais;
    report::Memo* m_recibo = nullptr;
};

class RelacaoCanhotos : public report::Report {
public:
    explicit RelacaoCanhotos(db::DataSet& canhotos) {
        Name = QStringLiteral("ppCanhotos");
        Title = QStringLiteral("Relação de Canhotos");
        moldura(*this);
        DataSet = &canhotos;
        report::Band& titulo = AddBand(report::BandKind::PageHeader, 16, QStringLiteral("ppHeaderBand4"));
        report::AddLabel(titulo, 0, 0, kLargura, QStringLiteral("RELAÇÃO DE CANHOTOS"), 11, true).Alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        const struct {
            qreal x, largura;
            const char* texto;
        } colunas[] = {{0, 22, "NF-e"},     {23, 10, "Série"},   {34, 22, "Emissão"},
                       {57, 90, "Cliente"}, {148, 22, "Pedido"}, {171, 26.3, "Valor"}};
        for (const auto& c : colunas)
            report::AddLabel(titulo, c.x, 9, c.largura, QString::fromUtf8(c.texto), 8, true);
        linha(titulo, 14);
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

std::unique_ptr<db::Query> AbreQuebrasComprovante(int linhas) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_ComprovanteQuebra"));
    q->SQL().SetText(QString::fromUtf8(recibos::kSqlQuebras));
    q->ParamByName(QStringLiteral("LINHAS")).SetValue(linhas);
    q->Open();
    return q;
}

std::unique_ptr<report::Report> CriaComprovanteEntrega(db::DataSet& quebras) {
    return std::make_unique<recibos::ComprovanteEntrega>(quebras);
}

std::unique_ptr<db::Query> AbreCanhotos() {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QStringLiteral("Q_Canhotos"));
    q->SQL().SetText(QString::fromUtf8(recibos::kSqlCanhotos));
    q->Open();
    return q;
}

std::unique_ptr<report::Report> CriaRelacaoCanhotos(db::DataSet& canhotos) {
    return std::make_unique<recibos::RelacaoCanhotos>(canhotos);
}

int retornaDocSemValidadeFiscal(qint64 id_nota_fiscal) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT COALESCE(MAX(C.GERA_DOC_SEM_VALIDADE_FISCAL), 0) FROM XELPA_MAT.NOTA_SAIDA S "
                       "JOIN XELPA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = "
                       "S.SEQUENCIAL_CATEGORIA_PEDIDO "
                       "WHERE S.ID_NOTA_FISCAL = :ID"),
        {{QStringLiteral("ID"), id_nota_fiscal}});
    return q->Fields(0).AsInteger();
}

} // namespace edocs
