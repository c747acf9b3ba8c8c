// The parties of the invoice: the company, the supplier or client (by code or CNPJ, with the shared
// chooser for a CNPJ that several suppliers share), the producer's rural property and the requester.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaFornecedorCNPJ.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QGroupBox>
#include <QToolButton>

namespace xelpa {

namespace {

// Checks the party fields of the invoice header and fills in what depends on them, such as names,
// state, country, tax number and input masks. The handlers share one pattern: a search button puts
// a code in the header, and the field's exit handler looks it up and writes the dependent fields.
// Both party edits go through saiDaParte, which picks validaFornecedor or validaCliente and then
// settles state, carrier and rural property. The members ctrl, vCGCFornecedorold and the two
// remembered codes carry state between these steps, so they must be set in the order shown.
// Handlers write to the header only while it is being edited.
QString texto(const QVariant& v) {
    return db::IsNull(v) ? QString() : v.toString();
}

// Keeps the digits in their order and drops the rest, so "12.345.678/0001-90" becomes
// "12345678000190". Text without digits gives an empty string.
QString soDigitos(const QString& s) {
    QString d;
    for (const QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

// The property's description and the state of its city (through its CEP).
const char* const kSqlPropriedade = R"SQL(SELECT P.DESCRICAO, CI.UF
  FROM XELPA_VEN.V_PROPRIEDADE_RURAL P
  LEFT JOIN XELPA_FIN.CEP C ON C.CEP = P.CEP
  LEFT JOIN XELPA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE
 WHERE P.ID_PROPRIEDADE_RURAL = :PROPRIEDADE)SQL";

} // namespace

// --- company

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick() {
    DBEdit5->setFocus(Qt::OtherFocusReason);
    const QVariant escolhida = PesquisaGlobal(
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\"\n"
                       "  FROM XELPA_FIS.EMPRESA\n"
                       " WHERE XELPA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                       " ORDER BY CODIGO_EMPRESA"),
        {}, 1, false);
    // The exit handler goes along with the choice so that a picked company gets the same lookup as
    // a typed one.
    aplicaEscolha(escolhida, "CODIGO_EMPRESA", &TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit() {
    if (!cabecalhoEmEdicao())
        return;
    // The permission test sits in the query itself, so a forbidden company and an unknown one both
    // come back as no row and share one message. The left join keeps a company that has no
    // country; CODIGO_PAIS is then written as null.
    auto q = AbreConsulta(QStringLiteral("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS\n"
                                         "  FROM XELPA_FIS.EMPRESA E\n"
                                         "  LEFT JOIN XELPA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
                                         " WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
                                         "   AND XELPA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"),
                          {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    if (q->IsEmpty()) {
        // The code is emptied before the refusal, so the rejected company does not stay in the
        // header. The writes below need a row, so they rely on the refusal ending the handler.
        gravaCampo("CODIGO_EMPRESA", QVariant());
        recusaCampo(DBEdit5, QStringLiteral("Empresa não permitida ou não cadastrada!"), ui::mtError);
    }
    gravaCampo("RAZAO_SOCIAL_EMPRESA", q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    gravaCampo("UF_EMPRESA", q->FieldByName(QStringLiteral("UF")).Value());
    gravaCampo("CODIGO_PAIS", q->FieldByName(QStringLiteral("CODIGO_PAIS")).Value());
    // A key already typed is checked again for the new company.
    exibeConsultaChaveAcesso();
    if (!texto(campo("CHAVE_ACESSO_NFE")).isEmpty()) {
        // Both members are reset before the key's exit handler is run by hand, so that it does not
        // start from values left by the previous company.
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        ExecutaOnExitDe(DBEdit_ChaveAcessoNFe);
    }
}

// --- supplier or client

void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick() {
    if (!PodeReceberFoco(DBEdit1))
        return;
    DBEdit1->setFocus(Qt::OtherFocusReason);
    // Set after the focus change because DBEdit1Enter writes the same member. With "0" here,
    // validaFornecedor cannot take the chosen code for an unchanged one, so picking the same
    // supplier again still reloads its data.
    vCGCFornecedorold = QStringLiteral("0");
    const bool cliente = clienteVinculado();
    const QString sql =
        cliente
            ? QStringLiteral(
                  "SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\",\n"
                  "       C.NOME_FANTAZIA \"Fantasia\"\n"
                  "  FROM XELPA_FIN.CLIENTE C\n"
                  "  JOIN XELPA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE")
            : QStringLiteral(
                  "SELECT F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\",\n"
                  "       F.NOME_FANTASIA \"Fantasia\"\n"
                  "  FROM XELPA_MAT.FORNECEDOR F\n"
                  "  JOIN XELPA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE");
    // The 2 matches the position of the code column in both select lists; the property search
    // passes 1, where the code comes first.
    const QVariant codigo = PesquisaGlobal5(sql, {}, 2, QStringLiteral("Razão Social"));
    if (db::IsNull(codigo) || !cabecalhoEmEdicao())
        return;
    // Read before the field is set below, since the edit is bound to that field and would then
    // show the new code.
    const QString digitado = DBEdit1->text().trimmed();
    codigo_fornecedor_pesquisa_lupa = core::Chave(codigo.toLongLong());
    gravaCampo(
        "ID_ENTIDADE",
        BuscaCampo(cliente ? QStringLiteral("XELPA_FIN.CLIENTE") : QStringLiteral("XELPA_MAT.FORNECEDOR"),
                   QStringLiteral("ID_ENTIDADE"),
                   cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"),
                   QString(), codigo));
    // True only when a different code had been typed and the origin note is on screen. With "120"
    // typed and 345 chosen it warns; with an empty edit, or 120 chosen again, it does not. The
    // result is kept because DBEdit1 no longer shows the old code when it is needed again below.
    const bool outraOrigem =
        digitado != codigo.toString() && !digitado.isEmpty() && dbNFOrigem->isVisibleTo(this);
    if (outraOrigem)
        ui::MessageDlg(QStringLiteral("A Nota Fiscal de origem informada não pertence a esse fornecedor!"),
                       ui::mtWarning, ui::mbOK);
    // Writes through the edit's own DataField, so the same line serves whichever field DBEdit1 is
    // bound to. The exit handler is then called directly to validate the code as if it had been
    // typed.
    cabecalho().FieldByName(DBEdit1->DataField()).SetValue(codigo);
    DBEdit1Exit();
    if (outraOrigem) {
        gravaCampo("NOTA_COMPLEMENTO", QVariant());
        gravaCampo("SERIE_COMPLEMENTO", QVariant());
    }
    ajustaAlturaCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit() {
    saiDaParte(DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit() {
    saiDaParte(DBEdtCNPJPessoa);
}

// Common exit path of the code edit and the CNPJ edit. It first makes the two fields agree when
// one was emptied, then validates the party, and only then applies what depends on a validated
// party: the property's state, the carrier suggestion and the property panel.
void TF_Nota_Entrada_Detalhe_Novo::saiDaParte(QWidget* campoSaido) {
    // The supplier as now set is the one the next exit compares with, also after a refusal.
    struct Guarda {
        TF_Nota_Entrada_Detalhe_Novo* f;
        // Done in a destructor so that it runs on every way out, including the early return and an
        // exception passing through. Without it the next exit would compare with a supplier that
        // is no longer the current one.
        ~Guarda() { f->vCGCFornecedorold = texto(f->campo("CODIGO_FORNECEDOR")); }
    } guarda{this};
    // Only while the header is edited.
    if (!cabecalhoEmEdicao()) {
        codigo_fornecedor_pesquisa_lupa = {};
        return;
    }
    // An emptied field empties the other one.
    auto* saido = static_cast<ui::DBEdit*>(campoSaido);
    // In supplier mode, emptying the CNPJ also empties the code. validaFornecedor then sees no
    // code, skips its unchanged-supplier exit and clears the rest of the party.
    ui::DBEdit* outro = saido == DBEdit1 ? DBEdtCNPJPessoa : DBEdit1;
    if (texto(campo(saido->DataField().toLatin1().constData())).isEmpty())
        gravaCampo(outro->DataField().toLatin1().constData(), QVariant());
    // The party is validated from the field left.
    ctrl = campoSaido;
    // Both validators read ctrl to decide whether to search by CNPJ or by code, so it has to be
    // set before this call.
    if (clienteVinculado())
        validaCliente();
    else
        validaFornecedor();
    // A producer's property gives the party's state.
    if (!db::IsNull(campo("ID_PROPRIEDADE_RURAL"))) {
        // Runs after the validation because that step writes the party's own state, which the
        // property's state must replace. When the property leads to no state, the party's state
        // stands.
        auto p = AbreConsulta(QString::fromUtf8(kSqlPropriedade),
                              {{QStringLiteral("PROPRIEDADE"), campo("ID_PROPRIEDADE_RURAL")}});
        if (!p->IsEmpty() && !p->FieldByName(QStringLiteral("UF")).IsNull())
            gravaCampo("UF_CLIENTE_FORNECEDOR", p->FieldByName(QStringLiteral("UF")).Value());
    }
    // A new party may be a carrier of its own.
    if (texto(campo("CODIGO_CLIENTE")) != texto(v_codigo_cliente_old) ||
        texto(campo("CODIGO_FORNECEDOR")) != texto(v_codigo_fornecedor_old))
        sugereTransportadora();
    // Remembered only after the comparison above. Leaving the field again with the same party then
    // does not call sugereTransportadora a second time and disturb a carrier already set.
    v_codigo_cliente_old = campo("CODIGO_CLIENTE");
    v_codigo_fornecedor_old = campo("CODIGO_FORNECEDOR");
    // Needed even though the validators also set the panel, because validaFornecedor returns early
    // for an unchanged or unknown supplier without touching it.
    verificaPropriedadeRural();
}

// Loads the supplier in three stages: it clears what belonged to the previous party, fills the
// header from the one row found or from the chooser, and then adapts the property panel and the
// masks to the supplier's entity. An unchanged supplier skips all of it, which keeps the contract
// and title fields intact.
void TF_Nota_Entrada_Detalhe_Novo::validaFornecedor() {
    if (!cabecalhoEmEdicao())
        return;
    const QString atual = texto(campo("CODIGO_FORNECEDOR"));
    // With "120" remembered and "120" in the header nothing is reloaded. An empty code or "0" does
    // not count as unchanged, so those go on to the lookup and the clearing.
    if (atual == vCGCFornecedorold && !atual.isEmpty() && atual != QLatin1String("0"))
        return;
    // A supplier change empties the client and the expense contract.
    for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR",
                          "NOME_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "ID_CONTRATO",
                          "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"})
        gravaCampo(c, QVariant());
    // By CNPJ when the CNPJ edit was left, else by code.
    const bool porCnpj = ctrl == DBEdtCNPJPessoa;
    // One statement serves both searches by disabling one side of the OR. By CNPJ the code is
    // bound as 0; by code the CNPJ is bound as null, which equals nothing in SQL. It must be
    // opened before the clearing below, because its parameters are read from fields that the loop
    // empties.
    auto q = AbreConsulta(
        QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE\n"
                       "  FROM XELPA_MAT.FORNECEDOR\n"
                       " WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR OR CGC = :CGC_FORNECEDOR\n"
                       " ORDER BY CODIGO_FORNECEDOR"),
        {{QStringLiteral("CODIGO_FORNECEDOR"), porCnpj ? QVariant(0) : campo("CODIGO_FORNECEDOR")},
         {QStringLiteral("CGC_FORNECEDOR"),
          porCnpj ? QVariant(soDigitos(texto(campo("CGC_FORNECEDOR")))) : QVariant()}});
    // The party's fields are cleared before the supplier found fills them.
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"})
        gravaCampo(c, QVariant());
    // Unknown: the fields stay empty; the save reports the missing supplier.
    if (q->IsEmpty())
        return;
    auto valor = [&](const char* c) {
        return q->FieldByName(QLatin1String(c)).Value();
    };
    // The count separates a direct hit from a shared CNPJ. No row has already returned above, so
    // the other branch means two or more.
    if (q->RecordCount() == 1) {
        // An inactive supplier is refused.
        if (EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave()) == 0) {
            ui::MessageDlg(
                QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                               "Cadastro de Entidades! "),
                ui::mtError, ui::mbOK);
            // Abort has to leave the method here, otherwise the writes below would store the
            // inactive supplier. The party's fields were emptied before this point, so a refused
            // supplier leaves them blank.
            ui::Abort();
        }
        // The code, name and state also go to the CLIENTE_FORNECEDOR fields, which validaCliente
        // fills in the same way. Readers of those fields need not know which kind of party the
        // invoice has.
        gravaCampo("CODIGO_FORNECEDOR", valor("CODIGO_FORNECEDOR"));
        gravaCampo("CODIGO_CLIENTE_FORNECEDOR", valor("CODIGO_FORNECEDOR"));
        gravaCampo("RAZAO_SOCIAL_FORNECEDOR", valor("RAZAO_SOCIAL"));
        gravaCampo("NOME_CLIENTE_FORNECEDOR", valor("RAZAO_SOCIAL"));
        gravaCampo("UF_CLIENTE_FORNECEDOR", valor("UF"));
        gravaCampo("CGC_FORNECEDOR", valor("CGC"));
    } else {
        // Several suppliers share the CNPJ: the user chooses one.
        const QString cnpj = texto(valor("CGC"));
        // The CNPJ comes from the query row, as the header field was emptied a few lines above. It
        // is written back after the choice because all the rows offered have that number.
        const FornecedorCNPJ escolhido = PesquisaFornecedorCNPJ(cnpj);
        gravaCampo("CODIGO_FORNECEDOR", escolhido.codigo);
        gravaCampo("CODIGO_CLIENTE_FORNECEDOR", escolhido.codigo);
        gravaCampo("RAZAO_SOCIAL_FORNECEDOR", escolhido.razaoSocial);
        gravaCampo("NOME_CLIENTE_FORNECEDOR", escolhido.razaoSocial);
        gravaCampo("UF_CLIENTE_FORNECEDOR", escolhido.uf);
        gravaCampo("CGC_FORNECEDOR", cnpj);
    }
    // The supplier's entity: its country, its kind and whether it has rural properties.
    auto e = AbreConsulta(
        QStringLiteral("SELECT E.CODIGO_PAIS, E.TIPO_ENTIDADE,\n"
                       "       (SELECT MAX(P.ID_PROPRIEDADE_RURAL) FROM XELPA_VEN.V_PROPRIEDADE_RURAL P\n"
                       "         WHERE P.ID_ENTIDADE = F.ID_ENTIDADE) PROPRIEDADE\n"
                       "  FROM XELPA_MAT.FORNECEDOR F\n"
                       "  JOIN XELPA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n"
                       " WHERE F.CODIGO_FORNECEDOR = :CODIGO"),
        {{QStringLiteral("CODIGO"), campo("CODIGO_FORNECEDOR")}});
    // Without an entity row the property panel is hidden and the masks stay as they were.
    if (e->IsEmpty()) {
        exibePropriedadeRural(false);
        return;
    }
    // The MAX subquery keeps the result at one row however many properties the entity has. It
    // gives null when there are none, and only that null is tested here.
    exibePropriedadeRural(!e->FieldByName(QStringLiteral("PROPRIEDADE")).IsNull());
    // The mask is also set to empty for other countries, so one left by the previous supplier does
    // not stay on the edit.
    DBEdit14->SetEditMask(e->FieldByName(QStringLiteral("CODIGO_PAIS")).AsInteger() == 55
                              ? QStringLiteral("LLL 0A00")
                              : QString());
    db::Field& numero = cabecalho().FieldByName(QStringLiteral("NOTA_ENTRADA"));
    // Entities of a type other than "E" take the company's document number mask. A company without
    // a stored mask gives an empty text through texto, which leaves the number unformatted. For
    // type "E" both formats are cleared, since the field object keeps what an earlier supplier
    // set.
    if (e->FieldByName(QStringLiteral("TIPO_ENTIDADE")).AsString() != QLatin1String("E")) {
        const QString mascara = texto(BuscaCampo(
            QStringLiteral("XELPA_MAT.NOTA_ENTRADA_PARAMETROS"), QStringLiteral("MASCARA_NUMERO_DOCUMENTO"),
            QStringLiteral("CODIGO_EMPRESA"), QString(), campo("CODIGO_EMPRESA")));
        numero.DisplayFormat = mascara;
        numero.EditMask = mascara;
    } else {
        numero.DisplayFormat.clear();
        numero.EditMask.clear();
    }
}

// Client counterpart of validaFornecedor. It has no unchanged-party shortcut, so each exit looks
// the client up again, and it empties the supplier fields first because an invoice has one kind of
// party at a time.
void TF_Nota_Entrada_Detalhe_Novo::validaCliente() {
    // Not while the editor loads the invoice.
    if (!V_Carrega_CPF_CNPJ || !cabecalhoEmEdicao())
        return;
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR"})
        gravaCampo(c, QVariant());
    const bool porCnpj = ctrl == DBEdtCNPJPessoa;
    // Uses the same OR arrangement as the supplier lookup. When several clients match, the
    // ordering makes the lowest code the row that is used, with no chooser.
    auto q =
        AbreConsulta(QStringLiteral("SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ID_ENTIDADE\n"
                                    "  FROM XELPA_FIN.CLIENTE\n"
                                    " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE OR CGC = :CGC_CLIENTE\n"
                                    " ORDER BY CODIGO_CLIENTE"),
                     {{QStringLiteral("CODIGO_CLIENTE"), porCnpj ? QVariant(0) : campo("CODIGO_CLIENTE")},
                      {QStringLiteral("CGC_CLIENTE"),
                       porCnpj ? QVariant(soDigitos(texto(campo("CGC_CLIENTE")))) : QVariant()}});
    if (q->IsEmpty()) {
        for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR",
                              "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "CGC_CLIENTE"})
            gravaCampo(c, QVariant());
    } else {
        // Checked before any client field is written. On refusal the fields common to both kinds
        // of party are already empty, as the loop at the top cleared them.
        if (EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave()) == 0) {
            ui::MessageDlg(
                QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro "
                               "de Entidades! "),
                ui::mtError, ui::mbOK);
            ui::Abort();
        }
        auto valor = [&](const char* c) {
            return q->FieldByName(QLatin1String(c)).Value();
        };
        gravaCampo("CODIGO_CLIENTE", valor("CODIGO_CLIENTE"));
        gravaCampo("CODIGO_CLIENTE_FORNECEDOR", valor("CODIGO_CLIENTE"));
        gravaCampo("RAZAO_SOCIAL_CLIENTE", valor("RAZAO_SOCIAL"));
        gravaCampo("NOME_CLIENTE_FORNECEDOR", valor("RAZAO_SOCIAL"));
        gravaCampo("UF_CLIENTE_FORNECEDOR", valor("UF"));
        gravaCampo("CGC_CLIENTE", valor("CGC"));
    }
    // Comes last because partePossuiPropriedade reads CODIGO_CLIENTE from the header, which the
    // lines above have just filled or emptied.
    exibePropriedadeRural(partePossuiPropriedade(true));
}

// Takes the code on entry, so that leaving the edit without a change can be told from a new
// supplier in validaFornecedor.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter() {
    vCGCFornecedorold = texto(campo("CODIGO_FORNECEDOR"));
}

// Typing another party empties the commission closings chosen for the previous one.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change() {
    // The focus test lets through typing in the edit and leaves out changes that code makes to the
    // bound field while the user is elsewhere.
    if (!DBEdit1->hasFocus() || !cabecalhoEmEdicao())
        return;
    if (valida_comissao)
        gravaCampo("ID_CONTA_CORRENTE_AGENTE", QVariant());
    if (valida_comissao_compra || valida_fechamento_frete_compra)
        gravaCampo("ID_CONTA_CORRENTE_ENTIDADE", QVariant());
}

// --- rural property

void TF_Nota_Entrada_Detalhe_Novo::exibePropriedadeRural(bool available) {
    // The property is emptied only in an edited header. On an invoice that is merely displayed
    // just the panel changes, so viewing never writes to the record.
    if (!available && cabecalhoEmEdicao()) {
        gravaCampo("ID_PROPRIEDADE_RURAL", QVariant());
        gravaCampo("DESC_PROPRIEDADE_RURAL", QVariant());
    }
    mostraPainelPropriedade(available);
}

// Touches the widgets only and leaves the header's data alone. Callers that must also drop the
// stored property go through exibePropriedadeRural.
void TF_Nota_Entrada_Detalhe_Novo::mostraPainelPropriedade(bool available) {
    panel_propriedade->setVisible(available);
    DBEdit32->setEnabled(available);
    DBEdit32->setReadOnly(!available);
    b_propriedade->setEnabled(available);
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeRural() {
    exibePropriedadeRural(partePossuiPropriedade(clienteVinculado()));
}

// Tests for existence only, so a single row is enough. With an empty party code the comparison
// matches nothing and the answer is false, which hides the panel.
bool TF_Nota_Entrada_Detalhe_Novo::partePossuiPropriedade(bool cliente) {
    auto q = AbreConsulta(
        cliente ? QStringLiteral("SELECT 1 FROM XELPA_VEN.V_PROPRIEDADE_RURAL P\n"
                                 "  JOIN XELPA_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE\n"
                                 " WHERE C.CODIGO_CLIENTE = :CODIGO LIMIT 1")
                : QStringLiteral("SELECT 1 FROM XELPA_VEN.V_PROPRIEDADE_RURAL P\n"
                                 "  JOIN XELPA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = P.ID_ENTIDADE\n"
                                 " WHERE F.CODIGO_FORNECEDOR = :CODIGO LIMIT 1"),
        {{QStringLiteral("CODIGO"), campo(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR")}});
    return !q->IsEmpty();
}

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick() {
    DBEdit32->setFocus(Qt::OtherFocusReason);
    const bool cliente = clienteVinculado();
    // The property list is limited to the entity of the current party. This subselect turns the
    // client or supplier code, bound as PARTE, into that entity, so the outer query is the same
    // for both.
    const QString entidade = cliente ? QStringLiteral("SELECT C.ID_ENTIDADE FROM XELPA_FIN.CLIENTE C "
                                                      "WHERE C.CODIGO_CLIENTE = :PARTE")
                                     : QStringLiteral("SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F "
                                                      "WHERE F.CODIGO_FORNECEDOR = :PARTE");
    const QVariant escolhida = PesquisaGlobal5(
        QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL \"Código\", P.INSCRICAO_PRODUTOR \"Inscrição\",\n"
                       "       P.DESCRICAO \"Nome\", P.ENDERECO \"Endereço\"\n"
                       "  FROM XELPA_VEN.V_PROPRIEDADE_RURAL P\n"
                       " WHERE P.ID_ENTIDADE = (") +
            entidade + QLatin1Char(')'),
        {{QStringLiteral("PARTE"), campo(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR")}}, 1);
    aplicaEscolha(escolhida, "ID_PROPRIEDADE_RURAL", &TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit() {
    if (!cabecalhoEmEdicao())
        return;
    // Emptying the property clears its description, while the state keeps the last value written.
    if (db::IsNull(campo("ID_PROPRIEDADE_RURAL"))) {
        gravaCampo("DESC_PROPRIEDADE_RURAL", QVariant());
        return;
    }
    auto p = AbreConsulta(QString::fromUtf8(kSqlPropriedade),
                          {{QStringLiteral("PROPRIEDADE"), campo("ID_PROPRIEDADE_RURAL")}});
    if (p->IsEmpty())
        return;
    // The state comes through two left joins, so it is null when the property's CEP or city is not
    // found. The description is still written in that case.
    if (!p->FieldByName(QStringLiteral("UF")).IsNull())
        gravaCampo("UF_CLIENTE_FORNECEDOR", p->FieldByName(QStringLiteral("UF")).Value());
    gravaCampo("DESC_PROPRIEDADE_RURAL", p->FieldByName(QStringLiteral("DESCRICAO")).Value());
}

// --- requester

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick() {
    // The WordSearch parameter is not in the list passed here, so the search itself has to supply
    // it. The name is compared in upper case, and the pattern must be too.
    const QVariant escolhido =
        PesquisaGlobal(QStringLiteral("SELECT F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\"\n"
                                      "  FROM XELPA_RH.FUNCIONARIO F\n"
                                      "  JOIN XELPA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n"
                                      " WHERE UPPER(F.NOME) LIKE :WordSearch\n"
                                      " ORDER BY F.NOME"),
                       {}, 2, true);
    aplicaEscolha(escolhido, "CODIGO_FUNCIONARIO", &TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit() {
    if (!cabecalhoEmEdicao())
        return;
    auto q = AbreConsulta(QStringLiteral("SELECT NOME, ID_ENTIDADE FROM XELPA_RH.FUNCIONARIO "
                                         "WHERE CODIGO_FUNCIONARIO = :CODIGO"),
                          {{QStringLiteral("CODIGO"), campo("CODIGO_FUNCIONARIO")}});
    // An unknown code empties the name but leaves the code in the field. The name is written
    // before the activity check, so it is already in the header when an inactive requester is
    // refused.
    gravaCampo("NOME", q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("NOME")).Value());
    // The entity is looked up only when a row with a name was found; otherwise there is nobody to
    // refuse.
    if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("NOME")).IsNull() &&
        EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave()) == 0) {
        ui::MessageDlg(
            QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o "
                           "Cadastro de Entidades! "),
            ui::mtError, ui::mbOK);
        ui::Abort();
    }
}

} // namespace xelpa
