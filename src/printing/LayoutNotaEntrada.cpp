/*
 * Holds what the invoice layouts share: the document's life on the printer, the SQL for header,
 * payables and items, the formatting of values, and the checks and steps around a print. A layout
 * builds its SQL here, opens it with AbreComChave, fills the page while a DocumentoImpressao is
 * alive and ends with EntregaEMarca, which marks the invoice only after the document was
 * delivered. Checks that fail show a message and leave through ui::Abort, so they return nothing
 * to test. DespachaPorEmpresa stands before all this and picks a company's own print routine.
 */
#include "LayoutNotaEntrada.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace printing {

// Opening belongs to construction, so the page must be configured before the object is created, as
// the layouts do with ConfiguraPagina.
DocumentoImpressao::DocumentoImpressao(pageprinter::ImpressoraPaginas& impressora)
    : m_impressora(impressora) {
    m_impressora.Abrir();
}

// Covers every way out without Fecha, early returns and exceptions alike: a half-filled document
// is thrown away and not delivered.
DocumentoImpressao::~DocumentoImpressao() {
    if (!m_fechado)
        m_impressora.Descartar();
}

bool DocumentoImpressao::Fecha() {
    // Set before Fechar, so that the destructor does not discard the document a second way if
    // Fechar throws.
    m_fechado = true;
    return m_impressora.Fechar();
}

