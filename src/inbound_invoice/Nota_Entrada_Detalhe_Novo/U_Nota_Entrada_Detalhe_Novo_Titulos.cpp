// The invoice's payables on the financial tab: the list, the add action (the carrier's instalments or
// the payable editor pre-filled), the modify and delete actions over the payable forms (reached
// through PortaTitulosPagar), the withheld-tax check, the suggested due date and the button states.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/PortaTitulosPagar.h"
#include "inbound_invoice/TitulosNotaEntrada.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

using core::Decimal;

namespace {

// Display mask only: Q_Titulo_PagarAfterOpen puts it on the money fields' DisplayFormat, so the
// values themselves are not rounded.
const QString kFormatoTitulos = QStringLiteral(",0.00");

Decimal somaDecimal(const QString& sql, const QVariantMap& valores) {
    // An SQL SUM over no rows still returns one row holding NULL, so the null test is the one that
    // matters for the callers' sums; both it and an empty result come back as zero, and the
    // callers can do arithmetic on the result without testing it.
    auto q = AbreConsulta(sql, valores);
    return q->IsEmpty() || q->Fields(0).IsNull() ? Decimal() : q->Fields(0).AsBCD();
}

// The carrier of the invoice's supplier, its instalment rule in instalment order and whether it
// raises the invoice's payables itself (GERA_TITULO_FRETE_AUTO: a freight category, a carrier with a
// rule and the installation's financial freight closing).
std::unique_ptr<db::Query> verificaTransportadora(const QVariant& nota) {
    // One row comes back per instalment of the rule. The LEFT JOINs keep an invoice without
    // supplier, carrier or rule, as a single row with NUMERO null and the flag 0, so only an
    // invoice whose row or category is not found gives an empty result. The LIMIT 1 inside each
    // lateral join stops an entity with several carriers from multiplying the instalments; the
    // carrier with the lowest SEQUENCIAL_TRANSPORTADORA is taken.
    return AbreConsulta(
        QStringLiteral(
            R"(SELECT CASE WHEN COALESCE(C.FRETE, 0) = 1 AND COALESCE(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0
                 AND COALESCE(X.UTILIZA_FECHAMENTO_FIN_FRETE, 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,
       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, COALESCE(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,
       MAX(P.NUMERO) OVER () ULTIMA_PARCELA
  FROM XELPA_MAT.NOTA_ENTRADA N
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN LATERAL (SELECT TR.ID_TRANSP_PARAMETROS_REGRAS, TR.CRITERIO_APROVACAO_PARCELAS
                       FROM XELPA_VEN.TRANSPORTADORA TR WHERE TR.ID_ENTIDADE = F.ID_ENTIDADE
                      ORDER BY TR.SEQUENCIAL_TRANSPORTADORA LIMIT 1) T ON TRUE
  LEFT JOIN XELPA_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS
  LEFT JOIN LATERAL (SELECT CX.UTILIZA_FECHAMENTO_FIN_FRETE FROM XELPA.CONFIG_XELPA CX LIMIT 1) X ON TRUE
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA
 ORDER BY P.NUMERO)"),
        {{QStringLiteral("NOTA"), nota}});
}

// The flag does not depend on the instalment, so the first row is enough. This test selects the
// add path in b_add_vencimentoClick, forces viewing in b_modifica_vencimentoClick and makes the
// delete act on the invoice's payables as a group, so the three actions agree on which invoices
// are the carrier's.
bool geraTituloFreteAuto(const QVariant& nota) {
    auto q = verificaTransportadora(nota);
    return !q->IsEmpty() && F(*q, "GERA_TITULO_FRETE_AUTO").AsInteger() != 0;
}

// Both species queries compare USUARIO with this trimmed, upper-case form, so a permission stored
// in another case does not match. localCobrancaTitulo only trims the name for its own table.
QString usuarioEspecie() {
    return UsuarioAtual().trimmed().toUpper();
}

// The entry category's payable species, when the user may use it.
bool especieDaCategoriaPermitida(const QVariant& categoria) {
    // The answer is false both when the category has no species (null or 0) and when it has one
    // the user was not granted; the callers do not tell the two apart.
    return !AbreConsulta(
                QStringLiteral(R"(SELECT 1
  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C
  JOIN XELPA_FIN.ESPECIE_TITULO_USUARIO U ON U.ID_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO
 WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND COALESCE(C.SEQUENCIAL_ESPECIE_TITULO, 0) <> 0
   AND U.USUARIO = :USUARIO)"),
                {{QStringLiteral("CATEGORIA"), categoria}, {QStringLiteral("USUARIO"), usuarioEspecie()}})
                ->IsEmpty();
}

// The second chance of adicionaPeloEditorTitulo: when the category's species gives no permission,
// the default species of the invoice's company may still give it.
bool especiePadraoPermitida(const QVariant& empresa) {
    return !AbreConsulta(
                QStringLiteral(R"(SELECT 1
  FROM XELPA_MAT.PARAMETRO_MATERIAIS P
  JOIN XELPA_FIN.ESPECIE_TITULO_USUARIO U ON U.ID_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_DEFAULT
 WHERE P.CODIGO_EMPRESA = :EMPRESA AND U.USUARIO = :USUARIO)"),
                {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("USUARIO"), usuarioEspecie()}})
                ->IsEmpty();
}

// Deletes a payable of the invoice that nobody saved (its cost lines go with it).
void removeTitulo(core::Chave chave) {
    // Runs in its own unit of work, after the editor's has ended. It is needed because the
    // automatic payable was committed before the editor opened, so undoing the editor's work does
    // not take it away.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral("DELETE FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
            {{QStringLiteral("CHAVE"), chave.valor()}});
    });
}

} // namespace

