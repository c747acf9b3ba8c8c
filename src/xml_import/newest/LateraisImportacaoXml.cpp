/*
 * Runs the side searches of an invoice import and keeps what they choose. The search handlers that
 * fill state build a PesquisaXml, pass it to escolhe, read the chosen record again from the
 * database and then append it to a memory row set or store it in the contract fields. Supplier,
 * company and entity come from the import port at the moment of use. The expense contract has an
 * order: a contract needs a supplier, and an instalment needs a contract. The handlers count on
 * Recusa ending the call, so state that must go is cleared before it.
 */
#include "xml_import/newest/LateraisImportacaoXml.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/shared/PesquisasXml.h"

namespace xml_import {
namespace {

// A money value as the searches show it: thousands separated, two decimals.
QString Moeda(const char* coluna) {
    // translate swaps both separators in one pass, which two replaces in a row could not do:
    // to_char gives 1,234.50 and the result is 1.234,50. The result is text for display; comparing
    // or adding needs the raw column.
    return QStringLiteral("translate(to_char(%1, 'FM999,999,999,990.00'), ',.', '.,')")
        .arg(QLatin1String(coluna));
}

// The contract's payables still open: not written off, taken by no other invoice.
const char* const kParcelasAbertas = R"(
  FROM XELPA_FIN.TITULO_PAGAR TP
 WHERE TP.ID_CONTRATO = %1 AND TP.DATA_BAIXA IS NULL
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
                      AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM TP.SEQUENCIAL_NOTA_ENTRADA))";

// The fragment has FROM and WHERE but no column list or order, so a caller puts its SELECT in
// front and may append AND or ORDER BY. The argument goes into the SQL as written: a column such
// as C.ID_CONTRATO ties a subquery to the outer row, a parameter name such as :ID_CONTRATO needs
// its value bound. IS DISTINCT FROM also compares nulls: a payable without an invoice of its own
// drops out once an invoice points at it, while a payable's own invoice does not exclude it.
QString Abertas(const char* contrato) {
    return QString::fromUtf8(kParcelasAbertas).arg(QLatin1String(contrato));
}

const QString kFornecedor = QStringLiteral("É necessário informar o fornecedor!");

} // namespace

LateraisImportacaoXml::LateraisImportacaoXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas,
                                             GradeItensXml& itens, const xelpa::ContextoRegras& contexto)
    : m_importacao(importacao)
    , m_linhas(linhas)
    , m_itens(itens)
    , m_contexto(contexto) {}

core::Chave LateraisImportacaoXml::fornecedor() const {
    return m_importacao.Parte().codigoFornecedor;
}

