/*
 * Runs the window that edits one row of an incoming invoice's related documents: an entry note, an
 * exit note, a producer note from a cattle reception, a producer note typed by hand, or a CT-e,
 * each on its own tab. FormShow picks the tab from the row and from the invoice's
 * TIPO_DOCUMENTOS_RELACIONADOS. On a tab, the enter rule remembers the field's text, a search
 * button writes a key through b_pesquisaClick, and the exit handler looks the document up and
 * copies its data into the row. The handlers share result and the *_anterior members, so a lookup
 * depends on enter, search and exit running in that order.
 */
#include "inbound_invoice/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"

#include <QDateTime>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

namespace xelpa {

// Null until a window is stored here. In this code just the destructor changes it, so test it
// before use.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* F_Nota_entrada_Detalhe_Documento_Referenciados_Novo =
    nullptr;

namespace {

// Not yet referenced: not among the invoice :NOTA's stored rows, by the row column `coluna` and
// the candidate's key `chave`.
QString naoReferenciado(const char* coluna, const char* chave) {
    // The two names are spliced into the text, so pass constants, while the invoice stays a bind
    // that the caller must supply. For example, NOTA_SAIDA_RELACIONADA with
    // S.SEQUENCIAL_NOTA_SAIDA ends in "DR.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA", tying
    // the subquery to the outer query's alias S.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS DR "
                          "WHERE DR.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND DR.%1 = %2)")
        .arg(QLatin1String(coluna), QLatin1String(chave));
}

// A load manifest `r` carried by the carrier of the supplier :FORNECEDOR's entity.
QString carregadoPeloFornecedor(const char* r) {
    // Carrier and supplier are matched through their common ID_ENTIDADE, since their own codes
    // belong to different tables. The alias given must have a SEQUENCIAL_TRANSPORTADORA column, so
    // it has to name a manifest, not an exit note.
    return QStringLiteral("EXISTS (SELECT 1 FROM XELPA_VEN.TRANSPORTADORA T JOIN XELPA_MAT.FORNECEDOR FT "
                          "ON FT.ID_ENTIDADE = T.ID_ENTIDADE WHERE T.SEQUENCIAL_TRANSPORTADORA = "
                          "%1.SEQUENCIAL_TRANSPORTADORA AND FT.CODIGO_FORNECEDOR = :FORNECEDOR)")
        .arg(QLatin1String(r));
}

// An exit note `s` whose client is the supplier :FORNECEDOR: the same entity, or the same code
// when no supplier has the client's entity.
QString clienteEhFornecedor(const char* s) {
    // AND binds tighter than OR, so equal codes count just when the NOT EXISTS holds. A client 50
    // whose entity belongs to supplier 80 therefore matches supplier 80 and not supplier 50,
    // although the numbers 50 and 50 agree.
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM XELPA_FIN.CLIENTE CS JOIN XELPA_MAT.FORNECEDOR FC ON "
               "FC.CODIGO_FORNECEDOR "
               "= :FORNECEDOR WHERE CS.CODIGO_CLIENTE = %1.CODIGO_CLIENTE AND (CS.ID_ENTIDADE = "
               "FC.ID_ENTIDADE "
               "OR NOT EXISTS (SELECT 1 FROM XELPA_MAT.FORNECEDOR FX WHERE FX.ID_ENTIDADE = CS.ID_ENTIDADE) "
               "AND CS.CODIGO_CLIENTE = FC.CODIGO_FORNECEDOR))")
        .arg(QLatin1String(s));
}

// The manifest R of the supplier: carried by its carrier or holding an exit note for it.
QString romaneioDoFornecedor() {
    // The outer parentheses keep the OR together when a caller puts the text after its own AND.
    // Without them, the second alternative would escape the test on the manifest number in
    // edt_romaneio_nsExit.
    return QStringLiteral("(") + carregadoPeloFornecedor("R") +
           QStringLiteral(" OR EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_SAIDA SR WHERE SR.SEQUENCIAL_ROMANEIO = "
                          "R.SEQUENCIAL_ROMANEIO AND ") +
           clienteEhFornecedor("SR") + QStringLiteral("))");
}

// Entry notes N of a client or supplier (party CNPJ `CGC`), neither cancelled nor denied, other
// than the invoice :NOTA and not yet referenced by it; of the CNPJ :CNPJ when one is given.
const QString kNotasEntrada = QStringLiteral(R"(
  FROM XELPA_MAT.NOTA_ENTRADA N
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE COALESCE(F.CGC, C.CGC) IS NOT NULL AND NVL(N.SITUACAO, ' ') NOT IN ('R', 'C')
   AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA
   AND (CAST(:CNPJ AS varchar) IS NULL OR COALESCE(F.CGC, C.CGC) = CAST(:CNPJ AS varchar)) AND )");

// Exit notes S with their client and manifest.
const QString kNotasSaida = QStringLiteral(R"(
  FROM XELPA_MAT.NOTA_SAIDA S
  LEFT JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE
  LEFT JOIN XELPA_VEN.ROMANEIO RM ON RM.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
 WHERE )");

// Of the manifest :ROMANEIO (own or master) when one is given, else carried by or for the supplier.
QString daNotaSaidaRomaneioOuFornecedor() {
    // A given manifest replaces the supplier test instead of adding to it. With :ROMANEIO 700,
    // notes on 700 and notes on a manifest whose master is 700 pass, whoever the client is; with a
    // null :ROMANEIO, the supplier alone decides. The casts let the null test and the comparisons
    // share one bind, and the parentheses let callers join the text with AND.
    return QStringLiteral(
               "(CAST(:ROMANEIO AS numeric) IS NOT NULL AND (S.SEQUENCIAL_ROMANEIO = CAST(:ROMANEIO "
               "AS numeric) OR RM.SEQUENCIAL_ROMANEIO_MESTRE = CAST(:ROMANEIO AS numeric)) OR "
               "CAST(:ROMANEIO AS numeric) IS NULL AND (EXISTS (SELECT 1 FROM XELPA_VEN.ROMANEIO RS "
               "WHERE RS.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND ") +
           carregadoPeloFornecedor("RS") + QStringLiteral(") OR ") + clienteEhFornecedor("S") +
           QStringLiteral("))");
}

// CT-es C in situation 'A' in which the entity :ENTIDADE has one of the five roles, referenced by
// no other invoice than :NOTA.
const QString kCTes = QStringLiteral(R"(
  FROM XELPA_FIS.CTE C
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CAST(:ENTIDADE AS numeric)
 WHERE C.SITUACAO = 'A'
   AND E.ID_ENTIDADE IN (C.EMITENTE_ID_ENTIDADE, C.REMETENTE_ID_ENTIDADE, C.DESTINATARIO_ID_ENTIDADE,
                         C.TOMADOR_ID_ENTIDADE, C.EXPEDIDOR_ID_ENTIDADE)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS DR
                    WHERE DR.ID_CTE = C.ID_CTE AND DR.SEQUENCIAL_NOTA_ENTRADA <> :NOTA))");

// A producer of entity type 5 with the code :CODIGO.
const QString kPecuarista = QStringLiteral(R"(
SELECT E.ID_ENTIDADE, E.NOME
  FROM XELPA_VEN.ENTIDADE E
 WHERE E.CODIGO_ENTIDADE = CAST(:CODIGO AS numeric)
   AND EXISTS (SELECT 1 FROM XELPA_VEN.RELACIONAMENTO_ENTIDADE RE
                WHERE RE.ID_ENTIDADE = E.ID_ENTIDADE AND RE.CODIGO_TIPO_ENTIDADE = 5)
 ORDER BY E.ID_ENTIDADE LIMIT 1)");

