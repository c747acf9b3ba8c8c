// The header's other references: currency index, physical reception, complement origin, the
// agent-commission closing and the purchase commission or freight closing, and the date locks of
// an invoice with an occurrence report.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QGroupBox>

namespace xelpa {

namespace {

// Brings values to a form in which they can be compared whatever their variant type: null and
// blanks both become the empty text, and the number 12 equals the text " 12 ".
QString texto(const QVariant& v) {
    return db::IsNull(v) ? QString() : v.toString().trimmed();
}

// Meant to be spliced into a larger statement, which must then bind :FORNECEDOR itself. If the
// supplier does not exist the subquery yields NULL, and a comparison with it is never true.
const char* const kEntidadeFornecedor =
    "(SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)";

// Receptions of the company and the supplier's entity that no other invoice settles (by the
// number and series the reception names) and, for a new or changed reception, that no other
// invoice references. The invoice itself never counts as the other one.
const char* const kSqlRecepcao = R"SQL(SELECT R.ID_RECEPCAO_PRODUTO "Código Recepção", R.DATA_RECEPCAO "Data",
       R.NUMERO_ROMANEIO "Nº Romaneio"
  FROM XELPA_VEN.RECEPCAO_PRODUTO R
 WHERE R.CODIGO_EMPRESA = :EMPRESA
   AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)
   AND (CAST(:RECEPCAO AS numeric) IS NULL OR R.ID_RECEPCAO_PRODUTO = :RECEPCAO)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.NOTA_ENTRADA = R.NUMERO_NOTA_ENTRADA AND N.SERIE = R.SERIE
                      AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM CAST(:SEQUENCIAL AS numeric))
   AND (:TESTA_USO = 0 OR NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                                       WHERE N.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO
                                         AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM CAST(:SEQUENCIAL AS numeric))))SQL";

// Agent-commission closings: calculated, created on or after the configured start (the lookup
// and the exit compare alike, to the second), used by no other invoice.
const char* const kSqlFechamentoAgente = R"SQL(SELECT R.CODIGO_REPRESENTANTE "Código Representante",
       R.NOME_FANTASIA "Nome Fantasia", CCA.VALOR "Valor",
       CCA.ID_CONTA_CORRENTE_AGENTE "Código Fechamento Comissão", R.ID_ENTIDADE
  FROM XELPA_FIN.CONTA_CORRENTE_AGENTE CCA
  JOIN XELPA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = CCA.CODIGO_REPRESENTANTE
 WHERE CCA.DATA_CRIACAO >= (SELECT C.INICIO_FECHAMENTO_COMISSAO FROM XELPA.CONFIG_XELPA C)
   AND CCA.ID_HISTORICO_CALCULO_COMISSAO IS NOT NULL
   AND (CAST(:ID AS numeric) IS NULL OR CCA.ID_CONTA_CORRENTE_AGENTE = :ID)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.ID_CONTA_CORRENTE_AGENTE = CCA.ID_CONTA_CORRENTE_AGENTE
                      AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM CAST(:SEQUENCIAL AS numeric)))SQL";

// Purchase commission ('CG') or purchase freight ('FG') closings of an entity, the same way.
const char* const kSqlFechamentoEntidade =
    R"SQL(SELECT E.ID_ENTIDADE "Código Entidade", E.FANTASIA "Nome Fantasia",
       CCE.VALOR "Valor", CCE.ID_CONTA_CORRENTE_ENTIDADE "Código Fechamento Comissão"
  FROM XELPA_VEN.CONTA_CORRENTE_ENTIDADE CCE
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CCE.ID_ENTIDADE
  JOIN XELPA_FIN.ESPECIE_COMISSAO EC ON EC.SEQUENCIAL_ESPECIE_COMISSAO = CCE.SEQUENCIAL_ESPECIE_COMISSAO
 WHERE CCE.TIPO = :TIPO
   AND EC.GERAR_TITULO = 0
   AND CCE.SEQUENCIAL_TITULO_PAGAR IS NULL
   AND CCE.DATA_CRIACAO >= (SELECT C.INI_FECHAMENTO_COMISSAO_COMPRA FROM XELPA.CONFIG_XELPA C)
   AND (CCE.ID_HISTORICO_COMISSAO_ENTIDADE IS NOT NULL OR CCE.ORIGEM = 'E')
   AND (CAST(:ID AS numeric) IS NULL OR CCE.ID_CONTA_CORRENTE_ENTIDADE = :ID)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.ID_CONTA_CORRENTE_ENTIDADE = CCE.ID_CONTA_CORRENTE_ENTIDADE
                      AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM CAST(:SEQUENCIAL AS numeric)))SQL";

} // namespace