// An empty string stands for each way of choosing nothing: no dialog set, an invalid or null
// answer, or blanks only. Callers therefore need just one isEmpty test before they change state.
QString LateraisImportacaoXml::escolhe(const PesquisaXml& p) {
    const auto& dialogo = m_itens.escolhe;
    if (!dialogo)
        return {};
    const QVariant v = dialogo(p);
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

// ------------------------------------------------------------------ occurrence reports

void LateraisImportacaoXml::btnAdicionaBOClick() {
    {
        auto q =
            xelpa::AbreConsulta(QStringLiteral("SELECT CODIGO_CLIENTE, CGC FROM XELPA_FIN.CLIENTE WHERE "
                                               "ID_ENTIDADE = :ID_ENTIDADE"),
                                {{QStringLiteral("ID_ENTIDADE"), m_importacao.Parte().idEntidade.valor()}});
        if (q->Eof()) {
            // The pair is emptied first so that a refusal leaves no customer from an earlier
            // search. Recusa has to end the call here, because the lines below read a row that
            // does not exist at Eof.
            ClienteBOCodigo = core::Chave();
            ClienteBOCnpj.clear();
            m_contexto.Recusa(QStringLiteral("Cliente não encontrado! "), ui::mtWarning);
        }
        ClienteBOCodigo = q->Fields(0).AsChave();
        ClienteBOCnpj = q->Fields(1).AsString();
    }
    // Offers reports whose entry invoice is null or 0 and whose operation is not 'R'; without
    // COALESCE the null ones would fail the comparison and vanish. The last condition takes the
    // customer's own reports and those of customers whose CGC_MATRIZ equals its CGC.
    PesquisaXml p;
    p.sql = QStringLiteral(R"(/*PRG #1754*/
SELECT B.ID_BOLETIM_OCORRENCIA_DEV AS "Número", B.DATA AS "Data", B.SEQUENCIAL_PEDIDO AS "Pedido",
       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END AS "Efetuar Devolução Física",
       C.CODIGO_CLIENTE AS "Código", C.RAZAO_SOCIAL AS "Cliente"
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE
 WHERE COALESCE(B.NOTA_ENTRADA, 0) = 0 AND COALESCE(B.OPERACAO, ' ') <> 'R'
   AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (C.CODIGO_CLIENTE = :CODIGO_CLIENTE OR C.CGC_MATRIZ = :CGC))");
    p.valores = {{QStringLiteral("CODIGO_EMPRESA"), m_importacao.Empresa().valor()},
                 {QStringLiteral("CODIGO_CLIENTE"), ClienteBOCodigo.valor()},
                 {QStringLiteral("CGC"), ClienteBOCnpj}};
    p.campoPadrao = 1;
    p.operador = 1;
    const QString escolhido = escolhe(p);
    if (escolhido.isEmpty())
        return;
    // Reads the chosen report again together with its items. Items marked 'R' are left out, so a
    // report with no others ends in the refusal below. The LEFT JOIN keeps a report whose order
    // has no outgoing invoice; its NF is then null.
    auto itens = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,
       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END AS DESC_RECEPCAO_FISICA,
       S.NOTA_SAIDA AS NF,
       CASE I.OPERACAO WHEN 'I' THEN 'Integral' WHEN 'P' THEN 'Parcial' END AS TIPO_DEVOLUCAO
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
  LEFT JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
 WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID AND COALESCE(I.OPERACAO, ' ') <> 'R'
 ORDER BY I.SEQUENCIAL_ITEM_PEDIDO)"),
                                     {{QStringLiteral("ID"), ChaveDoCampo(escolhido).valor()}});
    if (itens->Eof())
        m_contexto.Recusa(
            QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este "
                           "B.O. "),
            ui::mtWarning);
    db::MemDataSet& bo = m_linhas.RxMemoryBO;
    bo.Append();
    // Copies the first row only, by item order: if item 1 is 'P' and item 2 is 'I', the stored
    // type is Parcial. Each name must exist both as a column of the query above and as a field of
    // RxMemoryBO.
    for (const char* campo : {"ID_BOLETIM_OCORRENCIA_DEV", "DATA", "SEQUENCIAL_PEDIDO",
                              "DESC_RECEPCAO_FISICA", "NF", "TIPO_DEVOLUCAO"})
        bo.FieldByName(QLatin1String(campo)).SetValue(itens->FieldByName(QLatin1String(campo)).Value());
    bo.Post();
}

void LateraisImportacaoXml::btnExcluiBOClick() {
    // The empty test comes first, so the user is not asked to confirm when there is no row to
    // delete.
    if (!m_linhas.RxMemoryBO.IsEmpty() &&
        m_contexto.Pergunta(QStringLiteral("Confirma exclusão do registro selecionado?")))
        m_linhas.RxMemoryBO.Delete();
}

// ------------------------------------------------------------------ cattle purchase orders

void LateraisImportacaoXml::btnAdicionaOcAnimaisClick() {
    // The statement stops inside its WHERE clause on purpose: the search adds an ORDER BY and the
    // second read adds an AND condition. VALOR_TOTAL is selected twice, as formatted text for the
    // dialog and raw for the stored row.
    const QString sql = QStringLiteral(R"(
SELECT O.ID_ORDEM_COMPRA_GADO AS "Número", %1 AS "Valor", P.ID_PECUARISTA AS "Código",
       E.NOME AS "Pecuarista", R.DESCRICAO AS "Propriedade", O.VALOR_TOTAL
  FROM XELPA_PEC.ORDEM_COMPRA_GADO O
  JOIN XELPA_PEC.PROPRIEDADE_RURAL R ON R.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  JOIN XELPA_PEC.PECUARISTA P ON P.ID_PECUARISTA = R.ID_PECUARISTA
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
 WHERE O.VALOR_TOTAL > 0)")
                            .arg(Moeda("O.VALOR_TOTAL"));
    PesquisaXml p;
    p.sql = sql + QStringLiteral("\n ORDER BY O.DATA_EMISSAO DESC");
    p.campoPadrao = 4;
    p.operador = 1;
    const QString escolhido = escolhe(p);
    if (escolhido.isEmpty())
        return;
    auto q = xelpa::AbreConsulta(sql + QStringLiteral(" AND O.ID_ORDEM_COMPRA_GADO = :ID"),
                                 {{QStringLiteral("ID"), ChaveDoCampo(escolhido).valor()}});
    if (q->Eof())
        return;
    // Takes the amount from the raw column, since the "Valor" column is already formatted text.
    // The row set's two entry-invoice fields are not filled here.
    db::MemDataSet& oc = m_linhas.RxMemoryOcAnimais;
    oc.Append();
    oc.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).SetValue(q->Fields(0).Value());
    oc.FieldByName(QStringLiteral("PECUARISTA"))
        .SetAsString(q->FieldByName(QStringLiteral("Pecuarista")).AsString());
    oc.FieldByName(QStringLiteral("PROPRIEDADE"))
        .SetAsString(q->FieldByName(QStringLiteral("Propriedade")).AsString());
    oc.FieldByName(QStringLiteral("VALOR_TOTAL"))
        .SetAsBCD(q->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
    oc.Post();
}