// Builds one query for both kinds of party. Whichever joins are chosen, the party's row is called
// E and its columns keep the _FORNECEDOR names, so with Parte::Cliente those names carry the
// client's data. Company, category and party are inner joins: if one is missing, the query gives
// no row, which layouts see as Eof. Property, carrier and operation are left joins and may be
// absent.
QString SqlCabecalho(const QString& tag, Parte parte) {
    const bool cliente = parte == Parte::Cliente;
    QString sql = QStringLiteral("SELECT %1\n").arg(tag);
    sql += QStringLiteral(
        R"(       NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,
       NE.ESPECIE, NE.SERIE,
       TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, TO_CHAR(NE.DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA,
)");
    // This is the clock at the time of the query, not a stored value, and the supplier's variant
    // has no such column.
    if (cliente)
        sql += QStringLiteral("       TO_CHAR(CLOCK_TIMESTAMP(), 'HH24:MI:SS') HORA_ENTRADA,\n");
    // The property's values win field by field, so a property without a district shows the party's
    // district. The plate comes from the carrier, then from the invoice, then falls back to 'DVS'.
    // TIPO_FRETE is 1 only for the carrier 'PROPRIO'; without a carrier the comparison is not true
    // and gives 2.
    sql += QStringLiteral(
        R"(       NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL, NE.FRETE, NE.OBSERVACOES, NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO,
       NE.DESCONTOS DESCONTO,
       E.TIPO_ENTIDADE TIPO_PESSOA, E.ID_ENTIDADE,
       TO_CHAR(E.CODIGO_ENTIDADE, '00000000') || ' - ' || E.NOME RAZAO_SOCIAL_FORNECEDOR,
       TRANSLATE(E.CPF_CNPJ, '.-/', '') CGC_FORNECEDOR,
       COALESCE(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO) IE_FORNECEDOR,
       COALESCE(PR.DESCRICAO, CONCAT(E.ENDERECO, ' ', E.NUMERO)) ENDERECO_FORNECEDOR,
       COALESCE(PR.BAIRRO, E.BAIRRO) BAIRRO_FORNECEDOR, COALESCE(PR.CEP, E.CEP) CEP_FORNECEDOR,
       COALESCE(C.DESCRICAO, E.CIDADE) CIDADE_FORNECEDOR, COALESCE(C.UF, E.UF) UF_FORNECEDOR,
       E.FONE FONE_FORNECEDOR, E.REGIME_ESPECIAL,
       EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,
       SUBSTR(CAT.DESCRICAO, 1, 40) NOME_CATEGORIA, CAT.FRETE EH_FRETE,
       COALESCE(T.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,
       T.CGC CGC_TRANSPORTADORA, T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,
       CONCAT(T.ENDERECO, ' ', T.NUMERO) ENDERECO_TRANSPORTADORA,
       T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA, T.UF UF_TRANSPORTADORA,
       (SELECT SUM(I.QUANTIDADE_UND) FROM XELPA_MAT.ITEM_ENTRADA I
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,
       COALESCE(T.PLACA_VEICULO, COALESCE(NE.PLACA_VEICULO, 'DVS')) PLACA_CAMINHAO,
       NE.ESPECIE_VOLUMES, NE.PESO_BRUTO, NE.PESO_LIQUIDO,
       CASE WHEN T.RAZAO_SOCIAL = 'PROPRIO' THEN 1 ELSE 2 END TIPO_FRETE,
       XELPA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,
       NAT.NOME DESCRICAO_NATUREZA_OPERACAO,
       XELPA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_CALCULO_ICMS,
       XELPA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,
       XELPA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI
  FROM XELPA_MAT.NOTA_ENTRADA NE
  JOIN XELPA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NE.CODIGO_EMPRESA
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
)");
    sql += cliente ? QStringLiteral("  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE\n"
                                    "  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE\n")
                   : QStringLiteral(
                         "  JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
                         "  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n");
    sql += QStringLiteral(
        R"(  LEFT JOIN XELPA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL
  LEFT JOIN XELPA_FIN.CEP CEP ON CEP.CEP = PR.CEP
  LEFT JOIN XELPA_FIN.CIDADE C ON C.ID_CIDADE = CEP.CODIGO_CIDADE
  LEFT JOIN XELPA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NAT
         ON NAT.CODIGO_NATUREZA_OPERACAO = XELPA_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)");
    return sql;
}

// Sorted by due date, so a layout with room for two payables shows the two that fall due first.
// Only titles of species 'TIT' count, and the key at the end settles ties the same way on each
// print.
QString SqlTitulos() {
    return QStringLiteral(
        R"(SELECT TP.NUMERO_TITULO, TO_CHAR(TP.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO, TP.VALOR
  FROM XELPA_FIN.TITULO_PAGAR TP
  JOIN XELPA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
 WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND ET.CODIGO_ESPECIE = 'TIT'
 ORDER BY TP.DATA_VENCIMENTO, TP.NUMERO_TITULO, TP.SEQUENCIAL_TITULO_PAGAR)");
}

QString SqlItens(const QString& tag, OpcoesItens opcoes) {
    // A material with several products takes its first product's classification, so no item is
    // listed twice.
    const QString classificacao =
        opcoes.classificacaoDoProduto
            ? QStringLiteral(
                  "  LEFT JOIN LATERAL (SELECT P.ID_CLASSIFICACAO_FISCAL FROM XELPA_VEN.PRODUTO P\n"
                  "              WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                  "              ORDER BY P.SEQUENCIAL_PRODUTO LIMIT 1) P ON TRUE\n"
                  "  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = "
                  "P.ID_CLASSIFICACAO_FISCAL")
            : QStringLiteral("  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = "
                             "M.ID_CLASSIFICACAO_FISCAL");
    // One arg call fills all four places, by number and not by position, so %4 may stand before
    // %3. The text for %4 brings its own leading comma, because it ends the column list and may be
    // empty; its window count repeats the number of items on each row. Both classification joins
    // are left joins, so an item without a classification is still listed.
    return QStringLiteral(R"(SELECT %1
       I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.%2 VALOR_UNITARIO, I.VALOR_TOTAL, I.CODIGO_MATERIAL,
       COALESCE(NULLIF(I.DETALHES, ''), M.NOME) DESCRICAO, C.CODIGO_NCM, C.CODIGO_CLASSIFICACAO,
       I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS%4
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
%3
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)")
        .arg(tag,
             opcoes.valorUnitarioGuardado ? QStringLiteral("VALOR_UNITARIO")
                                          : QStringLiteral("VALOR_UNITARIO_ITEM"),
             classificacao,
             opcoes.quantidadeDeItens ? QStringLiteral(", COUNT(1) OVER() QTD_ITENS") : QString());
}

// Binds this one parameter and no other, so the SQL passed in may use only
// :SEQUENCIAL_NOTA_ENTRADA. The caller owns the query and must keep it alive while reading its
// fields.
std::unique_ptr<db::Query> AbreComChave(const QString& sql, core::Chave sequencial) {
    return xelpa::AbreConsulta(sql, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()}});
}

// Pads with zeros: 123 becomes 000123. A null number turns into an empty text, is read as 0 and
// gives 000000.
QString NumeroNota(const QVariant& numero) {
    return text::FormatFloat(
        QStringLiteral("000000"),
        core::Decimal::FromString(numero.toString().isEmpty() ? QStringLiteral("0") : numero.toString()));
}

QString Dinheiro(const core::Decimal& valor) {
    return text::FormatFloat(QStringLiteral("###,###,##0.00"), valor);
}

QString DinheiroDireita(const core::Decimal& valor, int largura) {
    return xelpa::AlinhaDireita(Dinheiro(valor), largura);
}