// True for null and for text of blanks alone. A zero is not empty here: "0" gives false, so
// callers for which 0 also means none must test that themselves, as DBEdit2Exit does.
bool vazio(const QVariant& v) {
    return db::IsNull(v) || v.toString().trimmed().isEmpty();
}

} // namespace

// Wires the window once: data sources, controls, lookup buttons, then the enter and exit rules.
// The editor is kept by reference and supplies both the row and the invoice header, so it has to
// outlive the window.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(
    EditorNotaEntrada& editor)
    : TF_DetailGrid5(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"));
    DS_DocumentosRelacionados = new db::DataSource(this, editor.q_DocumentosRelacionados);
    DS_DocumentosRelacionados->setObjectName(QStringLiteral("DS_DocumentosRelacionados"));
    Q_modeloDocumentoFiscal = new db::Query(this);
    Q_modeloDocumentoFiscal->setObjectName(QStringLiteral("Q_modeloDocumentoFiscal"));
    // A fixed list, so opening it reads no table. ORDEM sets the display order, and the key
    // differs from the number shown: key 5 reads "55" and key 6 reads "01". FormShow and
    // DBLookupComboBox1Exit test these keys, so a change here must be made there too.
    Q_modeloDocumentoFiscal->SQL().SetText(QStringLiteral(R"(
SELECT MODELO_DOCUMENTO_FISCAL, DESCRICAO_DOCUMENTO_FISCAL
  FROM (VALUES (1, 1, '1B - Nota Fiscal Avulsa'), (2, 4, '04 - Nota Fiscal de Produtor'),
               (3, 5, '55 - Nota Fiscal Eletrônica'), (4, 6, '01 - Nota Fiscal Modelo 1'),
               (5, 7, 'GTA - Guia Trânsito Animal')) T (ORDEM, MODELO_DOCUMENTO_FISCAL, DESCRICAO_DOCUMENTO_FISCAL)
 ORDER BY ORDEM)"));
    auto* dsModelo = new db::DataSource(this, Q_modeloDocumentoFiscal);
    dsModelo->setObjectName(QStringLiteral("DS_modeloDocumentoFiscal"));

    // The control pointers belong to the Ui part passed here, so the code that touches them has to
    // come after this call.
    SetupClient(static_cast<Ui::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&>(*this));
    setWindowTitle(QStringLiteral("Detalhes Documentos Relacionados"));
    DBComboBox1->SetItems({QStringLiteral("NF"), QStringLiteral("NFe"), QStringLiteral("NFP")});
    DBEdit8->SetCharCase(ui::CharCase::UpperCase);
    // Runs once both data sources exist and have their object names; no control is tied to its
    // field by hand in this code.
    ui::BindDataControls(this);
    resize(640, 330);

    // Read once, at construction. When the header table or the field is missing, cabecalho gives a
    // null value and the labels stay blank.
    const QString empresa = cabecalho("RAZAO_SOCIAL_EMPRESA").toString();
    for (QLabel* l : {txtEmpresaNE, txtEmpresaNS, txtEmpresaRG, txtEmpresaNP, txtEmpresaCT})
        l->setText(empresa);

    // Each lookup edit: F3 clicks its search button.
    const std::pair<QWidget*, QToolButton*> pesquisas[] = {
        {edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne},
        {edt_numero_nota_ne, b_numero_nota_ne},
        {edt_romaneio_ns, b_romaneio_ns},
        {edt_numero_nota_ns, b_numero_nota_ns},
        {edtforn, B_FORN},
        {EDTnfp, BT_NFP},
        {edtRecebimento, b_recebimento},
        {DBEdit2, SpeedButton3},
        {DBEdit3, SpeedButton12},
        {edtNumeroCTe, spbBuscaCTe}};
    for (const auto& [edit, botao] : pesquisas)
        ui::SetLookupButton(edit, botao);
    // Pairs each button with a member function, so a new search button needs an entry here as well
    // as in the list of edits above.
    const std::pair<QToolButton*, void (TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::*)()>
        cliques[] = {
            {b_fornecedor_cliente_ne,
             &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick},
            {b_numero_nota_ne, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick},
            {b_romaneio_ns, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick},
            {b_numero_nota_ns, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick},
            {B_FORN, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick},
            {BT_NFP, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick},
            {b_recebimento, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick},
            {SpeedButton3, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click},
            {SpeedButton12, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click},
            {spbBuscaCTe, &TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick}};
    // The handler is copied into the lambda under its own name because structured bindings cannot
    // be captured directly before C++20. The copy also outlives the loop, which a reference to the
    // loop's variable would not.
    for (const auto& [botao, clique] : cliques)
        ui::Connect(botao, &QToolButton::clicked, this, [this, clique = clique] { (this->*clique)(); });

    // Enter rules keep the text a field had, so that its exit knows whether it changed.
    SetOnEnter(edt_fornecedor_cliente_ne, [this] {
        cgc_anterior = edt_fornecedor_cliente_ne->text();
        // Drops the key left by an earlier search, which may have been made from another field.
        result = QVariant();
    });
    SetOnEnter(edt_numero_nota_ne, [this] {
        // A null result tells edt_numero_nota_neExit that the number was typed. If an old search
        // key stayed here, the exit would load that note instead of looking up the new number.
        result = QVariant();
        seq_anterior = edt_numero_nota_ne->text();
    });
    SetOnEnter(edt_romaneio_ns, [this] { rom_anterior = edt_romaneio_ns->text(); });
    SetOnEnter(edt_numero_nota_ns, [this] { seq_anterior = edt_numero_nota_ns->text(); });
    SetOnEnter(DBEdit2,
               [this] { vPecuaristaOld = linha().FieldByName(QStringLiteral("CODIGO_ENTIDADE")).Value(); });
    SetOnEnter(edtNumeroCTe, [this] { seq_anterior = edtNumeroCTe->text(); });

    SetOnExit(edt_fornecedor_cliente_ne, [this](QObject*) { edt_fornecedor_cliente_neExit(); });
    SetOnExit(edt_numero_nota_ne, [this](QObject*) { edt_numero_nota_neExit(); });
    SetOnExit(edt_romaneio_ns, [this](QObject*) { edt_romaneio_nsExit(); });
    // False marks a typed note number; after a search, the same method is called with true,
    // because the edit then holds a sequential instead.
    SetOnExit(edt_numero_nota_ns, [this](QObject*) { edt_numero_nota_nsExit(false); });
    SetOnExit(edtforn, [this](QObject*) { edtfornExit(); });
    SetOnExit(EDTnfp, [this](QObject*) { EDTnfpExit(); });
    SetOnExit(edtRecebimento, [this](QObject*) { edtRecebimentoExit(); });
    SetOnExit(DBLookupComboBox1, [this](QObject*) { DBLookupComboBox1Exit(); });
    // Choosing a model updates the species and the access key at once, without waiting for the
    // field to lose focus. The flag holds this back while FormShow opens the list and sets the
    // default model, when nobody has chosen anything.
    ui::Connect(DBLookupComboBox1, &ui::DBLookupComboBox::keyValueChanged, this, [this] {
        if (!m_mostrando)
            DBLookupComboBox1Exit();
    });
    SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    SetOnExit(DBEdit3, [this](QObject*) { DBEdit3Exit(); });
    SetOnExit(edtNumeroCTe, [this](QObject*) { edtNumeroCTeExit(); });
    // On an exit-note invoice a save leaves no row without an exit note (a manifest's row gave its
    // place to the manifest's notes), in the save's transaction; the rows an importer wrote for
    // documents it did not find ('I') stay until the user deletes them.
    OnCommit = [this](bool excluido) {
        // Deleting is left alone. Both NVL calls matter: a row whose reference is null counts as 0
        // and goes, and a null TIPO counts as ' ', which differs from 'I'; a bare comparison with
        // null would be neither true nor false, and the row would stay.
        if (!excluido && tipoDocumentos() == QLatin1String("NS"))
            ExecutaSql(QStringLiteral(
                           "DELETE FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = "
                           ":NOTA AND NVL(NOTA_SAIDA_RELACIONADA, 0) = 0 AND NVL(TIPO, ' ') <> 'I'"),
                       {{QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")}});
    };
    // Showing and hiding tabs in FormShow can change the current one. Without the flag, that would
    // run pc_NotasChange and wipe the stored row being opened.
    ui::Connect(pc_Notas, &QTabWidget::currentChanged, this, [this] {
        if (!m_mostrando)
            pc_NotasChange();
    });
}

// Resets the global pointer just when it is this window, so destroying an older instance leaves a
// newer one reachable.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::
    ~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() {
    if (F_Nota_entrada_Detalhe_Documento_Referenciados_Novo == this)
        F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = nullptr;
}

// Hands out the editor's own dataset, not a copy: whatever the handlers write goes straight to the
// row the editor shares. The dataset pointer must not be null, as there is no test.
db::DataSet& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::linha() const {
    return *m_editor.q_DocumentosRelacionados;
}

// A missing table or an unknown field name yields a null value instead of an error, which reads as
// empty text or 0. A misspelt name therefore passes silently, so check names against the table.
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::cabecalho(const char* campo) const {
    db::Field* f = m_editor.MainTable ? m_editor.MainTable->FindField(QLatin1String(campo)) : nullptr;
    return f ? f->Value() : QVariant();
}

// Empty when the header gives no kind; FormShow then finds no match in its list and keeps the tabs
// chosen from the row.
QString TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::tipoDocumentos() const {
    return cabecalho("TIPO_DOCUMENTOS_RELACIONADOS").toString();
}

// Acts in Browse alone, so a row being inserted stays an insert and handlers may call this
// repeatedly before they write.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::editaLinha() {
    if (linha().State() == db::DataSetState::Browse)
        linha().Edit();
}

// Enables the control and sets its background together, so the look cannot disagree with the
// state. The closed colour comes from the window's own palette and follows the theme; the open one
// is fixed white.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pinta(QWidget* w, bool editavel) {
    w->setEnabled(editavel);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? QColor(Qt::white) : palette().color(QPalette::Button));
    w->setPalette(p);
}

// Finds the entity used to filter CT-es. The supplier goes first: with supplier 120 and client 45
// in the header, the entity of supplier 120 is returned and the client is not read. With neither
// code above 0, the answer is 0.
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::entidadeDaParte() const {
    const QVariant fornecedor = cabecalho("CODIGO_FORNECEDOR");
    if (fornecedor.toDouble() > 0)
        return BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                          QStringLiteral("CODIGO_FORNECEDOR"), QString(), fornecedor);
    const QVariant cliente = cabecalho("CODIGO_CLIENTE");
    if (cliente.toDouble() > 0)
        return BuscaCampo(QStringLiteral("XELPA_FIN.CLIENTE"), QStringLiteral("ID_ENTIDADE"),
                          QStringLiteral("CODIGO_CLIENTE"), QString(), cliente);
    return 0;
}