void LateraisImportacaoXml::btnExcluiOcAnimaisClick() {
    if (!m_linhas.RxMemoryOcAnimais.IsEmpty() &&
        m_contexto.Pergunta(QStringLiteral("Confirma exclusão do registro selecionado?")))
        m_linhas.RxMemoryOcAnimais.Delete();
}

// ------------------------------------------------------------------ expense contract

core::Chave LateraisImportacaoXml::numeroContrato() const {
    return ChaveDoCampo(contrato.contrato);
}

// Resets the five fields of the contract group only; NumeroTitulo and SeqTituloPagar keep their
// values unless Limpa is called.
void LateraisImportacaoXml::limpaContrato() {
    contrato = ContratoXml();
}

void LateraisImportacaoXml::Limpa() {
    limpaContrato();
    NumeroTitulo.clear();
    SeqTituloPagar = core::Chave();
}

// The lateral sum gives one row per contract, and it is null when nothing is open, so PENDENTE > 0
// drops contracts without open payables. Open payables of 100.00 and 250.50 show as 350,50. Both
// placeholders are filled in one arg call, so the inserted SQL is not scanned again for markers.
PesquisaXml LateraisImportacaoXml::PesquisaContratos(core::Chave fornecedor) {
    PesquisaXml p;
    p.sql = QStringLiteral(R"(
SELECT C.ID_CONTRATO AS "Contrato", C.DESCRICAO AS "Descrição", T.ID_TIPO_CONTRATO AS "Tipo",
       T.DESCRICAO AS "Descrição Tipo", %1 AS "Valor Pendente"
  FROM XELPA_FIN.CONTRATO C
  LEFT JOIN XELPA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO
  JOIN LATERAL (SELECT SUM(TP.VALOR) AS PENDENTE %2) P ON TRUE
 WHERE P.PENDENTE > 0 AND C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR
 ORDER BY C.ID_CONTRATO)")
                .arg(Moeda("P.PENDENTE"), Abertas("C.ID_CONTRATO"));
    p.valores = {{QStringLiteral("CODIGO_FORNECEDOR"), ChaveComoNumero(fornecedor)}};
    p.campoPadrao = 1;
    p.operador = 1;
    return p;
}

// The second placeholder brings the FROM and WHERE, which is why the column list is followed
// directly by the order. Here the contract is a bound parameter, not a column, because no outer
// query supplies it. The latest due dates come first.
PesquisaXml LateraisImportacaoXml::PesquisaParcelas(core::Chave contrato) {
    PesquisaXml p;
    p.sql = QStringLiteral(R"(
SELECT TP.SEQUENCIAL_TITULO_PAGAR AS "Sequencial", TP.NUMERO_TITULO AS "Número Título",
       TP.DATA_VENCIMENTO AS "Data Vencimento", %1 AS "Valor" %2
 ORDER BY TP.DATA_VENCIMENTO DESC)")
                .arg(Moeda("TP.VALOR"), Abertas(":ID_CONTRATO"));
    p.valores = {{QStringLiteral("ID_CONTRATO"), contrato.valor()}};
    p.campoPadrao = 2;
    p.operador = 1;
    return p;
}

void LateraisImportacaoXml::btnContratoClick() {
    if (!(fornecedor().valor() > 0)) {
        limpaContrato();
        m_contexto.Recusa(kFornecedor, ui::mtWarning);
    }
    const QString escolhido = escolhe(PesquisaContratos(fornecedor()));
    if (escolhido.isEmpty())
        return;
    contrato.contrato = escolhido;
    // The dialog returns only the number, so the exit handler is run as if it had been typed, to
    // fill the description.
    edtContratoExit();
}