QString MascaraDireita(const QString& mascara, const core::Decimal& valor, int largura) {
    return xelpa::AlinhaDireita(text::FormatFloat(mascara, valor), largura);
}

// A null stays blank here, while a stored zero is printed.
QString NumeroSimples(const db::Field& campo) {
    return campo.IsNull() ? QString() : text::DecimalToStrBR(campo.AsBCD());
}

QString Quantidade(const core::Decimal& quantidade) {
    return text::FormatFloat(QStringLiteral("00#.###"), quantidade);
}

QString Aliquota(const core::Decimal& aliquota) {
    return text::FormatFloat(QStringLiteral("#0.0"), aliquota);
}

// Zero and negative values give an empty text. The format is passed as a function such as
// Dinheiro, Quantidade or Aliquota, and is called only for positive values.
QString SePositivo(const core::Decimal& valor, QString (*formato)(const core::Decimal&)) {
    return valor.Sign() > 0 ? formato(valor) : QString();
}

// Expects digits without punctuation, as the length alone decides: 11122233344 gives
// 111.222.333-44 and 11222333000144 gives 11.222.333/0001-44. A CPF that is already punctuated has
// 14 characters and would be split as a CNPJ. The positions in trecho count from 1.
QString MascaraCpfCnpj(const QString& documento) {
    auto trecho = [&](int inicio, int n) {
        return documento.mid(inicio - 1, n);
    };
    if (documento.size() > 11)
        return trecho(1, 2) + u'.' + trecho(3, 3) + u'.' + trecho(6, 3) + u'/' + trecho(9, 4) + u'-' +
               trecho(13, 2);
    return trecho(1, 3) + u'.' + trecho(4, 3) + u'.' + trecho(7, 3) + u'-' + trecho(10, 2);
}

QString Corta(const QString& texto, int n) {
    return texto.left(n);
}

// With pieces of 80 and a limit of 3, a text of 200 characters gives 80, 80 and 40; from 240 on
// the rest is dropped. Empty pieces are left out, so the list can be shorter than pecas and
// callers must go by its size.
QStringList PecasObservacao(const QString& observacoes, int tamanho, int pecas) {
    const QString junto = xelpa::JuntaLinhas(observacoes);
    QStringList out;
    for (int i = 0; i < pecas; ++i) {
        const QString peca = junto.mid(i * tamanho, tamanho);
        if (!peca.isEmpty())
            out << peca;
    }
    return out;
}

// Returns the last line used, so the caller can go on below it; without payables that is the line
// passed in.
int ImprimeTitulosEmLinha(pageprinter::ImpressoraPaginas& impressora, db::Query& titulos, int linha,
                          int limite) {
    int coluna = 1;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        const QString texto =
            titulos.FieldByName(QStringLiteral("numero_titulo")).AsString() + QStringLiteral("  ") +
            titulos.FieldByName(QStringLiteral("data_vencimento")).AsString() + QStringLiteral("  ") +
            Dinheiro(titulos.FieldByName(QStringLiteral("valor")).AsBCD());
        // A payable that would pass the limit starts the next line.
        if (coluna + texto.size() > limite) {
            ++linha;
            coluna = 1;
        }
        impressora.Imp(linha, coluna, texto);
        // Leaves nine blanks between payables. With texts of 25 characters and a limit of 80 they
        // start at columns 1 and 35; the third would start at 69 and end past the limit (69 + 25 =
        // 94), so it opens the next line.
        coluna += texto.size() + 9;
    }
    return linha;
}

// The limit itself is allowed: with 13, a count of 13 passes and 14 stops the print.
void VerificaLimiteItens(int contados, int limite) {
    if (contados <= limite)
        return;
    ui::MessageDlg(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mtInformation, ui::mbOK);
    ui::Abort();
}

void SetupOuAborta(pageprinter::ImpressoraPaginas& impressora) {
    if (!impressora.Setup())
        ui::Abort();
}

// Tag on the printer object remembers that the set-up was accepted, so several prints on the same
// object ask once. It is set after the dialog, not before, so a refused set-up does not count as
// done.
void SetupUmaVez(pageprinter::ImpressoraPaginas& impressora) {
    if (impressora.Tag != 0)
        return;
    SetupOuAborta(impressora);
    impressora.Tag = 1;
}

