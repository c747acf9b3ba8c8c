// The payable's modality rows without a screen: their statements, the new row's defaults and
// the checks before a row is stored.

#include "framework/U_XELPA_Banco.h"
#include "payables/PortaEditorModalidade.h"
#include "payables/TituloPagarComum.h"
#include "payables/Titulo_Pagar_Detalhe/AbaModalidade.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>

namespace payables {

using detail::campo;

namespace {

// The stored columns, in the order the insert lists them.
const char* const kColunas[] = {"ID_TITULO_PAGAR_MODALIDADE",
                                "SEQUENCIAL_TITULO_PAGAR",
                                "VALOR",
                                "MODALIDADE_PAGAMENTO",
                                "RAZAO_SOCIAL_FAVORECIDO",
                                "TIPO_PESSOA_FAVORECIDO",
                                "CNPJ_CPF_FAVORECIDO",
                                "CODIGO_BANCO_FORNECEDOR",
                                "CODIGO_AGENCIA_FORNECEDOR",
                                "DIGITO_AGENCIA_FORNECEDOR",
                                "CONTA_CORRENTE_FORNECEDOR",
                                "DIGITO_CONTA_FORNECEDOR",
                                "TIPO_DOCUMENTO",
                                "CAMPO_LIVRE",
                                "FINALIDADE_DOC",
                                "TIPO_CONTA",
                                "INSTRUCAO",
                                "CARTEIRA",
                                "VALOR_DOCUMENTO",
                                "FATOR_VENCIMENTO",
                                "CODIGO_BANCO",
                                "CODIGO_EMPRESA_LOCAL",
                                "DIGITO_CODIGO_BARRA",
                                "NOSSO_NUMERO",
                                "HORA_CONSULTA_SALDO",
                                "CODIGO_BANCO_MODALIDADE",
                                "CODIGO_COMPENSACAO",
                                "ID_PARAMETRO_PAGAMENTO_INSS",
                                "DESCRICAO_MODALIDADE",
                                "TIPO_CONTRIBUINTE",
                                "ID_CONTRIBUINTE",
                                "NOME_CONTRIBUINTE",
                                "CODIGO_RECEITA_TRIBUTO",
                                "NUMERO_REFERENCIA_TRIBUTO",
                                "CODIGO_DIVIDA_ATIVA",
                                "INSCRICAO_ESTADUAL",
                                "NUMERO_PARCELA_NOTIFICACAO",
                                "EXERCICIO",
                                "RENAVAM",
                                "UNIDADE_FEDERATIVA",
                                "CODIGO_MUNICIPIO",
                                "PLACA",
                                "VALOR_RECEITA_BRUTA_ACUMULADA",
                                "PAGAMENTO_FGTS",
                                "ID_FGTS",
                                "NUMERO_LACRE_CONECT_SOCIAL",
                                "DIGITO_LACRE_CONECT_SOCIAL",
                                "CODIGO_FILIAL",
                                "LINHA_DIGITAVEL_BOLETO",
                                "VALOR_HONORARIO",
                                "CODIGO_INDICE",
                                "CODIGO_BARRA_BOLETO",
                                "VALOR_OUTRAS_ENTIDADES",
                                "ID_TIPO_CODBAR",
                                "NOVO_RENAVAM",
                                "CODIGO_RASTREAMENTO",
                                "RECONHECIMENTO_DIVIDA",
                                "CODIGO_MOTIVO_ALEGACAO",
                                "MOEDA",
                                "DATA_VENCIMENTO_BOLETO",
                                "DATA_PAGAMENTO_BOLETO",
                                "RAZAO_SOCIAL_PAGADOR",
                                "TIPO_PESSOA_PAGADOR",
                                "CNPJ_CPF_PAGADOR",
                                "RAZAO_SOCIAL_SACADOR",
                                "TIPO_PESSOA_SACADOR",
                                "CNPJ_CPF_SACADOR",
                                "TIPO_CHAVE",
                                "CHAVE_PIX",
                                "PIX_QRCODE",
                                "INDICATIVO_FORMA_PAGAMENTO",
                                "COMP_TIPO_SERVICO",
                                "FINALIDADE_TED"};

// The columns the query reads through a fallback (the row's, else the supplier's, else the
// supplier's first active account); an empty text counts as none.
QString colunaLida(const QString& c) {
    // M is the modality row, F the supplier and CC the supplier's first active account, the
    // aliases used by sqlModalidades. Each column falls back by itself: an agency of '' in the row
    // and '1234' in the supplier reads as '1234'. NULLIF turns the empty text into null so that
    // COALESCE passes over it. The person type and the two key columns stop at the supplier and do
    // not look at CC.
    static const QHash<QString, QString> fallback{
        {QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("COALESCE(M.CODIGO_BANCO_FORNECEDOR, "
                                                                   "F.CODIGO_BANCO, CC.CODIGO_BANCO)")},
        {QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
         QStringLiteral("COALESCE(NULLIF(M.CODIGO_AGENCIA_FORNECEDOR, ''), NULLIF(F.CODIGO_AGENCIA, ''), "
                        "NULLIF(CC.AGENCIA, ''))")},
        {QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"),
         QStringLiteral("COALESCE(NULLIF(M.DIGITO_AGENCIA_FORNECEDOR, ''), NULLIF(F.DIGITO_AGENCIA, ''), "
                        "NULLIF(CC.DIGITO_AGENCIA, ''))")},
        {QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
         QStringLiteral("COALESCE(NULLIF(M.CONTA_CORRENTE_FORNECEDOR, ''), "
                        "NULLIF(F.CONTA_CORRENTE_FORNECEDOR, ''), NULLIF(CC.CONTA, ''))")},
        {QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
         QStringLiteral(
             "COALESCE(NULLIF(M.DIGITO_CONTA_FORNECEDOR, ''), NULLIF(F.DIGITO_CONTA_CORRENTE, ''), "
             "NULLIF(CC.DIGITO_CONTA, ''))")},
        {QStringLiteral("TIPO_PESSOA_FAVORECIDO"),
         QStringLiteral("COALESCE(NULLIF(M.TIPO_PESSOA_FAVORECIDO, ''), F.TIPO_PESSOA)")},
        {QStringLiteral("TIPO_CHAVE"), QStringLiteral("COALESCE(NULLIF(M.TIPO_CHAVE, ''), F.TIPO_CHAVE)")},
        {QStringLiteral("CHAVE_PIX"), QStringLiteral("COALESCE(NULLIF(M.CHAVE_PIX, ''), F.CHAVE_PIX)")},
    };
    // The expression takes the column's own name as its alias, so the field has the same name as
    // the parameter in the insert and update statements. A column without a fallback is read
    // straight from M and keeps its name anyway.
    const auto it = fallback.constFind(c);
    return it == fallback.constEnd() ? QStringLiteral("M.") + c : *it + QLatin1Char(' ') + c;
}

// Builds the select from kColunas plus columns that are only read. In the sums, EXISTS counts a
// row once however many matching items it has, and a row without a match gives null, which SUM
// ignores. With a row of 700 returned 'O' and one of 300 returned 'R', the settled sum is 700, the
// rejected 300 and the launched 1000.
QString sqlModalidades() {
    QStringList lidas;
    for (const char* c : kColunas)
        lidas << colunaLida(QLatin1String(c));
    // The sums of the payable's rows by the electronic-payment return of their item.
    const QString retorno = QStringLiteral(
        "COALESCE(SUM(CASE WHEN EXISTS (SELECT 1 FROM XELPA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
        " WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = '%1')"
        " THEN X.VALOR END), 0)");
    // TOT aggregates without GROUP BY, so it yields exactly one line and the CROSS JOIN adds the
    // same three sums to each modality row without multiplying them. LIMIT 1 does the same for the
    // supplier's account. The payable and the supplier are inner joins, so a row lacking either is
    // not listed. The boleto line is cut into blocks of 12 characters: one of 47 gives 12, 12, 12
    // and 11.
    return QStringLiteral("SELECT /*PRG #4044*/ ") + lidas.join(QStringLiteral(",\n       ")) +
           QStringLiteral(
               ",\n       B.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,\n"
               "       PI.CODIGO CODIGO_PARAMETRO_PAG_INSS,"
               " SUBSTR(PI.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,\n"
               "       TOT.VALOR_TOTAL_LIQUIDADO, TOT.VALOR_TOTAL_REJEITADO, TOT.VALOR_TOTAL_LANCADO,\n"
               "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1,"
               " SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,\n"
               "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3,"
               " SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4\n"
               "  FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE M\n"
               "  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
               "  JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
               "  LEFT JOIN LATERAL (SELECT C.CODIGO_BANCO, C.AGENCIA, C.DIGITO_AGENCIA, C.CONTA, "
               "C.DIGITO_CONTA\n"
               "                       FROM XELPA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
               "                      WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1\n"
               "                      ORDER BY C.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1) CC ON TRUE\n"
               "  LEFT JOIN XELPA_FIN.BANCO B ON B.CODIGO_BANCO = M.CODIGO_BANCO_FORNECEDOR\n"
               "  LEFT JOIN XELPA_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE\n"
               "  LEFT JOIN XELPA_RH.PARAMETRO_PAGAMENTO_INSS PI"
               " ON PI.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS\n"
               " CROSS JOIN (SELECT ") +
           retorno.arg(QLatin1Char('O')) + QStringLiteral(" VALOR_TOTAL_LIQUIDADO, ") +
           retorno.arg(QLatin1Char('R')) +
           QStringLiteral(" VALOR_TOTAL_REJEITADO,\n"
                          "                    COALESCE(SUM(X.VALOR), 0) VALOR_TOTAL_LANCADO\n"
                          "               FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE X\n"
                          "              WHERE X.SEQUENCIAL_TITULO_PAGAR = CAST(:SEQUENCIAL_TITULO_PAGAR AS "
                          "numeric)) TOT\n"
                          " WHERE M.SEQUENCIAL_TITULO_PAGAR = CAST(:SEQUENCIAL_TITULO_PAGAR AS numeric)\n"
                          " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE");
}

// Column names and parameters come from the same pass over kColunas, so their positions always
// agree: VALOR in the list is matched by :VALOR. A column added to the array enters the select,
// the insert and the update together, and must therefore exist in the table.
QString insereModalidade() {
    QStringList colunas;
    QStringList valores;
    for (const char* c : kColunas) {
        colunas << QLatin1String(c);
        valores << QLatin1Char(':') + QLatin1String(c);
    }
    return QStringLiteral("INSERT INTO XELPA_FIN.TITULO_PAGAR_MODALIDADE (") +
           colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (") +
           valores.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The key is left out of the SET list and the row is found by the key's old value. The WHERE tests
// nothing else, so a change made meanwhile to other columns does not stop the update. All the
// other stored columns are set, including those read through a fallback.
QString alteraModalidade() {
    QStringList sets;
    for (const char* c : kColunas)
        if (qstrcmp(c, "ID_TITULO_PAGAR_MODALIDADE") != 0)
            sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    return QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR_MODALIDADE SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral("\n WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
}

// Finds the row by its key alone, like the update.
const QString kExcluiModalidade =
    QStringLiteral("DELETE FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = "
                   ":OLD_ID_TITULO_PAGAR_MODALIDADE");

// The outer select only provides the payable's key, which is why the same totals come once per
// modality row and not at all without rows. A row counts as paid, with its full VALOR, as soon as
// one payment refers to it. Rows of 700 paid, 200 unpaid and 100 rejected give a VALOR_TOTAL of
// 900 and a VALOR_MODALIDADE_BAIXADA of 700.
const QString kTotalModalidade = QStringLiteral(
    "SELECT (SELECT COALESCE(SUM(A.VALOR), 0) FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE A"
    " WHERE A.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR)\n"
    "     - (SELECT COALESCE(SUM(R.VALOR), 0) FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE R"
    " WHERE R.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND EXISTS (SELECT 1"
    " FROM XELPA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE I.ID_TITULO_PAGAR_MODALIDADE ="
    " R.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')) VALOR_TOTAL,\n"
    "       (SELECT COALESCE(SUM(P.VALOR), 0) FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE P"
    " WHERE P.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND EXISTS (SELECT 1"
    " FROM XELPA_FIN.PAGAMENTO_TITULO G WHERE G.ID_TITULO_PAGAR_MODALIDADE = P.ID_TITULO_PAGAR_MODALIDADE))"
    " VALOR_MODALIDADE_BAIXADA\n"
    "  FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE M\n"
    " WHERE M.SEQUENCIAL_TITULO_PAGAR = CAST(:SEQUENCIAL_TITULO_PAGAR AS numeric)");

// The totals query has no line when the payable has no modality, and that has to read as zero for
// the subtractions and checks that use it.
core::Decimal decimalDe(db::DataSet& ds, const char* nome) {
    if (ds.IsEmpty())
        return {};
    return campo(ds, nome).AsBCD();
}

} // namespace

// Both queries are created with m_dono as their owner, so the raw pointers are valid as long as
// this object. The hooks capture this object, which is one reason it cannot be copied.
ModalidadesTituloPagar::ModalidadesTituloPagar(ContextoEditorTitulo& contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>()) {
    Q_Titulo_Modalidade =
        xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_Titulo_Modalidade"), sqlModalidades(),
                            insereModalidade(), alteraModalidade(), kExcluiModalidade);
    db::Query& q = *Q_Titulo_Modalidade;
    q.AfterOpen += [](db::DataSet& ds) {
        for (const char* nome : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA",
                                 "VALOR_HONORARIO", "VALOR_OUTRAS_ENTIDADES"})
            campo(ds, nome).DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    // Hooked to the data set, the defaults and the checks also apply to rows the modality editor
    // inserts and posts, not only to actions of the tab.
    q.AfterInsert += [this](db::DataSet&) {
        Q_Titulo_ModalidadeAfterInsert();
    };
    q.BeforePost += [this](db::DataSet&) {
        Q_Titulo_ModalidadeBeforePost();
    };
    // Created without insert, update or delete statements: the totals are only read.
    Q_Total_Modalidade =
        xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_Total_Modalidade"), kTotalModalidade);
}

ModalidadesTituloPagar::~ModalidadesTituloPagar() = default;

// The key is taken from the context at each opening, and the totals are reopened with the rows so
// that both speak of the same payable.
void ModalidadesTituloPagar::Abre() {
    db::Query& q = *Q_Titulo_Modalidade;
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsChave(m_contexto.Chave());
    q.Open();
    AbreTotais();
}

// The sums are computed from the database tables, so a row still in the edit buffer is not in
// them. That is why the totals are run again whenever a method needs current figures instead of
// relying on the last opening.
void ModalidadesTituloPagar::AbreTotais() {
    db::Query& t = *Q_Total_Modalidade;
    t.Close();
    t.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsChave(m_contexto.Chave());
    t.Open();
}

// Runs as soon as a row is inserted, before the user fills it in. The key is drawn from the
// sequence here, so a row that is later abandoned leaves its number unused.
void ModalidadesTituloPagar::Q_Titulo_ModalidadeAfterInsert() {
    db::DataSet& m = *Q_Titulo_Modalidade;
    db::DataSet& titulo = m_contexto.Titulo();
    campo(m, "ID_TITULO_PAGAR_MODALIDADE")
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR_MODALIDADE")));
    campo(m, "SEQUENCIAL_TITULO_PAGAR").SetAsChave(m_contexto.Chave());
    // The code and its description are stored as two separate columns; a different default has to
    // change both.
    campo(m, "MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("01"));
    campo(m, "DESCRICAO_MODALIDADE").SetAsString(QStringLiteral("Crédito Conta Corrente"));
    campo(m, "VALOR_RECEITA_BRUTA_ACUMULADA").SetAsBCD(core::Decimal());
    campo(m, "PAGAMENTO_FGTS").SetAsInteger(0);
    campo(m, "VALOR_OUTRAS_ENTIDADES").SetAsBCD(core::Decimal());
    campo(m, "CODIGO_INDICE").SetAsInteger(1);
    // What no other live, unpaid modality of the payable covers.
    AbreTotais();
    db::Query& t = *Q_Total_Modalidade;
    // With VALOR_ATUALIZADO at 1000, a VALOR_TOTAL of 500 and 300 of that paid, the live unpaid
    // rows cover 200 and the new row starts at 800. There is no lower limit: when the unpaid rows
    // exceed the updated value, the proposal is negative.
    campo(m, "VALOR")
        .SetAsBCD(campo(titulo, "VALOR_ATUALIZADO").AsBCD() -
                  (decimalDe(t, "VALOR_TOTAL") - decimalDe(t, "VALOR_MODALIDADE_BAIXADA")));
    // Only an account type of "2" in the supplier's record is carried over; another value, or
    // none, becomes "1".
    const QVariant tipoConta = xelpa::BuscaCampo(
        QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("TIPO_CONTA"),
        QStringLiteral("CODIGO_FORNECEDOR"), {}, campo(titulo, "CODIGO_FORNECEDOR").Value());
    campo(m, "TIPO_CONTA")
        .SetAsString(tipoConta.toString() == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

// Gathers the row, the payable's amounts and fresh totals, and hands them to ValidaModalidade. The
// editor's fields are written into the row first, since the checks read the row and not the
// screen. Returning normally lets the post go on; Abort stops it.
void ModalidadesTituloPagar::Q_Titulo_ModalidadeBeforePost() {
    db::DataSet& m = *Q_Titulo_Modalidade;
    // Gives the checks access to the row by column name. A column the data set lacks reads as
    // null, and writing to it does nothing, so a check can name a column without testing for it
    // first.
    const LinhaModalidade linha{[&m](const QString& c) {
                                    const db::Field* f = m.FindField(c);
                                    return f ? f->Value() : QVariant();
                                },
                                [&m](const QString& c, const QVariant& v) {
                                    if (db::Field* f = m.FindField(c))
                                        f->SetValue(v);
                                }};
    db::DataSet& titulo = m_contexto.Titulo();
    // What the field grid holds is part of the row the checks see.
    if (editor)
        editor->EscreveCamposBoleto();
    // Run again at this point so the checks compare with the rows stored now, not with those
    // present when the tab was opened.
    AbreTotais();
    db::Query& t = *Q_Total_Modalidade;
    TituloDaModalidade dados;
    // The payable's amounts come from its data set, so changes not yet saved count, while the two
    // totals below come from the database.
    dados.valorLiquido = campo(titulo, "VALOR_LIQUIDO").AsBCD();
    dados.valor = campo(titulo, "VALOR").AsBCD();
    dados.valorAberto = campo(titulo, "VALOR_ABERTO").AsBCD();
    dados.valorAtualizado = campo(titulo, "VALOR_ATUALIZADO").AsBCD();
    dados.valorTotal = decimalDe(t, "VALOR_TOTAL");
    dados.valorModalidadeBaixada = decimalDe(t, "VALOR_MODALIDADE_BAIXADA");
    // When a row is edited, the stored total still contains its old VALOR unless the row was
    // rejected. Changing a row from 300 to 450 with a total of 1000 passes 300 here, which lets
    // the checks tell the other rows' 700 apart. A null old value is passed as zero. For a new row
    // nothing is stored yet, so the member keeps its initial value.
    if (m.State() == db::DataSetState::Edit) {
        const QVariant armazenado = campo(m, "VALOR").OldValue();
        dados.valorArmazenado =
            db::IsNull(armazenado) ? core::Decimal() : core::Decimal::FromString(armazenado.toString());
    }
    // This layout comes from the modality's bank through the join and is not in kColunas, so it is
    // read with the row but never written to it.
    dados.leiautePagFor = linha.texto("LEIAUTE_PAGFOR");
    // Only the setting 1 turns this check on; a missing or non-numeric one converts to 0 and
    // leaves it off.
    dados.validarCnpjCpf = xelpa::BuscaConfig(QStringLiteral("VALIDAR_CNPJ_CPF")).toInt() == 1;
    // An empty result means the row is accepted. The refusal's type only chooses the icon: a
    // warning stops the post just as an error does. The focus has to be moved before Abort,
    // because nothing after it runs.
    if (const ResultadoModalidade recusa = ValidaModalidade(linha, dados)) {
        ui::MessageDlg(recusa->mensagem,
                       recusa->tipo == RecusaModalidade::Tipo::Erro ? ui::mtError : ui::mtWarning, ui::mbOK);
        if (editor)
            editor->FocaRecusa(recusa->foco);
        ui::Abort();
    }
}

} // namespace payables
