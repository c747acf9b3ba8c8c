#pragma once
// " Nota Fiscal Eletrônica": the NF-e text-file generator's progress window (three step labels and
// the gauge), and the screens that end a run (the file's message, the missing-documents dialog,
// the transmit question of the web emitter). The run itself is GeraNFe (GeradorNFe.h).

#include "edocs/nfetxt/GeradorNFe.h"
#include "ui_U_NFe.h"

#include <QDialog>

namespace edocs {

class TF_NFe : public QDialog, public Ui::TF_NFe, public AcompanhamentoNFe {
    Q_OBJECT
public:
    explicit TF_NFe(QWidget* parent = nullptr);

    // Generates the NF-e texts of `count` documents of origin `tpnf` (see GeraNFe); with
    // `funcaoEmissor` 1 the window shows the progress and the end-of-run screens follow.
    void gerarNFe(const TNronf& nronf, int count, const QString& tpnf, qint64 nfini, int funcaoEmissor);

    // AcompanhamentoNFe
    void Inicia(int quantidade) override;
    void Etapa(EtapaNFe etapa) override;
    void MostraJanela() override;
    void Avanca() override;
    void Informa(const QString& mensagem) override;
    void Faltantes(const TMnota& notas, int linhas) override;
    void Fecha() override;
    bool Conferencia() override;
    bool PerguntaTransmitir() override;
    void AbreEmissorWeb(const QUrl& endereco) override;

private:
    void repinta();
};

} // namespace edocs