// --- show, new, save

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormShow() {
    // The base class shows first. Then every tab is hidden, the row decides which may appear, and
    // the invoice's kind, when known, overrides that choice. The default values and the focus come
    // last because they depend on the final tab.
    TF_DetailGrid5::FormShow();
    // Silences the tab and model handlers for the whole method. The local object lowers the flag
    // on every way out, an exception included; a flag left raised would stop those handlers for
    // good.
    m_mostrando = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_mostrando};
    db::DataSet& q = linha();
    // These hold the note found by a lookup on the row shown before, which must not carry over to
    // this one.
    nota_entrada_relacionada = QVariant();
    nota_saida_relacionada = QVariant();
    auto nulo = [&](const char* c) {
        return vazio(q.FieldByName(QLatin1String(c)).Value());
    };
    // The order must match the list of kinds further down, since the position of the kind is used
    // as an index into this array.
    QWidget* const abas[] = {ts_nota_entrada, ts_nota_saida, TabNFP, TabNP, TabCTe};
    // Only the tab of the kind of document shows.
    for (QWidget* a : abas)
        pc_Notas->SetTabVisible(a, false);
    const QString tipo = tipoDocumentos();
    QWidget* ativa = nullptr;
    // Each branch asks for one reference with the other two empty, so a row holding two of them
    // fits none of the first three. A row with no reference gets a tab here just when the invoice
    // is of kind NP.
    if (q.State() == db::DataSetState::Edit) {
        // A stored row shows the tab of the note it references.
        const bool produtor = !nulo("ID_NOTA_FISCAL_PRODUTOR");
        const bool entrada = !nulo("NOTA_ENTRADA_RELACIONADA");
        const bool saida = !nulo("NOTA_SAIDA_RELACIONADA");
        if (produtor && !entrada && !saida) {
            ativa = TabNFP;
            B_Grava->setEnabled(true);
            B_Novo->setEnabled(true);
        } else if (saida && !produtor && !entrada) {
            // A referenced exit note is not modified.
            ativa = ts_nota_saida;
            B_Grava->setEnabled(false);
            B_Novo->setEnabled(false);
            for (ui::DBEdit* w : {edt_romaneio_ns, edt_numero_nota_ns})
                pinta(w, false);
            b_romaneio_ns->setEnabled(false);
            b_numero_nota_ns->setEnabled(false);
        } else if (entrada && !produtor && !saida) {
            ativa = ts_nota_entrada;
            B_Novo->setEnabled(false);
            for (ui::DBEdit* w : {edt_fornecedor_cliente_ne, edt_numero_nota_ne})
                pinta(w, false);
            b_fornecedor_cliente_ne->setEnabled(false);
            b_numero_nota_ne->setEnabled(false);
        } else if (tipo == QLatin1String("NP")) {
            ativa = TabNP;
            B_Grava->setEnabled(true);
            B_Novo->setEnabled(true);
        }
        if (ativa)
            pc_Notas->SetTabVisible(ativa, true);
    } else {
        // A new row may be any of the three notes.
        for (QWidget* a : {ts_nota_entrada, ts_nota_saida, TabNFP})
            pc_Notas->SetTabVisible(a, true);
        B_Grava->setEnabled(true);
        B_Novo->setEnabled(true);
        // The window can be shown again for another row, so what a stored row closed in the
        // branches above has to be opened again here.
        for (ui::DBEdit* w : {edt_romaneio_ns, edt_numero_nota_ns, edt_fornecedor_cliente_ne,
                              edt_numero_nota_ne, DBEditValorRateio})
            pinta(w, true);
        for (QToolButton* b : {b_romaneio_ns, b_numero_nota_ns, b_fornecedor_cliente_ne, b_numero_nota_ne})
            b->setEnabled(true);
        for (const char* c : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO",
                              "CODIGO_FORNECEDOR", "SERIE", "CHAVE_ACESSO", "ESPECIE"})
            q.FieldByName(QLatin1String(c)).Clear();
    }
    // The invoice's kind leaves only its own tab.
    static const QStringList tipos = {QStringLiteral("NE"), QStringLiteral("NS"), QStringLiteral("RG"),
                                      QStringLiteral("NP"), QStringLiteral("CT")};
    const int indice = tipos.indexOf(tipo);
    // "RG" is at position 2 and so shows TabNFP alone. An empty or unknown kind gives -1, and the
    // tabs picked from the row stay as they are.
    if (indice >= 0) {
        for (QWidget* a : abas)
            pc_Notas->SetTabVisible(a, a == abas[indice]);
        ativa = abas[indice];
    }
    if (tipo == QLatin1String("NE")) {
        // Just the value 1 shows the field; a null or missing RATEIO_MANUAL reads as 0 and hides
        // it.
        const bool manual = cabecalho("RATEIO_MANUAL").toInt() == 1;
        lblValorRateio->setVisible(manual);
        DBEditValorRateio->setVisible(manual);
    } else if (tipo == QLatin1String("NP")) {
        // Closing before opening makes the query run afresh on each show.
        Q_modeloDocumentoFiscal->Close();
        Q_modeloDocumentoFiscal->Open();
        // Starting from 0 makes the first producer code entered count as a change, so that
        // DBEdit2Exit proposes a rural property on a new row.
        vPecuaristaOld = 0;
        if (q.State() == db::DataSetState::Insert) {
            // Keeps just the date: an empty QTime gives midnight.
            q.FieldByName(QStringLiteral("DATA_EMISSAO"))
                .SetValue(QDateTime(DataHoraServidor().date(), QTime()));
            q.FieldByName(QStringLiteral("ESPECIE")).SetValue(QStringLiteral("NFP"));
            // Model 4, species NFP and a closed access key belong together: DBLookupComboBox1Exit
            // arrives at the same three for model 4. Change one and the others must follow.
            q.FieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).SetValue(4);
            pinta(DBEdit10ChaveAcesso, false);
        } else {
            // A stored row has its access key open just for NFe, the species that model 5 writes.
            pinta(DBEdit10ChaveAcesso,
                  q.FieldByName(QStringLiteral("ESPECIE")).AsString() == QLatin1String("NFe"));
            editaLinha();
        }
    }
    // Stays null for a stored row that fits no tab when the invoice's kind is unknown; the page is
    // then left unchanged.
    if (ativa)
        pc_Notas->SetActivePage(ativa);
    focaPrimeiroCampo();
}

