/*
 * Holds the queries behind the papers of an invoiced load and lays three of them out as simple
 * column reports. The selected invoices or loads mostly reach the SQL as rows of XELPA.CLAUSULA_IN
 * under a fixed key, so those rows must be written before a query is opened; the voucher and
 * pallet queries take the NF-e as a parameter instead. For duplicates, EscolheConsultaDuplicata
 * picks a variant and SqlDuplicata returns its text without running it. The report builders take a
 * dataset from the caller, normally the one opened by the matching query function.
 */
#include "edocs/faturamento/DocumentosFaturamento.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/report/Layout.h"

#include <initializer_list>

namespace edocs::faturamento {

namespace {

// The order's collection kind wins over the one found through the receivables. The lateral
// subquery takes just the receivable with the lowest sequence number, so an invoice with three
// receivables still gives one row. The joins to load and order are outer joins: an invoice without
// a load stays in the result, with DISTRIBUIR null and MARCHANT 0.
const char* const kSqlDocumentosFinanceiros = R"(SELECT S.CODIGO_EMPRESA, R.DISTRIBUIR,
       (SELECT COUNT(*) FROM XELPA_VEN.PEDIDO PM
          JOIN XELPA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE
          JOIN XELPA_FIN.TIPO_COMISSAO TC ON TC.CODIGO_TIPO_COMISSAO = RP.CODIGO_TIPO_COMISSAO
          JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE
         WHERE PM.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND RP.ID_ENTIDADE = CL.ID_ENTIDADE
           AND TC.COMPOSICAO = 'R') MARCHANT,
       S.SEQUENCIAL_ROMANEIO,
       CASE WHEN COALESCE(EP.TIPO, ET.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,
       S.SEQUENCIAL_NOTA_SAIDA
  FROM XELPA_MAT.NOTA_SAIDA S
  LEFT JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
  LEFT JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN XELPA_FIN.ESPECIE_COBRANCA EP ON EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
  LEFT JOIN LATERAL (SELECT E.TIPO FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                       JOIN XELPA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
                       JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
                      WHERE RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
                      ORDER BY T.SEQUENCIAL_TITULO_RECEBER LIMIT 1) ET ON TRUE
 WHERE S.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 7)
 ORDER BY S.DATA_EMISSAO DESC NULLS LAST, S.SEQUENCIAL_NOTA_SAIDA DESC)";

// The issuer, invoice and payer columns every duplicate query gives.
const char* const kColunasDuplicata =
    R"(SELECT E.RAZAO_SOCIAL EMPRESA, E.CGC CNPJ_EMPRESA, N.SEQUENCIAL_NOTA_SAIDA,
       N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA, N.DATA_EMISSAO,
       C.RAZAO_SOCIAL SACADO, C.CGC CNPJ, C.INSCRICAO_ESTADUAL, NVL(C.ENDERECO, '') || ' ' || NVL(C.NUMERO, '') ENDERECO,
       C.BAIRRO, C.CEP, C.UF, %1)";

// Every statement that uses this filter must give NOTA_SAIDA the alias N. The key is written into
// the text, so it has to change together with kChaveDuplicatas.
const char* const kNotasDaChave =
    "N.SEQUENCIAL_NOTA_SAIDA IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 8)";

// Builds the queries that read real receivables, one row per link between a receivable and an
// invoice. `cidade` replaces the %1 of the shared columns. `especie` is placed right before the
// invoice filter, so it must be empty or end in "AND ", as in "EC.TIPO = 'CA' AND ".
QString titulos(const char* cidade, const char* especie) {
    return QString::fromUtf8(kColunasDuplicata).arg(QString::fromUtf8(cidade)) + QStringLiteral(R"(,
       T.NUMERO_TITULO NUMERO_DUPLICATA, T.VALOR VALOR_DUPLICATA, T.DATA_VENCIMENTO
  FROM XELPA_FIN.TITULO_RECEBER T
  JOIN XELPA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  JOIN XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
  JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE )") +
           QString::fromUtf8(especie) + QString::fromUtf8(kNotasDaChave) +
           QStringLiteral("\n ORDER BY N.NOTA_SAIDA, T.DATA_VENCIMENTO");
}

// Builds the start of the queries that compute duplicates without receivables. `duplicata` follows
// the city column directly and so must begin with a comma. The text stops after the joins, which
// lets the caller add more joins before its own WHERE.
QString semTitulos(const char* duplicata) {
    return QString::fromUtf8(kColunasDuplicata).arg(QStringLiteral("C.CIDADE")) +
           QString::fromUtf8(duplicata) + QStringLiteral(R"(
  FROM XELPA_MAT.NOTA_SAIDA N
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA)");
}

