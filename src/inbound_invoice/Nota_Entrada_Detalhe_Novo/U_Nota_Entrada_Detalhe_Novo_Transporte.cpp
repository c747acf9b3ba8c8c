// The transport tab: freight and transport modality, carrier, plate, freight cities; the rules by
// document model and category, and the carrier proposed for a party that is itself a carrier.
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
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <vector>

namespace xelpa {

namespace {

// The transport tab's captions, edits, texts and lookup buttons.
std::vector<QWidget*> rotulos(const TF_Nota_Entrada_Detalhe_Novo& f) {
    // Label17 and Label20 are in this list, but habilitaTransporte filters them out because they
    // follow the freight panel's state. A caption added here is switched together with the rest of
    // the tab.
    return {f.Label17,         f.Label20,          f.Label16,       f.Label18,
            f.lblCidadeOrigem, f.lblCidadeDestino, f.lblQtdVolumes, f.lblEspVol};
}
std::vector<QWidget*> campos(const TF_Nota_Entrada_Detalhe_Novo& f) {
    // These edits go through CorCampo rather than a plain setEnabled, so an edit added to the tab
    // belongs here and not among the captions or texts.
    return {f.DBEdit17, f.DBEdit13, f.DBEdit14, f.DBEdit15, f.DBEdit19, f.DBEdit22, f.DBEdit12, f.DBEdit18};
}
std::vector<QWidget*> textos(const TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.DBText19, f.DBText18, f.DBText3, f.DBText20};
}
std::vector<QWidget*> botoes(const TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.b_modalidade, f.b_transportadora, f.btnCidadeOrigem, f.btnCidadeDestino};
}

// Null, empty and blank values all become the same empty string. The comparisons of old and new
// codes below rely on this: a null client and a blank one count as unchanged.
QString texto(const QVariant& v) {
    return db::IsNull(v) ? QString() : v.toString().trimmed();
}

// A code of 0 or less (or none) names no carrier.
bool semCodigo(const QVariant& v) {
    // Text that is not a number converts to 0 and also counts as no code. So null, "", "0", "-3"
    // and "abc" all give true, while "12" gives false.
    return db::IsNull(v) || texto(v).isEmpty() || v.toDouble() <= 0;
}

} // namespace

// configuraTransporte calls this as its starting point for a transport document and then reopens
// parts according to the category. Pn_ModalidadeFrete is not touched here; that method sets it on
// its own.
void TF_Nota_Entrada_Detalhe_Novo::desabilitaTransporte() {
    for (QWidget* w : std::initializer_list<QWidget*>{PnlTransporte, Panel4, Pn_ModalidadeTransporte})
        w->setEnabled(false);
    for (QWidget* w : rotulos(*this))
        w->setEnabled(false);
    CorCampo(DBLookupComboBox2, false);
    for (QWidget* w : campos(*this))
        CorCampo(w, false);
    for (QWidget* w : textos(*this))
        w->setEnabled(false);
    for (QWidget* w : botoes(*this))
        w->setEnabled(false);
}

// The order matters: the outer panels are enabled first, then the state of the freight panel is
// read, and the modality panel and its two captions are derived from it.
void TF_Nota_Entrada_Detalhe_Novo::habilitaTransporte() {
    HabilitaControles(PnlTransporte, true);
    for (QWidget* w : std::initializer_list<QWidget*>{PnlTransporte, Panel4, Pn_ModalidadeFrete})
        w->setEnabled(true);
    // In Qt a widget reports itself enabled only when its ancestors are enabled too. This can
    // therefore be false right after setEnabled(true), and the modality panel and both captions
    // then stay off.
    const bool frete = Pn_ModalidadeFrete->isEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{Pn_ModalidadeTransporte, Label17, Label20})
        w->setEnabled(frete);
    // Label17 and Label20 are skipped because they have just taken the freight panel's state;
    // enabling them here would overwrite it.
    for (QWidget* w : rotulos(*this))
        if (w != Label17 && w != Label20)
            w->setEnabled(true);
    CorCampo(DBLookupComboBox2, true);
    for (QWidget* w : campos(*this))
        CorCampo(w, true);
    for (QWidget* w : textos(*this))
        w->setEnabled(true);
}