// Covers the entry note, exit note and cattle reception tabs; on the other two the focus stays
// where it is. A field that FormShow disabled is skipped, so opening a stored note does not try to
// focus a closed edit.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::focaPrimeiroCampo() {
    QWidget* primeiro = nullptr;
    if (pc_Notas->ActivePage() == ts_nota_entrada)
        primeiro = edt_fornecedor_cliente_ne;
    else if (pc_Notas->ActivePage() == ts_nota_saida)
        primeiro = edt_romaneio_ns;
    else if (pc_Notas->ActivePage() == TabNFP)
        primeiro = edtforn;
    if (primeiro && primeiro->isEnabled() && PodeReceberFoco(primeiro))
        primeiro->setFocus(Qt::OtherFocusReason);
}

// The focus moves before the base class acts, so the exit rule of a field being left still works
// on the row that was being edited.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_NovoClick() {
    focaPrimeiroCampo();
    TF_DetailGrid5::B_NovoClick();
}

// Empties the document data of all tabs together, because they share the fields of one row. A row
// in Browse is left untouched: a tab change alone must not start an edit. The remembered notes are
// dropped too, or a hidden tab's note would outlast its cleared fields.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limparCampos() {
    db::DataSet& q = linha();
    if (q.State() == db::DataSetState::Browse)
        return;
    for (const char* c :
         {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE",
          "CHAVE_ACESSO", "ESPECIE", "ID_RECEBIMENTO_GADO", "DESCRICAO_FORNECEDOR", "DESCRICAO_NOTA",
          "VALOR_FRETE", "CLIENTE_FORNECEDOR", "DATA_ENTRADA", "ID_CTE"})
        q.FieldByName(QLatin1String(c)).Clear();
    nota_entrada_relacionada = QVariant();
    nota_saida_relacionada = QVariant();
}

// Another tab means another kind of document, so values taken from the previous one no longer
// describe this row.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pc_NotasChange() {
    limparCampos();
}

// Shared path of the search buttons. return_field is the position of the column whose value comes
// back, counted from 1: the entry note search passes 5 for its fifth column, "Sequencial". The
// value goes to the field bound to edt_resultado, and saida then does what leaving the field would
// do.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_pesquisaClick(
    ui::DBEdit* edt_resultado, const QString& sql, const QVariantMap& valores, int return_field,
    int campoPadrao, int operadorPadrao, const std::function<void()>& saida) {
    // The focus comes before the search so that the field's enter rule runs first: it saves the
    // text from before the search and may reset result. Run after the search, it would discard the
    // key just chosen.
    edt_resultado->setFocus(Qt::OtherFocusReason);
    result = PesquisaGlobal2(this, sql, valores, return_field, campoPadrao, operadorPadrao);
    editaLinha();
    db::Field& campo = linha().FieldByName(edt_resultado->DataField());
    // With nothing chosen, the field is emptied and saida is not called.
    if (db::IsNull(result)) {
        campo.Clear();
        return;
    }
    // The exit handlers read the edit or its field, so the key has to be in place before saida
    // runs.
    campo.SetValue(result);
    saida();
}

// --- entry note

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick() {
    // Lists just parties that already have an entry note, clients and suppliers together. A
    // company that is both appears twice with the same CNPJ, which does no harm because the CNPJ,
    // column 2, is what is returned.
    const QString sql = QStringLiteral(R"(
SELECT C.RAZAO_SOCIAL "Razão Social", C.CGC "CNPJ", C.CODIGO_CLIENTE "Código"
  FROM XELPA_FIN.CLIENTE C
 WHERE EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)
UNION ALL
SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR
  FROM XELPA_MAT.FORNECEDOR F
 WHERE EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR))");
    b_pesquisaClick(edt_fornecedor_cliente_ne, sql, {}, 2, 1, 1, [this] { edt_fornecedor_cliente_neExit(); });
}

// Runs both straight after a search and when the focus leaves. The new text is stored as the old
// one at once, so the second run finds no change and keeps the data, including a note picked in
// between.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neExit() {
    cgc_atual = edt_fornecedor_cliente_ne->text();
    if (cgc_atual == cgc_anterior)
        return;
    cgc_anterior = cgc_atual;
    editaLinha();
    db::DataSet& q = linha();
    for (const char* c :
         {"CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
        q.FieldByName(QLatin1String(c)).Clear();
    // The note chosen for another party no longer applies.
    nota_entrada_relacionada = QVariant();
    if (cgc_atual.trimmed().isEmpty())
        return;
    // Clients rank before suppliers, so a CNPJ present in both tables takes the client's name. A
    // CNPJ found in neither leaves the name cleared above, with no message.
    auto parte = AbreConsulta(QStringLiteral(R"(
SELECT RAZAO_SOCIAL FROM (SELECT 1 ORDEM, RAZAO_SOCIAL FROM XELPA_FIN.CLIENTE WHERE CGC = :CNPJ
                          UNION ALL
                          SELECT 2, RAZAO_SOCIAL FROM XELPA_MAT.FORNECEDOR WHERE CGC = :CNPJ) P
 ORDER BY ORDEM LIMIT 1)"),
                              {{QStringLiteral("CNPJ"), cgc_atual.trimmed()}});
    if (!parte->IsEmpty())
        q.FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))
            .SetValue(parte->FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
}

