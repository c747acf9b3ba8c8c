#pragma once
// The dialog "Detalhes Anexos": one attachment of the invoice (its file, chosen with B_Anexo, and
// its description) over the invoice editor's Q_NotaEntradaAnexos. Its save stores the row and the
// chosen file's content in one unit of work (AnexosNotaEntrada::Grava), the invoice first when the
// editor asks; a change without a new file keeps the stored content.

#include "framework/C_DetailGrid5.h"
#include "ui_U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include <QString>

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {

class AnexosNotaEntrada;

// The longest description the dialog takes.
inline constexpr int kTamanhoDescricaoAnexo = 250;

class TF_Nota_Entrada_Detalhe_Anexos_Novo : public TF_DetailGrid5,
                                            public Ui::TF_Nota_Entrada_Detalhe_Anexos_Novo {
    Q_OBJECT
public:
    // `lista` is the editor's Q_NotaEntradaAnexos, written through `anexos`.
    TF_Nota_Entrada_Detalhe_Anexos_Novo(AnexosNotaEntrada& anexos, db::Query& lista, QWidget* parent);

    db::DataSource* DS_NotaEntradaAnexos = nullptr;
    // The full path of the file chosen since the dialog was shown (empty: none).
    QString arquivoAnexado;
    // The file chooser (OpenDialogAnexo, over "*.*"); the path chosen, empty when cancelled.
    std::function<QString(QWidget* parent)> OpenDialogAnexo;
    // Stores the invoice inside the attachment's unit of work; empty: not stored first.
    std::function<void()> GravaNota;

    void B_AnexoClick();
    void B_NovoClick() override;
    void B_GravaClick() override;

protected:
    void FormShow() override;
    void gravaRegistro() override { grava(); }

private:
    void grava();

    AnexosNotaEntrada& m_anexos;
};

} // namespace xelpa