// Only visibility changes; the plate values in the record are left alone. DBEdit17Exit decides the
// argument from the UTILIZA_PLACA of the modality it found.
void TF_Nota_Entrada_Detalhe_Novo::exibePlacaVeiculo(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{Label18, DBEdit14, DBEdit15})
        w->setVisible(visible);
}

// Decides who fills in the tab. A hidden tab is left as it is, a model that is not a transport
// document opens everything, and for the rest the row of the entry category says which of freight
// type and modality is given and which is typed.
void TF_Nota_Entrada_Detalhe_Novo::configuraTransporte() {
    if (!PageControl2->TabVisible(tbsTransporte))
        return;
    // Other models: the tab is typed freely.
    const QString modelo = texto(campo("CODIGO_MODELO_DOCUMENTO"));
    if (!modeloTransporte(modelo)) {
        habilitaTransporte();
        return;
    }
    // From here on fields may be written, so the header must be in edit or insert state. Without
    // that the method leaves before it changes any control.
    if (!cabecalhoEmEdicao())
        return;
    // A transport document: the category may impose the freight type and the transport modality.
    desabilitaTransporte();
    // The query is closed first so that it runs again with the current category; the category may
    // have changed since it was last opened.
    Q_ModalidadeTransporte->Close();
    Q_ModalidadeTransporte->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    Q_ModalidadeTransporte->Open();
    // A category without a row imposes nothing, so the user fills in the tab. Status F is the
    // exception and stays closed.
    if (Q_ModalidadeTransporte->IsEmpty()) {
        if (situacao() == QLatin1String("F"))
            desabilitaTransporte();
        else
            habilitaTransporte();
        return;
    }
    // What the invoice stores is kept while neither the category nor the model changed.
    const bool inalterado =
        texto(v_sequencial_categoria_entrada_old) == texto(campo("SEQUENCIAL_CATEGORIA_ENTRADA")) &&
        v_codigo_modelo_documento_old == modelo;
    // An empty value means that the category leaves the freight type to the user; any other value
    // is the type the category demands.
    const QVariant tipoFrete = Q_ModalidadeTransporte->FieldByName(QStringLiteral("TIPO_FRETE")).Value();
    if (!texto(tipoFrete).isEmpty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{Label17, Pn_ModalidadeFrete, DBLookupComboBox2})
            w->setEnabled(false);
        CorCampo(DBLookupComboBox2, false);
        // The list behind the combo is opened once, on first need. Its version parameter comes
        // from Q_Parametros when that query is open and has a row; otherwise "3.10" is used.
        if (!Q_ModalidadeFrete->Active()) {
            Q_ModalidadeFrete->ParamByName(QStringLiteral("VERSAO_XML_NFE"))
                .SetValue(Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                              ? Q_Parametros->FieldByName(QStringLiteral("VERSAO_XML_NFE")).Value()
                              : QVariant(QStringLiteral("3.10")));
            Q_ModalidadeFrete->Open();
        }
        // Written only when the category or the model changed. Without this test, showing a saved
        // invoice again would replace its own freight type with the category's.
        if (!inalterado)
            gravaCampo("TIPO_FRETE", tipoFrete);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{Pn_ModalidadeFrete, Label17, DBLookupComboBox2})
            w->setEnabled(true);
        CorCampo(DBLookupComboBox2, true);
    }
    // Handled separately from the freight type: a category may give one, both or neither of the
    // two.
    const QVariant modalidade =
        Q_ModalidadeTransporte->FieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).Value();
    if (!texto(modalidade).isEmpty()) {
        if (!inalterado) {
            // The category names the modality by its key; the field holds the modality's code.
            gravaCampo("CODIGO_MODALIDADE_TRANSPORTE",
                       BuscaCampo(QStringLiteral("XELPA_MAT.MODALIDADE_TRANSPORTE"),
                                  QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE"),
                                  QStringLiteral("ID_MODALIDADE_TRANSPORTE"), QString(), modalidade));
            // The exit handler is called by hand to derive the modality's id, description and
            // plate use from the code just written, exactly as if the user had typed it.
            DBEdit17Exit();
        }
        // The tests look at the first letter, so every status beginning with C, F or R keeps the
        // tab from being reopened here. An empty status passes all three tests and does reopen it.
        const QString s = situacao();
        if (!s.startsWith(QLatin1Char('C')) && !s.startsWith(QLatin1Char('F')) &&
            !s.startsWith(QLatin1Char('R')))
            habilitaTransporte();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{Label20, DBEdit17, Pn_ModalidadeTransporte})
            w->setEnabled(true);
        CorCampo(DBEdit17, true);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::sugereTransportadora() {
    // The proposal exists only for model 57 and while the tab is shown. For other models the
    // carrier stays as typed.
    if (texto(campo("CODIGO_MODELO_DOCUMENTO")) != QLatin1String("57") ||
        !PageControl2->TabVisible(tbsTransporte))
        return;
    // Client and supplier must both equal their remembered values for the method to stop. A change
    // in either one starts a new proposal, so leaving the party field without a change never
    // touches the carrier.
    if (texto(campo("CODIGO_FORNECEDOR")) == texto(v_codigo_fornecedor_old) &&
        texto(campo("CODIGO_CLIENTE")) == texto(v_codigo_cliente_old))
        return;
    // Insert state matters twice below: a new invoice loses its carrier along with its party, and
    // it takes a proposed carrier without asking.
    db::Query& cab = cabecalho();
    const bool inserindo = cab.State() == db::DataSetState::Insert;
    // The carrier is suggested from the party's own carrier.
    const bool cliente = !texto(campo("CODIGO_CLIENTE")).isEmpty();
    // The client wins when both are filled in. With client 120 and supplier 45, the carrier is
    // looked up through client 120.
    const QVariant parte = cliente ? campo("CODIGO_CLIENTE") : campo("CODIGO_FORNECEDOR");
    // Without a valid party there is nothing to look up. A new invoice also drops a carrier it
    // already had, together with its name; an invoice being edited keeps both.
    if (semCodigo(parte)) {
        if (inserindo && !semCodigo(campo("SEQUENCIAL_TRANSPORTADORA"))) {
            gravaCampo("SEQUENCIAL_TRANSPORTADORA", QVariant());
            gravaCampo("RAZAO_SOCIAL", QVariant());
        }
        return;
    }
    // The carrier registered for the party's own entity.
    auto q = AbreConsulta(
        cliente ? QStringLiteral("SELECT T.SEQUENCIAL_TRANSPORTADORA FROM XELPA_VEN.TRANSPORTADORA T\n"
                                 "  JOIN XELPA_FIN.CLIENTE P ON P.ID_ENTIDADE = T.ID_ENTIDADE\n"
                                 " WHERE P.CODIGO_CLIENTE = :PARTE\n"
                                 " ORDER BY T.SEQUENCIAL_TRANSPORTADORA LIMIT 1")
                : QStringLiteral("SELECT T.SEQUENCIAL_TRANSPORTADORA FROM XELPA_VEN.TRANSPORTADORA T\n"
                                 "  JOIN XELPA_MAT.FORNECEDOR P ON P.ID_ENTIDADE = T.ID_ENTIDADE\n"
                                 " WHERE P.CODIGO_FORNECEDOR = :PARTE\n"
                                 " ORDER BY T.SEQUENCIAL_TRANSPORTADORA LIMIT 1"),
        {{QStringLiteral("PARTE"), parte}});
    // The query returns one row at most, ordered by carrier number. When carriers 8 and 15 share
    // the party's entity, 8 is the one proposed.
    if (q->IsEmpty()) {
        // A party without a carrier leaves none.
        gravaCampo("SEQUENCIAL_TRANSPORTADORA", QVariant());
    } else {
        // A carrier already chosen is replaced only when the user says so.
        const QVariant achada = q->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).Value();
        const QVariant atual = campo("SEQUENCIAL_TRANSPORTADORA");
        // Compared as text so that the types of the two variants do not matter. When the proposed
        // carrier is already on the invoice, no question is asked.
        if (texto(achada) != texto(atual)) {
            // The tests run from left to right, so the dialog appears only when an invoice being
            // edited already has a valid, different carrier. Any answer other than Yes keeps that
            // carrier.
            const bool troca =
                inserindo || semCodigo(atual) ||
                ui::MessageDlg(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?"),
                               ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
            if (troca)
                gravaCampo("SEQUENCIAL_TRANSPORTADORA", achada);
        }
    }
    // Called whether the carrier was replaced, kept or cleared, so that the name shown follows the
    // code now in the field. The handler applies its own guards first.
    DBEdit13Exit();
}

