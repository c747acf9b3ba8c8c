// The referenced documents tab of the invoice editor: the list's writer and rules, the kind and
// apportionment mode of the invoice, and the add, modify and delete commands through the row dialog.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QDateTime>
#include <QToolButton>

#include <memory>

namespace xelpa {

namespace {

using core::Decimal;

// Stored rows of another freight invoice (category FRETE 1) than :NOTA that reference, as an exit
// note ('S'), the note that follows.
const QString kReferenciadaPorOutroFrete = QStringLiteral(R"(
  FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS DF
  JOIN XELPA_MAT.NOTA_ENTRADA NF ON NF.SEQUENCIAL_NOTA_ENTRADA = DF.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CF ON CF.SEQUENCIAL_CATEGORIA_ENTRADA = NF.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE DF.TIPO = 'S' AND DF.SEQUENCIAL_NOTA_ENTRADA <> :NOTA AND NVL(CF.FRETE, 0) = 1
   AND DF.NOTA_SAIDA_RELACIONADA = )");

// Blank text counts as empty just like Null, so a field holding only spaces is treated as not
// filled in. A zero is not empty: a manifest or document number of "0" passes as informed.
bool vazio(const db::Field& f) {
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// Shows the message and then leaves through Abort, so control does not come back to the caller.
// That is why the checks below need neither a return nor an else after a refusal; called from the
// BeforePost handler, it stops the row from being stored.
[[noreturn]] void recusa(const QString& mensagem, ui::MsgDlgType tipo = ui::mtInformation) {
    ui::MessageDlg(mensagem, tipo, ui::mbOK);
    ui::Abort();
}

} // namespace

// Wires the tab once: the insert and update statements, the list's events, the buttons and the
// grid menu. The rules themselves run later, when a row is inserted or posted. In the insert, TIPO
// is bound in a one-row subquery, so the column and the eight CASE tests all read the same typed
// value.
void TF_Nota_Entrada_Detalhe_Novo::criaDocumentos() {
    db::Query& q = *q_DocumentosRelacionados;
    // Rows are deleted by the tab's command, at once; the writer has no delete statement.
    // A note key of 0 is stored as Null; the typed producer note is stored only on rows of TIPO 'P'.
    UPD_DocumentosRelacionados =
        escritorEmCache(*q_DocumentosRelacionados, "UPD_DocumentosRelacionados", QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,
       NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, TIPO, ID_RECEBIMENTO_GADO,
       VALOR_RATEIO, SEQUENCIAL_ROMANEIO, ID_CTE, NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_CHAVE_ACESSO,
       NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE, NP_ID_PROPRIEDADE_RURAL, NP_ID_ENTIDADE, NP_DATA_EMISSAO)
SELECT :ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, NULLIF(CAST(:NOTA_ENTRADA_RELACIONADA AS numeric), 0),
       NULLIF(CAST(:NOTA_SAIDA_RELACIONADA AS numeric), 0), :ID_NOTA_FISCAL_PRODUTOR, T.TIPO,
       :ID_RECEBIMENTO_GADO, :VALOR_RATEIO, :SEQUENCIAL_ROMANEIO, :ID_CTE,
       CASE WHEN T.TIPO = 'P' THEN CAST(:NP_MODELO_DOCUMENTO_FISCAL AS varchar) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:ESPECIE AS varchar) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:CHAVE_ACESSO AS varchar) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:NUMERO_DOCUMENTO AS numeric) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:SERIE AS varchar) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:NP_ID_PROPRIEDADE_RURAL AS numeric) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:NP_ID_ENTIDADE AS numeric) END,
       CASE WHEN T.TIPO = 'P' THEN CAST(:DATA_EMISSAO AS timestamp) END
  FROM (SELECT CAST(:TIPO AS varchar) TIPO) T)"),
                        QStringLiteral(R"(
UPDATE XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS
   SET ID_NOTA_ENTRADA_DOCUMENTOS = :ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,
       NOTA_ENTRADA_RELACIONADA = NULLIF(CAST(:NOTA_ENTRADA_RELACIONADA AS numeric), 0),
       NOTA_SAIDA_RELACIONADA = NULLIF(CAST(:NOTA_SAIDA_RELACIONADA AS numeric), 0),
       ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR, TIPO = CAST(:TIPO AS varchar),
       ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO, VALOR_RATEIO = :VALOR_RATEIO,
       SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO, ID_CTE = :ID_CTE,
       NP_MODELO_DOCUMENTO_FISCAL = CASE WHEN TIPO = 'P' THEN CAST(:NP_MODELO_DOCUMENTO_FISCAL AS varchar) END,
       NP_ESPECIE = CASE WHEN TIPO = 'P' THEN CAST(:ESPECIE AS varchar) END,
       NP_CHAVE_ACESSO = CASE WHEN TIPO = 'P' THEN CAST(:CHAVE_ACESSO AS varchar) END,
       NP_NUMERO_NOTA_FISCAL_PRODUTOR = CASE WHEN TIPO = 'P' THEN CAST(:NUMERO_DOCUMENTO AS numeric) END,
       NP_SERIE = CASE WHEN TIPO = 'P' THEN CAST(:SERIE AS varchar) END,
       NP_ID_PROPRIEDADE_RURAL = CASE WHEN TIPO = 'P' THEN CAST(:NP_ID_PROPRIEDADE_RURAL AS numeric) END,
       NP_ID_ENTIDADE = CASE WHEN TIPO = 'P' THEN CAST(:NP_ID_ENTIDADE AS numeric) END,
       NP_DATA_EMISSAO = CASE WHEN TIPO = 'P' THEN CAST(:DATA_EMISSAO AS timestamp) END
 WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS)"),
                        QString());
    // Formats are applied on each open, so the list keeps them after reabreDocumentos reloads it.
    q.AfterOpen += [](db::DataSet& d) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_FRETE", "VALOR_RATEIO"})
            F(d, c).DisplayFormat = QStringLiteral(",0.00");
        // The mask has room for the 44 characters of an access key. The 0 in its second part keeps
        // the punctuation out of the stored value, which verificaNotaProdutor relies on when it
        // cuts the tax id out of the key by position.
        F(d, "CHAVE_ACESSO").EditMask =
            QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    };
    q.AfterInsert += [this](db::DataSet&) {
        q_DocumentosRelacionadosAfterInsert();
    };
    // This hook is where a row gets its TIPO and its note keys and where refusals happen. A row
    // written around the dataset, as expandeRomaneio does, does not pass through it.
    q.BeforePost += [this](db::DataSet&) {
        q_DocumentosRelacionadosBeforePost();
    };

    ui::Connect(b_addDocumentosRelacionados, &QToolButton::clicked, this,
                [this] { b_addDocumentosRelacionadosClick(); });
    ui::Connect(B_modificaRef, &QToolButton::clicked, this, [this] { B_modificaRefClick(); });
    ui::Connect(b_delDocumentosRelacionados, &QToolButton::clicked, this,
                [this] { b_delDocumentosRelacionadosClick(); });
    // Tied to the key value rather than to the closing of the list, so any change of the kind
    // updates the apportionment box and the columns.
    ui::Connect(dbcomboTipo, &ui::DBLookupComboBox::keyValueChanged, this, [this] { dbcomboTipoCloseUp(); });
    ui::Connect(checkRateioManual, &QCheckBox::clicked, this, [this] { checkRateioManualClick(); });
    PopupMenu13 = CriaMenuGrade(
        grd_DocRelacionados, "PopupMenu13",
        {{"Adiciona13", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert),
          b_addDocumentosRelacionados},
         {"Modifica13", QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), B_modificaRef},
         {"Exclui13", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
          b_delDocumentosRelacionados}});
}

