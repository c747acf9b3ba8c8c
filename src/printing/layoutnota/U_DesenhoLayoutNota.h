#pragma once
// The designer of a custom invoice layout, a small editor of our report-template format: the bands
// (kind and height), the texts and fields of the selected band at their positions (x, y, width and
// height in millimetres) with their font size and weight, and the fields of the console's invoice
// queries to place. Saving writes the template into the layout's row.

#include "ui_U_DesenhoLayoutNota.h"

#include <QDialog>
#include <nlohmann/json.hpp>

namespace printing::layoutnota {

class TF_DesenhoLayoutNota : public QDialog, public Ui::TF_DesenhoLayoutNota {
    Q_OBJECT
public:
    TF_DesenhoLayoutNota(qint64 idLayout, const QString& descricao, const QString& layout, QWidget* parent);

    // The template as it stands in the editor.
    QString Texto() const;
    bool Modificado() const { return m_modificado; }
    void Salva();
    // When changed: "Deseja salvar as alterações?" (Yes saves, No discards, Cancel stays open).
    void DesignerClose();

protected:
    void reject() override { DesignerClose(); }

private:
    void mostraBandas();
    void mostraItens();
    void itemAlterado(int linha, int coluna);
    void adicionaItem(nlohmann::json item);
    nlohmann::json* bandaAtual();

    qint64 m_id;
    nlohmann::json m_modelo;
    bool m_modificado = false;
    bool m_carregando = false;
};

} // namespace printing::layoutnota