// A list of the dataset's columns under a title: (field, caption, width in mm, format).
struct Coluna {
    const char* campo;
    const char* titulo;
    qreal largura;
    const char* formato = "";
};

// The report keeps the address of `dados`, so the dataset must outlive it.
std::unique_ptr<report::Report> lista(db::DataSet& dados, const char* nome, const QString& titulo,
                                      std::initializer_list<Coluna> colunas, qreal alturaLinha = 5) {
    auto r = std::make_unique<report::Report>();
    r->Name = QString::fromLatin1(nome);
    r->Title = titulo;
    r->Font = report::DefaultFont();
    r->DataSet = &dados;
    r->Page.Margins = QMarginsF(10, 10, 10, 10);
    report::Band& cabecalho = r->AddBand(report::BandKind::PageHeader, 16, QStringLiteral("Cabecalho"));
    report::AddLabel(cabecalho, 0, 0, 190, titulo, 12, true).Alignment = Qt::AlignHCenter | Qt::AlignTop;
    report::Band& detalhe = r->AddBand(report::BandKind::Detail, alturaLinha, QStringLiteral("Detalhe"));
    qreal x = 0;
    // Caption and field share the same x, and each column starts 1 mm after the previous one ends.
    // The widths 22, 22, 95, 22 and 24 of the voucher start at 0, 23, 46, 142 and 165 and end at
    // 189, inside the 190 of the title. Check this sum when widening a column.
    for (const Coluna& c : colunas) {
        report::AddLabel(cabecalho, x, 10, c.largura, QString::fromUtf8(c.titulo), 8, true);
        report::AddDBText(detalhe, x, 0.5, c.largura, QString::fromLatin1(c.campo), 8, false,
                          QString::fromLatin1(c.formato));
        x += c.largura + 1;
    }
    return r;
}

// Parameters are bound before Open, and each key of `valores` must name a parameter of the SQL.
// The caller owns the query, already open.
std::unique_ptr<db::Query> abre(const char* nome, const QString& sql, const QVariantMap& valores = {}) {
    auto q = std::make_unique<db::Query>();
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q->ParamByName(it.key()).SetValue(it.value());
    q->Open();
    return q;
}

} // namespace

std::unique_ptr<db::Query> AbreDocumentosFinanceiros() {
    return abre("Q_Documentos_Financeiros", QString::fromUtf8(kSqlDocumentosFinanceiros));
}

// The order of the tests decides. For "FRIG", marchant 1 gives Marchant even when
// marchantsRomaneio is 3; with marchant 0 and distribuir "N", marchantsRomaneio 3 gives SemTitulo
// and 0 gives MetodoC. For any other line of business the remaining arguments are ignored.
ConsultaDuplicata EscolheConsultaDuplicata(const QString& ramoAtividade, int marchant,
                                           const QString& distribuir, int marchantsRomaneio) {
    const QString ramo = ramoAtividade.trimmed().toUpper();
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP"))
        return ConsultaDuplicata::Impressao;
    if (marchant > 0 || distribuir.trimmed() == QLatin1String("C"))
        return ConsultaDuplicata::Marchant;
    return marchantsRomaneio > 0 ? ConsultaDuplicata::SemTitulo : ConsultaDuplicata::MetodoC;
}