// --- kind, apportionment mode and the enabling rule

void TF_Nota_Entrada_Detalhe_Novo::reabreDocumentos() {
    // Called after each add, modify or delete. The list is reloaded first because the enabling
    // rule below depends on whether any row is left.
    reabreDaNota(*q_DocumentosRelacionados);
    // The kind and the apportionment mode can be chosen only while the list is empty. Changing
    // them under existing rows would leave rows of one kind in an invoice marked as another, or
    // rows without a value under manual apportionment.
    if (!q_DocumentosRelacionados->IsEmpty()) {
        dbcomboTipo->setEnabled(false);
        checkRateioManual->setEnabled(false);
        return;
    }
    dbcomboTipo->setEnabled(true);
    // The kind is simply released, but the manual apportionment box depends on the kind, so that
    // rule is left to the same routine that handles a change of kind.
    dbcomboTipoCloseUp();
}

// Brings the apportionment box, the RATEIO_MANUAL field and the two optional columns into line
// with the kind in the header. It reads the header field, not the combo box, so it also works when
// called from reabreDocumentos.
void TF_Nota_Entrada_Detalhe_Novo::dbcomboTipoCloseUp() {
    const QString tipo = campo("TIPO_DOCUMENTOS_RELACIONADOS").toString();
    // Apportioned values are typed for entry notes only.
    const bool entrada = tipo == QLatin1String("NE");
    checkRateioManual->setVisible(entrada);
    checkRateioManual->setEnabled(entrada);
    // Moving from NE to another kind has to switch the flag off as well as hide the box. Otherwise
    // the BeforePost handler would go on demanding a VALOR_RATEIO the user has no column for.
    if (!entrada && campo("RATEIO_MANUAL").toInt() != 0) {
        // The field can be written only with the header in an editing state. A header already in
        // Edit or Insert is left as it is, so pending changes are kept.
        if (cabecalho().State() == db::DataSetState::Browse)
            cabecalho().Edit();
        gravaCampo("RATEIO_MANUAL", 0);
    }
    // Must come after the flag is reset, because the column's visibility is read from
    // RATEIO_MANUAL.
    checkRateioManualClick();
    mostraColunaFreteDocumentos();
}

// The freight column appears only when three things hold together: the kind is NS, the invoice has
// EH_FRETE 1, and the parameter FECHAMENTO_FRETE_FATURAMENTO is 1. With kind NE, for example, it
// stays hidden whatever the parameter says.
void TF_Nota_Entrada_Detalhe_Novo::mostraColunaFreteDocumentos() {
    // A parameters query that is closed or has no row counts as the option being off, and its
    // field is then not read at all.
    const bool fretePorFaturamento =
        Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
        Q_Parametros->FieldByName(QStringLiteral("FECHAMENTO_FRETE_FATURAMENTO")).AsInteger() == 1;
    grd_DocRelacionados->SetColumnVisible(grd_DocRelacionados->ColumnByField(QStringLiteral("VALOR_FRETE")),
                                          campo("TIPO_DOCUMENTOS_RELACIONADOS").toString() ==
                                                  QLatin1String("NS") &&
                                              campo("EH_FRETE").toInt() == 1 && fretePorFaturamento);
}