// --- currency index

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick() {
    DBEdit31->setFocus(Qt::OtherFocusReason);
    // The 2 matches the position of "Código" in the select list, and the result is treated as that
    // code. Reordering the columns would put the description into CODIGO_INDICE.
    const QVariant escolhido =
        PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_INDICE \"Código\" FROM "
                                      "XELPA_FIN.INDICE ORDER BY DESCRICAO"),
                       {}, 2, false);
    aplicaEscolha(escolhido, "CODIGO_INDICE", &TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit);
}

// Refreshes the description stored beside the index code. It serves both the field's exit and the
// lookup, which passes it to aplicaEscolha; outside editing it leaves the header alone.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit() {
    if (cabecalhoEmEdicao())
        gravaCampo("DESCRICAO_INDICE",
                   BuscaCampo(QStringLiteral("XELPA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("CODIGO_INDICE"), QString(), campo("CODIGO_INDICE")));
}

// --- physical reception

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click() {
    // A null RECEPCAO switches off the filter on one reception, so all candidates are listed, and
    // TESTA_USO 1 hides those that another invoice references. The invoice's own reception stays
    // in the list, since SEQUENCIAL excludes the invoice from both NOT EXISTS tests. With a null
    // SEQUENCIAL every other invoice counts, because IS DISTINCT FROM treats NULL as a value.
    const QVariant escolhida =
        PesquisaGlobal5(QString::fromUtf8(kSqlRecepcao),
                        {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")},
                         {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")},
                         {QStringLiteral("RECEPCAO"), QVariant()},
                         {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                         {QStringLiteral("TESTA_USO"), 1}},
                        1);
    aplicaEscolha(escolhida, "ID_RECEPCAO_PRODUTO", &TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit);
}

// Validates a typed or chosen reception with the same SQL as the lookup, so that both accept the
// same rows apart from the usage test.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit() {
    db::Field& recepcao = cabecalho().FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"));
    // The reception is optional here: an empty field passes without a message, and a header that
    // is not being edited is not validated.
    if (recepcao.IsNull() || !cabecalhoEmEdicao())
        return;
    // An unchanged reception of an existing invoice is not tested against the invoice itself.
    const bool testaUso = cabecalho().State() == db::DataSetState::Insert ||
                          texto(recepcao.Value()) != texto(recepcao.OldValue());
    // Example: with reception 50 stored and still 50, TESTA_USO is 0 and only company, supplier
    // and settlement are tested. Changed to 51, it is 1, and any other invoice that references 51
    // makes the result empty.
    auto q = AbreConsulta(QString::fromUtf8(kSqlRecepcao),
                          {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")},
                           {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")},
                           {QStringLiteral("RECEPCAO"), recepcao.Value()},
                           {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                           {QStringLiteral("TESTA_USO"), testaUso ? 1 : 0}});
    if (q->IsEmpty()) {
        // Cleared before the refusal, so the rejected code does not remain in the header.
        recepcao.Clear();
        recusaCampo(DBEdit16, QStringLiteral("Recepção do Produto não informada no Sistema!"), ui::mtWarning);
    }
}

// --- complement origin

void TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick() {
    dbNFOrigem->setFocus(Qt::OtherFocusReason);
    // Decides three things that must agree: which party code NVL prefers, the alias of the party
    // column, and the header field that receives it at the end.
    const bool cliente = clienteVinculado();
    // Both searches read the same rows; a client-linked invoice looks at the client first.
    const QString parte = cliente ? QStringLiteral("NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)")
                                  : QStringLiteral("NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE)");
    // Both variants keep "Chave NF" as the fifth column of the whole select, which the search
    // below depends on. The aliases "Cliente" and "Fornecedor" are read back by name after the
    // second query.
    const QString colunas =
        cliente
            ? QStringLiteral("       %1 \"Cliente\",\n"
                             "       NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) \"Razão Social\",\n"
                             "       N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\"\n")
            : QStringLiteral("       %1 \"Fornecedor\",\n"
                             "       NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Razão Social\",\n"
                             "       N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\", NVL(F.CGC, C.CGC) \"CGC\"\n");
    // The party expression is needed in the select list and in the WHERE clause. Each text fills
    // its own %1: the last arg binds only to the literal right before it, not to the whole
    // concatenation.
    const QString sql =
        QStringLiteral("SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\",\n") + colunas.arg(parte) +
        QStringLiteral("  FROM XELPA_MAT.NOTA_ENTRADA N\n"
                       "  LEFT JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CAT\n"
                       "    ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                       "  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                       "  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
                       " WHERE N.CODIGO_EMPRESA = :EMPRESA\n"
                       "   AND (CAST(:PARTE AS numeric) IS NULL\n"
                       "        OR %1 = :PARTE)\n"
                       "   AND (CAST(:CHAVE AS numeric) IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE)")
            .arg(parte);
    // The statement serves two runs. In the first, the party narrows the list and the key is null;
    // if the invoice has no party yet, PARTE is null too and all entry invoices of the company are
    // offered.
    QVariantMap valores = {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")},
                           {QStringLiteral("PARTE"), campo(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR")},
                           {QStringLiteral("CHAVE"), QVariant()}};
    // The 5 is the position of "Chave NF", so the result is the key of the chosen invoice and can
    // be bound to :CHAVE below.
    const QVariant origem = PesquisaGlobal5(sql, valores, 5);
    if (db::IsNull(origem) || !cabecalhoEmEdicao())
        return;
    // The second run finds the chosen row by its key. With key 900, CHAVE becomes 900 and PARTE
    // null, so the party filter drops out and the company and the key alone decide.
    valores[QStringLiteral("PARTE")] = QVariant();
    valores[QStringLiteral("CHAVE")] = origem;
    auto q = AbreConsulta(sql, valores);
    // The invoice may have gone since the search; the header then stays as it was.
    if (q->IsEmpty())
        return;
    // The header records the origin by number and series, not by its key.
    gravaCampo("NOTA_COMPLEMENTO", q->FieldByName(QStringLiteral("N° NF")).Value());
    gravaCampo("SERIE_COMPLEMENTO", q->FieldByName(QStringLiteral("Série")).Value());
    // The origin's party becomes the invoice's, and is validated again.
    if (cliente)
        gravaCampo("CODIGO_CLIENTE", q->FieldByName(QStringLiteral("Cliente")).Value());
    else
        gravaCampo("CODIGO_FORNECEDOR", q->FieldByName(QStringLiteral("Fornecedor")).Value());
    // Runs last, because the party code must already be in the header when it is validated.
    DBEdit1Exit();
}

// --- commission closings

// The closings belong to the invoice's supplier: without one the user is asked for it.
void TF_Nota_Entrada_Detalhe_Novo::pedeFornecedor() {
    // Callers carry on without testing the supplier themselves: either it is filled in, or the
    // Abort below ends the action. A code made only of blanks counts as missing.
    if (!texto(campo("CODIGO_FORNECEDOR")).isEmpty())
        return;
    ui::MessageDlg(QStringLiteral("Informe o Fornecedor!"), ui::mtWarning, ui::mbOK);
    // The focus moves only if the field can take it; the action is aborted in either case.
    if (PodeReceberFoco(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
    ui::Abort();
}

// Gives the supplier's entity as a value, for comparison outside SQL; kEntidadeFornecedor does the
// same lookup inside a statement.
QVariant TF_Nota_Entrada_Detalhe_Novo::entidadeDoFornecedor() const {
    return BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                      QStringLiteral("CODIGO_FORNECEDOR"), QString(), campo("CODIGO_FORNECEDOR"));
}

void TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick() {
    // The supplier is demanded before the flag is tested, so the user is asked for it even when
    // the commission check is off and no search opens.
    pedeFornecedor();
    if (!valida_comissao)
        return;
    // The closing query selects ID_ENTIDADE so that this outer filter can keep only closings of
    // the supplier's entity. The 4 is the position of "Código Fechamento Comissão", the key that
    // goes into the header.
    const QVariant escolhido = PesquisaGlobal5(
        QStringLiteral("SELECT * FROM (") + QString::fromUtf8(kSqlFechamentoAgente) +
            QStringLiteral(") A WHERE A.ID_ENTIDADE = ") + QString::fromUtf8(kEntidadeFornecedor),
        {{QStringLiteral("ID"), QVariant()},
         {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")},
         {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")}},
        4);
    aplicaEscolha(escolhido, "ID_CONTA_CORRENTE_AGENTE", &TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit);
}

// Checks a closing that was typed or picked. An empty code, a disabled check or a header outside
// editing ends it without a message.
void TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit() {
    db::Field& id = cabecalho().FieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"));
    if (id.IsNull() || !valida_comissao || !cabecalhoEmEdicao())
        return;
    // The supplier match is a column rather than a filter, so that two refusals can be told apart.
    // No row means that the closing does not qualify or its entity is no supplier's; a row with
    // DO_FORNECEDOR 0 means that it belongs to someone else. Example: a closing of entity 15 gives
    // 1 if the invoice's supplier is entity 15 and 0 if it is entity 16. An unknown supplier also
    // gives 0, since the comparison with NULL falls to ELSE.
    auto q = AbreConsulta(QStringLiteral("SELECT A.ID_ENTIDADE,\n"
                                         "       CASE WHEN A.ID_ENTIDADE = ") +
                              QString::fromUtf8(kEntidadeFornecedor) +
                              QStringLiteral(" THEN 1 ELSE 0 END DO_FORNECEDOR\n  FROM (") +
                              QString::fromUtf8(kSqlFechamentoAgente) +
                              QStringLiteral(") A\n WHERE EXISTS (SELECT 1 FROM XELPA_MAT.FORNECEDOR F "
                                             "WHERE F.ID_ENTIDADE = A.ID_ENTIDADE)"),
                          {{QStringLiteral("ID"), id.Value()},
                           {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                           {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")}});
    if (q->IsEmpty()) {
        id.Clear();
        recusaCampo(DBContaCorrente,
                    QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!"),
                    ui::mtWarning);
    }
    // Reached with a qualifying closing, so the only thing left to refuse is a different supplier.
    if (q->FieldByName(QStringLiteral("DO_FORNECEDOR")).AsInteger() != 1) {
        id.Clear();
        recusaCampo(
            DBContaCorrente,
            QStringLiteral("Fornecedor informado na nota diferente do representante informado no fechamento "
                           "da comissão!"),
            ui::mtWarning);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick() {
    // Only the lookup insists on a supplier, because its list is filtered by the supplier's
    // entity; leaving the field does not ask for one.
    pedeFornecedor();
    exitFechamentoEntidade(true);
}

void TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit() {
    exitFechamentoEntidade(false);
}

// The lookup (`lookup`) or the exit of the purchase commission or freight closing.
void TF_Nota_Entrada_Detalhe_Novo::exitFechamentoEntidade(bool lookup) {
    // With neither check switched on, the field is neither looked up nor validated.
    if (!valida_comissao_compra && !valida_fechamento_frete_compra)
        return;
    // If both flags are on, the commission wins: the type is 'CG', and the refusal text below
    // follows the same flag.
    const QString tipo = valida_comissao_compra ? QStringLiteral("CG") : QStringLiteral("FG");
    db::Field& id = cabecalho().FieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"));
    if (lookup) {
        // The outer filter uses the quoted alias "Código Entidade", which the check below also
        // reads by name. Renaming it in kSqlFechamentoEntidade would break both places. The 4 is
        // again the position of the closing's key.
        const QVariant escolhido = PesquisaGlobal5(
            QStringLiteral("SELECT * FROM (") + QString::fromUtf8(kSqlFechamentoEntidade) +
                QStringLiteral(") A WHERE A.\"Código Entidade\" = ") + QString::fromUtf8(kEntidadeFornecedor),
            {{QStringLiteral("TIPO"), tipo},
             {QStringLiteral("ID"), QVariant()},
             {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")},
             {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")}},
            4);
        // Cancelling the search keeps the closing already in the header and skips its validation.
        if (db::IsNull(escolhido) || !cabecalhoEmEdicao())
            return;
        // A chosen closing goes on through the same checks as a typed one, so the two paths cannot
        // drift apart.
        id.SetValue(escolhido);
    }
    if (id.IsNull() || !cabecalhoEmEdicao())
        return;
    // Left unfiltered by entity on purpose of the messages: a closing of another entity still
    // returns a row and gets its own refusal below. The invoice's own stored closing passes, since
    // SEQUENCIAL keeps it from counting as used.
    auto q = AbreConsulta(QString::fromUtf8(kSqlFechamentoEntidade),
                          {{QStringLiteral("TIPO"), tipo},
                           {QStringLiteral("ID"), id.Value()},
                           {QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    const bool comissao = valida_comissao_compra;
    if (q->IsEmpty()) {
        id.Clear();
        // One text covers all the conditions of the query, as an empty result does not show which
        // of them failed.
        recusaCampo(
            DBE_ComissaoEntidade,
            QStringLiteral("Código de Fechamento não Localizado!\nVerifique se ") +
                (comissao ? QStringLiteral("a Comissão Compra foi fechada ou ")
                          : QStringLiteral("o Frete Compra foi fechado ou ")) +
                QStringLiteral("\nSe este fechamento já foi relacionado a um outra Nota Entrada ou \n"
                               "Se está setado a Data de Início do Processo de Fechamento de ") +
                (comissao ? QStringLiteral("Comissão de Compra") : QStringLiteral("Frete Compra")) +
                QStringLiteral(
                    " no Config do Sistema ou \n"
                    "Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!"),
            ui::mtWarning);
    }
    // Compared as text, so the numeric types of the two sources need not match: 15 and "15" are
    // the same entity.
    if (texto(q->FieldByName(QStringLiteral("Código Entidade")).Value()) != texto(entidadeDoFornecedor())) {
        id.Clear();
        recusaCampo(
            DBE_ComissaoEntidade,
            QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da "
                           "comissão!"),
            ui::mtWarning);
    }
}

// --- dates

namespace {

// An occurrence report of an invoice the company prints fixes both dates: the date editor becomes
// read-only and says why.
void travaData(ui::DBDateEdit* data, const QString& nome, bool travada) {
    // Set on each entry in both directions, so a field locked earlier becomes editable again once
    // the lock condition no longer holds.
    data->setReadOnly(travada);
    if (travada)
        ui::MessageDlg(
            QStringLiteral("Não é possível alterar a \"") + nome +
                QStringLiteral("\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "),
            ui::mtWarning, ui::mbOK);
}

} // namespace

// All four conditions must hold. A closed or empty Q_BO means no lock, and Active is tested first
// so that a closed query is not asked for rows.
bool TF_Nota_Entrada_Detalhe_Novo::dataTravadaPorBoletim() const {
    return FsolicitarBoletimOcorrencia == 1 && Q_BO->Active() && !Q_BO->IsEmpty() &&
           campo("IMPRIME_NOTA").toString() == QLatin1String("1");
}

// The lock is worked out when the field is entered, not when the invoice is loaded, so it follows
// the current state of the report and of the header.
void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter() {
    travaData(DBDateEdit1, QStringLiteral("Data de Entrada"), dataTravadaPorBoletim());
}

void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter() {
    travaData(dbDataEmissao, QStringLiteral("Data de Emissão"), dataTravadaPorBoletim());
}

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit() {
    // Asked again on leaving the entry date, so the group can appear or disappear while the
    // invoice is being edited.
    GRB_RegraFinanceira->setVisible(novaDevolucaoFinanceira());
}

} // namespace xelpa
