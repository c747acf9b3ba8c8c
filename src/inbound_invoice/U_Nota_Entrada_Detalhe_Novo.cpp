/*
 * Builds the invoice editor's header controls and some of its queries in code and ties the form to
 * the register's header record. The edits and buttons are created hidden, as children of the form,
 * and each object gets a name by which it can be found. The register passed in must outlive the
 * form, since the form keeps a reference to it and works on its dataset.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "inbound_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"

#include <QLabel>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(TF_Nota_Entrada_Novo& lista)
    : TF_DetailGrid2(&lista)
    , m_lista(lista) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    setWindowTitle(QStringLiteral("Detalhes Nota Entrada"));
    // The header dataset is shared with the register, so a change made here is a change to the
    // register's current record.
    MainTable = lista.Q_Nota_Entrada;
    auto edit = [this](const char* name) {
        auto* e = new ui::DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->hide();
        return e;
    };
    auto botao = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->hide();
        return b;
    };
    DBEdit1 = edit("DBEdit1");
    DBEdit5 = edit("DBEdit5");
    DBEdit28 = edit("DBEdit28");
    DBEdtModeloDocumento = edit("DBEdtModeloDocumento");
    DBEdit3 = edit("DBEdit3");
    DBEdit_ChaveAcessoNFe = edit("DBEdit_ChaveAcessoNFe");
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    imgChaveValidaSefaz = new QLabel(this);
    imgChaveValidaSefaz->setObjectName(QStringLiteral("imgChaveValidaSefaz"));
    b_empresa = botao("b_empresa");
    b_categoria = botao("b_categoria");
    b_conferir_nota = botao("b_conferir_nota");
    b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
    Q_ContaContabil = new db::Query(this);
    Q_ContaContabil->setObjectName(QStringLiteral("Q_ContaContabil"));
    qryOrdCompAnimais = new db::Query(this);
    qryOrdCompAnimais->setObjectName(QStringLiteral("qryOrdCompAnimais"));
    Q_NumeroNFe = new db::Query(this);
    Q_NumeroNFe->setObjectName(QStringLiteral("Q_NumeroNFe"));
    Q_NumeroNFe->SQL().Add(
        QStringLiteral("SELECT xelpa_mat.gerar_numero_nfe(:CODIGO_EMPRESA, :TIPO_NOTA) NUMERO_NOTA"));
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo() {
    // The global pointer is cleared only if it still points to this form, so destroying one
    // instance does not wipe the pointer to another.
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::FormShow() {
    TF_DetailGrid2::FormShow();
}

// Only 1 selects the client; any other value shows the supplier caption.
void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int devolucao) {
    Label1->setText(devolucao == 1 ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
}

bool TF_Nota_Entrada_Detalhe_Novo::validar_emissao_compra() {
    return false;
}

void TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(const QVariant&) {}

QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(const QVariant&) {
    return QStringLiteral("D");
}

} // namespace xelpa