void TF_Nota_Entrada_Detalhe_Novo::checkRateioManualClick() {
    // Follows the header field instead of the box's own state, so the column is right even when
    // the flag was changed by code, as dbcomboTipoCloseUp does.
    grd_DocRelacionados->SetColumnVisible(grd_DocRelacionados->ColumnByField(QStringLiteral("VALOR_RATEIO")),
                                          campo("RATEIO_MANUAL").toInt() == 1);
}

// --- commands

void TF_Nota_Entrada_Detalhe_Novo::editaDocumento(bool novo) {
    // The dialog lives for this one call and is owned here, so it is released also when a refusal
    // leaves the method early.
    std::unique_ptr<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo> dialogo(
        new TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(*this));
    // Must be set before the dialog works on a row: the BeforePost handler,
    // verificaNotaRelacionada and expandeRomaneio find the dialog through this pointer and read
    // its active page and chosen notes.
    F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = dialogo.get();
    if (novo)
        dialogo->NovoRegistro(*q_DocumentosRelacionados);
    else
        dialogo->AlteraRegistro(*q_DocumentosRelacionados);
    // Reloading also brings in the rows that expandeRomaneio wrote straight to the table, and
    // locks the kind once the first document exists.
    reabreDocumentos();
}

void TF_Nota_Entrada_Detalhe_Novo::b_addDocumentosRelacionadosClick() {
    // The button's state is tested here as well, so a call that does not come from a click on it
    // is still refused when the command is disabled.
    if (!b_addDocumentosRelacionados->isEnabled())
        return;
    // The invoice is stored before its documents.
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Edit || cab.State() == db::DataSetState::Insert) {
        // Saving first matters for the amounts too: retornaValorPendenteRel takes VALOR_TOTAL from
        // the stored invoice, so a total typed but not yet saved would give the new row a wrong
        // starting value.
        Grava();
        // If saving left the header in Browse, it is put back in Edit so the user goes on editing
        // the invoice. A header that was in Browse from the start skips this whole block and stays
        // there.
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
    }
    editaDocumento(true);
}