// --- carrier

void TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick() {
    DBEdit13->setFocus(Qt::OtherFocusReason);
    // The 2 matches the position of SEQUENCIAL_TRANSPORTADORA in the select list, since the
    // number, not the name, is stored in the invoice. The other searches on this tab select their
    // code first and pass 1.
    const QVariant escolhida = PesquisaGlobal(
        QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", SEQUENCIAL_TRANSPORTADORA \"Código\"\n"
                       "  FROM XELPA_VEN.TRANSPORTADORA\n"
                       " WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch\n"
                       " ORDER BY RAZAO_SOCIAL"),
        {}, 2, true);
    // The exit handler is handed over with the choice, so a carrier picked from the list goes
    // through the same lookup as a typed one.
    aplicaEscolha(escolhida, "SEQUENCIAL_TRANSPORTADORA", &TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit);
}

// Turns the carrier number into name, plate and plate state. It serves typing, the search button
// and sugereTransportadora. The force-disabled attribute is set by Qt when a widget itself was
// disabled, so a button that is off only because of its parent does not stop the handler.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit() {
    // Only while the carrier may be chosen (its own switch, whatever its panels say).
    if (!cabecalhoEmEdicao() || b_transportadora->testAttribute(Qt::WA_ForceDisabled))
        return;
    const QVariant codigo = campo("SEQUENCIAL_TRANSPORTADORA");
    // Clearing the number blanks only the name; the plate and its state stay, as they can be
    // entered by hand.
    if (semCodigo(codigo)) {
        gravaCampo("RAZAO_SOCIAL", QVariant());
        return;
    }
    auto q = AbreConsulta(
        QStringLiteral("SELECT RAZAO_SOCIAL, PLACA_VEICULO, UF_PLACA, ID_ENTIDADE\n"
                       "  FROM XELPA_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :CODIGO"),
        {{QStringLiteral("CODIGO"), codigo}});
    // The lines below read the row without another test, so they depend on recusaCampo not
    // returning here.
    if (q->IsEmpty())
        recusaCampo(DBEdit13, QStringLiteral("Tranportadora não encontrada ou não cadastrada!"),
                    ui::mtWarning);
    // Plate and state are copied from the register on every pass that finds the carrier, so they
    // replace what the invoice held before.
    gravaCampo("PLACA_VEICULO", q->FieldByName(QStringLiteral("PLACA_VEICULO")).Value());
    gravaCampo("UF_PLACA", q->FieldByName(QStringLiteral("UF_PLACA")).Value());
    gravaCampo("RAZAO_SOCIAL", q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    // A result of 0 means an inactive entity. Abort ends not only this handler but also the method
    // that called it, such as sugereTransportadora.
    if (EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave()) == 0) {
        ui::MessageDlg(
            QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o "
                           "Cadastro de Entidades! "),
            ui::mtError, ui::mbOK);
        ui::Abort();
    }
}