// A note number can repeat across parties and series, so the search returns the sequential, its
// fifth column. The edit holds that sequential until edt_numero_nota_neExit replaces it with the
// note's number.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick() {
    // kNotasEntrada ends in AND, so a condition has to follow it directly, here the one that
    // leaves out notes already referenced.
    const QString sql = QStringLiteral(R"(
SELECT N.NOTA_ENTRADA "Número Documento", N.SERIE "Série", N.ESPECIE "Espécie",
       COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) "Fornecedor/Cliente", N.SEQUENCIAL_NOTA_ENTRADA "Sequencial",
       N.DATA_ENTRADA "Data")") +
                        kNotasEntrada +
                        naoReferenciado("NOTA_ENTRADA_RELACIONADA", "N.SEQUENCIAL_NOTA_ENTRADA");
    b_pesquisaClick(edt_numero_nota_ne, sql,
                    {{QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                     {QStringLiteral("CNPJ"), edt_fornecedor_cliente_ne->text().trimmed()}},
                    5, 1, 1, [this] { edt_numero_nota_neExit(); });
}

// Resolves the note in one of two ways: a key left in result by the search is used as it is, while
// a typed number is looked up among the same notes the search offers. Either way the row is filled
// from the sequential, which identifies one note.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neExit() {
    seq_atual = edt_numero_nota_ne->text();
    const QString numero = seq_atual.trimmed();
    bool ok = false;
    const qlonglong n = numero.toLongLong(&ok);
    // Several notes may share the number; the lowest sequential wins, so with 310 and 422 both
    // numbered 1500, typing 1500 takes 310. A CNPJ entered first narrows the choice. Text that is
    // not a whole number skips the lookup.
    if (db::IsNull(result) && ok) {
        auto busca =
            AbreConsulta(QStringLiteral("SELECT N.SEQUENCIAL_NOTA_ENTRADA") + kNotasEntrada +
                             naoReferenciado("NOTA_ENTRADA_RELACIONADA", "N.SEQUENCIAL_NOTA_ENTRADA") +
                             QStringLiteral(" AND N.NOTA_ENTRADA = :NUMERO ORDER BY 1 LIMIT 1"),
                         {{QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                          {QStringLiteral("CNPJ"), edt_fornecedor_cliente_ne->text().trimmed()},
                          {QStringLiteral("NUMERO"), n}});
        if (!busca->IsEmpty())
            result = busca->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value();
    }
    if (seq_atual == seq_anterior)
        return;
    editaLinha();
    db::DataSet& q = linha();
    nota_entrada_relacionada = result;
    // Without a note, the number stays as typed and the party's name is kept, since that comes
    // from the CNPJ. Just the values that a note would have supplied are cleared.
    if (db::IsNull(result)) {
        for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
            q.FieldByName(QLatin1String(c)).Clear();
        return;
    }
    // The access key of the linked NOTA_FISCAL is preferred to the one kept on the entry note.
    // Left joins keep the note when it has a supplier but no client, or the other way round.
    auto nota = AbreConsulta(QStringLiteral(R"(
SELECT COALESCE(F.CGC, C.CGC) CGC, COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) RAZAO_SOCIAL,
       CAST(N.NOTA_ENTRADA AS varchar) NOTA_ENTRADA, N.SERIE, N.ESPECIE,
       COALESCE(NF.CHAVE_ACESSO, N.CHAVE_ACESSO_NFE) CHAVE_ACESSO, N.DATA_ENTRADA
  FROM XELPA_MAT.NOTA_ENTRADA N
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL)"),
                             {{QStringLiteral("SEQUENCIAL"), result}});
    if (nota->IsEmpty())
        return;
    // CODIGO_FORNECEDOR receives the party's CNPJ on this tab, not a supplier code. On the cattle
    // reception tab, edtfornExit reads the same field as a code.
    const std::pair<const char*, const char*> copias[] = {{"CODIGO_FORNECEDOR", "CGC"},
                                                          {"CLIENTE_FORNECEDOR", "RAZAO_SOCIAL"},
                                                          {"NUMERO_DOCUMENTO", "NOTA_ENTRADA"},
                                                          {"SERIE", "SERIE"},
                                                          {"ESPECIE", "ESPECIE"},
                                                          {"CHAVE_ACESSO", "CHAVE_ACESSO"},
                                                          {"DATA_ENTRADA", "DATA_ENTRADA"}};
    for (const auto& [destino, origem] : copias)
        q.FieldByName(QLatin1String(destino)).SetValue(nota->FieldByName(QLatin1String(origem)).Value());
    // The copies have just changed both edits, so their texts are read again. After a search, the
    // number field went from sequential 422 to number 1500; with "1500" remembered, the exit that
    // follows finds no change and keeps the note.
    cgc_anterior = edt_fornecedor_cliente_ne->text();
    seq_anterior = edt_numero_nota_ne->text();
}

// --- exit note

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick() {
    // Newest manifests first, by sequential. When the invoice has no supplier code, neither
    // alternative can hold and the list is empty.
    const QString sql = QStringLiteral(R"(
SELECT R.SEQUENCIAL_ROMANEIO "Romaneio", CAST(R.DATA AS date) "Data",
       R.PLACA_VEICULO || ' / ' || R.UF_PLACA "Placa / U.F."
  FROM XELPA_VEN.ROMANEIO R
 WHERE )") + romaneioDoFornecedor() +
                        QStringLiteral("\n ORDER BY R.SEQUENCIAL_ROMANEIO DESC");
    b_pesquisaClick(edt_romaneio_ns, sql, {{QStringLiteral("FORNECEDOR"), cabecalho("CODIGO_FORNECEDOR")}}, 1,
                    1, 1, [this] { edt_romaneio_nsExit(); });
}