// The inconsistency rule is tested before the header is saved because it looks at the header's
// Edit state, which saving can end. A refused change therefore leaves the header unsaved and still
// being edited.
void TF_Nota_Entrada_Detalhe_Novo::B_modificaRefClick() {
    if (!B_modificaRef->isEnabled() || !q_DocumentosRelacionados->Active() ||
        q_DocumentosRelacionados->IsEmpty())
        return;
    // An inconsistent row of an invoice being edited is not changed.
    if (F(*q_DocumentosRelacionados, "TIPO_DOCUMENTO").AsString() == QStringLiteral("Inconsistência") &&
        cabecalho().State() == db::DataSetState::Edit) {
        ui::MessageDlg(
            QStringLiteral("Operação Não Permitida! Não é possível alterar este registro pois não foi "
                           "encontrado no sistema após a importação!Por favor, exclua e lance-o "
                           "novamente!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // A header being edited is saved first.
    gravaCabecalhoAntesDeGerar();
    editaDocumento(false);
}

void TF_Nota_Entrada_Detalhe_Novo::b_delDocumentosRelacionadosClick() {
    if (!b_delDocumentosRelacionados->isEnabled() || !q_DocumentosRelacionados->Active() ||
        q_DocumentosRelacionados->IsEmpty())
        return;
    // Any answer other than Yes, closing the box included, leaves the row in place.
    if (ui::MessageDlg(QStringLiteral("Confirma exclusão do registro?"), ui::mtConfirmation,
                       ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    // The key is read while the cursor still stands on the row to be deleted; the statement then
    // needs nothing more from the list.
    const QVariant id = F(*q_DocumentosRelacionados, "ID_NOTA_ENTRADA_DOCUMENTOS").Value();
    // The delete goes straight to the table in its own unit of work. It does not wait for the
    // invoice to be saved, and cancelling the invoice's edit later does not bring the row back.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral(
                "DELETE FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID"),
            {{QStringLiteral("ID"), id}});
    });
    // If the last row went, this reload makes the kind selectable again.
    reabreDocumentos();
}

// --- the list's rules

void TF_Nota_Entrada_Detalhe_Novo::q_DocumentosRelacionadosAfterInsert() {
    db::Query& q = *q_DocumentosRelacionados;
    // The row's key.
    F(q, "ID_NOTA_ENTRADA_DOCUMENTOS")
        .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS")));
    // Apportioned by hand: the row starts with what is still to apportion.
    if (campo("RATEIO_MANUAL").toInt() == 1)
        F(q, "VALOR_RATEIO").SetAsBCD(retornaValorPendenteRel());
    // A typed producer note starts from the invoice's producer and property.
    if (campo("TIPO_DOCUMENTOS_RELACIONADOS").toString() != QLatin1String("NP"))
        return;
    // With this species verificaNotaProdutor does not ask for an access key; it does so only once
    // the user changes the species to NFe.
    F(q, "ESPECIE").SetValue(QStringLiteral("NFP"));
    // Producer and property are copied only as a pair, since verificaNotaProdutor checks that one
    // belongs to the other. If either is missing in the invoice, both are left for the user to
    // fill in.
    if (!db::IsNull(campo("CODIGO_FORNECEDOR")) && !db::IsNull(campo("ID_PROPRIEDADE_RURAL"))) {
        F(q, "CODIGO_ENTIDADE").SetValue(campo("CODIGO_FORNECEDOR"));
        F(q, "CLIENTE_FORNECEDOR").SetValue(campo("RAZAO_SOCIAL_FORNECEDOR"));
        F(q, "NP_ID_PROPRIEDADE_RURAL").SetValue(campo("ID_PROPRIEDADE_RURAL"));
        F(q, "DESC_PROPRIEDADE_RURAL").SetValue(campo("DESC_PROPRIEDADE_RURAL"));
    }
    F(q, "DATA_EMISSAO").SetValue(campo("DATA_EMISSAO"));
    // The type is set at insertion because no page of the BeforePost handler assigns P. The writer
    // stores the typed number, series, key and date only for this type.
    F(q, "TIPO").SetValue(QStringLiteral("P"));
    F(q, "NP_MODELO_DOCUMENTO_FISCAL").SetValue(4);
}

// Returns the stored total less what the stored rows already carry. With a total of 1000.00 and
// rows of 600.00 and 250.00 it gives 150.00. The row being inserted is not in the table yet, so it
// does not count.
core::Decimal TF_Nota_Entrada_Detalhe_Novo::retornaValorPendenteRel() {
    auto pendente = AbreConsulta(QStringLiteral(R"(
SELECT N.VALOR_TOTAL - NVL((SELECT SUM(NVL(D.VALOR_RATEIO, 0)) FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS D
                             WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0) PENDENTE
  FROM XELPA_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"),
                                 {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    // An invoice that is not in the table yet has nothing to apportion, so the new row starts at
    // zero.
    if (pendente->IsEmpty())
        return Decimal();
    const Decimal valor = decimal(F(*pendente, "PENDENTE").Value());
    // An invoice whose rows already exceed its total gives zero instead of a negative suggestion:
    // 1000.00 less 1100.00 becomes 0.
    return valor > Decimal() ? valor : Decimal();
}

// Refuses a row that would take the sum of the apportioned values above the invoice total. Unlike
// retornaValorPendenteRel, it compares with the total in the header on screen, not the stored one.
void TF_Nota_Entrada_Detalhe_Novo::validaValorRateioDocRel() {
    db::Query& q = *q_DocumentosRelacionados;
    // The current row is left out of the stored sum and added below with its new value, so a
    // change is not counted twice. If the others hold 600.00 and this row goes from 300.00 to
    // 400.00, the sum is 1000.00, not 1300.00.
    auto outros =
        AbreConsulta(QStringLiteral("SELECT NVL(SUM(VALOR_RATEIO), 0) SOMA FROM "
                                    "XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = "
                                    ":NOTA AND ID_NOTA_ENTRADA_DOCUMENTOS <> :ID"),
                     {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                      {QStringLiteral("ID"), F(q, "ID_NOTA_ENTRADA_DOCUMENTOS").Value()}});
    const Decimal soma = decimal(F(q, "VALOR_RATEIO").Value()) + decimal(F(*outros, "SOMA").Value());
    const Decimal total = decimal(campo("VALOR_TOTAL"));
    // A sum equal to the total passes, which is the normal end of the apportionment: 1000.00
    // against 1000.00 is accepted, 1000.01 is refused.
    if (total < soma)
        recusa(QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ ") +
                   text::DecimalToStrBR(soma) + QStringLiteral(" ultrapassou o valor da nota Fiscal R$ ") +
                   text::DecimalToStrBR(total) + QStringLiteral("! Por Favor Verifique!"),
               ui::mtError);
}

// Turns the typed number, series and species into the key of exactly one note. Every failure shows
// its message and returns -1, and the caller must abort on it. COUNT(*) OVER () puts the number of
// matches on each row, so a single query tells none, one and several apart.
qint64 TF_Nota_Entrada_Detalhe_Novo::sequencial_nota(TTipo_Nota tipo_nota) {
    db::Query& q = *q_DocumentosRelacionados;
    const bool entrada = tipo_nota == TTipo_Nota::tn_Entrada;
    bool ok = false;
    const qlonglong numero = F(q, "NUMERO_DOCUMENTO").AsString().trimmed().toLongLong(&ok);
    // A number that cannot be read as an integer is passed as Null. Null equals no document
    // number, so the search ends in the not-found message instead of a conversion error.
    QVariantMap valores = {{QStringLiteral("NUMERO"), ok ? QVariant(numero) : QVariant()},
                           {QStringLiteral("SERIE"), F(q, "SERIE").AsString().trimmed()},
                           {QStringLiteral("ESPECIE"), F(q, "ESPECIE").AsString().trimmed()}};
    std::unique_ptr<db::Query> notas;
    if (entrada) {
        // An empty series or species matches no note; a blank party CNPJ matches every party.
        valores.insert(QStringLiteral("CNPJ"), F(q, "CODIGO_FORNECEDOR").AsString().trimmed());
        notas = AbreConsulta(QStringLiteral(R"(
SELECT N.SEQUENCIAL_NOTA_ENTRADA CHAVE, N.SITUACAO, COUNT(*) OVER () QTDE
  FROM XELPA_MAT.NOTA_ENTRADA N
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE N.NOTA_ENTRADA = CAST(:NUMERO AS numeric) AND N.SERIE = CAST(:SERIE AS varchar)
   AND N.ESPECIE = CAST(:ESPECIE AS varchar) AND (F.CODIGO_FORNECEDOR IS NOT NULL OR C.CODIGO_CLIENTE IS NOT NULL)
   AND (CAST(:CNPJ AS varchar) IS NULL OR COALESCE(F.CGC, C.CGC) = CAST(:CNPJ AS varchar)))"),
                             valores);
    } else {
        // Manifest, series and species count only when typed.
        valores.insert(QStringLiteral("ROMANEIO"), F(q, "SEQUENCIAL_ROMANEIO").Value());
        notas = AbreConsulta(QStringLiteral(R"(
SELECT S.SEQUENCIAL_NOTA_SAIDA CHAVE, S.SITUACAO, COUNT(*) OVER () QTDE
  FROM XELPA_MAT.NOTA_SAIDA S
 WHERE S.NOTA_SAIDA = CAST(:NUMERO AS numeric)
   AND (CAST(:ROMANEIO AS numeric) IS NULL OR S.SEQUENCIAL_ROMANEIO = CAST(:ROMANEIO AS numeric))
   AND (CAST(:SERIE AS varchar) IS NULL OR S.SERIE = CAST(:SERIE AS varchar))
   AND (CAST(:ESPECIE AS varchar) IS NULL OR S.ESPECIE = CAST(:ESPECIE AS varchar)))"),
                             valores);
    }
    const QString nota = entrada ? QStringLiteral("entrada") : QStringLiteral("saída");
    auto mensagem = [](const QString& texto) {
        ui::MessageDlg(texto, ui::mtInformation, ui::mbOK);
        return qint64(-1);
    };
    if (notas->IsEmpty())
        return mensagem(
            QStringLiteral("A nota de %1 informada não foi localizada. Por favor, verifique os dados!")
                .arg(nota));
    // With several matches the first is not taken; the user has to pick the note through the
    // search button, which fills the dialog's chosen note and makes this lookup unnecessary.
    if (F(*notas, "QTDE").AsInteger() > 1)
        return mensagem(
            QStringLiteral("Existe mais de uma nota de %1 cadastrada com os parametros informados. ")
                .arg(nota) +
            QStringLiteral("\rPor favor, localize a nota desejada pelo botão de pesquisa!"));
    const qint64 chave = F(*notas, "CHAVE").AsLargeInt();
    // Tested for entry notes only. Exit notes are keyed in another table, so an equal number there
    // would not be the same document.
    if (entrada && chave == campo("SEQUENCIAL_NOTA_ENTRADA").toLongLong())
        return mensagem(
            QStringLiteral("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser "
                           "relacionada a ela mesma!"));
    const QString situacaoNota = F(*notas, "SITUACAO").AsString();
    // Both situations share one message. A note with no situation recorded passes.
    if (situacaoNota == QLatin1String("C") || situacaoNota == QLatin1String("R"))
        return mensagem(QStringLiteral("Operação não permitida! Nota Fiscal Cancelada ou Denegada!"));
    return chave;
}

// True means the note may still be related; false comes after the message has been shown. Only the
// stored rows of this invoice are searched, so the same note may be referenced by other invoices.
bool TF_Nota_Entrada_Detalhe_Novo::verificaNotaRelacionada(const QVariant& nota_relacionada) {
    auto* dialogo = F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
    // The active page decides which column is searched, since the same number can be a key of an
    // entry note and of an exit note. Without a dialog the exit notes are searched.
    const bool entrada = dialogo && dialogo->pc_Notas->ActivePage() == dialogo->ts_nota_entrada;
    const QString sql =
        entrada ? QStringLiteral(
                      "SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = "
                      ":NOTA AND NOTA_ENTRADA_RELACIONADA = CAST(:RELACIONADA AS numeric)")
                : QStringLiteral(
                      "SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = "
                      ":NOTA AND NOTA_SAIDA_RELACIONADA = CAST(:RELACIONADA AS numeric)");
    if (AbreConsulta(sql, {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                           {QStringLiteral("RELACIONADA"), nota_relacionada}})
            ->IsEmpty())
        return true;
    ui::MessageDlg(QStringLiteral("Documento já relacionado!"), ui::mtInformation, ui::mbOK);
    return false;
}

// Which manifests a category that does not permit relating them should refuse is not settled:
// every exit note and manifest is accepted.
bool TF_Nota_Entrada_Detalhe_Novo::verificaRomaneioRelacionado(const QVariant&, const QVariant&) {
    return true;
}

void TF_Nota_Entrada_Detalhe_Novo::verificaFreteSaida(const QVariant& notaSaida) {
    // The rule is that an exit note belongs to one freight invoice only, so other categories skip
    // it. A missing or zero key means the row references no exit note, and there is nothing to
    // check.
    if (vNF_Frete != 1 || db::IsNull(notaSaida) || notaSaida.toDouble() == 0)
        return;
    // The shared fragment ends in an open comparison, which is completed here with the note's
    // parameter. One conflicting invoice is enough for the message, and the ordering makes it the
    // one with the lowest key.
    auto outro = AbreConsulta(
        QStringLiteral("SELECT NF.ESPECIE, NF.NOTA_ENTRADA, NF.SERIE, NF.DATA_ENTRADA") +
            kReferenciadaPorOutroFrete +
            QStringLiteral("CAST(:NOTA_SAIDA AS numeric) ORDER BY NF.SEQUENCIAL_NOTA_ENTRADA LIMIT 1"),
        {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
         {QStringLiteral("NOTA_SAIDA"), notaSaida}});
    if (outro->IsEmpty())
        return;
    recusa(QStringLiteral(
               "Não é permitido referenciar esta nota de saída neste documento de frete pois ela está "
               "sendo referenciada no documento ") +
           F(*outro, "ESPECIE").AsString() + QStringLiteral("-") + F(*outro, "NOTA_ENTRADA").AsString() +
           QStringLiteral("-") + F(*outro, "SERIE").AsString() + QStringLiteral(" do dia ") +
           F(*outro, "DATA_ENTRADA").AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("!"));
}

// Writes one row per exit note of the typed manifest. If manifests 11 and 12 have 10 as master,
// typing 10 brings the notes of all three, while typing 11 brings only those of 11. The rows
// bypass BeforePost, so the query itself leaves out cancelled or denied notes, notes already in
// this invoice and, for freight, notes held by another freight invoice.
void TF_Nota_Entrada_Detalhe_Novo::expandeRomaneio(const QVariant& romaneio) {
    auto* dialogo = F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
    if (!verificaRomaneioRelacionado(dialogo ? dialogo->nota_saida_relacionada : QVariant(), romaneio))
        ui::Abort();
    // The manifest's notes (its own and those of its transshipment manifests) still available.
    auto notas = AbreConsulta(QStringLiteral(R"(
SELECT N.SEQUENCIAL_NOTA_SAIDA, N.SEQUENCIAL_ROMANEIO, R.TRANSBORDO_CARGA, R.POSSUI_ROMANEIO_TRANSBORDO,
       R.SEQUENCIAL_ROMANEIO_MESTRE
  FROM XELPA_MAT.NOTA_SAIDA N
  JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO
 WHERE (NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) = CAST(:ROMANEIO AS numeric)
        OR N.SEQUENCIAL_ROMANEIO = CAST(:ROMANEIO AS numeric))
   AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS D
                    WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND D.NOTA_SAIDA_RELACIONADA = N.SEQUENCIAL_NOTA_SAIDA)
   AND (CAST(:FRETE AS integer) <> 1 OR NOT EXISTS (SELECT 1)") +
                                  kReferenciadaPorOutroFrete + QStringLiteral(R"(N.SEQUENCIAL_NOTA_SAIDA))
 ORDER BY N.SEQUENCIAL_NOTA_SAIDA)"),
                              {{QStringLiteral("ROMANEIO"), romaneio},
                               {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                               {QStringLiteral("FRETE"), vNF_Frete}});
    // Also reached when every note of the manifest is already referenced, so expanding the same
    // manifest twice adds no duplicates.
    if (notas->IsEmpty())
        recusa(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"));
    // A transshipped load is referenced by its master manifest.
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // Both conditions are needed. A note of manifest 11 with master 10 is stored under 10 when
        // TRANSBORDO_CARGA is 1, and under 11 otherwise.
        const bool doMestre = !F(*notas, "SEQUENCIAL_ROMANEIO_MESTRE").IsNull() &&
                              F(*notas, "TRANSBORDO_CARGA").AsInteger() == 1;
        // Each row takes its key from the same sequence that the AfterInsert handler uses, so
        // these rows and the ones added through the dialog cannot collide.
        ExecutaSql(QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,
       NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO)
VALUES (nextval('xelpa_mat.sq_nota_entrada_documentos'), :NOTA, NULL, :NOTA_SAIDA, 'S', :ROMANEIO))"),
                   {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                    {QStringLiteral("NOTA_SAIDA"), F(*notas, "SEQUENCIAL_NOTA_SAIDA").Value()},
                    {QStringLiteral("ROMANEIO"),
                     F(*notas, doMestre ? "SEQUENCIAL_ROMANEIO_MESTRE" : "SEQUENCIAL_ROMANEIO").Value()}});
    }
}

// Completes and checks the row just before it is stored. The dialog's active page says which kind
// of document it is, and with it TIPO and the note key to fill; then come the apportionment and,
// for kind NP, the producer note. Any refusal aborts, so the row stays unposted.
void TF_Nota_Entrada_Detalhe_Novo::q_DocumentosRelacionadosBeforePost() {
    db::Query& q = *q_DocumentosRelacionados;
    auto* dialogo = F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
    QWidget* aba = dialogo ? dialogo->pc_Notas->ActivePage() : nullptr;
    const bool novo = q.State() == db::DataSetState::Insert;
    // Taken from the header at posting time, when the invoice has been saved and has its key.
    F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    // A CT-e row names its CT-e.
    if (dialogo && aba == dialogo->TabCTe) {
        if (vazio(F(q, "ID_CTE")))
            recusa(QStringLiteral("Operação não permitida! CTe não informado!"));
        // A row always names a CT-e it may reference, and is stored as one.
        if (!dialogo->cteDisponivel(F(q, "ID_CTE").Value()))
            recusa(QStringLiteral("Operação não permitida! CTe não encontrado!"));
        F(q, "TIPO").SetValue(QStringLiteral("C"));
    }
    // An entry-note row names its note, typed or chosen.
    if (dialogo && aba == dialogo->ts_nota_entrada) {
        // Held by reference on purpose: the key found by the lookup is written back to the dialog,
        // so if a later check refuses the row, the next attempt already has the note.
        QVariant& escolhida = dialogo->nota_entrada_relacionada;
        if (vazio(F(q, "NUMERO_DOCUMENTO")) && db::IsNull(escolhida))
            recusa(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"));
        // The lookup runs only for a new row with no note picked by search. A changed row keeps
        // the note it was stored with.
        if (novo && db::IsNull(escolhida)) {
            const qint64 chave = sequencial_nota(TTipo_Nota::tn_Entrada);
            if (chave == -1)
                ui::Abort();
            escolhida = chave;
        }
        // Asked only for a new row. The duplicate search does not leave out the current row, so a
        // stored one would find itself.
        if (novo && !verificaNotaRelacionada(escolhida))
            ui::Abort();
        F(q, "TIPO").SetValue(QStringLiteral("E"));
        if (novo)
            F(q, "NOTA_ENTRADA_RELACIONADA").SetValue(escolhida);
        // Zero is the mark for no note, which the writer turns into Null. Setting the opposite
        // side keeps a row from pointing to an entry note and an exit note at once.
        F(q, "NOTA_SAIDA_RELACIONADA").SetValue(0);
    } else if (dialogo && aba == dialogo->ts_nota_saida) {
        QVariant& escolhida = dialogo->nota_saida_relacionada;
        const bool semRomaneio = vazio(F(q, "SEQUENCIAL_ROMANEIO"));
        const bool semNumero = vazio(F(q, "NUMERO_DOCUMENTO"));
        if (semRomaneio && semNumero)
            recusa(QStringLiteral(
                "Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"));
        // A manifest alone stands for all its available notes. When a number is typed too, the row
        // is a single note and the manifest only narrows the search in sequencial_nota.
        if (!semRomaneio && semNumero) {
            expandeRomaneio(F(q, "SEQUENCIAL_ROMANEIO").Value());
        } else {
            if (db::IsNull(escolhida)) {
                const qint64 chave = sequencial_nota(TTipo_Nota::tn_Saida);
                if (chave == -1)
                    ui::Abort();
                escolhida = chave;
            }
            if (!verificaNotaRelacionada(escolhida) || !verificaRomaneioRelacionado(escolhida, QVariant()))
                ui::Abort();
            F(q, "TIPO").SetValue(QStringLiteral("S"));
            F(q, "NOTA_SAIDA_RELACIONADA").SetValue(escolhida);
            F(q, "NOTA_ENTRADA_RELACIONADA").SetValue(0);
        }
        // Runs on the key held in the row, after the branches above, so a note picked by search is
        // checked in the same way as a typed one.
        verificaFreteSaida(F(q, "NOTA_SAIDA_RELACIONADA").Value());
    } else if (!vazio(F(q, "ID_NOTA_FISCAL_PRODUTOR"))) {
        // Reached when neither note page is active and the row carries a registered producer note.
        // Both note keys are set to zero, as that note is the only document the row points to.
        F(q, "TIPO").SetValue(QStringLiteral("R"));
        F(q, "NOTA_ENTRADA_RELACIONADA").SetValue(0);
        F(q, "NOTA_SAIDA_RELACIONADA").SetValue(0);
    }
    // Apportioned by hand: each row carries a value.
    if (campo("RATEIO_MANUAL").toInt() == 1) {
        // Zero counts as not filled in. Once the invoice is fully apportioned, a new row starts at
        // zero, so it cannot be stored until value is freed from another row.
        if (decimal(F(q, "VALOR_RATEIO").Value()) == Decimal())
            recusa(
                QStringLiteral("Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos "
                               "referenciados é obrigatório preencher o Valor de Rateio!"),
                ui::mtError);
        validaValorRateioDocRel();
    }
    // Only a producer note keeps its property and model.
    if (campo("TIPO_DOCUMENTOS_RELACIONADOS").toString() != QLatin1String("NP")) {
        // These fields would otherwise keep what was typed in a row that is not a producer note.
        F(q, "NP_ID_PROPRIEDADE_RURAL").Clear();
        F(q, "NP_MODELO_DOCUMENTO_FISCAL").Clear();
        return;
    }
    verificaNotaProdutor();
}

// Checks a typed producer note in three steps: the property against the producer, the mandatory
// fields, and for species NFe the access key. It runs last in BeforePost and may still refuse the
// row.
void TF_Nota_Entrada_Detalhe_Novo::verificaNotaProdutor() {
    db::Query& q = *q_DocumentosRelacionados;
    // The property must belong to the producer; the producer's entity is stored with the row.
    auto produtor = AbreConsulta(QStringLiteral(R"(
SELECT E.ID_ENTIDADE
  FROM XELPA_VEN.ENTIDADE E
  JOIN XELPA_VEN.RELACIONAMENTO_ENTIDADE RE ON RE.ID_ENTIDADE = E.ID_ENTIDADE AND RE.CODIGO_TIPO_ENTIDADE = 5
  JOIN XELPA_PEC.PROPRIEDADE_RURAL P ON P.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = CAST(:CODIGO AS numeric) AND P.ID_PROPRIEDADE_RURAL = CAST(:PROPRIEDADE AS numeric)
 LIMIT 1)"),
                                 {{QStringLiteral("CODIGO"), F(q, "CODIGO_ENTIDADE").Value()},
                                  {QStringLiteral("PROPRIEDADE"), F(q, "NP_ID_PROPRIEDADE_RURAL").Value()}});
    // A blank producer or property matches nothing and ends here too. The property is cleared
    // before aborting, so the user has to choose it again.
    if (produtor->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "),
                       ui::mtInformation, ui::mbOK);
        F(q, "NP_ID_PROPRIEDADE_RURAL").Clear();
        ui::Abort();
    }
    // The user types the entity's code, but the table stores its internal key, so the key found by
    // the query is kept in the row.
    F(q, "NP_ID_ENTIDADE").SetValue(F(*produtor, "ID_ENTIDADE").Value());
    // The order of the list is the order in which the user is asked: the first blank field stops
    // the posting, and the rest wait for the next attempt.
    const std::pair<const char*, const char*> obrigatorios[] = {
        {"NP_MODELO_DOCUMENTO_FISCAL", "O modelo do documento fiscal deve ser informado ! "},
        {"ESPECIE", "A Espécie deve ser informada ! "},
        {"NUMERO_DOCUMENTO", "O número do documento fiscal deve ser informado ! "},
        {"SERIE", "A Série deve ser informada ! "},
        {"CODIGO_ENTIDADE", "O Pecuarista deve ser informado ! "},
        {"NP_ID_PROPRIEDADE_RURAL", "A Propriedade Rural deve ser informada ! "},
        {"DATA_EMISSAO", "A Data de Emissão deve ser informada ! "}};
    for (const auto& [campoNota, mensagem] : obrigatorios)
        if (vazio(F(q, campoNota)))
            recusa(QString::fromUtf8(mensagem));
    // The key of an NF-e carries the document number of the property (or of its producer), compared
    // as every tax id is: marks taken out, a lettered CNPJ with its letters.
    if (F(q, "ESPECIE").AsString() != QLatin1String("NFe"))
        return;
    const QString chave = F(q, "CHAVE_ACESSO").AsString();
    if (chave.trimmed().isEmpty())
        recusa(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "));
    // The document is the first one found, in this order: the property's CNPJ, the rancher's CPF
    // or CNPJ as POSSUI_CNPJ says, and the entity's. The outer joins keep the property's row even
    // if its postal code, city or rancher is missing; the state code is then 0.
    auto propriedade =
        AbreConsulta(QStringLiteral(R"(
SELECT NVL(UF.CODIGO_ORGAO_SEFAZ, 0) CODIGO_UF,
       XELPA.NORMALIZA_DOCUMENTO(COALESCE(P.CNPJ_PROPRIEDADE,
                                          CASE WHEN NVL(PC.POSSUI_CNPJ, 0) = 0 THEN PC.CPF_CNPJ ELSE PC.CNPJ END,
                                          E.CPF_CNPJ)) DOCUMENTO
  FROM XELPA_PEC.PROPRIEDADE_RURAL P
  LEFT JOIN XELPA_FIN.CEP CP ON CP.CEP = P.CEP
  LEFT JOIN XELPA_FIN.CIDADE CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE
  LEFT JOIN XELPA_MAT.ESTADO UF ON UF.UF = CI.UF
  LEFT JOIN XELPA_PEC.PECUARISTA PC ON PC.ID_PECUARISTA = P.ID_PECUARISTA
  LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
 WHERE P.ID_PROPRIEDADE_RURAL = CAST(:PROPRIEDADE AS numeric))"),
                     {{QStringLiteral("PROPRIEDADE"), F(q, "NP_ID_PROPRIEDADE_RURAL").Value()}});
    const QString documento = F(*propriedade, "DOCUMENTO").AsString();
    // An NF-e key starts with two digits of state and four of year and month, and the issuer's
    // document follows. From a key starting 35240112345678000195, skipping six characters and
    // taking fourteen gives 12345678000195.
    const QString daChave = chave.mid(6, 14);
    // This is a text comparison, so length and leading zeros matter as well as the digits.
    if (documento != daChave)
        recusa(QStringLiteral("O CNPJ ") + daChave +
                   QStringLiteral(
                       " informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou "
                       "Entidade ") +
                   documento + QStringLiteral(" !"),
               ui::mtError);
    QString mensagem;
    // The remaining parts of the key are compared with the row by ValidaChaveAcesso, which answers
    // through mensagem; blank means accepted. Series and number go as integers, so "001" is passed
    // as 1, and text that is not a number as 0.
    ValidaChaveAcesso(chave, F(*propriedade, "CODIGO_UF").AsInteger(), documento,
                      F(q, "DATA_EMISSAO").AsDateTime(), 55, F(q, "SERIE").AsString().toInt(),
                      F(q, "NUMERO_DOCUMENTO").AsString().toInt(), QString(), mensagem);
    if (!mensagem.trimmed().isEmpty())
        recusa(mensagem, ui::mtError);
}

} // namespace xelpa
