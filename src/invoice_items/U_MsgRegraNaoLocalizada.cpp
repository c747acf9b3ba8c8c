/*
 * Shows a modal notice of the entry tax rules an item lacks, with the facts those rules are looked
 * up by. The facts are first gathered from the invoice and item rows into plain values, so the
 * dialog does not touch the datasets. The constructor fills most of the edits, and ChamaTela adds
 * the remaining texts, picks the visible groups and waits for the user. MostraRegraNaoLocalizada
 * runs the whole sequence and owns the dialog.
 */
#include "invoice_items/U_MsgRegraNaoLocalizada.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_MsgRegraNaoLocalizada.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace invoice_items {

// Does not own the dialog; MostraRegraNaoLocalizada holds it and resets this pointer when the
// notice ends.
TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada = nullptr;

namespace {

// FindField is tested for a null result, so a dataset without the column yields an invalid
// variant, which Texto turns into an empty string.
QVariant Campo(const db::DataSet& ds, const char* nome) {
    const db::Field* f = ds.FindField(QLatin1String(nome));
    return f ? f->Value() : QVariant();
}

QString Texto(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Null or non-numeric content gives 0, a code that DescricaoNatureza and DescricaoEnquadramento
// show as blank.
int Inteiro(const QVariant& v) {
    return Texto(v).toInt();
}

// "code - name", or the one that is present.
QString CodigoNome(const QVariant& codigo, const QString& nome) {
    const QString c = Texto(codigo);
    // With one part empty the concatenation is just the other part, so no separator is left
    // dangling: "15" and "Parafuso" give "15 - Parafuso", "15" alone gives "15".
    if (c.isEmpty() || nome.isEmpty())
        return c + nome;
    return c + QStringLiteral(" - ") + nome;
}

} // namespace

DadosRegraNaoLocalizada DadosRegraNaoLocalizada::De(const db::DataSet& nota, const db::DataSet& item) {
    DadosRegraNaoLocalizada d;
    d.dataEntrada = Campo(nota, "DATA_ENTRADA");
    d.categoria = Campo(nota, "SEQUENCIAL_CATEGORIA_ENTRADA");
    d.nomeCategoria = Texto(Campo(nota, "NOME_CATEGORIA"));
    d.fornecedor = Campo(nota, "CODIGO_FORNECEDOR");
    d.razaoFornecedor = Texto(Campo(nota, "RAZAO_SOCIAL_FORNECEDOR"));
    d.ufOrigem = Texto(Campo(nota, "UF_CLIENTE_FORNECEDOR"));
    d.ufDestino = Texto(Campo(nota, "UF_EMPRESA"));
    d.natureza = Inteiro(Campo(nota, "NATUREZA_ESTABELECIMENTO"));
    d.enquadramento = Inteiro(Campo(nota, "ENQUADRAMENTO"));
    d.material = Campo(item, "CODIGO_MATERIAL");
    d.nomeMaterial = Texto(Campo(item, "NOME_MATERIAL"));
    d.ncm = Texto(Campo(item, "CODIGO_NCM"));
    return d;
}

QString DescricaoNatureza(int natureza) {
    switch (natureza) {
    case 1:
        return QStringLiteral("Distribuidor");
    case 2:
        return QStringLiteral("Fabricante");
    case 3:
        return QStringLiteral("Operador Logístico");
    case 4:
        return QStringLiteral("Importador");
    default:
        return QString();
    }
}

QString DescricaoEnquadramento(int enquadramento) {
    switch (enquadramento) {
    case 1:
        return QStringLiteral("Consumidor");
    case 2:
        return QStringLiteral("Simples Nacional");
    default:
        return QString();
    }
}

TF_MsgRegraNaoLocalizada::TF_MsgRegraNaoLocalizada(const DadosRegraNaoLocalizada& dados, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados) {
    setObjectName(QStringLiteral("F_MsgRegraNaoLocalizada"));
    Ui::TF_MsgRegraNaoLocalizada::setupUi(this);

    // A Null entry date converts to an invalid QDate, whose text is empty, so the edit stays
    // blank.
    EdtDataEntrada->setText(dados.dataEntrada.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    EdtCategoria->setText(CodigoNome(dados.categoria, dados.nomeCategoria));
    EdtProduto->setText(CodigoNome(dados.material, dados.nomeMaterial));
    EdtUfOrigem->setText(dados.ufOrigem);
    EdtUfDestino->setText(dados.ufDestino);
    const QString fornecedor = CodigoNome(dados.fornecedor, dados.razaoFornecedor);
    EdtFornecedorIPI->setText(fornecedor);
    EdtFornecedorPISCOFINS->setText(fornecedor);
    for (QLineEdit* ncm : {EdtNcmICMS, EdtNcmIPI, EdtNcmPISCOFINS})
        ncm->setText(dados.ncm);
    ui::Connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
}

// Works from m_dados, the copy kept by the constructor. Visibility and texts are set first because
// ShowModal returns only after the notice is closed.
void TF_MsgRegraNaoLocalizada::ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS) {
    GroupBoxICMS->setVisible(FaltaICMS);
    GroupBoxIPI->setVisible(FaltaIPI);
    GroupBoxPISCOFINS->setVisible(FaltaPISCOFINS);
    EdtNatureza->setText(DescricaoNatureza(m_dados.natureza));
    const QString enquadramento = DescricaoEnquadramento(m_dados.enquadramento);
    EdtEnquadramentoICMS->setText(enquadramento);
    EdtEnquadramentoPISCOFINS->setText(enquadramento);
    ui::ShowModal(this);
}

void TF_MsgRegraNaoLocalizada::cxButton1Click() {
    // Ends the modal loop, which lets ChamaTela return.
    accept();
}

void MostraRegraNaoLocalizada(QWidget* dono, const DadosRegraNaoLocalizada& dados, bool faltaIcms,
                              bool faltaIpi, bool faltaPisCofins) {
    auto aviso = std::make_unique<TF_MsgRegraNaoLocalizada>(dados, dono);
    F_MsgRegraNaoLocalizada = aviso.get();
    // Declared after aviso and therefore destroyed before it, so the global pointer is already
    // null when the dialog is deleted, even if ChamaTela throws.
    struct Limpa {
        ~Limpa() { F_MsgRegraNaoLocalizada = nullptr; }
    } limpa;
    aviso->ChamaTela(faltaIcms, faltaIpi, faltaPisCofins);
}

} // namespace invoice_items