// Checks the manifest on each exit, changed or not, by the same condition the search uses. Returns
// false after a refusal and true otherwise; an empty manifest is accepted, as it just means the
// notes are not narrowed by one.
bool TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsExit() {
    rom_atual = edt_romaneio_ns->text();
    db::DataSet& q = linha();
    const QString romaneio = rom_atual.trimmed();
    if (!romaneio.isEmpty()) {
        bool ok = false;
        const qlonglong n = romaneio.toLongLong(&ok);
        // Text that is not a number fails here without running a query, since && stops at ok, and
        // gets the same message as a manifest of another supplier.
        const bool doFornecedor =
            ok &&
            !AbreConsulta(QStringLiteral("SELECT 1 FROM XELPA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = "
                                         ":ROMANEIO AND ") +
                              romaneioDoFornecedor(),
                          {{QStringLiteral("ROMANEIO"), n},
                           {QStringLiteral("FORNECEDOR"), cabecalho("CODIGO_FORNECEDOR")}})
                 ->IsEmpty();
        if (!doFornecedor) {
            ui::MessageDlg(
                QStringLiteral("O Romaneio informado não foi transportado pela transportadora informada "
                               "na nota \rou não possue nenhum nota saída para o fornecedor informado "
                               "na nota! Por Favor verifique!"),
                ui::mtError, ui::mbOK);
            // The row has to be in edit before its field can be cleared; the focus then returns so
            // that another manifest can be entered.
            editaLinha();
            q.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Clear();
            edt_romaneio_ns->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A note belongs to its manifest, so a new manifest drops the note and its data. Storing the
    // text afterwards keeps a second run, such as the exit after a search, from clearing a note
    // chosen meanwhile.
    if (rom_atual != rom_anterior) {
        editaLinha();
        for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CLIENTE_FORNECEDOR"})
            q.FieldByName(QLatin1String(c)).Clear();
        nota_saida_relacionada = QVariant();
        rom_anterior = rom_atual;
    }
    return true;
}

// Offers exit notes of the manifest, or of the supplier when there is none. As with entry notes,
// the sequential comes back, here column 6, because the number alone may not identify a note.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick() {
    // kNotasSaida ends in WHERE, so a condition must come next. NVL lets a note with a null
    // SITUACAO through; NOT IN applied to null is not true and would drop it.
    const QString sql = QStringLiteral(R"(
SELECT S.NOTA_SAIDA "Número Documento", CL.RAZAO_SOCIAL "Cliente", S.SEQUENCIAL_ROMANEIO "Romaneio",
       S.SERIE "Série", S.ESPECIE "Espécie", S.SEQUENCIAL_NOTA_SAIDA "Sequencial")") +
                        kNotasSaida + QStringLiteral("NVL(S.SITUACAO, ' ') NOT IN ('R', 'C') AND ") +
                        naoReferenciado("NOTA_SAIDA_RELACIONADA", "S.SEQUENCIAL_NOTA_SAIDA") +
                        QStringLiteral(" AND ") + daNotaSaidaRomaneioOuFornecedor();
    // The row's own field is used first; the edit's text serves when that field is still empty.
    const QVariant romaneio = vazio(linha().FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Value())
                                  ? QVariant(edt_romaneio_ns->text().trimmed())
                                  : linha().FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Value();
    b_pesquisaClick(edt_numero_nota_ns, sql,
                    {{QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                     {QStringLiteral("ROMANEIO"), romaneio},
                     {QStringLiteral("FORNECEDOR"), cabecalho("CODIGO_FORNECEDOR")}},
                    6, 1, 1, [this] { edt_numero_nota_nsExit(true); });
}

// The flag says what the edit holds. After a search it is a sequential and result is already set;
// otherwise it is a typed number, and result is filled from it. Leaving the field unchanged does
// nothing.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsExit(bool aposPesquisa) {
    seq_atual = edt_numero_nota_ns->text();
    if (!aposPesquisa) {
        if (seq_atual == seq_anterior)
            return;
        result = seq_atual.trimmed().isEmpty() ? QVariant() : QVariant(seq_atual.trimmed());
    }
    editaLinha();
    db::DataSet& q = linha();
    // Reset before the lookup, so that each way out without a note leaves no earlier note
    // attached.
    nota_saida_relacionada = QVariant();
    bool ok = false;
    const qlonglong valor = result.toString().toLongLong(&ok);
    if (!db::IsNull(result) && ok) {
        const QVariant romaneio = vazio(q.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Value())
                                      ? QVariant(edt_romaneio_ns->text().trimmed())
                                      : q.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Value();
        // One query serves both cases with a different column: picking sequential 98 compares
        // SEQUENCIAL_NOTA_SAIDA with 98, while typing 1234 compares NOTA_SAIDA with 1234. If
        // several notes bear the typed number, the lowest sequential is taken.
        auto nota = AbreConsulta(
            QStringLiteral(
                "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, CAST(S.NOTA_SAIDA AS varchar) "
                "NOTA_SAIDA, S.SERIE, S.ESPECIE, S.CHAVE_ACESSO_NFE, CL.RAZAO_SOCIAL") +
                kNotasSaida +
                (aposPesquisa ? QStringLiteral("S.SEQUENCIAL_NOTA_SAIDA = :VALOR")
                              : QStringLiteral("S.NOTA_SAIDA = :VALOR")) +
                QStringLiteral(" AND ") + daNotaSaidaRomaneioOuFornecedor() +
                QStringLiteral(" ORDER BY S.SEQUENCIAL_NOTA_SAIDA LIMIT 1"),
            {{QStringLiteral("VALOR"), valor},
             {QStringLiteral("ROMANEIO"), romaneio},
             {QStringLiteral("FORNECEDOR"), cabecalho("CODIGO_FORNECEDOR")}});
        if (!nota->IsEmpty()) {
            nota_saida_relacionada = nota->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).Value();
            // The note's own manifest replaces the one entered. If 700 was typed as the master and
            // the note lies on 701, the row ends with 701.
            const std::pair<const char*, const char*> copias[] = {
                {"SEQUENCIAL_ROMANEIO", "SEQUENCIAL_ROMANEIO"},
                {"NUMERO_DOCUMENTO", "NOTA_SAIDA"},
                {"SERIE", "SERIE"},
                {"ESPECIE", "ESPECIE"},
                {"CHAVE_ACESSO", "CHAVE_ACESSO_NFE"},
                {"CLIENTE_FORNECEDOR", "RAZAO_SOCIAL"}};
            for (const auto& [destino, origem] : copias)
                q.FieldByName(QLatin1String(destino))
                    .SetValue(nota->FieldByName(QLatin1String(origem)).Value());
            // Read after the copy: the edit now shows the number instead of the sequential, and
            // the next exit must see that as unchanged.
            seq_anterior = edt_numero_nota_ns->text();
            return;
        }
    }
    // Reached when no note was found; an emptied number also takes away the values that came with
    // one.
    if (db::IsNull(result))
        for (const char* c : {"SERIE", "ESPECIE", "CLIENTE_FORNECEDOR"})
            q.FieldByName(QLatin1String(c)).Clear();
}

// --- cattle reception

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick() {
    // Code 0 stands for all suppliers, and sorting by the first column puts it ahead of positive
    // codes.
    const QString sql = QStringLiteral(R"(
SELECT 0 "Código", '<Todos>' "Razão Social", CAST(NULL AS varchar) "Fantasia"
UNION ALL
SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA FROM XELPA_MAT.FORNECEDOR
 ORDER BY 1)");
    b_pesquisaClick(edtforn, sql, {}, 1, 2, 1, [this] { edtfornExit(); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtfornExit() {
    editaLinha();
    db::DataSet& q = linha();
    const QString codigo = q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsString().trimmed();
    if (!codigo.isEmpty() && codigo != QLatin1String("0")) {
        bool ok = false;
        const qlonglong n = codigo.toLongLong(&ok);
        q.FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR"))
            .SetValue(ok ? BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                      QStringLiteral("CODIGO_FORNECEDOR"), QString(), n)
                         : QVariant());
        return;
    }
    q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(QStringLiteral("0"));
    q.FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).SetValue(QStringLiteral("<Todos>"));
}

// Lists producer notes whose purchase order has TIPO_FRETE 'C' and at least one reception,
// narrowed by the reception and the supplier on the tab. The supplier is compared through its
// entity, because the notes carry an ID_ENTIDADE and no supplier code.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick() {
    const QString sql = QStringLiteral(R"(
SELECT NF.ID_NOTA_FISCAL_PRODUTOR "Código", NF.NUMERO_NOTA_FISCAL_PRODUTOR "Número", NF.DATA_EMISSAO "Data",
       NF.ESPECIE "Espécie"
  FROM XELPA_PEC.NOTA_FISCAL_PRODUTOR NF
  JOIN XELPA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = NF.ID_ORDEM_COMPRA_GADO
 WHERE O.TIPO_FRETE = 'C'
   AND EXISTS (SELECT 1 FROM XELPA_PEC.RECEBIMENTO_GADO R
                WHERE R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                  AND (CAST(:RECEBIMENTO AS numeric) IS NULL OR R.ID_RECEBIMENTO_GADO = CAST(:RECEBIMENTO AS numeric)))
   AND (NVL(CAST(:FORNECEDOR AS numeric), 0) = 0
        OR NF.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F
                              WHERE F.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS numeric)))
   AND )") + naoReferenciado("ID_NOTA_FISCAL_PRODUTOR", "NF.ID_NOTA_FISCAL_PRODUTOR") +
                        QStringLiteral("\n ORDER BY NF.DATA_EMISSAO DESC, NF.ID_NOTA_FISCAL_PRODUTOR DESC");
    // A blank supplier is sent as "0", which the query takes as no supplier filter, the same
    // meaning edtfornExit gives it.
    const QString fornecedor = edtforn->text().trimmed();
    b_pesquisaClick(EDTnfp, sql,
                    {{QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                     {QStringLiteral("RECEBIMENTO"), edtRecebimento->text().trimmed()},
                     {QStringLiteral("FORNECEDOR"), fornecedor.isEmpty() ? QStringLiteral("0") : fornecedor}},
                    1, 1, 1, [this] { EDTnfpExit(); });
}