// Meant to run once per form: the handlers are added with += and Connect, so a second call would
// make each event and click act twice.
void TF_Nota_Entrada_Detalhe_Novo::criaTitulos() {
    Q_Titulo_Pagar->AfterOpen += [this](db::DataSet&) {
        Q_Titulo_PagarAfterOpen();
    };
    Q_Titulo_Pagar->AfterScroll += [this](db::DataSet&) {
        Q_Titulo_PagarAfterScroll();
    };
    // Pairs each button with its member function so that one loop connects them all.
    const std::pair<QToolButton*, void (TF_Nota_Entrada_Detalhe_Novo::*)()> botoes[] = {
        {b_add_vencimento, &TF_Nota_Entrada_Detalhe_Novo::b_add_vencimentoClick},
        {b_modifica_vencimento, &TF_Nota_Entrada_Detalhe_Novo::b_modifica_vencimentoClick},
        {b_exclui_vencimento, &TF_Nota_Entrada_Detalhe_Novo::b_exclui_vencimentoClick},
    };
    // The handler is copied into the lambda because the table is local and is gone by the time a
    // button is clicked; the init-capture is needed since C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [botao, handler] : botoes)
        ui::Connect(botao, &QToolButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    b_add_vencimento->setToolTip(QStringLiteral("Adiciona um novo registro"));
    b_modifica_vencimento->setToolTip(QStringLiteral("Edita o registro corrente"));
    b_exclui_vencimento->setToolTip(QStringLiteral("Exclui o registro corrente"));
    // Nothing is typed in the grid: a payable changes only through the editor form, which the
    // double click reaches by way of the modify button.
    grd_Titulo_Pagar->SetReadOnly(true);
    ui::Connect(grd_Titulo_Pagar, &QAbstractItemView::doubleClicked, this,
                [this] { view_Titulo_PagarDblClick(); });
    PopupMenu3 = CriaMenuGrade(
        grd_Titulo_Pagar, "PopupMenu3",
        {{"Adiciona2", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_add_vencimento},
         {"Modifica2", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return), b_modifica_vencimento},
         {"Exclui2", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
          b_exclui_vencimento}});
}

// Runs after each open, so the formats are set again whenever reabreDaNota reads the list.
// FindField is used instead of FieldByName so that a column absent from the query is skipped.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterOpen() {
    db::Query& q = *Q_Titulo_Pagar;
    for (const char* nome : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO",
                             "DESCONTO", "MULTA", "MORA_DIARIA"})
        if (db::Field* f = q.FindField(QLatin1String(nome)))
            f->DisplayFormat = kFormatoTitulos;
}

// Follows the current row of the list. On a closed invoice (F) it returns at once, leaving the
// buttons as ativaDesativaTela set them; otherwise moving through the rows would enable changes
// again.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterScroll() {
    if (situacao() == QLatin1String("F"))
        return;
    db::Query& q = *Q_Titulo_Pagar;
    // Payables raised by the permanent-asset credit are locked as a whole, so the credit switches
    // off both buttons whatever the row is.
    const bool livres = v_credito_icms_ativo_permanente == 0;
    if (!q.Active() || q.IsEmpty()) {
        b_modifica_vencimento->setEnabled(false);
        b_exclui_vencimento->setEnabled(false);
        return;
    }
    // A payable raised for a withheld tax is changed, never deleted, from here.
    const bool imposto = !F(q, "SEQUENCIAL_TRIBUTACAO_ENTRADA").IsNull();
    b_modifica_vencimento->setEnabled(livres);
    b_exclui_vencimento->setEnabled(livres && !imposto);
}

// Applies the category-like restrictions in order of strength: vObrigatorioTituloPagar equal to 2
// switches off the three buttons and nothing else is looked at; with contrato_despesa equal to 1
// payables are neither added nor deleted here, and modifying needs a row and no asset-credit lock.
// In other cases the buttons keep the state they had.
void TF_Nota_Entrada_Detalhe_Novo::controlaBotoesTitulosPagar() {
    if (vObrigatorioTituloPagar == 2) {
        for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
            b->setEnabled(false);
        return;
    }
    if (contrato_despesa != 1)
        return;
    const bool comTitulos = Q_Titulo_Pagar->Active() && !Q_Titulo_Pagar->IsEmpty();
    b_add_vencimento->setEnabled(false);
    b_modifica_vencimento->setEnabled(comTitulos && v_credito_icms_ativo_permanente == 0);
    b_exclui_vencimento->setEnabled(false);
}

// Going through the button keeps one rule for both ways in: when modifying is disabled, a double
// click does nothing either.
void TF_Nota_Entrada_Detalhe_Novo::view_Titulo_PagarDblClick() {
    if (b_modifica_vencimento->isEnabled())
        b_modifica_vencimento->click();
}