// --- transport modality

void TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick() {
    DBEdit17->setFocus(Qt::OtherFocusReason);
    // The list returns the modality's code, which is what the edit holds. Its id is resolved
    // afterwards by DBEdit17Exit.
    const QVariant escolhida =
        PesquisaGlobal(QStringLiteral("SELECT CODIGO_MODALIDADE_TRANSPORTE \"Código\",\n"
                                      "       DESCRICAO_MODALIDADE_TRANSP \"Descrição\"\n"
                                      "  FROM XELPA_MAT.MODALIDADE_TRANSPORTE\n"
                                      " WHERE UPPER(DESCRICAO_MODALIDADE_TRANSP) LIKE :WordSearch\n"
                                      " ORDER BY CODIGO_MODALIDADE_TRANSPORTE"),
                       {}, 1, true);
    aplicaEscolha(escolhida, "CODIGO_MODALIDADE_TRANSPORTE", &TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit);
}

// Keeps the id, the description and the plate use in step with the modality code.
// configuraTransporte calls it as well after imposing a code, so a change here affects both paths.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit() {
    if (!cabecalhoEmEdicao())
        return;
    const QString codigo = texto(campo("CODIGO_MODALIDADE_TRANSPORTE"));
    // An empty code is allowed and clears everything derived from it. UTILIZA_PLACA becomes 0
    // rather than null, meaning that no plate is used.
    if (codigo.isEmpty()) {
        gravaCampo("ID_MODALIDADE_TRANSPORTE", QVariant());
        gravaCampo("DESCRICAO_MODALIDADE_TRANSP", QVariant());
        gravaCampo("UTILIZA_PLACA", 0);
        return;
    }
    auto q = AbreConsulta(
        QStringLiteral("SELECT ID_MODALIDADE_TRANSPORTE, DESCRICAO_MODALIDADE_TRANSP, UTILIZA_PLACA\n"
                       "  FROM XELPA_MAT.MODALIDADE_TRANSPORTE WHERE CODIGO_MODALIDADE_TRANSPORTE = :CODIGO"),
        {{QStringLiteral("CODIGO"), codigo}});
    // As with the carrier, the writes below need a row and count on the refusal ending the
    // handler.
    if (q->IsEmpty())
        recusaCampo(DBEdit17, QStringLiteral("Modalidade de Transporte não encontrada!"), ui::mtWarning);
    gravaCampo("ID_MODALIDADE_TRANSPORTE",
               q->FieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).Value());
    gravaCampo("DESCRICAO_MODALIDADE_TRANSP",
               q->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).Value());
    gravaCampo("UTILIZA_PLACA", q->FieldByName(QStringLiteral("UTILIZA_PLACA")).Value());
    // Only the value 1 shows the plate; a modality with 0 hides it.
    exibePlacaVeiculo(q->FieldByName(QStringLiteral("UTILIZA_PLACA")).AsInteger() == 1);
}