// The edit holds the note's id, not its printed number, so a typed value is looked up as an id.
// Text that is no number, or an id not found, returns before the row is put in edit.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::EDTnfpExit() {
    const QString texto = EDTnfp->text().trimmed();
    bool ok = false;
    const qlonglong id = texto.toLongLong(&ok);
    if (!ok)
        return;
    // The lateral join takes at most one reception, the one with the lowest id of the note's
    // order, so a note with several receptions still gives one row. A note without any keeps its
    // row, with freight 0 and a null reception id.
    auto nota = AbreConsulta(QStringLiteral(R"(
SELECT NF.ID_NOTA_FISCAL_PRODUTOR,
       NF.NUMERO_NOTA_FISCAL_PRODUTOR || ' - ' || TO_CHAR(NF.DATA_EMISSAO, 'DD/MM/YYYY') DESCRICAO_NOTA, NF.SERIE,
       NVL(NF.VALOR_TOTAL, 0) VALOR_TOTAL, NVL(R.VALOR_FRETE, 0) VALOR_FRETE, R.ID_RECEBIMENTO_GADO
  FROM XELPA_PEC.NOTA_FISCAL_PRODUTOR NF
  LEFT JOIN LATERAL (SELECT X.ID_RECEBIMENTO_GADO, X.VALOR_FRETE FROM XELPA_PEC.RECEBIMENTO_GADO X
                      WHERE X.ID_ORDEM_COMPRA_GADO = NF.ID_ORDEM_COMPRA_GADO
                      ORDER BY X.ID_RECEBIMENTO_GADO LIMIT 1) R ON TRUE
 WHERE NF.ID_NOTA_FISCAL_PRODUTOR = :ID)"),
                             {{QStringLiteral("ID"), id}});
    if (nota->IsEmpty())
        return;
    editaLinha();
    db::DataSet& q = linha();
    for (const char* c : {"ID_NOTA_FISCAL_PRODUTOR", "DESCRICAO_NOTA", "SERIE", "VALOR_TOTAL", "VALOR_FRETE"})
        q.FieldByName(QLatin1String(c)).SetValue(nota->FieldByName(QLatin1String(c)).Value());
    // A reception the user already chose is kept; just an empty one is filled from the note.
    if (edtRecebimento->text().trimmed().isEmpty())
        q.FieldByName(QStringLiteral("ID_RECEBIMENTO_GADO"))
            .SetValue(nota->FieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).Value());
    // Series and value now come from the stored note, so they are closed to typing, and the
    // reception search is closed with them.
    edtSerie->setEnabled(false);
    Editvalor->setEnabled(false);
    b_recebimento->setEnabled(false);
}

// Counterpart of BT_NFPClick. With a producer note chosen, just the receptions of its purchase
// order are listed; with a null :NFP, those of any order that has a producer note. TIPO_FRETE 'C'
// applies to both, thanks to the parentheses around the OR.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick() {
    const QString sql = QStringLiteral(R"(
SELECT R.ID_RECEBIMENTO_GADO "Código", R.DATA_EMISSAO "Data Emissão", R.VALOR_FRETE "Valor"
  FROM XELPA_PEC.RECEBIMENTO_GADO R
  JOIN XELPA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
 WHERE O.TIPO_FRETE = 'C'
   AND (CAST(:NFP AS numeric) IS NULL
        AND EXISTS (SELECT 1 FROM XELPA_PEC.NOTA_FISCAL_PRODUTOR NF WHERE NF.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO)
        OR O.ID_ORDEM_COMPRA_GADO = (SELECT NF.ID_ORDEM_COMPRA_GADO FROM XELPA_PEC.NOTA_FISCAL_PRODUTOR NF
                                      WHERE NF.ID_NOTA_FISCAL_PRODUTOR = CAST(:NFP AS numeric)))
 ORDER BY R.ID_RECEBIMENTO_GADO DESC)");
    b_pesquisaClick(edtRecebimento, sql, {{QStringLiteral("NFP"), EDTnfp->text().trimmed()}}, 1, 1, 1,
                    [this] { edtRecebimentoExit(); });
}

// Brings the freight of the chosen reception into the row. An empty or non-numeric id leaves the
// row and its freight as they were.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtRecebimentoExit() {
    bool ok = false;
    const qlonglong id = edtRecebimento->text().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    editaLinha();
    linha()
        .FieldByName(QStringLiteral("VALOR_FRETE"))
        .SetValue(BuscaCampo(QStringLiteral("XELPA_PEC.RECEBIMENTO_GADO"), QStringLiteral("VALOR_FRETE"),
                             QStringLiteral("ID_RECEBIMENTO_GADO"), QString(), id));
}

// --- producer note typed by hand

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBLookupComboBox1Exit() {
    // Derives the species from the model: 5 gives NFe, 6 gives NF, 7 gives GTA and the rest, such
    // as 1 and 4, give NFP. It runs on exit and on each choice in the list, so it has to give the
    // same outcome when repeated.
    db::DataSet& q = linha();
    if (q.State() == db::DataSetState::Browse)
        return;
    const int modelo = q.FieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).AsInteger();
    // Model 5 is the one that takes an access key here, so its field opens and receives the focus.
    if (modelo == 5) {
        pinta(DBEdit10ChaveAcesso, true);
        q.FieldByName(QStringLiteral("ESPECIE")).SetValue(QStringLiteral("NFe"));
        DBEdit10ChaveAcesso->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Cleared before the field closes; otherwise a key typed under model 5 would stay in the row
    // where it can no longer be edited.
    q.FieldByName(QStringLiteral("CHAVE_ACESSO")).Clear();
    pinta(DBEdit10ChaveAcesso, false);
    q.FieldByName(QStringLiteral("ESPECIE"))
        .SetValue(modelo == 6   ? QStringLiteral("NF")
                  : modelo == 7 ? QStringLiteral("GTA")
                                : QStringLiteral("NFP"));
}

// Uses the same type 5 condition as kPecuarista, so a code picked here also passes the check in
// DBEdit2Exit.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click() {
    const QString sql = QStringLiteral(R"(
SELECT E.CODIGO_ENTIDADE "Entidade", E.NOME "Nome", E.CPF_CNPJ "CPF/CNPJ"
  FROM XELPA_VEN.ENTIDADE E
 WHERE EXISTS (SELECT 1 FROM XELPA_VEN.RELACIONAMENTO_ENTIDADE RE
                WHERE RE.ID_ENTIDADE = E.ID_ENTIDADE AND RE.CODIGO_TIPO_ENTIDADE = 5))");
    b_pesquisaClick(DBEdit2, sql, {}, 1, 2, 3, [this] { DBEdit2Exit(); });
}