void LateraisImportacaoXml::edtContratoExit() {
    // An empty or non-numeric contract just clears the group, without a message; a missing
    // supplier is refused only once a contract number is present.
    if (!(numeroContrato().valor() > 0)) {
        limpaContrato();
        return;
    }
    if (!(fornecedor().valor() > 0)) {
        limpaContrato();
        m_contexto.Recusa(kFornecedor, ui::mtWarning);
    }
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT C.DESCRICAO FROM XELPA_FIN.CONTRATO C WHERE C.ID_CONTRATO = :ID_CONTRATO AND "
                       "(SELECT SUM(TP.VALOR) %1) > 0")
            .arg(Abertas("C.ID_CONTRATO")),
        {{QStringLiteral("ID_CONTRATO"), numeroContrato().valor()}});
    // A contract that is unknown or has no positive open balance gets an empty description, while
    // the number entered stays.
    contrato.descricao = q->Eof() ? QString() : q->Fields(0).AsString();
}

void LateraisImportacaoXml::btnParcelaClick() {
    if (!(numeroContrato().valor() > 0)) {
        SeqTituloPagar = core::Chave();
        m_contexto.Recusa(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"),
                          ui::mtWarning);
    }
    const QString escolhido = escolhe(PesquisaParcelas(numeroContrato()));
    if (escolhido.isEmpty())
        return;
    SeqTituloPagar = ChaveDoCampo(escolhido);
    auto q = xelpa::AbreConsulta(QStringLiteral("SELECT NUMERO_TITULO FROM XELPA_FIN.TITULO_PAGAR WHERE "
                                                "SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"),
                                 {{QStringLiteral("SEQUENCIAL"), SeqTituloPagar.valor()}});
    NumeroTitulo = q->Eof() ? QString() : q->Fields(0).AsString();
    // The number must be stored before the call below, because edtParcelaExit reads it from
    // contrato.parcela to fill the due date and value.
    contrato.parcela = NumeroTitulo;
    edtParcelaExit();
}

void LateraisImportacaoXml::edtParcelaExit() {
    if (contrato.parcela.trimmed().isEmpty()) {
        NumeroTitulo.clear();
        contrato.valor.clear();
        return;
    }
    if (!(numeroContrato().valor() > 0)) {
        NumeroTitulo.clear();
        contrato.valor.clear();
        m_contexto.Recusa(QStringLiteral("É necessário informar o contrato!"), ui::mtWarning);
    }
    // Searches by title number among the contract's open payables. Several may share a number; the
    // order makes the earliest due date win, so with 10 May and 10 June the May one is taken.
    auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT TP.DATA_VENCIMENTO, TP.NUMERO_TITULO, TP.VALOR %1 AND "
                                           "TP.NUMERO_TITULO = :NUMERO_TITULO ORDER BY TP.DATA_VENCIMENTO")
                                .arg(Abertas(":ID_CONTRATO")),
                            {{QStringLiteral("ID_CONTRATO"), numeroContrato().valor()},
                             {QStringLiteral("NUMERO_TITULO"), contrato.parcela.trimmed()}});
    if (q->Eof())
        return;
    contrato.vencimento = q->Fields(0).AsDate();
    NumeroTitulo = q->Fields(1).AsString();
    contrato.valor = text::FormatFloat(QStringLiteral(",0.00"), q->Fields(2).AsBCD());
}

// The comparison is strict: with a due date of 10 March, an entry on 10 March passes and one on 11
// March is refused. Without a contract category, or with either date invalid, nothing is checked.
void LateraisImportacaoXml::edtDataVencimentoExit(const QDate& dataEntrada, bool contratoDespesa) {
    if (contratoDespesa && contrato.vencimento.isValid() && dataEntrada.isValid() &&
        contrato.vencimento < dataEntrada)
        m_contexto.Recusa(
            QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento "
                           "da parcela do título do contrato!"),
            ui::mtWarning);
}

// ------------------------------------------------------------------ entry category

std::optional<QString> LateraisImportacaoXml::b_PesquisaClick() {
    // Returns nullopt rather than an empty code, so the caller can leave its current category
    // untouched when nothing was chosen.
    const QString escolhido = escolhe(PesquisaCategoriasEntrada());
    if (escolhido.isEmpty())
        return std::nullopt;
    return escolhido;
}

} // namespace xml_import