// --- freight cities

namespace {

// Shared by the origin and destination searches. The id comes first because both buttons ask for
// column 1.
const char* const kSqlCidades =
    "SELECT ID_CIDADE \"Código\", DESCRICAO \"Cidade\", UF \"UF\" FROM XELPA_FIN.CIDADE";

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick() {
    DBEdit19->setFocus(Qt::OtherFocusReason);
    // The id goes into ORIGEM_FRETE and the exit handler then brings the name. The destination
    // button does the same with its own field and handler.
    const QVariant escolhida =
        PesquisaGlobal5(QString::fromUtf8(kSqlCidades), {}, 1, QStringLiteral("Cidade"));
    aplicaEscolha(escolhida, "ORIGEM_FRETE", &TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit);
}

// Only the city id is entered; the name is derived from it. Unlike the carrier and the modality,
// an id is not refused here: whatever the lookup returns is written.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit() {
    if (cabecalhoEmEdicao())
        gravaCampo("CID_ORIG_DESC",
                   BuscaCampo(QStringLiteral("XELPA_FIN.CIDADE"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("ID_CIDADE"), QString(), campo("ORIGEM_FRETE")));
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick() {
    DBEdit22->setFocus(Qt::OtherFocusReason);
    const QVariant escolhida =
        PesquisaGlobal5(QString::fromUtf8(kSqlCidades), {}, 1, QStringLiteral("Cidade"));
    aplicaEscolha(escolhida, "DESTINO_FRETE", &TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit);
}

// Mirror of DBEdit19Exit for the destination, so a change in how a city name is found has to be
// made in both.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit() {
    if (cabecalhoEmEdicao())
        gravaCampo("CID_DEST_DESC",
                   BuscaCampo(QStringLiteral("XELPA_FIN.CIDADE"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("ID_CIDADE"), QString(), campo("DESTINO_FRETE")));
}

} // namespace xelpa
