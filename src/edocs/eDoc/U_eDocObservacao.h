#pragma once
// "Observações": the free text of the documents selected in the console, still to be transmitted,
// shown from the first of them and written, by "Grava", into every one of the same kind (asking
// first when there are several). A cancelled first document shows its text read-only. Opened by
// the console's load and purchase-order pages for NF-e, and by the trip and MDF-e pages for their
// documents through EditarObservacoes.

#include "edocs/observacao/ObservacaoDocumentos.h"
#include "ui_U_eDocObservacao.h"

#include <QDialog>
#include <QList>

namespace edocs {

class TF_eDocObservacao : public QDialog, public Ui::TF_eDocObservacao {
    Q_OBJECT
public:
    // The documents of one kind, the first one's text in the memo.
    TF_eDocObservacao(TipoObservacao tipo, const QList<core::Chave>& ids, bool somenteLeitura,
                      QWidget* parent = nullptr);
    ~TF_eDocObservacao() override;

    void B_GravaClick();
    // Writes the memo's text into the documents by their kind; false when declined or failed.
    bool gravaObservacoes();
    bool gravarObservacaoEntrada(const QList<core::Chave>& notas);
    bool gravarObservacaoSaida(const QList<core::Chave>& notas);
    bool gravarObservacaoCTe(const QList<core::Chave>& ctes);
    bool gravarObservacaoMDFe(const QList<core::Chave>& mdfes);

    // True once a save wrote the text.
    bool gravado() const { return m_gravado; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool grava(TipoObservacao tipo, const QList<core::Chave>& ids, const QString& sigla);

    TipoObservacao m_tipo;
    QList<core::Chave> m_ids;
    bool m_gravado = false;
};

// Set while the dialog exists.
extern TF_eDocObservacao* F_eDocObservacao;

// Opens the dialog modally on the documents `ids` of one kind (the first one's text; read-only
// when `somenteLeitura`, as for a cancelled first document) and releases it. True when "Grava"
// wrote the text into all of them. Nothing is shown for an empty list.
bool EditarObservacoes(QWidget* parent, TipoObservacao tipo, const QList<core::Chave>& ids,
                       bool somenteLeitura);

} // namespace edocs
