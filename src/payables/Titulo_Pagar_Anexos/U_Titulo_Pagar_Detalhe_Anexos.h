#pragma once
// The dialog "Título Pagar Detalhe Anexos": one attachment of the payable (its file, chosen with
// B_Anexo, and its description) over the attachments tab's Q_TituloPagarAnexos. Its save stores
// the row and the chosen file's content in one unit of work (AnexosTituloPagar::Grava), with the
// payable first when it is new.
// Also the window "Titulo Pagar Detalhe Anexos Nota Entrada": the attachments of an invoice and of
// its payables, read-only, opened by a click on the file name.

#include "framework/C_DetailGrid5.h"
#include "framework/C_Global_Form.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include "ui_U_Titulo_Pagar_Detalhe_Anexos.h"
#include "ui_U_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada.h"

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {
class AnexoArquivo;
} // namespace xelpa

namespace payables {

class AnexosTituloPagar;

class TF_Titulo_Pagar_Detalhe_Anexos : public xelpa::TF_DetailGrid5,
                                       public Ui::TF_Titulo_Pagar_Detalhe_Anexos {
    Q_OBJECT
public:
    TF_Titulo_Pagar_Detalhe_Anexos(AnexosTituloPagar& anexos, QWidget* parent = nullptr);

    db::DataSource* DS_TituloPagarAnexos = nullptr;
    // The full path of the file chosen since the dialog was shown (empty: none).
    QString arquivoAnexado;
    // The file chooser (an open-file dialog over "*.*"); the path chosen, empty when cancelled.
    std::function<QString(QWidget* parent)> EscolheArquivo;
    // Stores the payable inside the attachment's unit of work; empty: not stored first.
    std::function<void()> GravaTitulo;
    // An attachment was stored while the dialog was shown.
    bool gravou = false;

    void B_AnexoClick();
    void Grava();
    void B_NovoClick() override;
    void B_GravaClick() override;

protected:
    void FormShow() override;
    void gravaRegistro() override { Grava(); }

private:
    AnexosTituloPagar& m_anexos;
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public xelpa::TF_Single_Form,
                                                    public Ui::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada {
    Q_OBJECT
public:
    // Opens the files through `abridor`.
    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(xelpa::AnexoArquivo& abridor, QWidget* parent = nullptr);

    db::Query* Q_NotaEntradaAnexos = nullptr;
    db::DataSource* DS_NotaEntradaAnexos = nullptr;

    // Reads the attachments of the invoice; true when it has any.
    bool AbreNota(const QVariant& sequencialNotaEntrada);
    // Opens the file of the row (a click on "Arquivo").
    void AbreAnexo(int linha);

private:
    xelpa::AnexoArquivo& m_abridor;
};

// " &Anexos" of the editor's invoice tab: the window over the invoice's attachments, shown
// modally, or the warning that it has none.
void AbreAnexosNotaEntrada(QWidget* parent, const QVariant& sequencialNotaEntrada,
                           xelpa::AnexoArquivo& abridor);

} // namespace payables