// False means the user has already been told which withheld taxes lack configuration, so the
// caller only has to stop; no second message is needed.
bool TF_Nota_Entrada_Detalhe_Novo::Valida_GeracaoTitPagar_ImpostosRetidos(
    const QVariant& Sequencial_Nota_Entrada) {
    const QStringList tipos = ImpostosRetidosSemConfiguracao(Sequencial_Nota_Entrada);
    if (tipos.isEmpty())
        return true;
    ui::MessageBox(MensagemImpostosRetidos(tipos), QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

// The result is text in dd/MM/yyyy form, empty when there is no suggestion, and
// adicionaPeloEditorTitulo parses it back. With porOrdemCompra false the sales orders are
// collected from Q_BO, which leaves its cursor at the end; with true the list stays empty and the
// invoice's key is what identifies the orders.
void TF_Nota_Entrada_Detalhe_Novo::sugereDataVencimento(bool porOrdemCompra, QString& vencimento) {
    vencimento.clear();
    QList<QVariant> pedidos;
    if (!porOrdemCompra && Q_BO->Active())
        for (Q_BO->First(); !Q_BO->Eof(); Q_BO->Next())
            pedidos << F(*Q_BO, "SEQUENCIAL_PEDIDO").Value();
    vencimento = SugereDataVencimento(porOrdemCompra, campo("SEQUENCIAL_NOTA_ENTRADA"),
                                      campo("CODIGO_EMPRESA"), campo("DATA_EMISSAO").toDate(), pedidos);
}

// --- add

void TF_Nota_Entrada_Detalhe_Novo::b_add_vencimentoClick() {
    // Keeps the button's disabled state binding even if the handler is called directly.
    if (!b_add_vencimento->isEnabled())
        return;
    // Comes before the header is stored and before any advance is offered, so a refusal here
    // leaves the invoice untouched.
    if (!Valida_GeracaoTitPagar_ImpostosRetidos(campo("SEQUENCIAL_NOTA_ENTRADA")))
        return;
    flag = QStringLiteral("Adiciona");
    // The queries below and the carrier's INSERT read NOTA_ENTRADA from the database, not from the
    // screen, so the header has to be stored before they run.
    gravaCabecalhoAntesDoCusto();

    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    const QVariantMap daNota{{QStringLiteral("NOTA"), nota}};
    // An ICMS transfer invoice may have a zero total; its value then comes from
    // ValorNotaTransferenciaICMS, otherwise the zero-total refusal below would stop it.
    Decimal total = cabecalho().FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD();
    if (total.IsZero() && NFE_transferenciaICMS == 1)
        total = ValorNotaTransferenciaICMS(nota);

    // Has to come before the sum below, so that advances bound in this step already count as
    // covered and are not charged again in the new payable.
    ofereceAdiantamentos(total);

    // What the advances and contract payables bound to the invoice already cover (those raised for a
    // withheld tax aside).
    const Decimal vinculado = somaDecimal(QStringLiteral(R"(SELECT SUM(VN.VALOR_PAGO)
  FROM XELPA_MAT.VENCIMENTOS_NOTA VN
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
 WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL)"),
                                          daNota);
    // Refused only when both amounts are zero. A zero total with something already bound falls to
    // the next test instead, because the bound amount is then above the total.
    if (vinculado.IsZero() && total.IsZero()) {
        ui::MessageDlg(
            QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a "
                           "zero!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // Equality passes on purpose of the flow: with a total of 1,000.00 and 1,000.00 bound, nothing
    // remains and no payable is raised, but a compensation can still be linked further down.
    if (vinculado > total) {
        ui::MessageDlg(
            QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é "
                           "superior ao valor total da nota!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // For a total of 1,000.00 with 300.00 already bound, 700.00 remains to be raised, before
    // withheld taxes.
    const Decimal restante = total - vinculado;
    // The setting is that of the session's company, not of the invoice's; a company without a row
    // counts as not using compensation.
    auto parametros = AbreConsulta(QStringLiteral("SELECT COALESCE(UTILIZA_COMPENSACAO_FINANCEIRA, 0) FROM "
                                                  "XELPA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
                                   {{QStringLiteral("EMPRESA"), EmpresaAtual()}});
    const int usaCompensacao = parametros->IsEmpty() ? 0 : parametros->Fields(0).AsInteger();
    // Cleared before the offer because ligaCompensacao reads it afterwards: a value left from an
    // earlier add would make it update selected receivables instead of copying the existing links.
    InseriuCompensacao = false;
    ofereceCompensacao(usaCompensacao);

    // Withheld taxes that reduce what the supplier is paid: those that raise no payable of their
    // own, and those that raise one and are marked as counting in the financial value. A tax that
    // raises a payable without that mark is left out, so it does not reduce the supplier's
    // payable.
    const Decimal retido = somaDecimal(QStringLiteral(R"(SELECT SUM(T.IMPOSTO_CREDITADO)
  FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
  JOIN XELPA_FIS.TIPO_IMPOSTO I ON I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.RETENCAO_FONTE = 1
   AND ((I.GERA_TITULO_PAGAR = 1 AND I.CONSIDERA_VALOR_FINANCEIRO = 1) OR I.GERA_TITULO_PAGAR = 0))"),
                                       daNota);

    // Stays empty when no payable is raised or the user leaves the editor without saving;
    // ligaCompensacao then falls back on the list's current row.
    core::Chave chave;
    // Both sides are rounded to cents before they are compared, so a fraction of a cent does not
    // raise a payable. With 700.00 remaining and 50.00 withheld, 650.00 is left and one is raised;
    // with 700.00 withheld, none is. The supplier is looked up only inside this branch because
    // fornecedorDoTitulo can abort the action.
    if (Arredonda(2, restante) - Arredonda(2, retido) > Decimal()) {
        const QVariant local = localCobrancaTitulo();
        const QVariant fornecedor = fornecedorDoTitulo();
        if (geraTituloFreteAuto(nota))
            chave = geraParcelasTransportadora(restante, retido, fornecedor, local);
        else
            chave = adicionaPeloEditorTitulo(total, restante, retido, fornecedor, local);
    }
    if (usaCompensacao == 1)
        ligaCompensacao(chave);

    // The list is read again before habilitaDesabilitaCampos, which looks at whether it is empty:
    // the first payable of an invoice is what locks the identifying fields.
    MainTable = m_lista.Q_Nota_Entrada;
    reabreDaNota(*Q_Titulo_Pagar);
    nao_gravou_detalhe = false;
    habilitaDesabilitaCampos();
}

QVariant TF_Nota_Entrada_Detalhe_Novo::localCobrancaTitulo() const {
    // Three choices in order: the location set for the session's company, the one set for this
    // user in the invoice's company, and the session's company itself. The outer SELECT has no
    // FROM, so it gives one row and Fields(0) can be read without an empty test. The first
    // subquery has no LIMIT and relies on one PARAMETROS row per company.
    const QVariant empresa = EmpresaAtual();
    auto q = AbreConsulta(QStringLiteral(R"(SELECT COALESCE(
         (SELECT P.CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM XELPA_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :SESSAO),
         (SELECT L.CODIGO_EMPRESA_LOCAL FROM XELPA_FIN.PARAMETRO_LOCAL_COBRANCA L
           WHERE L.USUARIO = :USUARIO AND L.CODIGO_EMPRESA = :EMPRESA AND L.CODIGO_EMPRESA_LOCAL IS NOT NULL
           LIMIT 1),
         CAST(:SESSAO AS numeric)))"),
                          {{QStringLiteral("SESSAO"), empresa},
                           {QStringLiteral("USUARIO"), UsuarioAtual().trimmed()},
                           {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    return q->Fields(0).Value();
}

QVariant TF_Nota_Entrada_Detalhe_Novo::fornecedorDoTitulo() {
    // A supplier code of 0 counts as none, just as null does.
    const QVariant fornecedor = campo("CODIGO_FORNECEDOR");
    if (!db::IsNull(fornecedor) && fornecedor.toDouble() != 0)
        return fornecedor;
    // A client party pays through its entity's supplier relation; the code is the client's.
    const QVariant cliente = campo("CODIGO_CLIENTE");
    // A null client matches no entity, so an invoice with neither party ends in the same message
    // as a client that is not a supplier.
    const bool ehFornecedor = !AbreConsulta(QStringLiteral(R"(SELECT 1
  FROM XELPA_VEN.ENTIDADE E
  JOIN XELPA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE
  JOIN XELPA_VEN.TIPO_ENTIDADE T ON T.CODIGO_TIPO_ENTIDADE = R.CODIGO_TIPO_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = :CLIENTE AND T.CODIGO_TIPO_ENTIDADE = 3)"),
                                            {{QStringLiteral("CLIENTE"), cliente}})
                                   ->IsEmpty();
    if (!ehFornecedor) {
        ui::MessageDlg(QStringLiteral("Atenção! Este cliente não é um fornecedor!"), ui::mtWarning, ui::mbOK);
        // Abort ends the whole add action, not just this method, so the callers need no test for a
        // missing supplier.
        ui::Abort();
    }
    return cliente;
}

QString TF_Nota_Entrada_Detalhe_Novo::numeroDoTitulo() {
    // The complement belongs to the invoice's company, whereas NUMERO_COMPLEMENTO belongs to the
    // invoice; the database function joins them into the number. The casts give a null argument a
    // definite type, without which PostgreSQL might not resolve the function. The carrier's path
    // asks for the number again for each instalment.
    const QVariant complemento =
        BuscaCampo(QStringLiteral("XELPA_MAT.PARAMETRO_MATERIAIS"), QStringLiteral("COMPLEMENTO_TITULO"),
                   QStringLiteral("CODIGO_EMPRESA"), {}, campo("CODIGO_EMPRESA"));
    auto q = AbreConsulta(
        QStringLiteral("SELECT XELPA_FIN.COMPLEMENTO_TITULO(:NOTA, CAST(:COMPLEMENTO AS varchar), "
                       "CAST(:NUMERO AS numeric))"),
        {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
         {QStringLiteral("COMPLEMENTO"), complemento},
         {QStringLiteral("NUMERO"), campo("NUMERO_COMPLEMENTO")}});
    return q->Fields(0).AsString();
}

// Splits the amount by the carrier's rule and writes one payable per instalment without opening
// the editor. The key returned is that of the last instalment written, and it is the one a
// compensation gets linked to.
core::Chave TF_Nota_Entrada_Detalhe_Novo::geraParcelasTransportadora(const Decimal& restante,
                                                                     const Decimal& retido,
                                                                     const QVariant& fornecedor,
                                                                     const QVariant& local) {
    // Checked before the unit of work opens, so the abort leaves nothing to undo.
    if (!especieDaCategoriaPermitida(campo("SEQUENCIAL_CATEGORIA_ENTRADA"))) {
        ui::MessageDlg(
            QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    // The rule's rows are turned into plain values for DivideParcelas. A rule without instalments
    // yields a row with NUMERO null, from the LEFT JOIN, and that row is skipped.
    auto regras = verificaTransportadora(nota);
    std::vector<RegraParcela> linhas;
    for (regras->First(); !regras->Eof(); regras->Next())
        if (!F(*regras, "NUMERO").IsNull())
            linhas.push_back({F(*regras, "NUMERO").AsInteger(), F(*regras, "PERCENTUAL").AsBCD(),
                              F(*regras, "DIAS_VENCIMENTO").AsInteger()});
    // The loop left the cursor past the end. The approval criterion is the same on each row, so
    // the first one serves; there is a row to read because geraTituloFreteAuto has already
    // answered true.
    regras->First();
    const bool aprovaPrimeira = F(*regras, "CRITERIO_APROVACAO_PARCELAS").AsString() == QLatin1String("S");
    const std::vector<ParcelaTransportadora> parcelas = DivideParcelas(linhas, restante, retido);
    // Due dates count from the entry date, not the issue date: an entry on 10 March with 30 days
    // falls due on 9 April. The payable's own DATA_EMISSAO takes the entry date too.
    const QDate entrada = campo("DATA_ENTRADA").toDate();

    // All the instalments or none.
    core::Chave chave;
    // An exception before Commit leaves the scope with the work uncommitted, which is what undoes
    // the instalments already written.
    db::UnitOfWork unit(*Q_Titulo_Pagar);
    for (const ParcelaTransportadora& p : parcelas) {
        // The key is drawn before the INSERT because the cost routine and the approval below need
        // it to find the new row.
        chave = ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR"));
        const QDateTime vencimento(entrada.addDays(p.diasVencimento), QTime(0, 0));
        // Company and index are taken from the stored invoice by the SELECT, not from the screen.
        // Origin M matters later: b_exclui_vencimentoClick deletes such payables, while those of
        // origin A or T are only unbound from the invoice.
        ExecutaSql(QStringLiteral(R"(INSERT INTO XELPA_FIN.TITULO_PAGAR
       (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR,
        NUMERO_TITULO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA_LOCAL, CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_TITULO,
        CODIGO_INDICE, ORIGEM, NUMERO_TITULO_BANCO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, ABATIMENTO, DESPESAS,
        DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA)
SELECT :CHAVE, :FORNECEDOR, :EMISSAO, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, N.SEQUENCIAL_NOTA_ENTRADA, :LOCAL,
       N.CODIGO_EMPRESA, (SELECT P.SEQUENCIAL_ESPECIE_DEFAULT FROM XELPA_MAT.PARAMETRO_MATERIAIS P
                           WHERE P.CODIGO_EMPRESA = N.CODIGO_EMPRESA),
       N.CODIGO_INDICE, 'M', '.', 0, 0, 0, 0, 0, 0, 0, 0, 0
  FROM XELPA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"),
                   {{QStringLiteral("CHAVE"), chave.valor()},
                    {QStringLiteral("FORNECEDOR"), fornecedor},
                    {QStringLiteral("EMISSAO"), QDateTime(entrada, QTime(0, 0))},
                    {QStringLiteral("VENCIMENTO"), vencimento},
                    {QStringLiteral("VALOR"), QVariant::fromValue(p.valor)},
                    {QStringLiteral("NUMERO"), numeroDoTitulo()},
                    {QStringLiteral("LOCAL"), local},
                    {QStringLiteral("NOTA"), nota}});
        // The cost lines are generated from the payable's key, so this follows its INSERT; being
        // in the same unit of work, they are discarded with it if a later instalment fails.
        const QVariantMap chaves{{QStringLiteral("NOTA"), nota}, {QStringLiteral("CHAVE"), chave.valor()}};
        ExecutaSql(
            QStringLiteral("SELECT XELPA_MAT_PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(CAST(:NOTA AS "
                           "numeric), CAST(:CHAVE AS numeric))"),
            chaves);
        // The carrier approves its first instalment at once when the rule says so.
        if (aprovaPrimeira && p.numero == 1 && parcelas.size() > 1) {
            // Reached only when there is more than one instalment: a single one keeps its normal
            // approval, even under criterion S. The approval is written between the two
            // replication-mode calls, so the three statements belong together and in this order.
            ExecutaSql(QStringLiteral("SELECT XELPA_PKG_RPL.ENABLE_REPLICATION_MODE()"));
            // IS DISTINCT FROM treats null as a value, so a payable with no approval status is
            // updated too; a plain <> would skip it. One that is already approved is not written
            // again.
            ExecutaSql(QStringLiteral(
                           "UPDATE XELPA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE "
                           "SEQUENCIAL_TITULO_PAGAR = :CHAVE AND SITUACAO_APROVACAO IS DISTINCT FROM 'A'"),
                       {{QStringLiteral("CHAVE"), chave.valor()}});
            ExecutaSql(QStringLiteral("SELECT XELPA_PKG_RPL.DISABLE_REPLICATION_MODE()"));
        }
    }
    unit.Commit();
    // The list is read only after the commit, and the cursor goes to its last row.
    reabreDaNota(*Q_Titulo_Pagar);
    Q_Titulo_Pagar->Last();
    return chave;
}

// Prepares a new payable in the editor form, lets the user finish it and returns its key only when
// it was saved. The steps depend on each other: the form's record must exist before it is filled,
// and the due date must be settled before the discount date, which is derived from it.
core::Chave TF_Nota_Entrada_Detalhe_Novo::adicionaPeloEditorTitulo(const Decimal& total,
                                                                   const Decimal& restante,
                                                                   const Decimal& retido,
                                                                   const QVariant& fornecedor,
                                                                   const QVariant& local) {
    const QVariant empresa = campo("CODIGO_EMPRESA");
    // Either permission is enough, so the refusal needs both the category's species and the
    // company's default to be denied.
    if (!especieDaCategoriaPermitida(campo("SEQUENCIAL_CATEGORIA_ENTRADA")) &&
        !especiePadraoPermitida(empresa)) {
        ui::MessageDlg(QStringLiteral("Espécie de Título não permitida para o usuário! Verifique!"),
                       ui::mtError, ui::mbOK);
        ui::Abort();
    }

    // The due date the orders' payment terms suggest: the occurrence reports' sales orders, else
    // the purchase orders delivered on the invoice.
    QString sugestao;
    // The occurrence reports go first; the purchase orders are considered only when there are
    // none. With neither, the suggestion stays empty and the due date comes from the company's
    // minimum days.
    if (Q_BO->Active() && !Q_BO->IsEmpty())
        sugereDataVencimento(false, sugestao);
    else if (Q_Ordem_Compra_Entregue->Active() && !Q_Ordem_Compra_Entregue->IsEmpty())
        sugereDataVencimento(true, sugestao);

    std::unique_ptr<FormularioTitulosPagar> formulario = CriaFormularioTitulos();
    // The form is opened before Insere starts the new record, and the result is not tested because
    // the opened payable is not what gets edited.
    formulario->AbreTitulo(core::Chave(1));
    formulario->Insere();
    // A reference into the form, so the form has to stay alive as long as the record is used, the
    // unit of work below included. The new record already carries its key, which is kept for the
    // cost line, the removal and the return value.
    db::DataSet& t = formulario->Titulo();
    const core::Chave chave = F(t, "SEQUENCIAL_TITULO_PAGAR").AsChave();
    F(t, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    F(t, "CODIGO_EMPRESA").SetValue(empresa);
    F(t, "CODIGO_EMPRESA_LOCAL").SetValue(local);

    const QDate entrada = campo("DATA_ENTRADA").toDate();
    // The database adds the company's minimum days to the entry date; a null minimum counts as 0
    // days, and no row at all is handled where the due date is chosen.
    auto financeiro = AbreConsulta(
        QStringLiteral("SELECT DIAS_MINIMO_VENCIMENTO, CAST(:ENTRADA AS timestamp) + make_interval(days => "
                       "CAST(COALESCE(DIAS_MINIMO_VENCIMENTO, 0) AS integer)) DATA_VENCIMENTO\n"
                       "  FROM XELPA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), F(t, "CODIGO_EMPRESA").Value()},
         {QStringLiteral("ENTRADA"), QDateTime(entrada, QTime(0, 0))}});
    // Read again just before use, since the discount below depends on a parameter of this query.
    reabreParametros();

    // The contractual discount of the returned sales orders' items.
    Decimal taxaDesconto;
    Decimal desconto;
    if (!Q_Parametros->IsEmpty() && F(*Q_Parametros, "GERA_DESC_TIT_ACORDO_COMERCIAL").AsInteger() == 1) {
        // The highest rate among the returned items is used for the whole payable. The HAVING
        // clause suppresses the row an aggregate would otherwise give for an invoice without
        // returned items, so the empty test below is enough.
        auto taxa = AbreConsulta(QStringLiteral(R"(SELECT MAX(COALESCE(IP.DESCONTO_CONTRATUAL, 0))
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
  JOIN XELPA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = BI.SEQUENCIAL_ITEM_PEDIDO
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA HAVING COUNT(*) > 0)"),
                                 {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
        if (!taxa->IsEmpty()) {
            taxaDesconto = taxa->Fields(0).AsBCD();
            // The amount only decides whether there is a discount; the payable receives the rate.
            // With a total of 1,000.00 and a rate of 2, it is 20.00 and the discount applies. With
            // a total of 1.00 and a rate of 0.4, it rounds to 0.00 and no discount is set.
            desconto = Arredonda(
                2, Decimal::Div(taxaDesconto * total, Decimal(100), 10, core::RoundingMode::HalfEven));
        }
    }

    // The earliest due date allowed: the entry date plus the minimum days when there are any, else
    // the entry date itself.
    QDate vencimento = !financeiro->IsEmpty() && F(*financeiro, "DIAS_MINIMO_VENCIMENTO").AsInteger() > 0
                           ? F(*financeiro, "DATA_VENCIMENTO").AsDateTime().date()
                           : entrada;
    // A suggestion can postpone the due date but not bring it forward. With an entry on 10 March
    // and a minimum of 5 days the date is 15 March: a suggestion of 12 March leaves it there, one
    // of 20 March moves it. InsereDataVencimentoTitulo becomes S in both cases, since it records
    // that a suggestion existed.
    if (!sugestao.isEmpty()) {
        InsereDataVencimentoTitulo = QStringLiteral("S");
        // A text that does not parse as a date counts as today, and is then compared like any
        // other suggestion.
        QDate sugerida = QDate::fromString(sugestao, QStringLiteral("dd/MM/yyyy"));
        if (!sugerida.isValid())
            sugerida = QDate::currentDate();
        if (sugerida > vencimento)
            vencimento = sugerida;
    } else {
        InsereDataVencimentoTitulo.clear();
    }

    const QDateTime devido(vencimento, QTime(0, 0));
    F(t, "CODIGO_FORNECEDOR").SetValue(fornecedor);
    F(t, "DATA_EMISSAO").SetValue(QDateTime(entrada, QTime(0, 0)));
    F(t, "DATA_VENCIMENTO_ORIGINAL").SetValue(devido);
    F(t, "DATA_VENCIMENTO").SetValue(devido);
    F(t, "ORIGEM").SetAsString(QStringLiteral("M"));
    // Positive after rounding, because b_add_vencimentoClick comes here only when the remainder
    // exceeds the withheld taxes: 700.00 less 50.00 gives 650.00.
    F(t, "VALOR").SetAsBCD(restante - retido);
    F(t, "NUMERO_TITULO_BANCO").SetAsString(QStringLiteral("."));
    F(t, "CODIGO_EMPENHO")
        .SetValue(BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("CODIGO_EMPENHO"),
                             QStringLiteral("CODIGO_FORNECEDOR"), {}, campo("CODIGO_FORNECEDOR")));
    F(t, "CODIGO_INDICE").SetValue(campo("CODIGO_INDICE"));
    if (desconto > Decimal()) {
        // The field holds the percentage, not the amount, and DESC_TIPO_DESCONTO says so; the two
        // have to be set together.
        F(t, "DESCONTO").SetAsBCD(taxaDesconto);
        const QDate hoje = DataHoraServidor().date();
        // The later of the server's date and the due date, so that a payable entered after its due
        // date does not start with a discount that has already lapsed.
        F(t, "DATA_DESCONTO").SetValue(QDateTime(hoje > vencimento ? hoje : vencimento, QTime(0, 0)));
        F(t, "DESC_TIPO_DESCONTO").SetAsString(QStringLiteral("%"));
    }
    // The description is shown only, and is set when the form's record has such a field.
    if (db::Field* indice = t.FindField(QStringLiteral("DESCRICAO_INDICE")))
        indice->SetValue(BuscaCampo(QStringLiteral("XELPA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("CODIGO_INDICE"), {}, campo("CODIGO_INDICE")));
    F(t, "NUMERO_TITULO").SetAsString(numeroDoTitulo());
    F(t, "RAZAO_SOCIAL_FORNECEDOR")
        .SetValue(BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                             QStringLiteral("CODIGO_FORNECEDOR"), {}, F(t, "CODIGO_FORNECEDOR").Value()));

    // Written before the editor opens when the installation asks for it; removed again when the user
    // leaves the editor without saving, so that no payable is left that nobody saved.
    const bool automatico = BuscaConfig(QStringLiteral("INSERE_TITULO_AUTOMATICO_NF")).toInt() == 1;
    if (automatico) {
        // The payable and its cost line are written together or not at all. GravaNovo comes first
        // because the cost INSERT reads the payable back from its table.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            formulario->GravaNovo();
            insereCustoDoTituloAutomatico(chave, total);
        });
    }

    // The payable editor's work (its own saves and the stores its child forms ask for) is part of this
    // action: kept when the user saved the payable, undone when he did not.
    bool gravou = false;
    {
        // The inner block ends this unit of work before removeTitulo runs; without it the delete
        // would happen inside the work being undone.
        db::UnitOfWork acao(t);
        gravou = formulario->Mostra(true, false);
        if (gravou)
            acao.Commit();
    }
    nao_gravou_detalhe = !gravou;
    if (!gravou && automatico)
        removeTitulo(chave);
    // An empty key tells the caller that no payable came out of the editor.
    return gravou ? chave : core::Chave();
}

void TF_Nota_Entrada_Detalhe_Novo::insereCustoDoTituloAutomatico(core::Chave chave, const Decimal& total) {
    // No cost line is written when either date is missing, when the invoice entered before the
    // cost system's start, or when the total is not above zero, which also keeps the division
    // below from dividing by zero. An entry exactly on the start date is included.
    const QVariant inicio = config("DATA_SISTEMA_CUSTO_NE");
    const QVariant entrada = campo("DATA_ENTRADA");
    if (db::IsNull(inicio) || db::IsNull(entrada) || inicio.toDateTime() > entrada.toDateTime() ||
        !(total > Decimal()))
        return;
    // Uses the first purchase order of the invoice, by year and number, that has a CODIGO_EMPENHO;
    // without one, or when the company has no cost object, nothing is inserted. The order's share
    // of the invoice is applied to the payable: an order of 500.00 at index 1, over a total of
    // 1,000.00 and a payable of 650.00, gives 325.00. An index value of 0 or null counts as 1.
    ExecutaSql(
        QStringLiteral(R"(INSERT INTO XELPA_FIN.CUSTO_TITULO_PAGAR
       (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)
SELECT NEXTVAL('XELPA_FIN.SQ_CUSTO_TITULO_PAGAR'), T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_OBJETO_CUSTO, O.CODIGO_EMPENHO,
       ROUND((O.VALOR_TOTAL * COALESCE(NULLIF(XELPA_FIN.VALOR_INDICE(O.CODIGO_INDICE, N.DATA_EMISSAO), 0), 1)
              / CAST(:TOTAL AS numeric)) * T.VALOR, 2)
  FROM XELPA_FIN.TITULO_PAGAR T
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND E.CODIGO_OBJETO_CUSTO IS NOT NULL
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.ORDEM_COMPRA_ENTREGUE OE ON OE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = OE.ANO_ORDEM_COMPRA
                              AND O.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA AND O.CODIGO_EMPENHO IS NOT NULL
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE
 ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA
 LIMIT 1)"),
        {{QStringLiteral("CHAVE"), chave.valor()}, {QStringLiteral("TOTAL"), QVariant::fromValue(total)}});
}

void TF_Nota_Entrada_Detalhe_Novo::ligaCompensacao(core::Chave chave) {
    // When this action raised no payable, the compensation goes to the list's current row; with an
    // empty list there is nothing to link it to.
    db::Query& lista = *Q_Titulo_Pagar;
    if (!chave && lista.Active() && !lista.IsEmpty())
        chave = F(lista, "SEQUENCIAL_TITULO_PAGAR").AsChave();
    if (!chave)
        return;
    const QVariantMap valores{{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                              {QStringLiteral("CHAVE"), chave.valor()}};
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        if (InseriuCompensacao) {
            // The receivables chosen in this action are already on the invoice, so their rows only
            // receive the payable's key; the selection is read from CLAUSULA_IN.
            ExecutaSql(QStringLiteral(
                           R"(UPDATE XELPA_MAT.NOTA_ENTRADA_COMPENSACAO C SET SEQUENCIAL_TITULO_PAGAR = :CHAVE
 WHERE C.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND C.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 3))"),
                       valores);
        } else {
            // The receivables already compensated on the invoice, linked to the new payable too.
            ExecutaSql(QStringLiteral(R"(INSERT INTO XELPA_MAT.NOTA_ENTRADA_COMPENSACAO
       (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)
SELECT DISTINCT C.SEQUENCIAL_NOTA_ENTRADA, C.SEQUENCIAL_TITULO_RECEBER, CAST(:CHAVE AS numeric)
  FROM XELPA_MAT.NOTA_ENTRADA_COMPENSACAO C
 WHERE C.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND C.SEQUENCIAL_TITULO_RECEBER IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_COMPENSACAO X
                    WHERE X.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND X.SEQUENCIAL_TITULO_PAGAR = :CHAVE))"),
                       valores);
        }
    });
    // Read after the unit of work has ended, so the list shows the links as committed.
    reabreDaNota(*Q_Titulo_Compensacao);
}

// --- modify

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_vencimentoClick() {
    // Besides the button's state, this covers a closed or empty list, where there would be no key
    // to read.
    if (!b_modifica_vencimento->isEnabled() || !Q_Titulo_Pagar->Active() || Q_Titulo_Pagar->IsEmpty())
        return;
    flag = QStringLiteral("Modifica");
    m_lista.notaGeradaPorImportacao = false;
    // Taken before the form opens, so the action stays on this payable whatever happens to the
    // list's cursor.
    const core::Chave chave = F(*Q_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR").AsChave();
    {
        // The block destroys the form, and the unit of work over its record, before the list is
        // read again.
        std::unique_ptr<FormularioTitulosPagar> formulario = CriaFormularioTitulos();
        if (!formulario->AbreTitulo(chave)) {
            ui::MessageDlg(QStringLiteral("Usuário não possui direitos para alterar este vencimento !"),
                           ui::mtInformation, ui::mbOK);
        } else {
            const QString s = situacao();
            // States C, F and R and the carrier's instalments open for viewing: a carrier's
            // payable changed alone would no longer match the split made by the rule.
            const bool fechada = s.startsWith(QLatin1Char('C')) || s.startsWith(QLatin1Char('F')) ||
                                 s.startsWith(QLatin1Char('R')) ||
                                 geraTituloFreteAuto(campo("SEQUENCIAL_NOTA_ENTRADA"));
            // Covers what the editor and its child forms write; leaving without saving skips the
            // Commit and the work is undone.
            db::UnitOfWork acao(formulario->Titulo());
            if (formulario->Mostra(false, fechada))
                acao.Commit();
        }
    }
    MainTable = m_lista.Q_Nota_Entrada;
    reabreDaNota(*Q_Titulo_Pagar);
}

// --- delete

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_vencimentoClick() {
    db::Query& lista = *Q_Titulo_Pagar;
    if (!b_exclui_vencimento->isEnabled() || !lista.Active() || lista.IsEmpty())
        return;
    // Disabled while the action runs, so that it cannot be started again while a message is on
    // screen.
    b_exclui_vencimento->setEnabled(false);
    // The destructor restores the button on each way out: normal end, early return, Abort or a
    // database error. It reads the list as it is at that moment, so after the last payable is gone
    // the button stays disabled, and the asset-credit lock is respected.
    struct Reabilita {
        TF_Nota_Entrada_Detalhe_Novo& f;
        ~Reabilita() {
            if (f.Q_Titulo_Pagar->Active() && !f.Q_Titulo_Pagar->IsEmpty())
                f.b_exclui_vencimento->setEnabled(f.v_credito_icms_ativo_permanente == 0);
        }
    } reabilita{*this};

    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    const QVariantMap daNota{{QStringLiteral("NOTA"), nota}};
    // The origin selects between deleting and unbinding: A and T exist apart from this invoice, so
    // outside the carrier's case they are released by the last branch.
    const QString origem = F(lista, "ORIGEM").AsString();
    if (geraTituloFreteAuto(nota)) {
        // The carrier's instalments go together: the invoice's own payables are deleted, the
        // advances and contract payables unbound.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            // U collects the payables that name the invoice and have no binding row, plus those
            // bound to it; one that names it but is bound only elsewhere is left alone. A null
            // origin counts as the invoice's own. PostgreSQL runs the parts of the statement on
            // one snapshot, so removing bindings in V does not change what U selected for the
            // final DELETE.
            ExecutaSql(QStringLiteral(R"(WITH U AS (
  SELECT T.SEQUENCIAL_TITULO_PAGAR CHAVE, COALESCE(T.ORIGEM, ' ') IN ('A', 'T') DESVINCULA
    FROM XELPA_FIN.TITULO_PAGAR T
   WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA
     AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
  UNION
  SELECT T.SEQUENCIAL_TITULO_PAGAR, COALESCE(T.ORIGEM, ' ') IN ('A', 'T')
    FROM XELPA_MAT.VENCIMENTOS_NOTA VN
    JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
   WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA),
V AS (DELETE FROM XELPA_MAT.VENCIMENTOS_NOTA VN
       WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND VN.SEQUENCIAL_TITULO_PAGAR IN (SELECT CHAVE FROM U WHERE DESVINCULA)),
D AS (UPDATE XELPA_FIN.TITULO_PAGAR T SET SEQUENCIAL_NOTA_ENTRADA = NULL
       WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CHAVE FROM U WHERE DESVINCULA))
DELETE FROM XELPA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CHAVE FROM U WHERE NOT DESVINCULA))"),
                       daNota);
        });
        reabreDaNota(lista);
    } else if (origem != QLatin1String("A") && origem != QLatin1String("T")) {
        // The three values are read before the delete, because the refresh and the form need them
        // and the row will be gone afterwards.
        const QVariant tributacao = F(lista, "SEQUENCIAL_TRIBUTACAO_ENTRADA").Value();
        const QVariant empresa = F(lista, "CODIGO_EMPRESA").Value();
        const core::Chave chave = F(lista, "SEQUENCIAL_TITULO_PAGAR").AsChave();
        std::unique_ptr<FormularioTitulosPagar> formulario = CriaFormularioTitulos();
        const bool visivel = formulario->AbreTitulo(chave);
        if (!visivel)
            ui::MessageDlg(QStringLiteral("Usuário não possui direitos para excluir este vencimento !"),
                           ui::mtInformation, ui::mbOK);
        else if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation,
                                ui::mbYesNo) != ui::mrYes)
            return;
        // The delete and the withheld-tax payables' refresh are one unit of work.
        db::UnitOfWork unit(formulario->Titulo());
        if (visivel)
            formulario->Exclui();
        // The casts give the arguments a definite type even when null: a payable not raised by a
        // tax has no SEQUENCIAL_TRIBUTACAO_ENTRADA.
        ExecutaSql(
            QStringLiteral("SELECT XELPA_FIN_PKG_TITULO_PAGAR.ATUALIZAIMPOSTOTITULODATAPGTO(CAST(:NOTA AS "
                           "numeric), CAST(:TRIBUTACAO AS numeric), CAST(:EMPRESA AS numeric))"),
            {{QStringLiteral("NOTA"), nota},
             {QStringLiteral("TRIBUTACAO"), tributacao},
             {QStringLiteral("EMPRESA"), empresa}});
        unit.Commit();
        MainTable = m_lista.Q_Nota_Entrada;
        reabreDaNota(lista);
        // Deleting the last payable of an invoice without items frees its identifying fields
        // again, so this follows the reopening of the list.
        habilitaDesabilitaCampos();
    } else {
        // Only an advance (A) asks for confirmation; origin T goes straight to the unbinding.
        // Abort still runs the destructor that restores the button.
        if (origem == QLatin1String("A") &&
            ui::MessageDlg(QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?"),
                           ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            ui::Abort();
        const QVariantMap valores{{QStringLiteral("NOTA"), nota},
                                  {QStringLiteral("CHAVE"), F(lista, "SEQUENCIAL_TITULO_PAGAR").Value()},
                                  {QStringLiteral("FORNECEDOR"), F(lista, "CODIGO_FORNECEDOR").Value()}};
        // The link is held in two places, the payable's invoice key and the row in
        // VENCIMENTOS_NOTA, and both are cleared together; the payable itself stays.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            ExecutaSql(QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL "
                                      "WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
                       {{QStringLiteral("CHAVE"), valores.value(QStringLiteral("CHAVE"))}});
            // IS NOT DISTINCT FROM lets a null supplier match a null one, where = would leave the
            // binding row behind.
            ExecutaSql(QStringLiteral(
                           "DELETE FROM XELPA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
                           "AND SEQUENCIAL_TITULO_PAGAR = :CHAVE AND CODIGO_FORNECEDOR IS NOT DISTINCT FROM "
                           "CAST(:FORNECEDOR AS numeric)"),
                       valores);
        });
        reabreDaNota(lista);
    }
    // Read again only while its tab is visible.
    if (abaVisivel(tbsTituloReceber))
        reabreDaNota(*Q_Titulo_Compensacao);
}

} // namespace xelpa