// The query looks for the problem, so an empty result means that printing may go on. The invoice's
// own carrier is checked first, and the given one only stands in when the invoice has none; a row
// comes back when the carrier so chosen is not registered.
void VerificaTransportadora(core::Chave sequencial, core::Chave transportadora) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT NE.NOTA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA NE\n"
                       " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                       "   AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.TRANSPORTADORA T\n"
                       "                    WHERE T.SEQUENCIAL_TRANSPORTADORA =\n"
                       "                          COALESCE(NE.SEQUENCIAL_TRANSPORTADORA, :TRANSPORTADORA))"),
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()},
         {QStringLiteral("TRANSPORTADORA"), transportadora.valor()}});
    if (q->Eof())
        return;
    ui::MessageDlg(QStringLiteral("A nota %1 não possui transportadora e não há transportadora de código %2 "
                                  "cadastrada. Informe a transportadora da nota para imprimi-la.")
                       .arg(q->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString())
                       .arg(transportadora.valor()),
                   ui::mtWarning, ui::mbOK);
    ui::Abort();
}

// The 'I' is what tells a later print that the invoice has already been printed. The number is not
// touched here.
void MarcaImpressa(core::Chave sequencial, const QString& tag) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(QStringLiteral("UPDATE %1 XELPA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I'\n"
                                         " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                              .arg(tag),
                          {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()}});
    });
}

// The order matters: marking first would leave an invoice marked as printed when its delivery
// fails.
void EntregaEMarca(DocumentoImpressao& documento, core::Chave sequencial, const QString& tag) {
    if (documento.Fecha())
        MarcaImpressa(sequencial, tag);
}

// Both labels have the same length, trailing blanks included, so the amounts line up when printed
// from the same column.
const QString TotalTransportado::kATransportar = QStringLiteral("A TRANSPORTAR....           ");
const QString TotalTransportado::kDeTransporte = QStringLiteral("DE TRANSPORTE....           ");

TotalTransportado::TotalTransportado(QString rotuloATransportar, QString rotuloDeTransporte, QString mascara)
    : m_aTransportar(std::move(rotuloATransportar))
    , m_deTransporte(std::move(rotuloDeTransporte))
    , m_mascara(std::move(mascara)) {}

// Prints the running total without changing it, so the same amount can close one page and open the
// next.
void TotalTransportado::ImprimeATransportar(pageprinter::ImpressoraPaginas& impressora, int linha,
                                            int coluna) const {
    impressora.Imp(linha, coluna, m_aTransportar + text::FormatFloat(m_mascara, m_total));
}

void TotalTransportado::ImprimeDeTransporte(pageprinter::ImpressoraPaginas& impressora, int linha,
                                            int coluna) const {
    impressora.Imp(linha, coluna, m_deTransporte + text::FormatFloat(m_mascara, m_total));
}

QVariant EmpresaDaNota(core::Chave sequencial, LeituraEmpresa leitura) {
    // The lambda returns the value as a copy, which outlives the query that is destroyed at the
    // end of the statement.
    auto le = [&] {
        return xelpa::AbreConsulta(QStringLiteral("SELECT CODIGO_EMPRESA FROM XELPA_MAT.NOTA_ENTRADA "
                                                  "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA"),
                                   {{QStringLiteral("NOTA_ENTRADA"), sequencial.valor()}})
            ->FieldByName(QStringLiteral("CODIGO_EMPRESA"))
            .Value();
    };
    if (leitura == LeituraEmpresa::Direta)
        return le();
    // Database errors become a message and an invalid value, which DespachaPorEmpresa takes as
    // nothing to print; other exceptions pass through. With LeituraEmpresa::Direta the database
    // error reaches the caller as well.
    try {
        return le();
    } catch (const db::DatabaseError&) {
        ui::MessageBox(QStringLiteral("Nota Fiscal não encontrada para impressão."), ui::kCaptionAdvertencia,
                       ui::MB_OK | ui::MB_ICONWARNING);
        return {};
    }
}

void DespachaPorEmpresa(QObject* dono, pageprinter::ImpressoraPaginas& impressora, core::Chave sequencial,
                        const std::map<int, RotinaImpressao>& rotinas, LeituraEmpresa leitura) {
    const QVariant empresa = EmpresaDaNota(sequencial, leitura);
    // A null would become 0 in toInt and could then match an entry for company 0.
    if (!empresa.isValid() || empresa.isNull())
        return;
    const auto it = rotinas.find(empresa.toInt());
    if (it == rotinas.end())
        return;
    it->second(dono, impressora, sequencial);
    // Reached only after a company's own routine has printed. It stops the caller from going on to
    // its general layout, while a company without an entry returns normally above and lets the
    // caller continue.
    ui::Abort();
}

} // namespace printing