// Checks the producer code and fills in the name and the entity. On a new row with a changed code,
// it also proposes a rural property. In Browse there is nothing to write, so it leaves at once.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Exit() {
    db::DataSet& q = linha();
    if (q.State() == db::DataSetState::Browse)
        return;
    const QVariant codigo = q.FieldByName(QStringLiteral("CODIGO_ENTIDADE")).Value();
    // A 0 counts as no producer as well, which vazio alone would not catch.
    if (vazio(codigo) || codigo.toDouble() == 0) {
        q.FieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).Clear();
        return;
    }
    auto pecuarista = AbreConsulta(kPecuarista, {{QStringLiteral("CODIGO"), codigo}});
    // The message tells the user, the focus goes back to the code, and the name is cleared so that
    // it cannot belong to an earlier producer.
    if (pecuarista->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("O Código selecionado não é um pecuarista válido! "), ui::mtInformation,
                       ui::mbOK);
        DBEdit2->setFocus(Qt::OtherFocusReason);
        q.FieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).Clear();
        return;
    }
    q.FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))
        .SetValue(pecuarista->FieldByName(QStringLiteral("NOME")).Value());
    const QVariant entidade = pecuarista->FieldByName(QStringLiteral("ID_ENTIDADE")).Value();
    // SpeedButton12Click and DBEdit3Exit filter properties by this entity, so it has to be set
    // before a property is searched or described.
    q.FieldByName(QStringLiteral("NP_ID_ENTIDADE")).SetValue(entidade);
    // A property already chosen must survive when the user just passes through the field or edits
    // a stored row. The codes are compared as text because the two values may differ in type, like
    // the 0 that FormShow assigns.
    if (q.State() != db::DataSetState::Insert || codigo.toString() == vPecuaristaOld.toString())
        return;
    // Proposes the producer's property with the lowest id; the user can replace it through
    // SpeedButton12.
    auto propriedade =
        AbreConsulta(QStringLiteral("SELECT ID_PROPRIEDADE_RURAL, DESCRICAO FROM "
                                    "XELPA_PEC.PROPRIEDADE_RURAL WHERE ID_ENTIDADE = :ENTIDADE "
                                    "ORDER BY ID_PROPRIEDADE_RURAL LIMIT 1"),
                     {{QStringLiteral("ENTIDADE"), entidade}});
    // A new row needs a property, so without one the producer's name is withdrawn along with any
    // previous property.
    if (propriedade->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "),
                       ui::mtInformation, ui::mbOK);
        DBEdit2->setFocus(Qt::OtherFocusReason);
        for (const char* c : {"CLIENTE_FORNECEDOR", "DESC_PROPRIEDADE_RURAL", "NP_ID_PROPRIEDADE_RURAL"})
            q.FieldByName(QLatin1String(c)).Clear();
        return;
    }
    q.FieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL"))
        .SetValue(propriedade->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).Value());
    q.FieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL"))
        .SetValue(propriedade->FieldByName(QStringLiteral("DESCRICAO")).Value());
}

// Offers the properties of the producer in NP_ID_ENTIDADE, which DBEdit2Exit fills. Until a
// producer is known, the null entity matches nothing and the list is empty.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click() {
    const QString sql = QStringLiteral(R"(
SELECT P.ID_PROPRIEDADE_RURAL "Propriedade Rural", P.INSCRICAO_PRODUTOR "Inscrição Produtor", P.CEP "Cep",
       P.CNPJ_PROPRIEDADE "CNPJ", P.ENDERECO || ' ' || P.NUMERO "Endereço", P.TELEFONE "Telefone"
  FROM XELPA_PEC.PROPRIEDADE_RURAL P
 WHERE P.ID_ENTIDADE = CAST(:ENTIDADE AS numeric))");
    b_pesquisaClick(
        DBEdit3, sql,
        {{QStringLiteral("ENTIDADE"), linha().FieldByName(QStringLiteral("NP_ID_ENTIDADE")).Value()}}, 1, 2,
        3, [this] { DBEdit3Exit(); });
}

// Describes the property in the row. The extra condition on the entity keeps the property of
// another producer from lending its description here.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit3Exit() {
    db::DataSet& q = linha();
    const QVariant propriedade = q.FieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).Value();
    if (vazio(propriedade) || q.State() == db::DataSetState::Browse)
        return;
    q.FieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL"))
        .SetValue(BuscaCampo(
            QStringLiteral("XELPA_PEC.PROPRIEDADE_RURAL"), QStringLiteral("DESCRICAO"),
            QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("ID_ENTIDADE = :ENTIDADE"),
            {{QStringLiteral("ENTIDADE"), q.FieldByName(QStringLiteral("NP_ID_ENTIDADE")).Value()}},
            propriedade));
}

// --- CT-e

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick() {
    // kCTes already has its full WHERE, so it can close the statement or be extended with AND. It
    // excludes CT-es held by other invoices but not by this one, so one already in this invoice is
    // still offered.
    const QString sql = QStringLiteral(R"(
SELECT C.ID_CTE "CTE", C.NUMERO_DOCUMENTO "Número Documento", C.SERIE "Série", C.ESPECIE "Espécie",
       E.NOME "Fornecedor/Cliente", C.DATA_EMISSAO "Data Emissão", C.CHAVE_ACESSO "Chave Acesso")") +
                        kCTes;
    b_pesquisaClick(edtNumeroCTe, sql,
                    {{QStringLiteral("ENTIDADE"), entidadeDaParte()},
                     {QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")}},
                    1, 1, 1, [this] { edtNumeroCTeExit(); });
}

// Tells whether a CT-e may be referenced by this invoice: the same conditions as the search, for
// one id. A CT-e held by this invoice still counts as available, while one held by another does
// not.
bool TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::cteDisponivel(const QVariant& id) const {
    return !AbreConsulta(QStringLiteral("SELECT 1") + kCTes +
                             QStringLiteral(" AND C.ID_CTE = CAST(:ID AS numeric)"),
                         {{QStringLiteral("ENTIDADE"), entidadeDaParte()},
                          {QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                          {QStringLiteral("ID"), id}})
                ->IsEmpty();
}

// The edit holds the CT-e's id, and the number goes to its own field. The same rules as in the
// search apply, so an id typed by hand cannot bring in a CT-e that the list would not show.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeExit() {
    seq_atual = edtNumeroCTe->text();
    if (seq_atual == seq_anterior)
        return;
    // Stored before the checks, so leaving the field again with the same text, valid or not, does
    // not repeat the lookup. After a search, it also makes the later focus exit do nothing.
    seq_anterior = seq_atual;
    editaLinha();
    db::DataSet& q = linha();
    const QString texto = seq_atual.trimmed();
    // Emptying the id takes back the values copied from the CT-e, the mark in TIPO included.
    if (texto.isEmpty()) {
        for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO", "TIPO"})
            q.FieldByName(QLatin1String(c)).Clear();
        return;
    }
    bool ok = false;
    const qlonglong id = texto.toLongLong(&ok);
    if (!ok)
        return;
    auto cte =
        AbreConsulta(QStringLiteral("SELECT E.NOME, CAST(C.NUMERO_DOCUMENTO AS varchar) NUMERO_DOCUMENTO, "
                                    "CAST(C.SERIE AS varchar) SERIE, CAST(C.ESPECIE AS varchar) ESPECIE, "
                                    "C.CHAVE_ACESSO, C.DATA_EMISSAO") +
                         kCTes + QStringLiteral(" AND C.ID_CTE = :ID"),
                     {{QStringLiteral("ENTIDADE"), entidadeDaParte()},
                      {QStringLiteral("NOTA"), cabecalho("SEQUENCIAL_NOTA_ENTRADA")},
                      {QStringLiteral("ID"), id}});
    // An id that is unknown or not allowed copies nothing and shows no message.
    if (cte->IsEmpty())
        return;
    q.FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))
        .SetValue(cte->FieldByName(QStringLiteral("NOME")).Value());
    for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO"})
        q.FieldByName(QLatin1String(c)).SetValue(cte->FieldByName(QLatin1String(c)).Value());
    // Set just after a CT-e was found, so a row whose lookup failed does not get this mark from
    // here.
    q.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("C"));
}

} // namespace xelpa