QString SqlDuplicata(ConsultaDuplicata consulta) {
    switch (consulta) {
    case ConsultaDuplicata::Impressao:
        // The city comes from the city table by its code and falls back to the customer's own
        // text. The alias CIDADE keeps the column name the same as in the other variants.
        return titulos("COALESCE((SELECT CI.DESCRICAO FROM XELPA_FIN.CIDADE CI WHERE CI.ID_CIDADE = "
                       "C.CODIGO_CIDADE), C.CIDADE) CIDADE",
                       "EC.TIPO = 'CA' AND ");
    case ConsultaDuplicata::MetodoC:
        return titulos("C.CIDADE", "");
    case ConsultaDuplicata::Marchant:
        // The whole invoice becomes a single duplicate due on the issue date: invoice 1234 gets
        // the number "1234-1".
        return semTitulos(R"(,
       N.NOTA_SAIDA || '-1' NUMERO_DUPLICATA, N.VALOR_TOTAL VALOR_DUPLICATA, N.DATA_EMISSAO DATA_VENCIMENTO)") +
               QStringLiteral("\n WHERE ") + QString::fromUtf8(kNotasDaChave) +
               QStringLiteral("\n ORDER BY N.NOTA_SAIDA");
    case ConsultaDuplicata::SemTitulo:
        // One duplicate is made for each instalment of the order's payment terms, and the
        // partitions restart count and numbering at each invoice. Invoice 500 of 90.00 with terms
        // of 30, 60 and 90 days gives "500-1", "500-2" and "500-3", 30.00 each, due that many days
        // after issue. The joins are inner, so an invoice without an order or instalments gives no
        // row.
        return semTitulos(R"(,
       N.NOTA_SAIDA || '-' || ROW_NUMBER() OVER (PARTITION BY N.SEQUENCIAL_NOTA_SAIDA ORDER BY PC.QUANTIDADE_DIAS)
         NUMERO_DUPLICATA,
       ROUND(N.VALOR_TOTAL / COUNT(*) OVER (PARTITION BY N.SEQUENCIAL_NOTA_SAIDA), 2) VALOR_DUPLICATA,
       N.DATA_EMISSAO + PC.QUANTIDADE_DIAS * INTERVAL '1 day' DATA_VENCIMENTO)") +
               QStringLiteral(R"(
  JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
  JOIN XELPA_VEN.PARCELA_CONDICAO PC ON PC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO
 WHERE )") + QString::fromUtf8(kNotasDaChave) +
               QStringLiteral("\n ORDER BY N.NOTA_SAIDA, PC.QUANTIDADE_DIAS");
    }
    return {};
}

int VerificaMarchant(qint64 sequencialRomaneio) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT COUNT(*) FROM XELPA_VEN.PEDIDO P JOIN XELPA_FIN.REPRESENTANTE R ON "
                       "R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE WHERE P.SEQUENCIAL_ROMANEIO = "
                       ":SEQUENCIAL_ROMANEIO AND R.CODIGO_TIPO_COMISSAO = 3"),
        {{QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencialRomaneio}});
    // COUNT(*) without GROUP BY returns one row even for an unknown load, so the field can be read
    // without an IsEmpty test and gives 0.
    return q->Fields(0).AsInteger();
}

SaidaDuplicata SaidaDoLayout(const QString& layout, const QStringList& rotinas) {
    if (layout.isEmpty())
        return SaidaDuplicata::Nenhuma;
    // PADRAO is tested before the list, so a routine of that name in the setting would not be
    // reached.
    if (layout == QLatin1String("PADRAO"))
        return SaidaDuplicata::Padrao;
    return rotinas.contains(layout, Qt::CaseInsensitive) ? SaidaDuplicata::Rotina
                                                         : SaidaDuplicata::NaoHomologada;
}

QStringList RotinasDuplicata() {
    const QString nomes = os::Settings().ReadString(
        QStringLiteral("Software\\Xelpa\\eDoc\\RotinasDuplicata"),
        QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_SKARVEL;EX_EDOC_IMPRESSAO_DUPLICATA_YSELMOR;"
                       "EX_IMPRESSAO_DUPLICATA_SKARVEL"));
    QStringList rotinas;
    // Names are normalised here: "ex_a ;;EX_B" gives "EX_A" and "EX_B".
    for (const QString& nome : nomes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        rotinas << nome.trimmed().toUpper();
    return rotinas;
}

std::unique_ptr<db::Query> AbreVoucher(qint64 idNotaFiscal) {
    // An item is valued by its weight, or by its quantity when the weight is null or 0: at 2.50 a
    // unit, weight 12.5 gives 31.25, while weight 0 with quantity 4 gives 10.00. A return without
    // items is listed with value 0, and a null VOUCHER_UTILIZADO counts as unused.
    return abre("QVoucher",
                QStringLiteral(R"(SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, C.RAZAO_SOCIAL CLIENTE,
       NE.NOTA_ENTRADA, ROUND(COALESCE((SELECT SUM(COALESCE(NULLIF(I.PESO, 0), I.QUANTIDADE) * I.VALOR_UNITARIO)
                                          FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I
                                         WHERE I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV), 0), 2) VALOR
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE
 WHERE NE.ID_NOTA_FISCAL = :ID_NOTAFISCAL AND B.OPCAO_DEVOLUCAO = 'C'
   AND COALESCE(B.VOUCHER_UTILIZADO, 0) = 0
 ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV)"),
                {{QStringLiteral("ID_NOTAFISCAL"), idNotaFiscal}});
}

