// What the item editor uses of the invoice editor (invoice_items::ServicosNotaEntrada), the item
// editor's creation, and the item actions that open it.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

using invoice_items::EditorItemNotaEntrada;
using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;

// Adapter between the two editors: the item editor sees only the ServicosNotaEntrada interface,
// and each call is passed on to the invoice editor. It holds a reference to the invoice editor,
// which must outlive it, and owns the item editor.
class TF_Nota_Entrada_Detalhe_Novo::ServicosItemNota : public invoice_items::ServicosNotaEntrada {
public:
    explicit ServicosItemNota(TF_Nota_Entrada_Detalhe_Novo& nota)
        : m_nota(nota) {}

    // These accessors hand out the invoice editor's own datasets, not copies: a change of row,
    // state or value made by the item editor is seen by both.
    db::DataSet& Q_Nota_Entrada() override { return m_nota.cabecalho(); }
    db::Query& Q_Item_Entrada() override { return *m_nota.Q_Item_Entrada; }
    db::Query& Q_Ordem_Compra_Entregue() override { return *m_nota.Q_Ordem_Compra_Entregue; }
    db::Query& Q_BO() override { return *m_nota.Q_BO; }
    db::Query& Q_Total_Custo() override { return *m_nota.Q_Total_Custo; }
    db::Query& Q_VerificaNotasReferenciadas() override { return *m_nota.Q_VerificaNotasReferenciadas; }

    QVariant Config(const QString& coluna) const override { return BuscaConfig(coluna); }
    int CodigoPaisEmpresa() const override { return m_nota.paisEmpresa(); }
    // The company comes from the list form's query, not from the invoice header, and is null while
    // that query is closed.
    QVariant CodigoEmpresaLista() const override {
        db::Query& empresa = *m_nota.m_lista.Q_Empresa;
        return empresa.Active() ? empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value() : QVariant();
    }

    int Estoque() const override { return categoria("NVL(ESTOQUE, 0)"); }
    // Gives 1 only if the category asks for the report and does not require an animal purchase
    // order. Flags 1 and NULL give 1, flags 1 and 1 give 0.
    int solicita_boletim_ocorrencia() const override {
        return categoria(
            "CASE WHEN SOLICITAR_BOLETIM_OCORRENCIA = 1 AND NVL(EXIGE_ORDEM_COMPRA_ANIMAIS, 0) <> 1 "
            "THEN 1 ELSE 0 END");
    }
    int vRealizaApontamentoRetornoNotaRemessa() const override {
        return categoria("NVL(REALIZAR_APONTAMENTO_RET_REM, 0)");
    }
    // The calculation method is tested first, so any method other than METODO_M gives 0 without a
    // query.
    int vInformarQtdeAuxMovEstoque() const override {
        if (m_nota.m_lista.vCalculoFaturamento != QLatin1String("METODO_M"))
            return 0;
        return categoria("NVL(INFORMAR_QTDE_AUX_MOV_ESTOQUE, 0)");
    }
    // Reads the tables instead of Q_BO: one report item of this invoice linked to an order item is
    // enough for true.
    bool PossuiItemPedidoBO() override {
        return !AbreConsulta(QStringLiteral(
                                 "SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
                                 "  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I\n"
                                 "    ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
                                 " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.ID_ITEM_PEDIDO IS NOT NULL"),
                             {{QStringLiteral("NOTA"), m_nota.campo("SEQUENCIAL_NOTA_ENTRADA")}})
                    ->IsEmpty();
    }

    bool DescontoCabecalhoHabilitado() const override {
        auto* e = descontoCabecalho();
        return e && e->isEnabled();
    }
    // State and painting change together, so the field's look does not contradict whether it can
    // be edited.
    void HabilitaDescontoCabecalho(bool habilitado) override {
        if (auto* e = descontoCabecalho()) {
            e->setEnabled(habilitado);
            invoice_items::PintaCampo(e, habilitado);
        }
    }

    bool NotaImportadaXML() const override { return m_nota.NotaImportadaXML; }
    // The conversion yields 0 when the value holds no number.
    core::Chave SequenceNotaEntradaImportacao() const override {
        return core::Chave(m_nota.SequenceNotaEntradaImportacao.toLongLong());
    }

    void BeforePostItemEntrada() override { m_nota.BeforePostItemEntrada(); }
    QString ValidaAlmoxarifado(const QVariant& codigo_material, const QVariant& codigo_empresa,
                               const QVariant& codigo_almoxarifado) override {
        // The argument order is reversed here: the interface passes material, company, warehouse,
        // while the invoice editor takes warehouse, company, material. All three are QVariant, so
        // the compiler would not notice a mix-up.
        return m_nota.ValidaAlmoxarifado(codigo_almoxarifado, codigo_empresa, codigo_material);
    }
    bool Verifica_RateioItem() override { return m_nota.Verifica_RateioItem(); }
    void SuspendeValidacaoItem(bool suspensa) override { m_nota.validacaoItemSuspensa = suspensa; }