std::unique_ptr<report::Report> CriaVoucher(db::DataSet& vouchers) {
    return lista(vouchers, "ppVoucher", QStringLiteral("VOUCHER DE CRÉDITO"),
                 {{"ID_BOLETIM_OCORRENCIA_DEV", "Voucher", 22},
                  {"DATA", "Data", 22, "dd/mm/yyyy"},
                  {"CLIENTE", "Cliente", 95},
                  {"NOTA_ENTRADA", "NF Devolução", 22},
                  {"VALOR", "Valor", 24, "#,0.00"}});
}

std::unique_ptr<db::Query> AbreCanhotosPendentes() {
    // The loads of the key only select the customers; the invoices listed may belong to any load.
    // A null number of days counts as 0, and with 5 days an invoice appears once its exit lies
    // more than five days before the current time. A receipt number of blanks counts as missing,
    // and the COALESCE on SITUACAO keeps invoices whose situation is null.
    return abre("Q_Relatorio",
                QStringLiteral(R"(SELECT S.NOTA_SAIDA, S.SERIE, S.DATA_SAIDA, C.RAZAO_SOCIAL CLIENTE,
       S.VALOR_TOTAL, S.SEQUENCIAL_NOTA_SAIDA
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = S.CODIGO_EMPRESA
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE
 WHERE P.IMPRIME_CANHOTO_PENDENTE_FAT = 1
   AND S.CODIGO_CLIENTE IN (SELECT R.CODIGO_CLIENTE FROM XELPA_MAT.NOTA_SAIDA R
                             WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 14))
   AND COALESCE(S.SITUACAO, ' ') <> 'C'
   AND COALESCE(TRIM(S.NUMERO_CANHOTO), '') = ''
   AND S.DATA_SAIDA < LOCALTIMESTAMP - MAKE_INTERVAL(days => CAST(COALESCE(P.CANHOTO_PENDENTE_DIAS, 0) AS integer))
 ORDER BY C.RAZAO_SOCIAL, S.DATA_SAIDA, S.NOTA_SAIDA)"));
}

std::unique_ptr<report::Report> CriaCanhotosPendentes(db::DataSet& pendentes) {
    return lista(pendentes, "ppRelatorio", QStringLiteral("CANHOTOS PENDENTES"),
                 {{"CLIENTE", "Cliente", 95},
                  {"NOTA_SAIDA", "Nota", 22},
                  {"SERIE", "Série", 12},
                  {"DATA_SAIDA", "Saída", 22, "dd/mm/yyyy"},
                  {"VALOR_TOTAL", "Valor", 30, "#,0.00"}});
}

std::unique_ptr<db::Query> AbreValePallet(qint64 idNotaFiscal) {
    // The cross join repeats each row once per copy, and ORDEM keeps the copies in sequence.
    // CONTROLE_PALLET is an inner join: an order without a pallet record prints nothing, and one
    // with two records gives eight rows.
    return abre("Q_ValePallet",
                QStringLiteral(R"(SELECT V.VIA, S.NOTA_SAIDA, CP.QUANTIDADE_PALLET, C.RAZAO_SOCIAL CLIENTE,
       E.RAZAO_SOCIAL EMPRESA, T.RAZAO_SOCIAL TRANSPORTADORA, R.DATA_EMBARQUE
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
  JOIN XELPA_VEN.CONTROLE_PALLET CP ON CP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE
  LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = S.CODIGO_EMPRESA
  LEFT JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
  LEFT JOIN XELPA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
 CROSS JOIN (VALUES (1, '1º Via: Cliente'), (2, '2º Via: Cliente'), (3, '1º Via: Transportadora'),
                    (4, '2º Via: Transportadora')) V(ORDEM, VIA)
 WHERE S.ID_NOTA_FISCAL = :P_ID_NOTA_FISCAL AND COALESCE(N.SITUACAO, ' ') <> 'C'
 ORDER BY S.SEQUENCIAL_NOTA_SAIDA, V.ORDEM)"),
                {{QStringLiteral("P_ID_NOTA_FISCAL"), idNotaFiscal}});
}

std::unique_ptr<report::Report> CriaValePallet(db::DataSet& vale) {
    // Field names must match the query's column aliases. The final 12 makes the rows taller than
    // the default of 5.
    return lista(vale, "ValePallet", QStringLiteral("VALE PALLET"),
                 {{"VIA", "Via", 36},
                  {"NOTA_SAIDA", "Nota", 16},
                  {"CLIENTE", "Cliente", 46},
                  {"TRANSPORTADORA", "Transportadora", 40},
                  {"DATA_EMBARQUE", "Embarque", 18, "dd/mm/yyyy"},
                  {"QUANTIDADE_PALLET", "Pallets", 16, "#,0"}},
                 12);
}

} // namespace edocs::faturamento