    // Owned here because the editor is created with a reference to this object; it is destroyed
    // together with it and cannot outlast it.
    std::unique_ptr<EditorItemNotaEntrada> editor;

private:
    // A column expression of the invoice's entry category; 0 when it has no row.
    int categoria(const char* expressao) const {
        // The expression becomes part of the SQL text, so it must be a constant from this class
        // and never user input; only the category is bound. The query runs on every call, so a
        // category changed in the header takes effect at once.
        auto q = AbreConsulta(QStringLiteral("SELECT %1 VALOR FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA "
                                             "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")
                                  .arg(QLatin1String(expressao)),
                              {{QStringLiteral("CATEGORIA"), m_nota.campo("SEQUENCIAL_CATEGORIA_ENTRADA")}});
        return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("VALOR")).AsInteger();
    }
    QWidget* descontoCabecalho() const { return m_nota.DBEdit8; }

    TF_Nota_Entrada_Detalhe_Novo& m_nota;
};

// Valid only after criaEditorItem, which creates the object returned here.
invoice_items::ServicosNotaEntrada& TF_Nota_Entrada_Detalhe_Novo::ServicosItem() {
    return *m_servicosItem;
}

// The services object comes first, since the item editor is built on it.
// F_Nota_Entrada_Detalhe_Item_Novo is then a plain pointer to the same editor and owns nothing.
void TF_Nota_Entrada_Detalhe_Novo::criaEditorItem() {
    m_servicosItem = std::make_shared<ServicosItemNota>(*this);
    m_servicosItem->editor = invoice_items::CriaEditorItem(*m_servicosItem);
    F_Nota_Entrada_Detalhe_Item_Novo = m_servicosItem->editor.get();
    ui::Connect(b_add_item, &QToolButton::clicked, this, [this] { b_add_itemClick(); });
    ui::Connect(b_modifica_item, &QToolButton::clicked, this, [this] { b_modifica_itemClick(); });
}

void TF_Nota_Entrada_Detalhe_Novo::b_add_itemClick() {
    db::DataSet& cab = cabecalho();
    // The header must be in edit or insert state before Grava. Edit is called only when needed, so
    // a new header stays in insert state.
    if (cab.State() != db::DataSetState::Edit && cab.State() != db::DataSetState::Insert)
        cab.Edit();
    Grava();
    // Puts the header back into editing after the save, before the item editor opens on the new
    // row.
    cab.Edit();
    m_servicosItem->editor->NovoRegistro(*Q_Item_Entrada);
    // Once the editor returns, the screen's state is worked out again and the items are read
    // afresh.
    ativaDesativaTela(ehEditavel());
    reabreDaNota(*Q_Item_Entrada);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_itemClick() {
    // Without a current item there is nothing to modify, and Abort ends the action without a
    // message.
    if (!Q_Item_Entrada->Active() || Q_Item_Entrada->IsEmpty())
        core::Abort();
    EditorItemNotaEntrada& editor = *m_servicosItem->editor;
    editor.DBEdit11->setEnabled(true);
    editor.b_almoxarifado->setEnabled(true);
    // The material of a stored item is fixed while the editor is open. The lock sits on the shared
    // field, so it is lifted afterwards; otherwise the next new item could not receive a material.
    Q_Item_Entrada->FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly = true;
    editor.b_fornecedor->setEnabled(false);
    editor.AlteraRegistro(*Q_Item_Entrada);
    Q_Item_Entrada->FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly = false;
    reabreDaNota(*Q_Item_Entrada);
}

// Shortcut for the forwarding methods below; like ServicosItem, it needs criaEditorItem to have
// run.
EditorItemNotaEntrada& TF_Nota_Entrada_Detalhe_Novo::editorItem() const {
    return *m_servicosItem->editor;
}

bool TF_Nota_Entrada_Detalhe_Novo::itemValidaSomaParcelaCIAPBem() {
    return editorItem().validaSomaParcelaCIAPBem();
}

// A new item generates its assets; a stored one writes its asset data onto the asset it made.
void TF_Nota_Entrada_Detalhe_Novo::itemGravaBem(bool novo) {
    db::Query& it = *Q_Item_Entrada;
    const invoice_items::ControlePatrimonial controle =
        invoice_items::LeControlePatrimonial(campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    if (novo) {
        // The initial asset code comes from the item editor, and null is passed on as an empty
        // text.
        const QVariant inicial = editorItem().codBemNew;
        invoice_items::GerarBem(it, controle, db::IsNull(inicial) ? QString() : inicial.toString());
    } else if (controle.GeraBens() && !it.FieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).IsNull()) {
        // Reached only for a stored item whose category generates assets and which already has an
        // initial asset code; other stored items are left alone.
        invoice_items::atualizaDadosBemPatrimonio(it, campo("CODIGO_EMPRESA"));
    }
}

// The unit cost is recomputed while the item editor is open; a row posted without it keeps the
// unit cost it holds.
void TF_Nota_Entrada_Detalhe_Novo::itemValorUnitario() {
    if (editorItem().isVisible())
        editorItem().Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Novo::itemVerificaSituacao() {
    editorItem().VerificaSituacaoItem();
}

// The header discount becomes the sum of the stored items' discounts plus `desconto_item`.
void TF_Nota_Entrada_Detalhe_Novo::itemConfigurarCampoDesconto(const core::Decimal& desconto_item) {
    editorItem().configurarCampoDesconto(core::Chave(), desconto_item, QStringLiteral("S"));
}

void TF_Nota_Entrada_Detalhe_Novo::itemCfopSaida() {
    // Runs the editor's own exit handler, so a call from the invoice editor has the same effect as
    // leaving that field.
    editorItem().DBEdit18Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::itemReabreSeriePlaca() {
    editorItem().ReabreSeriePlaca();
}

} // namespace xelpa
